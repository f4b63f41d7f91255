#pragma once
// Singletons of components and of plain objects.
//
// ComponentSingleton<T>::Instance() returns the live component, finding one in the loaded
// scenes or creating a holder object named after T under the persistent root "Boot". The handle
// is weak: once the component is destroyed (DestroySelf, engine shut down) the next Instance()
// makes a new one.
#include "engine/core/Engine.h"

namespace dh {

inline constexpr const char* kBootObjectName = "Boot";

// The persistent root "Boot", created (and marked to survive scene changes) when missing.
engine::GameObject& BootObject();

template <class T>
class ComponentSingleton : public engine::Component {
public:
    static T* Instance() {
        if (T* live = mInstance.Get()) return live;
        auto& engine = engine::Engine::Current();
        if (T* found = engine.FindObjectOfType<T>(true)) {
            mInstance = found;
            return found;
        }
        engine::GameObject* holder = engine.CreateGameObject(engine::ShortTypeName(typeid(T)));
        T* created = holder->AddComponent<T>();
        mInstance = created;
        holder->GetTransform().SetParent(&BootObject().GetTransform());
        return created;
    }

    // Forces creation through Instance().
    static void Startup() { Instance(); }

    void DestroySelf() {
        Dispose();
        mInstance.Reset();
        engine::Engine::Current().Destroy(&GetGameObject());
    }

    virtual void Init() {}
    virtual void Dispose() {}

protected:
    void Awake() override {
        if (mInstance.IsNull()) mInstance = static_cast<T*>(this);
        engine::GameObject::DontDestroyOnLoad(&GetGameObject());
        Init();
    }

    inline static engine::Ref<T> mInstance;
};

// Plain-object singleton: created with its parameterless constructor on first use.
template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* instance() {
        if (!m_instance) {
            m_instance = std::make_unique<T>();
            m_instance->Init();
        }
        return m_instance.get();
    }
    // Forgets the instance (no Dispose call).
    static void Release() { m_instance.reset(); }

    virtual void Init() {}
    virtual void Dispose() {}

protected:
    inline static std::unique_ptr<T> m_instance;
};

}  // namespace dh
