#pragma once
// Singletons of components and of plain objects, kept by the current engine's services (so a
// new engine starts without them).
//
// ComponentSingleton<T>::Instance() returns the live component, finding one in the loaded
// scenes or creating a holder object named after T under the persistent root "Boot". The handle
// is weak: once the component is destroyed (DestroySelf, engine shut down) the next Instance()
// makes a new one.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh {

inline constexpr const char* kBootObjectName = "Boot";

// The persistent root "Boot", created (and marked to survive scene changes) when missing.
engine::GameObject& BootObject();

template <class T>
class ComponentSingleton : public engine::Component {
  public:
    static T* Instance() {
        engine::Ref<T>& instance = Slot();
        if (T* live = instance.Get()) return live;
        auto& engine = engine::Engine::Current();
        if (T* found = engine.FindObjectOfType<T>(true)) {
            instance = found;
            return found;
        }
        engine::GameObject* holder = engine.CreateGameObject(engine::ShortTypeName(typeid(T)));
        T* created = holder->AddComponent<T>();
        instance = created;
        holder->GetTransform().SetParent(&BootObject().GetTransform());
        return created;
    }

    // Forces creation through Instance().
    static void Startup() { Instance(); }

    void DestroySelf() {
        Dispose();
        Slot().Reset();
        engine::Engine::Current().Destroy(&GetGameObject());
    }

    virtual void Init() {}
    virtual void Dispose() {}

  protected:
    void Awake() override {
        if (Slot().IsNull()) Slot() = static_cast<T*>(this);
        engine::GameObject::DontDestroyOnLoad(&GetGameObject());
        Init();
    }

  private:
    struct Holder {
        engine::Ref<T> instance;
    };
    static engine::Ref<T>& Slot() { return engine::Services::Current().Get<Holder>().instance; }
};

// Plain-object singleton: created with its parameterless constructor on first use.
template <class T>
class Singleton {
  public:
    virtual ~Singleton() = default;

    static T* instance() {
        std::unique_ptr<T>& slot = Slot();
        if (!slot) {
            slot = std::make_unique<T>();
            slot->Init();
        }
        return slot.get();
    }
    // Forgets the instance (no Dispose call).
    static void Release() { Slot().reset(); }

    virtual void Init() {}
    virtual void Dispose() {}

  private:
    struct Holder {
        std::unique_ptr<T> instance;
    };
    static std::unique_ptr<T>& Slot() { return engine::Services::Current().Get<Holder>().instance; }
};

}  // namespace dh
