/*
 * Runs routines on one runner component per engine and keeps one wait object for each distinct
 * delay. The callback and delay helpers lead to the `std::any` form of StartCoroutineWithBack,
 * which starts the routine and then a second one that awaits it. Starting and stopping both go
 * through Runner(): when it gives null, a start returns an empty handle and a stop does nothing.
 * The runner and the waits sit together in a ManagerState fetched from the current engine's
 * services.
 */
#include "core/CoroutineManager.h"

#include <cmath>

#include "engine/core/Services.h"

namespace dh {
namespace {

// One per engine: its runner and the cached waits.
struct ManagerState {
    bool runnerMade = false;
    engine::Ref<CoroutineManager::CoroutineInner> runner;
    std::map<float, engine::Wait> waits;
};

ManagerState& State() {
    return engine::Services::Current().Get<ManagerState>();
}

engine::Routine RunThenCallBack(engine::RoutineHandle inner,
                                std::function<void(std::any)> callback) {
    co_await inner;
    if (callback) callback(inner.LastYielded());
}

}  // namespace

CoroutineManager::CoroutineInner* CoroutineManager::Runner() {
    // Created once per engine: the first use in an engine makes the holder and its runner.
    ManagerState& s = State();
    if (!s.runnerMade) {
        // This flag, not the reference, records that the runner was made, so one destroyed later
        // is not created again.
        s.runnerMade = true;
        engine::GameObject* holder = engine::Engine::Current().CreateGameObject("CoroutineManager");
        s.runner = holder->AddComponent<CoroutineInner>();
    }
    CoroutineInner* runner = s.runner.Get();
    // A runner whose destruction has begun counts as gone, so callers need just a null test.
    return runner && !runner->IsDestroying() ? runner : nullptr;
}

std::map<float, engine::Wait>& CoroutineManager::waits() {
    return State().waits;
}

engine::RoutineHandle CoroutineManager::StartCoroutine(engine::Routine routine) {
    CoroutineInner* runner = Runner();
    if (!runner) return {};
    return runner->StartCoroutine(std::move(routine));
}

engine::RoutineHandle CoroutineManager::StartCoroutineWithBack(
    engine::Routine routine, std::function<void(std::any)> callback) {
    CoroutineInner* runner = Runner();
    if (!runner) return {};
    engine::RoutineHandle inner = runner->StartCoroutine(std::move(routine));
    return runner->StartCoroutine(RunThenCallBack(std::move(inner), std::move(callback)));
}

engine::RoutineHandle CoroutineManager::StartCoroutineWithBack(engine::Routine routine,
                                                               std::function<void()> callback) {
    // The lambda drops the value. It tests `cb` itself because the wrapping function is never
    // empty, so the test in RunThenCallBack cannot catch an empty callback.
    return StartCoroutineWithBack(std::move(routine), [cb = std::move(callback)](std::any) {
        if (cb) cb();
    });
}

engine::RoutineHandle CoroutineManager::StartCoroutineWait(float delay,
                                                           std::function<void()> callback) {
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
    // Adding other delays does not move map nodes, so the reference stays valid as the cache
    // grows.
    return it->second;
}

engine::Routine CoroutineManager::DelayCoroutine(float delay) {
    co_await CachedWait(delay);
}

void CoroutineManager::StopCoroutine(const engine::RoutineHandle& handle) {
    CoroutineInner* runner = Runner();
    if (!runner || !handle) return;
    runner->StopCoroutine(handle);
}

void CoroutineManager::StopAllCoroutine() {
    // Stops wrappers and the routines they await alike, since both were started on this runner.
    if (CoroutineInner* runner = Runner()) runner->StopAllCoroutines();
}

}  // namespace dh
