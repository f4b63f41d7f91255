/*
 * Makes the sound components and animation hooks creatable by name from JSON data. Small readers
 * for the parameter records are combined into one reader per component, which the registry stores
 * under the component's name. Each reader chains its fields with `&&`, so the first failure ends
 * the read and its message travels back through `error`. `RegisterSoundTriggerComponents` is the
 * single entry point and must run before data naming these types is loaded.
 */
#include "audio/SoundTriggerComponents.h"

#include <array>
#include <string>
#include <vector>

#include "audio/AnimationSound.h"
#include "audio/HeadPhoneDetect.h"
#include "audio/ObjectSoundTriggers.h"
#include "audio/UISoundTriggers.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"

namespace dh {
namespace {

using nlohmann::json;
using namespace engine::fields;

bool ReadEventRef(const json& j, AudioEventPC& e, std::string& error) {
    return ReadString(j, "eventName", e.eventName, error) && ReadString(j, "ID_PC", e.ID_PC, error);
}

bool ReadSoundParam(const json& j, SoundParam& p, std::string& error) {
    // A missing `audioEvent` is accepted and leaves the reference as it was. If the key is there,
    // it must hold an object that reads without failure.
    if (j.contains("audioEvent") &&
        (!j["audioEvent"].is_object() || !ReadEventRef(j["audioEvent"], p.audioEvent, error))) {
        // The inner reader may already have set a more exact message; the general one is used only
        // when there is none.
        if (error.empty()) error = "audioEvent must be an object";
        return false;
    }
    return ReadBool(j, "stop", p.stop, error) &&
           ReadNumber(j, "transitionDuration", p.transitionDuration, error);
}

bool ReadStateParam(const json& j, StateParam& s, std::string& error) {
    // The names stand in the order of `TriggerState`'s values, Enable 0 and Disable 1; keep the
    // two in step when adding a trigger.
    return ReadEnum(j, "trigger", std::array{"Enable", "Disable"}, s.trigger, error) &&
           ReadString(j, "state", s.state, error) &&
           ReadString(j, "stateGroup", s.stateGroup, error);
}

// Reads the settings shared by the components built on `AudioGameObject`. Their readers call it
// first, so a bad shared field stops the read before the component's own fields are touched.
bool ReadAudioGameObject(const json& fields, AudioGameObject& c, std::string& error) {
    return ReadBool(fields, "IsUpdatePosition", c.IsUpdatePosition, error) &&
           ReadBool(fields, "StopOnDestroy", c.StopOnDestroy, error);
}

// Wraps a typed reader in the signature the registry expects and ignores the reference resolver,
// as these components read only plain values. The cast is unchecked: `T` must be the very type
// registered under that name, or the reader would write into an object of another class.
template <class T, class F>
engine::ComponentRegistry::FieldReader Reader(F read) {
    return
        [read](engine::Component& component, const json& fields, const engine::ReferenceResolver&,
               std::string& error) { return read(static_cast<T&>(component), fields, error); };
}

// An absent key counts as success and leaves `e` unchanged; a value that isn't an object fails
// with a message naming the key.
bool ReadEventRefField(const json& f, const char* key, AudioEventPC& e, std::string& error) {
    if (!f.contains(key)) return true;
    if (f[key].is_object()) return ReadEventRef(f[key], e, error);
    error = std::string(key) + " must be an object";
    return false;
}

// These two kinds aren't components, so they go into their own registries with factories instead
// of field readers. A factory builds a new object on each call and returns null on a bad field,
// with the reason in `e`; the half-filled object is then released.
void RegisterAnimationHooks() {
    engine::StateMachineBehaviour::Register(
        "AudioState",
        [](const json& f, std::string& e) -> std::shared_ptr<engine::StateMachineBehaviour> {
            auto state = std::make_shared<AudioState>();
            if (!ReadString(f, "audioEvent", state->audioEvent, e)) return nullptr;
            return state;
        });
    engine::PlayableAsset::Register(
        "AudioPlayableAsset",
        [](const json& f, std::string& e) -> std::shared_ptr<engine::PlayableAsset> {
            auto clip = std::make_shared<AudioPlayableAsset>();
            if (!ReadEventRefField(f, "playEvent", clip->playEvent, e) ||
                !ReadEventRefField(f, "stopEvent", clip->stopEvent, e) ||
                !ReadBool(f, "Stop", clip->Stop, e) ||
                !ReadBool(f, "IsUpdatePosition", clip->IsUpdatePosition, e))
                return nullptr;
            return clip;
        });
}

}  // namespace

// The name strings are what the data refers to, so renaming one breaks existing data even if the
// class keeps its name. Unlike the factories above, these readers fill a component that already
// exists, so fields read before a failure stay set.
void RegisterSoundTriggerComponents() {
    RegisterAnimationHooks();
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ButtonSound>(
        "ButtonSound", Reader<ButtonSound>([](ButtonSound& c, const json& f, std::string& e) {
            return ReadStrings(f, "audioEvents", c.audioEvents, e) &&
                   ReadString(f, "mouseinEvent", c.mouseinEvent, e);
        }));
    registry.Register<DropdownSound>(
        "DropdownSound", Reader<DropdownSound>([](DropdownSound& c, const json& f, std::string& e) {
            return ReadStrings(f, "ValueChangeEvents", c.ValueChangeEvents, e) &&
                   ReadStrings(f, "PopupEvents", c.PopupEvents, e) &&
                   ReadStrings(f, "CloseEvents", c.CloseEvents, e);
        }));
    registry.Register<SliderSound>(
        "SliderSound", Reader<SliderSound>([](SliderSound& c, const json& f, std::string& e) {
            return ReadStrings(f, "audioEvents", c.audioEvents, e);
        }));
    registry.Register<ToggleSound>(
        "ToggleSound", Reader<ToggleSound>([](ToggleSound& c, const json& f, std::string& e) {
            return ReadStrings(f, "toggleaudioEvents", c.toggleaudioEvents, e) &&
                   ReadStrings(f, "untoggleaudioEvents", c.untoggleaudioEvents, e);
        }));
    registry.Register<PostEvent>(
        "PostEvent", Reader<PostEvent>([](PostEvent& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadStrings(f, "audioEvents", c.audioEvents, e);
        }));
    registry.Register<EmitterSound>(
        "EmitterSound", Reader<EmitterSound>([](EmitterSound& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadString(f, "audioevent", c.audioevent, e);
        }));
    registry.Register<MenuSound>(
        "MenuSound", Reader<MenuSound>([](MenuSound& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadStrings(f, "Opens", c.Opens, e) &&
                   ReadStrings(f, "Closes", c.Closes, e);
        }));
    registry.Register<EffectSound>(
        "EffectSound", Reader<EffectSound>([](EffectSound& c, const json& f, std::string& e) {
            // `ReadList` gets the record reader to use for its elements: `enables` holds full
            // sound parameters with stop settings, `disables` bare event references.
            return ReadAudioGameObject(f, c, e) &&
                   ReadList(f, "enables", c.enables, e, ReadSoundParam) &&
                   ReadList(f, "disables", c.disables, e, ReadEventRef) &&
                   ReadBool(f, "PlayerControl", c.PlayerControl, e);
        }));
    registry.Register<SetState>("SetState",
                                Reader<SetState>([](SetState& c, const json& f, std::string& e) {
                                    return ReadAudioGameObject(f, c, e) &&
                                           ReadList(f, "States", c.States, e, ReadStateParam);
                                }));
    // Registered without a field reader, since its flags come from platform messages and not from
    // data.
    registry.Register<HeadPhoneDetect>("HeadPhoneDetect");
    registry.Register<AnimationSound>(
        "AnimationSound",
        Reader<AnimationSound>([](AnimationSound& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadBool(f, "PlayerControl", c.PlayerControl, e);
        }));
}

}  // namespace dh
