#pragma once
// Base of every engine object, and Ref<T>: the weak handle that reads as null once the object
// it points to has been destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace dh::engine {

class Object;
class RoutineScheduler;

namespace detail {
// Shared between an object and every handle to it; cleared when the object dies.
struct Life {
    Object* object = nullptr;
    // The scheduler running routines started on this object, told when the object dies.
    RoutineScheduler* routines = nullptr;
};
}  // namespace detail

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int64_t InstanceId() const { return id_; }
    // True once destruction has been requested (it completes at the end of the frame).
    bool IsDestroying() const { return destroying_; }

    const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

  protected:
    friend class Engine;
    friend class GameObject;
    void MarkDestroying() { destroying_ = true; }
    // Called by the owner right before deletion: every handle reads null from now on, and the
    // routines started on this object stop.
    void Kill();

  private:
    int64_t id_;
    bool destroying_ = false;
    std::shared_ptr<detail::Life> life_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : life_(object ? object->LifeToken() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return life_ && life_->object ? static_cast<T*>(life_->object) : nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { life_.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

  private:
    template <class U>
    friend class Ref;
    std::shared_ptr<detail::Life> life_;
};

}  // namespace dh::engine
