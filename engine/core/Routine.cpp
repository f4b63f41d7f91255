/*
 * Builds the waits a routine suspends on, answers handle queries from shared state, and links an
 * awaited routine beneath its awaiter.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

namespace dh::engine {

bool RoutineHandle::IsRunning() const {
    const auto& s = state_;
    // A requested stop counts at once, even while the routine's current step is still finishing.
    return s && !s->finished && !s->stopRequested;
}

std::any RoutineHandle::LastYielded() const {
    const auto& s = state_;
    return s ? s->lastYielded : std::any{};
}

Wait Wait::Seconds(float seconds) {
    Wait w(Kind::Seconds);
    w.seconds_ = seconds;
    return w;
}

Wait Wait::SecondsRealtime(float seconds) {
    Wait w(Kind::SecondsRealtime);
    w.seconds_ = seconds;
    return w;
}

Wait Wait::Until(std::function<bool()> predicate) {
    Wait w(Kind::Until);
    w.target_ = std::make_shared<const Target>(Target{std::move(predicate), {}, nullptr});
    return w;
}

Wait Wait::While(std::function<bool()> predicate) {
    // An empty predicate ends the wait; Ready's own empty check sees only this lambda, so calling
    // p unchecked would throw.
    return Until([p = std::move(predicate)] { return !p || !p(); });
}

Wait Wait::For(RoutineHandle routine) {
    Wait w(Kind::Routine);
    w.target_ = std::make_shared<const Target>(Target{{}, std::move(routine), nullptr});
    return w;
}

Wait Wait::For(AsyncOperationPtr operation) {
    Wait w(Kind::Operation);
    w.target_ = std::make_shared<const Target>(Target{{}, {}, std::move(operation)});
    return w;
}

// Nothing is resumed here: the scheduler's Advance finds the new leaf through child and runs it in
// the same pass.
void RoutinePromise::Adopt(RoutinePromise& awaited) {
    awaited.parent = this;
    child = &awaited;
    wait = Wait();
}

Routine EmptyRoutine() {
    co_return;
}

}  // namespace dh::engine
