#include "core/CoroutineManager.h"

#include <cmath>

namespace dh {
namespace {

struct RunnerState {
    uint64_t engineGeneration = 0;
    engine::Ref<CoroutineManager::CoroutineInner> runner;
};

RunnerState& State() {
    static RunnerState state;
    return state;
}

engine::Routine RunThenCallBack(engine::RoutineHandle inner, std::function<void(std::any)> callback) {
    co_await inner;
    if (callback) callback(inner.LastYielded());
}

}  // namespace

CoroutineManager::CoroutineInner* CoroutineManager::Runner() {
    // Created once per engine: the first use in an engine makes the holder and its runner.
    RunnerState& s = State();
    auto& engine = engine::Engine::Current();
    if (s.engineGeneration != engine.Generation()) {
        s.engineGeneration = engine.Generation();
        s.runner = engine.CreateGameObject("CoroutineManager")->AddComponent<CoroutineInner>();
    }
    CoroutineInner* runner = s.runner.Get();
    return runner && !runner->IsDestroying() ? runner : nullptr;
}

std::map<float, engine::Wait>& CoroutineManager::waits() {
    static std::map<float, engine::Wait> cache;
    return cache;
}

engine::RoutineHandle CoroutineManager::StartCoroutine(engine::Routine routine) {
    CoroutineInner* runner = Runner();
    if (!runner) return {};
    return runner->StartCoroutine(std::move(routine));
}

engine::RoutineHandle CoroutineManager::StartCoroutineWithBack(engine::Routine routine,
                                                               std::function<void(std::any)> callback) {
    CoroutineInner* runner = Runner();
    if (!runner) return {};
    engine::RoutineHandle inner = runner->StartCoroutine(std::move(routine));
    return runner->StartCoroutine(RunThenCallBack(std::move(inner), std::move(callback)));
}

engine::RoutineHandle CoroutineManager::StartCoroutineWithBack(engine::Routine routine,
                                                               std::function<void()> callback) {
    return StartCoroutineWithBack(std::move(routine), [cb = std::move(callback)](std::any) {
        if (cb) cb();
    });
}

engine::RoutineHandle CoroutineManager::StartCoroutineWait(float delay, std::function<void()> callback) {
    return StartCoroutineWithBack(DelayCoroutine(delay), std::move(callback));
}

engine::RoutineHandle CoroutineManager::StartCoroutineWait(float delay,
                                                           std::function<void(std::any)> callback) {
    return StartCoroutineWithBack(DelayCoroutine(delay), std::move(callback));
}

const engine::Wait& CoroutineManager::CachedWait(float delay) {
    if (std::isnan(delay)) delay = 0;  // NaN cannot be a map key
    auto& cache = waits();
    auto it = cache.find(delay);
    if (it == cache.end()) it = cache.emplace(delay, engine::Wait::Seconds(delay)).first;
    return it->second;
}

engine::Routine CoroutineManager::DelayCoroutine(float delay) { co_await CachedWait(delay); }

void CoroutineManager::StopCoroutine(const engine::RoutineHandle& handle) {
    CoroutineInner* runner = Runner();
    if (!runner || !handle) return;
    runner->StopCoroutine(handle);
}

void CoroutineManager::StopAllCoroutine() {
    if (CoroutineInner* runner = Runner()) runner->StopAllCoroutines();
}

}  // namespace dh
