// bench-deps: dh_engine_tween
// One frame of 1,000 running tweens (floats, every ease kind in turn, one-second yoyo cycles
// looping forever) through the tween engine, against a plain loop that advances 1,000 times
// and evaluates the same easing equations into the same values. "ratio" is plain time over
// tween-engine time (above 1 would mean faster than the plain loop), the median of 5 paired
// runs of 100 frames measured back to back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"

namespace {

using dh::engine::Ease;
using dh::engine::TweenManager;

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60;

Ease EaseOf(int i) {
    return *dh::engine::EaseFromNumber(i % dh::engine::kEaseCount);
}

struct Scene {
    dh::engine::Engine engine;
    std::vector<float> tweened = std::vector<float>(kTweens, 0.0f);
    std::vector<float> plain = std::vector<float>(kTweens, 0.0f);
    std::vector<double> elapsed = std::vector<double>(kTweens, 0.0);

    Scene() {
        for (int i = 0; i < kTweens; ++i) {
            float* value = &tweened[static_cast<size_t>(i)];
            TweenManager::Instance()
                .To<float>([value] { return *value; }, [value](float v) { *value = v; },
                           static_cast<float>(i), 1.0f)
                ->SetEase(EaseOf(i))
                .SetLoops(-1, dh::engine::LoopType::Yoyo);
        }
    }

    void TweenFrame() {
        TweenManager::Instance().Update(kFrame, kFrame);
        benchmark::DoNotOptimize(tweened.data());
    }

    // What the tweens compute, written out: time, cycle, yoyo, ease, value.
    void PlainFrame() {
        for (int i = 0; i < kTweens; ++i) {
            double& t = elapsed[static_cast<size_t>(i)];
            t += kFrame;
            const double cycles = std::floor(t);
            double local = t - cycles;
            if (static_cast<int64_t>(cycles) % 2 == 1) local = 1 - local;
            const float eased = dh::engine::EvaluateEase(EaseOf(i), static_cast<float>(local), 1);
            plain[static_cast<size_t>(i)] = static_cast<float>(i) * eased;
        }
        benchmark::DoNotOptimize(plain.data());
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_TweenEngine1000Tweens(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) s.TweenFrame();
}
BENCHMARK(BM_TweenEngine1000Tweens)->Unit(benchmark::kMicrosecond);

void BM_PlainEasing1000Values(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) s.PlainFrame();
}
BENCHMARK(BM_PlainEasing1000Values)->Unit(benchmark::kMicrosecond);

void BM_PlainOverTweenRatio(benchmark::State& state) {
    Scene& s = TheScene();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        ratios.clear();
        for (int r = 0; r < 5; ++r) {
            const auto t0 = Clock::now();
            for (int f = 0; f < 100; ++f) s.TweenFrame();
            const auto t1 = Clock::now();
            for (int f = 0; f < 100; ++f) s.PlainFrame();
            const auto t2 = Clock::now();
            ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                             std::chrono::duration<double>(t1 - t0).count());
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[2];
}
BENCHMARK(BM_PlainOverTweenRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
