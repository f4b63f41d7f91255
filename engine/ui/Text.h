#pragma once
// A UI text label (UTF-8; rich-text tags are kept as written).
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace dh::engine {

class Text : public Component {
public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 color) { color_ = color; }

private:
    std::string text_;
    int fontSize_ = 14;
    glm::vec4 color_{1.0f};
};

}  // namespace dh::engine
