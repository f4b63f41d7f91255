#pragma once
// A callable with an identity, so that the handler that was added can be removed again.
//   - free functions compare by address;
//   - member functions compare by object and member (Handler(this, &C::OnPause));
//   - any other callable (a lambda, a std::function) gets an identity of its own when wrapped:
//     copies of that Handler compare equal, so keep the Handler to remove it later;
//   - Keyed(key, fn) uses a caller-chosen identity (e.g. a script function).
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace dh {

template <class... A>
class Handler {
  public:
    using Function = std::function<void(A...)>;

    Handler() = default;

    Handler(void (*fn)(A...)) : fn_(fn ? std::make_shared<const Function>(fn) : nullptr) {
        key_.kind = Kind::Free;
        key_.object = reinterpret_cast<const void*>(fn);
    }

    template <class C>
    Handler(C* object, void (C::*method)(A...))
        : fn_(std::make_shared<const Function>(
              [object, method](A... args) { (object->*method)(std::forward<A>(args)...); })) {
        static_assert(sizeof(method) <= sizeof(key_.member));
        key_.kind = Kind::Member;
        key_.object = object;
        std::memcpy(key_.member, &method, sizeof(method));
    }

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Handler> &&
             !std::is_function_v<std::remove_reference_t<F>> &&
             !std::is_pointer_v<std::decay_t<F>> && std::is_invocable_v<F&, A...>) Handler(F&& f)
        : fn_(std::make_shared<const Function>(std::forward<F>(f))) {
        key_.kind = Kind::Callable;
        key_.object = fn_.get();
    }

    static Handler Keyed(const void* key, Function fn) {
        Handler h;
        h.fn_ = std::make_shared<const Function>(std::move(fn));
        h.key_.kind = Kind::Keyed;
        h.key_.object = key;
        return h;
    }

    explicit operator bool() const { return fn_ && *fn_; }

    void operator()(A... args) const {
        if (fn_ && *fn_) (*fn_)(std::forward<A>(args)...);
    }

    friend bool operator==(const Handler& a, const Handler& b) {
        return a.key_.kind == b.key_.kind && a.key_.object == b.key_.object &&
               std::memcmp(a.key_.member, b.key_.member, sizeof(a.key_.member)) == 0;
    }

  private:
    enum class Kind : uint8_t { Empty, Free, Member, Callable, Keyed };
    struct Key {
        Kind kind = Kind::Empty;
        const void* object = nullptr;
        unsigned char member[16] = {};
    };

    std::shared_ptr<const Function> fn_;
    Key key_;
};

}  // namespace dh
