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
// `co_await` of a Routine runs it inline as a child; `co_yield value` waits one frame and
// records `value` as the routine's last yielded value. Exceptions escaping a routine are logged
// and end it; they never reach the engine.
#include <any>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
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

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        promise_type& promise;
        Wait wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle) { promise.Arm(std::move(wait)); }
        void await_resume() const noexcept {}
    };

    // Owns the child frame for as long as the parent waits on it.
    struct ChildAwaiter {
        Handle child;
        explicit ChildAwaiter(Handle h) : child(h) {}
        ChildAwaiter(ChildAwaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Wait wait;
        double deadline = 0;
        int64_t armedFrame = -1;
        int armedPhase = 0;
        // The last thing the routine yielded: a wait (kept as a Wait, cheap to copy) or a value.
        Wait lastWait;
        std::any lastValue;
        bool lastIsWait = false;
        Handle child;
        Handle parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        WaitAwaiter await_transform(Wait w) {
            lastWait = w;
            lastIsWait = true;
            return WaitAwaiter{*this, std::move(w)};
        }
        WaitAwaiter await_transform(AsyncOperationPtr op) {
            return await_transform(Wait::For(std::move(op)));
        }
        WaitAwaiter await_transform(RoutineHandle h) { return await_transform(Wait::For(std::move(h))); }
        ChildAwaiter await_transform(Routine r) { return ChildAwaiter(std::exchange(r.handle_, {})); }

        template <class T>
        WaitAwaiter yield_value(T&& value) {
            if constexpr (std::is_same_v<std::decay_t<T>, Wait>) {
                return await_transform(std::forward<T>(value));
            } else {
                lastValue = std::decay_t<T>(std::forward<T>(value));
                lastIsWait = false;
                return WaitAwaiter{*this, Wait::NextFrame()};
            }
        }

        // Records the wait and the moment it was armed (frame, phase, deadline).
        void Arm(Wait w);
        std::any LastYielded() const { return lastIsWait ? std::any(lastWait) : lastValue; }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle GetHandle() const { return handle_; }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

// A routine that ends at once; handy as a stand-in.
Routine EmptyRoutine();

}  // namespace dh::engine
