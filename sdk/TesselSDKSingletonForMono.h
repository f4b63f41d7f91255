#pragma once
// Gives a component a persistent home: the holder object "__TesselSDK(Singleton)", which
// survives scene changes, carrying one T. Kept per engine (a new engine starts without).
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"

namespace dh {

template <class T>
class TesselSDKSingletonForMono : public engine::Component {
  public:
    static inline const std::string HolderName = "__TesselSDK(Singleton)";

    static T* Instance() {
        State& s = Slot();
        if (T* existing = s._instance.Get()) return existing;
        if (!s._holderObject) {
            s._holderObject = engine::GameObject::Create(HolderName);
            engine::GameObject::DontDestroyOnLoad(s._holderObject.Get());
        }
        T* component = s._holderObject->template GetComponent<T>();
        if (!component) {
            component = s._holderObject->template AddComponent<T>();
            component->Initialise();
        }
        s._instance = component;
        return component;
    }

    // Runs once, when the holder gets its component.
    virtual void Initialise() {}

  private:
    struct State {
        engine::Ref<T> _instance;
        engine::Ref<engine::GameObject> _holderObject;
    };
    static State& Slot() { return engine::Services::Current().Get<State>(); }
};

}  // namespace dh
