#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace dh::engine {
namespace {

// The routine at the end of the chain of awaiting routines: the one that runs.
RoutinePromise& Leaf(RoutinePromise& root) {
    RoutinePromise* p = &root;
    while (p->child) p = p->child;
    return *p;
}

void LogRoutineError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
}

}  // namespace

bool RoutineScheduler::EarlierStarted(const RoutineState* a, const RoutineState* b) {
    return a->order < b->order;
}

bool RoutineScheduler::EarlierListed(const WalkEntry& a, const WalkEntry& b) {
    return a.state->order < b.state->order;
}

void RoutineScheduler::SetLeaf(RoutineState& s, RoutinePromise* leaf) {
    s.leaf = leaf;
    if (s.listed) awake_[s.walkSlot].leaf = leaf;
}

void RoutineScheduler::RenumberWalk() {
    for (size_t i = 0; i < awake_.size(); ++i) awake_[i].state->walkSlot = i;
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
    // A routine still running here is never finished: its owner must not call back.
    for (auto& [owner, states] : owned_)
        for (RoutineState* s : states) s->owner->routines = nullptr;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    if (!routine.Valid() || routine.Done()) return {};
    if (owner && !owner->LifeToken()->object) return {};  // its owner is being deleted
    auto state = std::make_shared<RoutineState>();
    state->routine = std::move(routine);
    if (owner) {
        state->owner = owner->LifeToken();
        state->owner->routines = this;
        state->ownerKey = owner;
        owned_[owner].push_back(state.get());
    }
    state->order = started_++;
    state->listed = true;
    states_.push_back(state);
    state->walkSlot = awake_.size();
    awake_.push_back({state.get(), nullptr});
    Advance(*state, RoutinePhase::Immediate, Engine::Current().GetTime());
    RoutineHandle handle{state};
    if (state->finished && passDepth_ == 0) Compact();
    return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    const auto& s = handle.state_;
    if (!s || s->finished) return;
    RequestStop(*s);
}

// A running routine ends once its step is over; any other ends at once.
void RoutineScheduler::RequestStop(RoutineState& s) {
    s.stopRequested = true;
    if (&s == resumingFast_) stoppedWhileFast_ = true;
    if (!Resuming(s)) Finish(s);
}

void RoutineScheduler::StopAll(const Object* owner) {
    const auto it = owned_.find(owner);
    if (it == owned_.end()) return;
    const std::vector<RoutineState*> states = it->second;  // Finish edits the list
    for (RoutineState* s : states) RequestStop(*s);
}

void RoutineScheduler::StopEverything() {
    for (auto& s : states_) RequestStop(*s);
    if (passDepth_ == 0) Compact();
}

size_t RoutineScheduler::Count() const {
    return std::count_if(states_.begin(), states_.end(),
                         [](const auto& s) { return !s->finished && !s->stopRequested; });
}

void RoutineScheduler::RunPass(RoutinePhase phase) {
    ++passDepth_;
    const FrameTime& time = Engine::Current().GetTime();
    if (phase == RoutinePhase::EndOfFrame) {
        RunEndOfFrame(time);
    } else {
        if (phase == RoutinePhase::Update) WakeDue(time);
        Walk(phase, time);
    }
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) Compact();
}

// Records when a fresh wait was armed: the frame and phase (`armedIn`) the routine suspended in,
// and for a wait of seconds the time it is due.
void RoutineScheduler::Stamp(RoutinePromise& p, const FrameTime& time, RoutinePhase armedIn) {
    p.armedFrame = time.frameCount;
    p.armedPhase = static_cast<int>(armedIn);
    if (p.wait.kind_ == Wait::Kind::Seconds) p.deadline = time.time + p.wait.seconds_;
    if (p.wait.kind_ == Wait::Kind::SecondsRealtime)
        p.deadline = time.realtimeSinceStartup + p.wait.seconds_;
}

// The walk is bound by memory latency: every routine's coroutine frame is an allocation of its
// own. Fetching the frames a few entries ahead (the entries hold their leaf promises) overlaps
// those misses.
inline void RoutineScheduler::Prefetch(size_t i) const {
    constexpr size_t kAhead = 8;
    if (i + kAhead >= awake_.size()) return;
    if (const RoutinePromise* leaf = awake_[i + kAhead].leaf) {
        // The frame's header (its resume point) sits just before the promise.
        const char* promise = reinterpret_cast<const char*>(leaf);
        for (size_t at = 0; at < sizeof(RoutinePromise) + 64; at += 64)
            __builtin_prefetch(promise - 2 * sizeof(void*) + at);
    }
}

// The common case, a routine that waits a frame at a time: resumed without the general walk
// down its chain. True when it stopped at another wait for the next frame; otherwise (it ended,
// threw, awaits something else or was never waiting a frame) Advance takes it from here, as it
// would after any resume.
inline bool RoutineScheduler::ResumeWaitingFrame(const WalkEntry& e, const FrameTime& time) {
    RoutinePromise* p = e.leaf;
    if (!p || p->wait.kind_ != Wait::Kind::NextFrame || p->armedFrame >= time.frameCount)
        return false;
    resumingFast_ = e.state;
    stoppedWhileFast_ = false;
    p->wait.kind_ = Wait::Kind::None;  // a wait for the next frame holds no target
    p->frame.resume();
    resumingFast_ = nullptr;
    if (stoppedWhileFast_ || p->child || p->frame.done() || p->wait.kind_ != Wait::Kind::NextFrame)
        return false;
    Stamp(*p, time, RoutinePhase::Update);
    return true;
}

void RoutineScheduler::Walk(RoutinePhase phase, const FrameTime& time) {
    // Routines started during the pass already ran their first step; index-walk so that
    // appending during the pass is safe. States never move, so the pointers stay valid.
    for (size_t i = 0; i < awake_.size(); ++i) {
        Prefetch(i);
        const WalkEntry e = awake_[i];  // a copy: the walk may grow while the routine runs
        // The fast path is the outermost walk's alone: a walk nested in a routine's step
        // resumes through Advance, leaving the outer routine marked as being resumed.
        if (phase == RoutinePhase::Update && passDepth_ == 1 && ResumeWaitingFrame(e, time))
            continue;
        if (e.state->finished || e.state->sleepingIn) continue;
        Advance(*e.state, phase, time);
    }
}

void RoutineScheduler::RunEndOfFrame(const FrameTime& time) {
    if (endOfFrame_.empty()) return;
    std::vector<RoutineState*> due = std::move(endOfFrame_);
    endOfFrame_.clear();
    if (!std::is_sorted(due.begin(), due.end(), EarlierStarted))
        std::sort(due.begin(), due.end(), EarlierStarted);
    for (RoutineState* s : due) {
        s->endOfFrameListed = false;
        if (s->finished) continue;
        if (s->leaf->wait.GetKind() == Wait::Kind::EndOfFrame)
            Advance(*s, RoutinePhase::EndOfFrame, time);
    }
}

void RoutineScheduler::WakeDue(const FrameTime& time) {
    woken_.clear();
    WakeFrom(scaledTimers_, time.time, time.frameCount);
    WakeFrom(realTimers_, time.realtimeSinceStartup, time.frameCount);
    if (woken_.empty()) return;
    std::sort(woken_.begin(), woken_.end(), EarlierStarted);
    const size_t before = awake_.size();
    for (RoutineState* s : woken_) {
        if (s->listed) {  // its place in the walk is still there
            --sleepersListed_;
            continue;
        }
        s->listed = true;
        s->walkSlot = awake_.size();
        awake_.push_back({s, s->leaf});
    }
    if (passDepth_ > 1) {
        awakeUnordered_ = needsCompact_ = true;  // an outer walk is running: sorted once it ends
        return;
    }
    std::inplace_merge(awake_.begin(), awake_.begin() + static_cast<std::ptrdiff_t>(before),
                       awake_.end(), EarlierListed);
    RenumberWalk();
}

void RoutineScheduler::WakeFrom(TimerQueue& queue, double now, int64_t frame) {
    for (auto it = queue.begin(); it != queue.end() && it->first <= now;) {
        RoutineState* s = it->second;
        if (s->leaf->armedFrame >= frame) {  // armed this frame: due on a later one
            ++it;
            continue;
        }
        s->sleepingIn = nullptr;
        it = queue.erase(it);
        woken_.push_back(s);
    }
}

bool RoutineScheduler::Ready(const RoutinePromise& p, RoutinePhase phase, const FrameTime& t) {
    const bool laterFrame = p.armedFrame < t.frameCount;
    switch (p.wait.GetKind()) {
        case Wait::Kind::None:
            return true;
        case Wait::Kind::EndOfFrame:
            return phase == RoutinePhase::EndOfFrame &&
                   (laterFrame || p.armedPhase < static_cast<int>(RoutinePhase::EndOfFrame));
        default:
            break;
    }
    if (phase != RoutinePhase::Update || !laterFrame) return false;
    switch (p.wait.GetKind()) {
        case Wait::Kind::NextFrame:
            return true;
        case Wait::Kind::Seconds:
            return t.time >= p.deadline;
        case Wait::Kind::SecondsRealtime:
            return t.realtimeSinceStartup >= p.deadline;
        case Wait::Kind::Until:
            return !p.wait.target_->predicate || p.wait.target_->predicate();
        case Wait::Kind::Routine:
            return !p.wait.target_->routine.IsRunning();
        case Wait::Kind::Operation:
            return !p.wait.target_->operation || p.wait.target_->operation->IsDone();
        default:
            return true;
    }
}

void RoutineScheduler::Advance(RoutineState& s, RoutinePhase phase, const FrameTime& time) {
    s.running = true;
    while (!s.stopRequested) {
        RoutinePromise& p = Leaf(s.routine.GetHandle().promise());
        SetLeaf(s, &p);
        if (p.frame.done()) {
            if (p.error) {
                LogRoutineError(p.error);
                s.stopRequested = true;
                break;
            }
            if (!p.parent) {
                s.finished = true;
                break;
            }
            p.parent->child = nullptr;
            p.parent->wait = Wait();
            continue;
        }
        if (p.armedFrame == RoutinePromise::kUnstamped)
            Stamp(p, time, Engine::Current().CurrentRoutinePhase());
        // A wait for the next frame, the common case, is checked here without the call.
        const bool ready = p.wait.GetKind() == Wait::Kind::NextFrame
                               ? phase == RoutinePhase::Update && p.armedFrame < time.frameCount
                               : Ready(p, phase, time);
        if (!ready) break;
        p.wait = Wait();
        p.frame.resume();
    }
    s.running = false;
    if (s.stopRequested || s.finished) {
        Finish(s);
        return;
    }
    if (s.leaf->wait.GetKind() != Wait::Kind::NextFrame) Park(s);
}

void RoutineScheduler::Park(RoutineState& s) {
    switch (s.leaf->wait.GetKind()) {
        case Wait::Kind::Seconds:
            Sleep(s, scaledTimers_);
            break;
        case Wait::Kind::SecondsRealtime:
            Sleep(s, realTimers_);
            break;
        case Wait::Kind::EndOfFrame:
            if (!s.endOfFrameListed) {
                s.endOfFrameListed = true;
                endOfFrame_.push_back(&s);
            }
            break;
        default:
            break;
    }
}

void RoutineScheduler::Sleep(RoutineState& s, TimerQueue& queue) {
    const double deadline = s.leaf->deadline;
    // A wake time that is not a number never comes.
    const double key = std::isnan(deadline) ? std::numeric_limits<double>::infinity() : deadline;
    s.sleepingIn = &queue;
    s.timer = queue.emplace(key, &s);
    // Its place in the walk is dropped lazily, once the sleepers outnumber the rest.
    if (s.listed && ++sleepersListed_ > awake_.size() / 2) needsCompact_ = true;
}

void RoutineScheduler::Finish(RoutineState& s) {
    if (Resuming(s)) return;
    if (s.routine.Valid()) s.lastYielded = s.routine.GetHandle().promise().LastYielded();
    if (s.sleepingIn) {  // its timer goes with it
        s.sleepingIn->erase(s.timer);
        s.sleepingIn = nullptr;
        if (s.listed) --sleepersListed_;
    }
    s.finished = true;
    s.routine.Reset();
    SetLeaf(s, nullptr);
    Disown(s);
    needsCompact_ = true;
}

void RoutineScheduler::Disown(RoutineState& s) {
    if (!s.ownerKey) return;
    const auto it = owned_.find(std::exchange(s.ownerKey, nullptr));
    if (it == owned_.end()) return;
    std::erase(it->second, &s);
    if (!it->second.empty()) return;
    if (s.owner->routines == this) s.owner->routines = nullptr;
    owned_.erase(it);
}

void RoutineScheduler::Compact() {
    if (awakeUnordered_) std::stable_sort(awake_.begin(), awake_.end(), EarlierListed);
    awakeUnordered_ = false;
    std::erase_if(awake_, [](const WalkEntry& e) {
        if (!e.state->finished && !e.state->sleepingIn) return false;
        e.state->listed = false;
        return true;
    });
    RenumberWalk();
    sleepersListed_ = 0;
    std::erase_if(endOfFrame_, [](RoutineState* s) { return s->finished; });
    std::erase_if(states_, [](const auto& s) { return s->finished; });
    needsCompact_ = false;
}

}  // namespace dh::engine
