// Parses arbitrary text as rich-text markup (the first byte chooses markup on or off), checks
// the styles it gives, then lays the text out in a rectangle and draws it into a small frame.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/net/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dh::engine;
    if (size == 0) return 0;
    const bool rich = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    StyledChar base;
    base.size = 20;
    for (const StyledChar& c : ParseRichText(text, base, rich)) {
        if (!(c.size > 0) || !std::isfinite(c.size)) std::abort();
        if (!rich && (c.size != base.size || c.bold || c.italic)) std::abort();
    }
    Engine engine;
    GameObject* canvas = engine.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* label = engine.CreateGameObject("Label");
    label->GetTransform().SetParent(&canvas->GetTransform(), false);
    EnsureRectTransform(*label).SetLayout({0, 0}, {0, 0}, {60, 40}, {30, 20});
    auto* t = label->AddComponent<Text>();
    t->SetSupportRichText(rich);
    t->SetText(std::string(text));
    t->Layout();
    Texture2D frame(64, 64);
    UiRenderer::Render(frame);
    return 0;
}
