#pragma once
// Runs started routines: resumes each one when what it waits for is satisfied. One scheduler
// per engine; routines started on an owner object stop when that object is destroyed.
//
// Only the routines that may be ready are looked at each frame: one sleeping on a number of
// seconds (scaled or real) waits in a timer queue keyed by its wake time and costs nothing until
// it is due; one waiting for the end of the frame is listed for that pass. Within a pass,
// routines resume in the order they were started.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace dh::engine {

struct FrameTime;

enum class RoutinePhase { Immediate = 0, Update = 1, EndOfFrame = 2 };

class RoutineState {
    using TimerQueue = std::multimap<double, RoutineState*>;

  public:
    // What the general path of the walk reads comes first, in one cache line.
    bool running = false;
    bool finished = false;
    bool stopRequested = false;

  private:
    friend class RoutineScheduler;
    RoutinePromise* leaf = nullptr;    // the routine of the chain that runs and holds the wait
    TimerQueue* sleepingIn = nullptr;  // the timer queue it waits in (null: awake)
    size_t walkSlot = 0;               // its entry in the per-frame walk, while listed

  public:
    Routine routine;
    std::shared_ptr<detail::Life> owner;  // null: no owner
    std::any lastYielded;

  private:
    uint64_t order = 0;                // start order
    const Object* ownerKey = nullptr;  // its entry in the scheduler's owner index
    bool listed = false;               // has a place in the per-frame walk
    bool endOfFrameListed = false;     // listed for this frame's end-of-frame pass
    TimerQueue::iterator timer;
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
    using TimerQueue = std::multimap<double, RoutineState*>;
    // An entry of the per-frame walk: the routine and a copy of its leaf (null once it ended),
    // so that a routine waiting a frame at a time is resumed without reading its state.
    struct WalkEntry {
        RoutineState* state;
        RoutinePromise* leaf;
    };

    void Advance(RoutineState& state, RoutinePhase phase, const FrameTime& time);
    [[gnu::always_inline]] bool ResumeWaitingFrame(const WalkEntry& entry, const FrameTime& time);
    static void Stamp(RoutinePromise& promise, const FrameTime& time, RoutinePhase armedIn);
    static bool Ready(const RoutinePromise& p, RoutinePhase phase, const FrameTime& time);
    // Puts a routine that stopped at a wait where its next pass finds it.
    void Park(RoutineState& state);
    void Sleep(RoutineState& state, TimerQueue& queue);
    // Moves the routines whose wake time has come back into the per-frame walk, in start order.
    void WakeDue(const FrameTime& time);
    void WakeFrom(TimerQueue& queue, double now, int64_t frame);
    void Walk(RoutinePhase phase, const FrameTime& time);
    // Inlined: a call of a function that only prefetches is dropped as having no effect.
    [[gnu::always_inline]] void Prefetch(size_t index) const;
    void RunEndOfFrame(const FrameTime& time);
    void Finish(RoutineState& state);
    // Drops a finished routine from its owner's list in the owner index.
    void Disown(RoutineState& state);
    void Compact();
    static bool EarlierStarted(const RoutineState* a, const RoutineState* b);
    static bool EarlierListed(const WalkEntry& a, const WalkEntry& b);

    void SetLeaf(RoutineState& state, RoutinePromise* leaf);
    // Tells the listed routines where their walk entries now are.
    void RenumberWalk();
    // True while the routine runs (its frame must not be destroyed under it).
    bool Resuming(const RoutineState& s) const { return s.running || &s == resumingFast_; }
    void RequestStop(RoutineState& state);

    std::vector<std::shared_ptr<RoutineState>> states_;  // every routine, in start order
    std::vector<WalkEntry> awake_;                       // the per-frame walk, in start order
    std::vector<RoutineState*> endOfFrame_;              // waiting for the end of this frame
    std::vector<RoutineState*> woken_;                   // scratch of WakeDue
    // The unfinished routines of each owner, in start order.
    std::unordered_map<const Object*, std::vector<RoutineState*>> owned_;
    TimerQueue scaledTimers_;  // by scaled wake time
    TimerQueue realTimers_;    // by real wake time
    uint64_t started_ = 0;
    size_t sleepersListed_ = 0;  // sleeping routines still holding a place in the walk
    bool awakeUnordered_ = false;
    int passDepth_ = 0;
    bool needsCompact_ = false;
    // The routine the fast path is resuming, and whether a stop was asked for it meanwhile.
    RoutineState* resumingFast_ = nullptr;
    bool stoppedWhileFast_ = false;
};

}  // namespace dh::engine
