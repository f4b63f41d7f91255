#pragma once
// Runs started routines: resumes each one when what it waits for is satisfied. One scheduler
// per engine; routines started on an owner object stop when that object is destroyed.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace dh::engine {

enum class RoutinePhase { Immediate = 0, Update = 1, EndOfFrame = 2 };

class RoutineState {
public:
    Routine routine;
    std::shared_ptr<detail::Life> owner;  // null: no owner
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
    std::any lastYielded;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait at once. An invalid routine starts nothing.
    RoutineHandle Start(Routine routine, const Object* owner);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Object* owner);
    void StopEverything();

    void RunPass(RoutinePhase phase);
    size_t Count() const;

private:
    void Advance(RoutineState& state, RoutinePhase phase);
    static bool Ready(const RoutinePromise& p, RoutinePhase phase);
    void Finish(RoutineState& state);
    void Compact();

    std::vector<std::shared_ptr<RoutineState>> states_;
    int passDepth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace dh::engine
