#pragma once
// Frame-stepped routines on C++20 coroutines.
//
//   Routine Blink(Light* l) {
//       for (;;) { l->Toggle(); co_await Wait::Seconds(0.5f); }
//   }
//   component->StartCoroutine(Blink(light));
//
// A routine runs at once up to its first wait when started, then is resumed by the engine's
// scheduler when what it waits for is satisfied: the next frame, a number of scaled or real
// seconds, a predicate, the end of the frame, another routine, or an async operation.
// `co_await` of a routine runs it inline as a child (a RoutineOf<T> hands its `co_return`
// value to the awaiting routine); `co_yield value` waits one frame and records `value` as the
// routine's last yielded value. Exceptions escaping a routine are logged and end it; they never
// reach the engine.
#include <any>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace dh::engine {

class RoutineState;

// Identifies a started routine. Empty handles are never running.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}

    bool IsRunning() const;
    explicit operator bool() const { return state_ != nullptr; }
    // The value the routine yielded last (empty while it yielded nothing); kept after it ends.
    std::any LastYielded() const;

    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return a.state_ == b.state_;
    }

  private:
    friend class RoutineScheduler;
    std::shared_ptr<RoutineState> state_;
};

// What a routine waits for. A plain value: cheap to copy and to cache.
class Wait {
  public:
    enum class Kind : uint8_t {
        None,
        NextFrame,
        EndOfFrame,
        Seconds,
        SecondsRealtime,
        Until,
        Routine,
        Operation
    };

    Wait() = default;
    static Wait NextFrame() { return Wait(Kind::NextFrame); }
    static Wait EndOfFrame() { return Wait(Kind::EndOfFrame); }
    static Wait Seconds(float seconds);
    static Wait SecondsRealtime(float seconds);
    static Wait Until(std::function<bool()> predicate);
    static Wait While(std::function<bool()> predicate);
    static Wait For(RoutineHandle routine);
    static Wait For(AsyncOperationPtr operation);

    Kind GetKind() const { return kind_; }
    float SecondsToWait() const { return seconds_; }
    AsyncOperationPtr Operation() const { return target_ ? target_->operation : nullptr; }

  private:
    friend class RoutineScheduler;
    friend class RoutinePromise;
    // What the rarer kinds wait on; shared so that copying a wait stays cheap.
    struct Target {
        std::function<bool()> predicate;
        RoutineHandle routine;
        AsyncOperationPtr operation;
    };
    explicit Wait(Kind k) : kind_(k) {}
    Kind kind_ = Kind::None;
    float seconds_ = 0;
    std::shared_ptr<const Target> target_;
};

template <class T>
class RoutineOf;
// A routine that hands back nothing: the kind the scheduler starts.
using Routine = RoutineOf<void>;

// The part of every routine's promise that the scheduler drives: what the routine waits for,
// when that wait was armed, and its place in a chain of routines awaiting one another.
class RoutinePromise {
  public:
    // Owns the child frame for as long as the parent waits on it; hands back its value.
    template <class U>
    struct ChildAwaiter;

    // What the scheduler reads every frame comes first, next to the coroutine frame's header.
    // The routine this one awaits (runs first) and the one awaiting this one.
    RoutinePromise* child = nullptr;
    std::coroutine_handle<> frame;  // the coroutine this promise belongs to
    Wait wait;
    // When the wait was armed: the scheduler stamps a fresh wait (kUnstamped) with the frame
    // and phase it was made in once the routine has suspended.
    static constexpr int64_t kUnstamped = -2;
    int64_t armedFrame = -1;
    int armedPhase = 0;
    double deadline = 0;
    RoutinePromise* parent = nullptr;
    // The last thing the routine yielded: a wait (kept as a Wait, cheap to copy) or a value.
    Wait lastWait;
    bool lastIsWait = false;
    std::any lastValue;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::suspend_always await_transform(Wait w) {
        lastIsWait = true;
        if (w.target_ || wait.target_ || lastWait.target_) {
            lastWait = w;
            Arm(std::move(w));
            return {};
        }
        // The common waits (frames, seconds) hold no target: copied as plain values.
        lastWait.kind_ = wait.kind_ = w.kind_;
        lastWait.seconds_ = wait.seconds_ = w.seconds_;
        armedFrame = kUnstamped;
        return {};
    }
    std::suspend_always await_transform(AsyncOperationPtr op) {
        return await_transform(Wait::For(std::move(op)));
    }
    std::suspend_always await_transform(RoutineHandle h) {
        return await_transform(Wait::For(std::move(h)));
    }
    template <class U>
    ChildAwaiter<U> await_transform(RoutineOf<U> r);

    template <class V>
    std::suspend_always yield_value(V&& value) {
        if constexpr (std::is_same_v<std::decay_t<V>, Wait>) {
            return await_transform(std::forward<V>(value));
        } else {
            lastValue = std::decay_t<V>(std::forward<V>(value));
            lastIsWait = false;
            Arm(Wait::NextFrame());
            return {};
        }
    }

    // Records the wait; the routine suspends right after (no code of its own runs between).
    void Arm(Wait&& w) {
        wait = std::move(w);
        armedFrame = kUnstamped;
    }
    std::any LastYielded() const { return lastIsWait ? std::any(lastWait) : lastValue; }
    // Makes `awaited` run in this routine's place until it ends; then this one resumes.
    void Adopt(RoutinePromise& awaited);
};

namespace detail {

template <class T>
struct RoutineReturn {
    std::optional<T> value;
    void return_value(T v) { value.emplace(std::move(v)); }
};

template <>
struct RoutineReturn<void> {
    void return_void() noexcept {}
};

}  // namespace detail

// A routine that hands back a T with `co_return value;` to the routine awaiting it:
//
//   RoutineOf<Result<int>> Count() { co_await Wait::NextFrame(); co_return 3; }
//   Routine User() { Result<int> n = co_await Count(); ... }
//
// An awaited routine runs as part of the awaiting one: it stops when that one is stopped (its
// owner destroyed, say), and an exception escaping it ends the whole chain.
template <class T>
class RoutineOf {
  public:
    struct promise_type : RoutinePromise, detail::RoutineReturn<T> {
        RoutineOf get_return_object() {
            auto handle = std::coroutine_handle<promise_type>::from_promise(*this);
            frame = handle;
            return RoutineOf(handle);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    RoutineOf() = default;
    explicit RoutineOf(Handle h) : handle_(h) {}
    RoutineOf(RoutineOf&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    RoutineOf& operator=(RoutineOf&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    RoutineOf(const RoutineOf&) = delete;
    RoutineOf& operator=(const RoutineOf&) = delete;
    ~RoutineOf() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle GetHandle() const { return handle_; }
    // Gives up the frame: the caller destroys it.
    Handle Release() { return std::exchange(handle_, {}); }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

  private:
    Handle handle_;
};

template <class U>
struct RoutinePromise::ChildAwaiter {
    using Handle = typename RoutineOf<U>::Handle;
    RoutinePromise& parent;
    Handle child;

    ChildAwaiter(RoutinePromise& p, Handle h) : parent(p), child(h) {}
    ChildAwaiter(ChildAwaiter&& o) noexcept : parent(o.parent), child(std::exchange(o.child, {})) {}
    ChildAwaiter(const ChildAwaiter&) = delete;
    ~ChildAwaiter() {
        if (child) child.destroy();
    }
    bool await_ready() const noexcept { return !child || child.done(); }
    void await_suspend(std::coroutine_handle<>) { parent.Adopt(child.promise()); }
    U await_resume() {
        if constexpr (!std::is_void_v<U>) {
            if (!child || !child.promise().value)
                throw std::logic_error("awaited a routine that has no value");
            return std::move(*child.promise().value);
        }
    }
};

template <class U>
RoutinePromise::ChildAwaiter<U> RoutinePromise::await_transform(RoutineOf<U> r) {
    return ChildAwaiter<U>(*this, r.Release());
}

// A routine that ends at once; handy as a stand-in.
Routine EmptyRoutine();

}  // namespace dh::engine
