#pragma once
// Runs routines for code that is not itself a component, on a runner component of its own
// (created on first use; if a scene change destroys it, starting routines does nothing).
#include <any>
#include <functional>
#include <map>

#include "engine/core/Engine.h"

namespace dh {

class CoroutineManager {
  public:
    class CoroutineInner : public engine::Component {};

    static engine::RoutineHandle StartCoroutine(engine::Routine routine);
    // Runs `routine` as a routine of its own and, when it has ended, calls `callback` with its
    // last yielded value. Stopping the returned wrapper does not stop the inner routine.
    static engine::RoutineHandle StartCoroutineWithBack(engine::Routine routine,
                                                        std::function<void(std::any)> callback);
    static engine::RoutineHandle StartCoroutineWithBack(engine::Routine routine,
                                                        std::function<void()> callback);
    static engine::RoutineHandle StartCoroutineWait(float delay, std::function<void()> callback);
    // The callback receives the cached wait object (an engine::Wait).
    static engine::RoutineHandle StartCoroutineWait(float delay,
                                                    std::function<void(std::any)> callback);
    // Waits `delay` seconds of scaled time once, with the cached wait for that delay.
    static engine::Routine DelayCoroutine(float delay);
    static void StopCoroutine(const engine::RoutineHandle& handle);
    static void StopAllCoroutine();

    // The cached wait for a delay (one per distinct value).
    static const engine::Wait& CachedWait(float delay);
    static size_t CachedWaitCount() { return waits().size(); }

  private:
    static CoroutineInner* Runner();
    static std::map<float, engine::Wait>& waits();
};

}  // namespace dh
