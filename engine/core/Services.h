#pragma once
// The system's singletons of one engine: at most one object of each type, made on first use
// and destroyed, last made first, when the engine is destroyed. `Class::Instance()` reads from
// Services::Current(): the current engine's services, or, for code that runs with no engine
// (tools such as `deckhand pack`), a process-level fallback.
//
// A service made while another one is being constructed is complete first and so counts as
// made first: a service may use in its destructor every service it used while it was made.
// Teardown code may ask for a service that is already gone; it gets a new one, which is
// destroyed in its turn. Lookup and creation are thread-safe; the services' own state is not
// guarded by this class.
//
//   HttpClient& HttpClient::Instance() { return Services::Current().Get<HttpClient>(); }
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dh::engine {

class Engine;

class Services {
  public:
    // `owner`: the engine these services belong to (null for the fallback).
    explicit Services(Engine* owner = nullptr) : owner_(owner) {}
    ~Services() { Clear(); }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The current engine's services; the fallback when no engine is current.
    static Services& Current();
    // The services of code that runs with no engine. Never destroyed: code that runs at exit
    // may still ask for them.
    static Services& Fallback();

    Engine* Owner() const { return owner_; }

    // The service of type T, made with `new T()` on first use (T may befriend Services to keep
    // its constructor private).
    template <class T>
    T& Get() {
        return Get<T>([] { return std::unique_ptr<T>(new T()); });
    }

    // The service of type T, made by `make()` (a std::unique_ptr<T>) on first use.
    template <class T, class Make>
    T& Get(Make&& make) {
        std::lock_guard lock(mutex_);
        if (void* found = Find(typeid(T))) return *static_cast<T*>(found);
        std::unique_ptr<T> made = std::forward<Make>(make)();
        T& service = *made;
        entries_.push_back({typeid(T), made.release(), [](void* p) { delete static_cast<T*>(p); }});
        index_.emplace(typeid(T), &service);
        return service;
    }

    // Destroys every service, last made first, and those made meanwhile.
    void Clear();
    bool Empty() const;

  private:
    struct Entry {
        std::type_index type;
        void* object;
        void (*destroy)(void*);
    };
    void* Find(std::type_index type) const;

    Engine* owner_;
    // Recursive: a service's constructor may ask for the services it needs.
    mutable std::recursive_mutex mutex_;
    std::vector<Entry> entries_;  // in the order they were made
    std::unordered_map<std::type_index, void*> index_;
};

}  // namespace dh::engine
