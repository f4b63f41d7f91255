// bench-deps: dh_engine_ui
// The UI's costs, each beside a baseline in the same run (run with --benchmark_repetitions=5
// and compare the medians):
//   - software rendering of one 1080x1920 UI frame (a full-screen panel: background, a
//     nine-sliced frame, a filled bar, icons, about 200 glyphs of text in a rect mask, a 0.8
//     black dimming mask) vs a plain alpha-blend loop over the same number of pixels;
//   - one pointer event over 1,000 graphics (a frame whose pointer moves: the raycast in draw
//     order, exit and enter delivered) vs a plain loop testing the point against 1,000 boxes;
//   - one frame of an idle UI of 500 objects (images, texts, buttons; no input) vs a frame of
//     an empty engine.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

namespace {

using namespace dh::engine;

GameObject* Rect(Transform& parent, const char* name, glm::vec2 min, glm::vec2 size) {
    auto* go = Engine::Current().CreateGameObject(name);
    go->GetTransform().SetParent(&parent, false);
    auto& r = EnsureRectTransform(*go);
    r.SetPivot({0, 0});
    r.SetLayout({0, 0}, {0, 0}, size, min);
    return go;
}

Image* AddImage(GameObject* go, glm::vec4 color) {
    auto* image = go->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

std::shared_ptr<Sprite> FrameSprite() {
    auto tex = std::make_shared<Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool edge = x < 6 || y < 6 || x >= 26 || y >= 26;
            uint8_t* p = &tex->Pixels()[(y * 32 + x) * 4];
            p[0] = edge ? 240 : 40, p[1] = edge ? 200 : 50, p[2] = edge ? 60 : 70, p[3] = 255;
        }
    return Sprite::Create(tex, {6, 6, 6, 6});
}

// The panel of the frame; returns how many pixels it blends (rectangles as clipped, glyph boxes).
int64_t BuildPanel() {
    auto* canvasGo = Engine::Current().CreateGameObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    Transform& root = canvasGo->GetTransform();
    AddImage(Rect(root, "Background", {0, 0}, {1080, 1920}), {0.1f, 0.12f, 0.2f, 1});
    auto* frame = AddImage(Rect(root, "Frame", {90, 360}, {900, 1200}), {1, 1, 1, 1});
    frame->SetSprite(FrameSprite());
    frame->SetType(Image::Type::Sliced);
    auto* bar = AddImage(Rect(root, "Bar", {140, 420}, {800, 40}), {0.95f, 0.76f, 0.2f, 1});
    bar->SetType(Image::Type::Filled);
    bar->SetFillAmount(0.6f);
    for (int i = 0; i < 4; ++i)
        AddImage(Rect(root, "Icon", {140.0f + i * 210, 1300}, {160, 160}),
                 {0.3f, 0.8f, 0.5f, 0.9f});
    auto* viewport = Rect(root, "Viewport", {140, 520}, {800, 700});
    viewport->AddComponent<RectMask2D>();
    auto* text =
        Rect(viewport->GetTransform(), "Text", {0, -100}, {800, 900})->AddComponent<Text>();
    text->SetFontSize(36);
    text->SetText(
        "The dealer shuffles and deals five cards. <b>Keep</b> the pairs, "
        "<color=#F2C233>discard</color> the "
        "rest and draw again; a full house scores <i>twice</i> the round's stake. Towns give stars "
        "when every "
        "hand of the round beats the target score. Candy buys more. Every round ends at dusk.");
    AddImage(Rect(root, "MaskPanel", {0, 0}, {1080, 1920}), {0, 0, 0, 0.8f});

    Canvas::UpdateScreenLayouts();
    int64_t pixels = 0;
    for (Graphic* g : Canvas::AllGraphicsInDrawOrder()) {
        if (auto* t = dynamic_cast<Text*>(g)) {
            const auto font = t->GetFont();
            for (const auto& pg : t->Layout().glyphs) {
                const auto& glyph = font->Glyph(pg.style.codepoint, static_cast<int>(pg.style.size),
                                                pg.style.bold, pg.style.italic);
                pixels += static_cast<int64_t>(glyph.width) * glyph.height;
            }
            continue;
        }
        ScreenBox box = g->ScreenRect();
        if (auto clip = g->ClipBox()) box = box.Intersect(*clip);
        pixels += static_cast<int64_t>(box.max.x - box.min.x) *
                  static_cast<int64_t>(box.max.y - box.min.y);
    }
    return pixels;
}

struct Scene {
    Scene() {
        Log::SetConsoleEnabled(false);
        Device::SetScreenSize(1080, 1920);
        pixels = BuildPanel();
    }
    Engine engine;
    int64_t pixels = 0;
};

void BM_UiRenderFrame(benchmark::State& state) {
    Scene scene;
    Texture2D target(1080, 1920);
    for (auto _ : state) {
        UiRenderer::Render(target);
        benchmark::DoNotOptimize(target.Pixels().data());
    }
    state.counters["blended_px"] = static_cast<double>(scene.pixels);
    state.counters["glyphs"] = 0;
    for (auto* t : Engine::Current().FindObjectsOfType<Text>())
        state.counters["glyphs"] += static_cast<double>(t->Layout().glyphs.size());
    state.SetItemsProcessed(state.iterations() * scene.pixels);
}
BENCHMARK(BM_UiRenderFrame)->Unit(benchmark::kMillisecond);

// The same number of straight-alpha "over" blends of one colour, in floats as the renderer
// blends, over a 1080x1920 target: the cost of the pixels alone.
void BM_BaselineAlphaBlend(benchmark::State& state) {
    Scene scene;
    Texture2D target(1080, 1920);
    const int64_t total = static_cast<int64_t>(target.Width()) * target.Height();
    const float rgba[4] = {0.3f, 0.8f, 0.5f, 0.8f};
    for (auto _ : state) {
        uint8_t* px = target.Pixels().data();
        for (int64_t i = 0; i < scene.pixels; ++i) {
            uint8_t* p = px + (i % total) * 4;
            const float a = rgba[3];
            for (int k = 0; k < 3; ++k)
                p[k] =
                    static_cast<uint8_t>((rgba[k] * a + p[k] / 255.0f * (1 - a)) * 255.0f + 0.5f);
            p[3] = static_cast<uint8_t>((a + p[3] / 255.0f * (1 - a)) * 255.0f + 0.5f);
        }
        benchmark::DoNotOptimize(px);
    }
    state.counters["blended_px"] = static_cast<double>(scene.pixels);
    state.SetItemsProcessed(state.iterations() * scene.pixels);
}
BENCHMARK(BM_BaselineAlphaBlend)->Unit(benchmark::kMillisecond);

// A 1080x1920 canvas with a raycaster and an event system, and `count` graphics in a grid
// (40 across), every fifth a button, every seventh a text.
struct Grid {
    explicit Grid(int count) {
        Log::SetConsoleEnabled(false);
        Device::SetScreenSize(1080, 1920);
        Input::Reset();
        auto* canvasGo = engine.CreateGameObject("Canvas");
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<GraphicRaycaster>();
        engine.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
        for (int i = 0; i < count; ++i) {
            const glm::vec2 at(static_cast<float>(i % 40) * 27, static_cast<float>(i / 40) * 40);
            auto* go = Rect(canvasGo->GetTransform(), "Cell", at, {25, 38});
            if (i % 7 == 0) {
                go->AddComponent<Text>()->SetText("7");
            } else {
                AddImage(go, {0.2f, 0.4f, 0.6f, 1});
            }
            if (i % 5 == 0) go->AddComponent<Button>();
            boxes.push_back({at, at + glm::vec2(25, 38)});
        }
        engine.Step(1.0 / 60.0);
    }
    Engine engine;
    std::vector<ScreenBox> boxes;
};

void BM_PointerEventOver1000Graphics(benchmark::State& state) {
    Grid grid(1000);
    int i = 0;
    for (auto _ : state) {
        // From cell to cell: every frame raycasts and delivers an exit and an enter.
        Input::MovePointer(
            {static_cast<float>(i % 40) * 27 + 5, static_cast<float>(i % 25) * 40 + 5});
        grid.engine.Step(1.0 / 60.0);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointerEventOver1000Graphics)->Unit(benchmark::kMicrosecond);

// The same point tests against the same 1,000 boxes, top-most first, collecting the hits.
void BM_BaselinePointInBoxes1000(benchmark::State& state) {
    Grid grid(1000);
    std::vector<const ScreenBox*> hits;
    int i = 0;
    for (auto _ : state) {
        const glm::vec2 p(static_cast<float>(i % 40) * 27 + 5, static_cast<float>(i % 25) * 40 + 5);
        hits.clear();
        for (auto b = grid.boxes.rbegin(); b != grid.boxes.rend(); ++b)
            if (b->Contains(p)) hits.push_back(&*b);
        benchmark::DoNotOptimize(hits.data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselinePointInBoxes1000)->Unit(benchmark::kMicrosecond);

void BM_IdleUiFrame500Objects(benchmark::State& state) {
    Grid grid(500);
    for (auto _ : state) grid.engine.Step(1.0 / 60.0);
}
BENCHMARK(BM_IdleUiFrame500Objects)->Unit(benchmark::kMicrosecond);

void BM_BaselineEmptyEngineFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    for (auto _ : state) engine.Step(1.0 / 60.0);
}
BENCHMARK(BM_BaselineEmptyEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
