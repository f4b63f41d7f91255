#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace dh::engine {
namespace {

bool ReadColor(const nlohmann::json& fields, glm::vec4& out, std::string& error) {
    if (!fields.contains("color")) return true;
    const auto& c = fields["color"];
    if (!c.is_array() || c.size() != 4) {
        error = "color must be four numbers";
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!c[i].is_number()) {
            error = "color must be four numbers";
            return false;
        }
        out[i] = c[i].get<float>();
    }
    return true;
}

bool ReadImage(Component& component, const nlohmann::json& fields, const ReferenceResolver&, std::string& error) {
    auto& image = static_cast<Image&>(component);
    if (fields.contains("fillAmount")) {
        if (!fields["fillAmount"].is_number()) {
            error = "fillAmount must be a number";
            return false;
        }
        image.SetFillAmount(fields["fillAmount"].get<float>());
    }
    glm::vec4 color = image.Color();
    if (!ReadColor(fields, color, error)) return false;
    image.SetColor(color);
    return true;
}

bool ReadText(Component& component, const nlohmann::json& fields, const ReferenceResolver&, std::string& error) {
    auto& text = static_cast<Text&>(component);
    if (fields.contains("text")) {
        if (!fields["text"].is_string()) {
            error = "text must be a string";
            return false;
        }
        text.SetText(fields["text"].get<std::string>());
    }
    if (fields.contains("fontSize")) {
        if (!fields["fontSize"].is_number_integer()) {
            error = "fontSize must be an integer";
            return false;
        }
        text.SetFontSize(fields["fontSize"].get<int>());
    }
    glm::vec4 color = text.Color();
    if (!ReadColor(fields, color, error)) return false;
    text.SetColor(color);
    return true;
}

}  // namespace

void RegisterUiComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Image>("Image", ReadImage);
    registry.Register<Text>("Text", ReadText);
}

}  // namespace dh::engine
