/*
 * Passes the engine's frame and pause callbacks on to the shared audio manager.
 */
#include "audio/GlobalSoundObj.h"

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"

namespace dh {

void GlobalSoundObj::Awake() {
    engine::GameObject::DontDestroyOnLoad(&GetGameObject());
}

void GlobalSoundObj::Update() {
    AudioManager::Instance().Refresh();
}

void GlobalSoundObj::OnApplicationPause(bool paused) {
    AudioManager& manager = AudioManager::Instance();
    // A pause or resume that comes before initialisation is dropped, not remembered for later.
    if (!manager.isInited) return;
    if (paused)
        manager.PauseAll();
    else
        manager.UnPauseAll();
}

}  // namespace dh
