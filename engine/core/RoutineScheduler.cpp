#include "engine/core/RoutineScheduler.h"

#include <algorithm>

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

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    if (!routine.Valid() || routine.Done()) return {};
    auto state = std::make_shared<RoutineState>();
    state->routine = std::move(routine);
    if (owner) state->owner = owner->LifeToken();
    states_.push_back(state);
    Advance(*state, RoutinePhase::Immediate);
    RoutineHandle handle{state};
    if (state->finished && passDepth_ == 0) Compact();
    return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    const auto& s = handle.state_;
    if (!s || s->finished) return;
    s->stopRequested = true;
    if (!s->running) Finish(*s);
}

void RoutineScheduler::StopAll(const Object* owner) {
    if (!owner) return;
    for (auto& s : states_) {
        if (!s->owner || s->finished) continue;
        if (s->owner->object == owner) {
            s->stopRequested = true;
            if (!s->running) Finish(*s);
        }
    }
}

void RoutineScheduler::StopEverything() {
    for (auto& s : states_) {
        s->stopRequested = true;
        if (!s->running) Finish(*s);
    }
    if (passDepth_ == 0) Compact();
}

size_t RoutineScheduler::Count() const {
    return std::count_if(states_.begin(), states_.end(),
                         [](const auto& s) { return !s->finished && !s->stopRequested; });
}

void RoutineScheduler::RunPass(RoutinePhase phase) {
    ++passDepth_;
    // Routines started during the pass already ran their first step; index-walk so that
    // appending during the pass is safe.
    // The states themselves never move, so raw pointers stay valid while the vector grows.
    for (size_t i = 0; i < states_.size(); ++i) {
        RoutineState* s = states_[i].get();
        if (s->finished) continue;
        if (s->owner && !s->owner->object) {
            Finish(*s);
            continue;
        }
        if (phase == RoutinePhase::EndOfFrame) {
            if (Leaf(s->routine.GetHandle().promise()).wait.GetKind() != Wait::Kind::EndOfFrame) continue;
        }
        Advance(*s, phase);
    }
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) Compact();
}

bool RoutineScheduler::Ready(const RoutinePromise& p, RoutinePhase phase) {
    const FrameTime& t = Engine::Current().GetTime();
    const bool laterFrame = p.armedFrame < t.frameCount;
    switch (p.wait.GetKind()) {
        case Wait::Kind::None: return true;
        case Wait::Kind::EndOfFrame:
            return phase == RoutinePhase::EndOfFrame &&
                   (laterFrame || p.armedPhase < static_cast<int>(RoutinePhase::EndOfFrame));
        default: break;
    }
    if (phase != RoutinePhase::Update || !laterFrame) return false;
    switch (p.wait.GetKind()) {
        case Wait::Kind::NextFrame: return true;
        case Wait::Kind::Seconds: return t.time >= p.deadline;
        case Wait::Kind::SecondsRealtime: return t.realtimeSinceStartup >= p.deadline;
        case Wait::Kind::Until: return !p.wait.target_->predicate || p.wait.target_->predicate();
        case Wait::Kind::Routine: return !p.wait.target_->routine.IsRunning();
        case Wait::Kind::Operation:
            return !p.wait.target_->operation || p.wait.target_->operation->IsDone();
        default: return true;
    }
}

void RoutineScheduler::Advance(RoutineState& s, RoutinePhase phase) {
    s.running = true;
    while (!s.stopRequested) {
        RoutinePromise& p = Leaf(s.routine.GetHandle().promise());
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
        if (!Ready(p, phase)) break;
        p.wait = Wait();
        p.frame.resume();
    }
    s.running = false;
    if (s.stopRequested || s.finished) Finish(s);
}

void RoutineScheduler::Finish(RoutineState& s) {
    if (s.running) return;
    if (s.routine.Valid()) s.lastYielded = s.routine.GetHandle().promise().LastYielded();
    s.finished = true;
    s.routine.Reset();
    needsCompact_ = true;
}

void RoutineScheduler::Compact() {
    std::erase_if(states_, [](const auto& s) { return s->finished; });
    needsCompact_ = false;
}

}  // namespace dh::engine
