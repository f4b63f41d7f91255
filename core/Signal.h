#pragma once
// Typed publish/subscribe. Every concrete signal is an empty subclass of Signal<Args...>
// (struct ApplicationPauseSignal : Signal<bool> {}), and everyone reaches the one instance of
// it through SignalFactory::Create<T>().
//
// Handler lists are immutable values swapped with compare-and-swap, so adding and removing is
// lock-free and safe from any thread; a dispatch works on the list as it was when its step began.
// Dispatch runs the regular handlers in order, then the pending once-handler (if any), which is
// cleared afterwards. An exception from a handler stops that dispatch and reaches the caller.
#include <any>
#include <atomic>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Handler.h"

namespace dh {

class BaseSignal;

namespace detail {

// An immutable handler list behind an atomic pointer.
template <class H>
class HandlerList {
  public:
    using List = std::vector<H>;

    HandlerList() : list_(std::make_shared<const List>()) {}
    explicit HandlerList(std::nullptr_t) {}

    std::shared_ptr<const List> Snapshot() const { return list_.load(); }

    template <class Edit>
    void Update(Edit&& edit) {
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            if (!edit(*next)) return;  // nothing to change
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(current, desired)) return;
        }
    }

    void Append(const H& h) {
        Update([&](List& l) {
            l.push_back(h);
            return true;
        });
    }
    void AppendUnique(const H& h) {
        Update([&](List& l) {
            for (const H& e : l)
                if (e == h) return false;
            l.push_back(h);
            return true;
        });
    }
    void RemoveLast(const H& h) {
        Update([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it) {
                if (*it == h) {
                    l.erase(std::next(it).base());
                    return true;
                }
            }
            return false;
        });
    }
    void Store(std::shared_ptr<const List> list) { list_.store(std::move(list)); }
    void Reset() { list_.store(std::make_shared<const List>()); }

  private:
    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace detail

using UntypedHandler = Handler<BaseSignal&, const std::vector<std::any>&>;

class ISignal {
  public:
    virtual ~ISignal() = default;
    virtual void AddListener(UntypedHandler handler) = 0;
    virtual void AddOnceListener(UntypedHandler handler) = 0;
    virtual void RemoveListener(UntypedHandler handler) = 0;
    virtual void RemoveAllListener() = 0;
    virtual std::vector<std::type_index> GetTypes() const = 0;
    virtual void Dispatch(const std::vector<std::any>& args) = 0;
};

// The untyped side: handlers taking (the signal, the arguments as an array of values).
class BaseSignal : public ISignal {
  public:
    // Added only when no equal handler is in the list yet.
    void AddListener(UntypedHandler handler) override { BaseListener.AppendUnique(handler); }
    void AddOnceListener(UntypedHandler handler) override {
        BaseOnceListener.AppendUnique(handler);
    }
    void RemoveListener(UntypedHandler handler) override { BaseListener.RemoveLast(handler); }
    void RemoveAllListener() override { BaseListener.Reset(); }
    std::vector<std::type_index> GetTypes() const override { return {}; }
    void Dispatch(const std::vector<std::any>& args) override;

    detail::HandlerList<UntypedHandler> BaseListener;
    detail::HandlerList<UntypedHandler> BaseOnceListener;
};

template <class... A>
class Signal : public BaseSignal {
  public:
    using HandlerType = Handler<A...>;
    using BaseSignal::AddListener;
    using BaseSignal::AddOnceListener;
    using BaseSignal::Dispatch;
    using BaseSignal::RemoveListener;

    // Duplicates are allowed: a handler added twice runs twice.
    void AddListener(HandlerType callback) { Listener.Append(callback); }
    // Replaces any pending once-handler: at most one is pending at a time.
    void AddOnceListener(HandlerType callback) {
        OnceListener.Store(
            std::make_shared<const std::vector<HandlerType>>(1, std::move(callback)));
    }
    // Removes the last equal entry; the pending once-handler is left alone.
    void RemoveListener(HandlerType callback) { Listener.RemoveLast(callback); }
    // Clears the regular and untyped handlers; a pending once-handler stays.
    void RemoveAllListener() override {
        Listener.Reset();
        BaseSignal::RemoveAllListener();
    }

    void Dispatch(A... args) {
        auto regular = Listener.Snapshot();
        for (const HandlerType& h : *regular) h(args...);
        if (auto once = OnceListener.Snapshot()) {
            for (const HandlerType& h : *once) h(args...);
            OnceListener.Store(nullptr);
        }
    }

    std::vector<std::type_index> GetTypes() const override {
        return {std::type_index(typeid(A))...};
    }

    detail::HandlerList<HandlerType> Listener;
    detail::HandlerList<HandlerType> OnceListener{nullptr};
};

// One shared instance per signal class, kept by the current engine's services (a new engine
// starts with fresh signals and no handlers). Main thread only.
class SignalFactory {
  public:
    template <class T>
    static T& Create() {
        auto& slot = Cache()[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }

  private:
    using Signals = std::unordered_map<std::type_index, std::unique_ptr<BaseSignal>>;
    static Signals& Cache();
};

}  // namespace dh
