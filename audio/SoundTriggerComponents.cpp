#include "audio/SoundTriggerComponents.h"

#include <array>
#include <string>
#include <vector>

#include "audio/AnimationSound.h"
#include "audio/ObjectSoundTriggers.h"
#include "audio/UISoundTriggers.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"

namespace dh {
namespace {

using nlohmann::json;
using namespace engine::fields;

bool ReadName(const json& fields, const char* key, std::string& out, std::string& error) {
    if (!fields.contains(key)) return true;
    if (!fields[key].is_string()) {
        error = std::string(key) + " must be a text";
        return false;
    }
    out = fields[key].get<std::string>();
    return true;
}

bool ReadNames(const json& fields, const char* key, std::vector<std::string>& out,
               std::string& error) {
    if (!fields.contains(key)) return true;
    const json& list = fields[key];
    bool ok = list.is_array();
    for (size_t i = 0; ok && i < list.size(); ++i) ok = list[i].is_string();
    if (!ok) {
        error = std::string(key) + " must be an array of event names";
        return false;
    }
    out.clear();
    for (const json& name : list) out.push_back(name.get<std::string>());
    return true;
}

// Each element of the array `key` read by `readOne` into a T.
template <class T, class F>
bool ReadList(const json& fields, const char* key, std::vector<T>& out, std::string& error,
              F readOne) {
    if (!fields.contains(key)) return true;
    const json& list = fields[key];
    if (!list.is_array()) {
        error = std::string(key) + " must be an array";
        return false;
    }
    std::vector<T> items;
    for (size_t i = 0; i < list.size(); ++i) {
        T item;
        if (!list[i].is_object() || !readOne(list[i], item, error)) {
            error = std::string(key) + "[" + std::to_string(i) +
                    "]: " + (error.empty() ? "must be an object" : error);
            return false;
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

bool ReadEventRef(const json& j, AudioEventPC& e, std::string& error) {
    return ReadName(j, "eventName", e.eventName, error) && ReadName(j, "ID_PC", e.ID_PC, error);
}

bool ReadSoundParam(const json& j, SoundParam& p, std::string& error) {
    if (j.contains("audioEvent") &&
        (!j["audioEvent"].is_object() || !ReadEventRef(j["audioEvent"], p.audioEvent, error))) {
        if (error.empty()) error = "audioEvent must be an object";
        return false;
    }
    return ReadBool(j, "stop", p.stop, error) &&
           ReadNumber(j, "transitionDuration", p.transitionDuration, error);
}

bool ReadStateParam(const json& j, StateParam& s, std::string& error) {
    return ReadEnum(j, "trigger", std::array{"Enable", "Disable"}, s.trigger, error) &&
           ReadName(j, "state", s.state, error) && ReadName(j, "stateGroup", s.stateGroup, error);
}

bool ReadAudioGameObject(const json& fields, AudioGameObject& c, std::string& error) {
    return ReadBool(fields, "IsUpdatePosition", c.IsUpdatePosition, error) &&
           ReadBool(fields, "StopOnDestroy", c.StopOnDestroy, error);
}

template <class T, class F>
engine::ComponentRegistry::FieldReader Reader(F read) {
    return
        [read](engine::Component& component, const json& fields, const engine::ReferenceResolver&,
               std::string& error) { return read(static_cast<T&>(component), fields, error); };
}

}  // namespace

void RegisterSoundTriggerComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ButtonSound>(
        "ButtonSound", Reader<ButtonSound>([](ButtonSound& c, const json& f, std::string& e) {
            return ReadNames(f, "audioEvents", c.audioEvents, e) &&
                   ReadName(f, "mouseinEvent", c.mouseinEvent, e);
        }));
    registry.Register<DropdownSound>(
        "DropdownSound", Reader<DropdownSound>([](DropdownSound& c, const json& f, std::string& e) {
            return ReadNames(f, "ValueChangeEvents", c.ValueChangeEvents, e) &&
                   ReadNames(f, "PopupEvents", c.PopupEvents, e) &&
                   ReadNames(f, "CloseEvents", c.CloseEvents, e);
        }));
    registry.Register<SliderSound>(
        "SliderSound", Reader<SliderSound>([](SliderSound& c, const json& f, std::string& e) {
            return ReadNames(f, "audioEvents", c.audioEvents, e);
        }));
    registry.Register<ToggleSound>(
        "ToggleSound", Reader<ToggleSound>([](ToggleSound& c, const json& f, std::string& e) {
            return ReadNames(f, "toggleaudioEvents", c.toggleaudioEvents, e) &&
                   ReadNames(f, "untoggleaudioEvents", c.untoggleaudioEvents, e);
        }));
    registry.Register<PostEvent>(
        "PostEvent", Reader<PostEvent>([](PostEvent& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadNames(f, "audioEvents", c.audioEvents, e);
        }));
    registry.Register<EmitterSound>(
        "EmitterSound", Reader<EmitterSound>([](EmitterSound& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadName(f, "audioevent", c.audioevent, e);
        }));
    registry.Register<MenuSound>(
        "MenuSound", Reader<MenuSound>([](MenuSound& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadNames(f, "Opens", c.Opens, e) &&
                   ReadNames(f, "Closes", c.Closes, e);
        }));
    registry.Register<EffectSound>(
        "EffectSound", Reader<EffectSound>([](EffectSound& c, const json& f, std::string& e) {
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
    registry.Register<AnimationSound>(
        "AnimationSound",
        Reader<AnimationSound>([](AnimationSound& c, const json& f, std::string& e) {
            return ReadAudioGameObject(f, c, e) && ReadBool(f, "PlayerControl", c.PlayerControl, e);
        }));
}

}  // namespace dh
