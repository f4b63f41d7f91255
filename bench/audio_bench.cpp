// bench-deps: dh_engine_audio
// One second of audio (48 kHz stereo, in blocks of 800 frames as 60 frames a second give) from
// 20 playing looped voices through the engine's mixer, against a plain loop that sums the same
// decoded buffers with the same gains. "ratio" is mixer time over plain time, the median of 5
// paired runs measured back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

using dh::engine::AudioMixer;

constexpr int kVoices = 20;
constexpr int64_t kBlock = 800;
constexpr int64_t kSecond = AudioMixer::kSampleRate;

struct Scene {
    dh::engine::Engine engine;
    std::vector<dh::engine::AudioClipPtr> clips;
    std::vector<float> gains;
    std::vector<float> out = std::vector<float>(kBlock * 2);

    Scene() {
        for (int v = 0; v < kVoices; ++v) {
            // Clips of different lengths (0.5 to 1.45 s), so the voices wrap at different places.
            const int64_t frames = kSecond / 2 + v * 2400;
            std::vector<float> data(static_cast<size_t>(frames * 2));
            for (int64_t i = 0; i < frames; ++i)
                data[2 * i] = data[2 * i + 1] = std::sin(0.01f * static_cast<float>(i * (v + 1)));
            clips.push_back(std::make_shared<dh::engine::AudioClip>("v", AudioMixer::kSampleRate, 2,
                                                                    std::move(data)));
            gains.push_back(0.05f + 0.01f * static_cast<float>(v));
            auto* source =
                engine.CreateGameObject("voice")->AddComponent<dh::engine::AudioSource>();
            source->SetClip(clips.back());
            source->SetLoop(true);
            source->SetVolume(gains.back());
            source->Play();
        }
    }

    void MixerSecond() {
        for (int64_t done = 0; done < kSecond; done += kBlock) {
            AudioMixer::Instance().Render(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }

    std::vector<int64_t> positions = std::vector<int64_t>(kVoices, 0);
    void PlainSecond() {
        for (int64_t done = 0; done < kSecond; done += kBlock) {
            std::fill(out.begin(), out.end(), 0.f);
            for (int v = 0; v < kVoices; ++v) {
                const std::vector<float>& data = clips[static_cast<size_t>(v)]->Data();
                const int64_t length = clips[static_cast<size_t>(v)]->Samples();
                int64_t& pos = positions[static_cast<size_t>(v)];
                const float gain = gains[static_cast<size_t>(v)];
                for (int64_t i = 0; i < kBlock; ++i) {
                    out[static_cast<size_t>(2 * i)] += data[static_cast<size_t>(2 * pos)] * gain;
                    out[static_cast<size_t>(2 * i + 1)] +=
                        data[static_cast<size_t>(2 * pos + 1)] * gain;
                    if (++pos == length) pos = 0;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Mixer20VoicesOneSecond(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) s.MixerSecond();
}
BENCHMARK(BM_Mixer20VoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_PlainSum20VoicesOneSecond(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) s.PlainSecond();
}
BENCHMARK(BM_PlainSum20VoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_MixerOverPlainRatio(benchmark::State& state) {
    Scene& s = TheScene();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        ratios.clear();
        for (int r = 0; r < 5; ++r) {
            const auto t0 = Clock::now();
            s.MixerSecond();
            const auto t1 = Clock::now();
            s.PlainSecond();
            const auto t2 = Clock::now();
            ratios.push_back(std::chrono::duration<double>(t1 - t0).count() /
                             std::chrono::duration<double>(t2 - t1).count());
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[2];
}
BENCHMARK(BM_MixerOverPlainRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
