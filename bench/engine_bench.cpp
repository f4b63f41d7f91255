// bench-deps: dh_core
// Per-frame cost of the engine under load (behaviours, routines, timers, tasks) and the cost of
// one signal dispatch, each beside a plain baseline loop doing the same user work.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/Signal.h"
#include "core/TaskManager.h"
#include "core/TimeMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

using namespace dh;
using namespace dh::engine;

int64_t g_sink = 0;

class Ticker : public Component {
  public:
    void Update() override { ++g_sink; }
};

Routine Spin() {
    for (;;) {
        ++g_sink;
        co_await Wait::NextFrame();
    }
}

// N behaviours, N routines, N/10 timers and N/10 tasks, as in a busy scene.
void BM_EngineFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    engine.SetWallClockBase(1700000000.0);
    for (int i = 0; i < n; ++i) {
        auto* t = GameObject::Create("b")->AddComponent<Ticker>();
        t->StartCoroutine(Spin());
    }
    TimeMgr& timers = TimeMgr::Instance();
    for (int i = 0; i < n / 10; ++i) timers.AddTimer(true, 3600, [] { ++g_sink; });
    TaskManager::Instance().RemoveAll();
    for (int i = 0; i < n / 10; ++i) TaskManager::Instance().AddTask(1e9f, [] { ++g_sink; });
    engine.Step(1.0 / 60);
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        TaskManager::Instance().Update();
    }
    TaskManager::Instance().RemoveAll();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EngineFrame)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000);

// The same user work without the engine: N virtual updates, N resumes stood in for by calls,
// N/10 timer checks and N/10 task countdowns.
struct Updatable {
    virtual ~Updatable() = default;
    virtual void Update() { ++g_sink; }
};

void BM_BaselineFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Updatable>> objects;
    std::vector<std::function<void()>> resumes;
    std::vector<float> delays(n / 10, 1e9f);
    std::vector<int64_t> due(n / 10, INT64_MAX);
    for (int i = 0; i < n; ++i) {
        objects.push_back(std::make_unique<Updatable>());
        resumes.emplace_back([] { ++g_sink; });
    }
    for (auto _ : state) {
        for (auto& o : objects) o->Update();
        for (auto& r : resumes) r();
        for (float& d : delays) d -= 1.0f / 60;
        for (int64_t d : due) g_sink += d < g_sink;
        benchmark::DoNotOptimize(g_sink);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BaselineFrame)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000);

struct BenchSignal : Signal<int> {};

void BM_SignalDispatch10(benchmark::State& state) {
    BenchSignal s;
    for (int i = 0; i < 10; ++i) s.AddListener([](int v) { g_sink += v; });
    for (auto _ : state) s.Dispatch(1);
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_SignalDispatch10);

void BM_BaselineCall10(benchmark::State& state) {
    std::vector<std::function<void(int)>> handlers;
    for (int i = 0; i < 10; ++i) handlers.emplace_back([](int v) { g_sink += v; });
    for (auto _ : state)
        for (auto& h : handlers) h(1);
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_BaselineCall10);

}  // namespace
