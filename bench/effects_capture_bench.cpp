// bench-deps: dh_effects
// Captures and QR codes against their baselines, each "ratio" the median of 5 paired runs
// measured back to back:
// - CapturePng.GetScreenShot of a 1080 x 1920 canvas (temporary target, camera render, copy
//   into a new texture) over the software renderer's raw frame into a texture made once;
// - QRCodeUtils.GenerateQRImageWithColor (encode and fill the texture) over zxing-cpp's
//   MultiFormatWriter encode alone;
// - QRCodeScan.DecodeFrame of a 1024 x 1024 camera frame (rows turned top first, then read)
//   over zxing-cpp's ReadBarcode on the same pixels already top first.
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "effects/CapturePng.h"
#include "effects/QRCodeScan.h"
#include "effects/QRCodeUtils.h"
#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRenderer.h"

namespace {

using namespace dh;
using Clock = std::chrono::steady_clock;

// Both the encode benchmarks and the decode scene use this one text. A longer text can need a
// larger QR symbol, so changing it shifts the absolute timings of every QR benchmark here.
constexpr const char* kText = "deckhand://player/open-id-7F3A-0042";

// Each round times a batch of measured calls and then at once a batch of baseline calls, so slow
// drift such as a clock speed change touches both halves of a ratio about equally. A result of 2
// means the measured side took twice as long. The baseline time is the divisor, so inner must be
// large enough for its batch to last well beyond one clock tick.
double MedianRatio(const std::function<void()>& measured, const std::function<void()>& baseline,
                   int inner) {
    std::vector<double> ratios;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < inner; ++i) measured();
        const auto t1 = Clock::now();
        for (int i = 0; i < inner; ++i) baseline();
        const auto t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0).count() /
                         std::chrono::duration<double>(t2 - t1).count());
    }
    std::sort(ratios.begin(), ratios.end());
    // With five sorted ratios, index 2 is the middle one, so up to two disturbed rounds at either
    // end don't set the result. Changing the number of rounds means changing this index too.
    return ratios[2];
}

// A 1080 x 1920 canvas with a background, a grid of cards and a capture object over it all.
struct CaptureScene {
    // Members are built in this order, so the engine exists before the constructor body creates
    // objects in it, and it is destroyed last.
    engine::Engine engine;
    CapturePng* capture = nullptr;
    engine::Texture2D frame{1080, 1920};

    CaptureScene() {
        engine::Device::SetScreenSize(1080, 1920);
        auto* canvasObject = engine.CreateGameObject("Canvas");
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        auto add = [&](const char* name, glm::vec2 at, glm::vec2 size, glm::vec4 color) {
            auto* go = engine.CreateGameObject(name);
            go->GetTransform().SetParent(&canvas->GetTransform(), false);
            auto& rect = engine::EnsureRectTransform(*go);
            rect.SetPivot({0, 0});
            // Pivot and anchors are all zero, so positions and sizes can be given as plain canvas
            // pixels.
            rect.SetLayout({0, 0}, {0, 0}, size, at);
            go->AddComponent<engine::Image>()->SetColor(color);
            return go;
        };
        add("Background", {0, 0}, {1080, 1920}, {0.08f, 0.1f, 0.16f, 1});
        // Three columns 340 apart and four rows 400 apart. Card 7 is column 1, row 2, at (400,
        // 1000); the last, card 11, is at (740, 1400) and ends at (1040, 1760), inside the canvas.
        // The alpha of 0.8 makes the cards blend with the background instead of just overwriting
        // it.
        for (int i = 0; i < 12; ++i)
            add("Card",
                {60.0f + static_cast<float>(i % 3) * 340, 200.0f + static_cast<float>(i / 3) * 400},
                {300, 360}, {0.9f, 0.6f, 0.2f, 0.8f});
        // Covers the whole canvas, but its zero alpha adds no colour to the picture.
        auto* target = add("Capture", {0, 0}, {1080, 1920}, {0, 0, 0, 0});
        capture = target->AddComponent<CapturePng>();
        capture->captureCamera =
            engine.CreateGameObject("CaptureCamera")->AddComponent<engine::Camera>();
        capture->captureRectTrans = target;
        // Runs one frame during set-up, before the capture or the raw frame is first called.
        engine.Step(1.0 / 60);
    }
    void Capture() { benchmark::DoNotOptimize(capture->GetScreenShot()); }
    void RawFrame() {
        engine::UiRenderer::Render(frame, {0, 0, 0, 0});
        benchmark::DoNotOptimize(frame.Pixels().data());
    }
};

// Built on first use and then shared, so a run filtered to the QR benchmarks never pays for this
// scene.
CaptureScene& Scene() {
    static CaptureScene scene;
    return scene;
}

void BM_CaptureCanvas1080x1920(benchmark::State& state) {
    for (auto _ : state) Scene().Capture();
}
BENCHMARK(BM_CaptureCanvas1080x1920)->Unit(benchmark::kMillisecond);

void BM_RawRendererFrame1080x1920(benchmark::State& state) {
    for (auto _ : state) Scene().RawFrame();
}
BENCHMARK(BM_RawRendererFrame1080x1920)->Unit(benchmark::kMillisecond);

void BM_CaptureOverRawFrameRatio(benchmark::State& state) {
    // Fetched ahead of the loop so that building the scene cannot fall inside a timed round.
    CaptureScene& s = Scene();
    double ratio = 0;
    for (auto _ : state) ratio = MedianRatio([&] { s.Capture(); }, [&] { s.RawFrame(); }, 3);
    state.counters["ratio"] = ratio;
}
// One iteration is enough because MedianRatio repeats the work itself: 5 rounds of 3 calls, 15 per
// side. The reported time covers that whole set; the counter holds the result.
BENCHMARK(BM_CaptureOverRawFrameRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

void Generate() {
    benchmark::DoNotOptimize(
        QRCodeUtils::GenerateQRImageWithColor(kText, 256, 256, {0.1f, 0.15f, 0.45f, 1}));
}
void RawEncode() {
    // Same text and size as Generate, but this stops at the bit matrix, with no texture filled.
    benchmark::DoNotOptimize(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                 .setEncoding(ZXing::CharacterSet::UTF8)
                                 .setMargin(1)
                                 .setEccLevel(4)
                                 .encode(std::string(kText), 256, 256));
}

void BM_QRGenerate(benchmark::State& state) {
    for (auto _ : state) Generate();
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QRGenerate);

void BM_RawZxingEncode(benchmark::State& state) {
    for (auto _ : state) RawEncode();
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawZxingEncode);

void BM_QRGenerateOverRawEncodeRatio(benchmark::State& state) {
    double ratio = 0;
    // A single encode is short, so each batch holds 200, giving 1,000 calls per side.
    for (auto _ : state) ratio = MedianRatio(Generate, RawEncode, 200);
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_QRGenerateOverRawEncodeRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 1024 x 1024 camera frame with a QR code in the middle, as a texture (bottom row first)
// and as top-first pixels.
struct DecodeScene {
    engine::Texture2D frame{1024, 1024};
    std::vector<uint8_t> topFirst;
    // Handed to every DecodeFrame call, so its storage can carry over between scans.
    std::vector<uint8_t> buffer;
    ZXing::DecodeHints hints;

    DecodeScene() {
        auto code = QRCodeUtils::GenerateQRImage1(kText, 400, 400);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) frame.SetPixel(x, y, 0xE0E0E0FFu);
        // The offset 312 is (1024 - 400) / 2, so a 400-pixel code fills 312 to 711 on both axes
        // and sits in the centre.
        for (int y = 0; y < code->Height(); ++y)
            for (int x = 0; x < code->Width(); ++x)
                frame.SetPixel(312 + x, 312 + y, code->GetPixel(x, y));
        const size_t row = 1024 * 4;
        topFirst.resize(frame.Pixels().size());
        // Reverses the row order: row 0 here comes from texture row 1023, which starts at byte
        // 1023 * 4096 = 4,190,208. The resize above must come first, as copy_n writes into
        // existing elements.
        for (int y = 0; y < 1024; ++y)
            std::copy_n(&frame.Pixels()[static_cast<size_t>(1023 - y) * row], row,
                        &topFirst[static_cast<size_t>(y) * row]);
    }
    void Scan() { benchmark::DoNotOptimize(QRCodeScan::DecodeFrame(frame, hints, buffer)); }
    void RawRead() {
        // ImageView only points at the pixels, so topFirst must stay alive and unresized during
        // the read. RGBX makes the reader skip the fourth byte, and the hints are the same object
        // Scan passes.
        benchmark::DoNotOptimize(ZXing::ReadBarcode(
            ZXing::ImageView(topFirst.data(), 1024, 1024, ZXing::ImageFormat::RGBX), hints));
    }
};

DecodeScene& Decoding() {
    static DecodeScene scene;
    return scene;
}

void BM_QRScanDecodeFrame(benchmark::State& state) {
    for (auto _ : state) Decoding().Scan();
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QRScanDecodeFrame)->Unit(benchmark::kMillisecond);

void BM_RawZxingRead(benchmark::State& state) {
    for (auto _ : state) Decoding().RawRead();
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawZxingRead)->Unit(benchmark::kMillisecond);

void BM_QRDecodeOverRawReadRatio(benchmark::State& state) {
    DecodeScene& s = Decoding();
    double ratio = 0;
    for (auto _ : state) ratio = MedianRatio([&] { s.Scan(); }, [&] { s.RawRead(); }, 10);
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_QRDecodeOverRawReadRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
