/*
 * Fills the effects' components from the JSON of an object template. RegisterEffectsComponents
 * ties a component name to its reader, and the reader casts the component to its type, copies the
 * fields over and returns false with a message in error at the first bad value. Fields are
 * optional: a key that is left out keeps the value the component already has. Object references
 * are paths, looked up through the resolver while reading. Several readers end by starting the
 * component, with Awake, Collect, Dispatch or SetEnabled, which has to come after its fields are
 * in place.
 */
#include "effects/EffectsComponents.h"

#include <array>

#include "effects/CardMarkers.h"
#include "effects/CardQSkin.h"
#include "effects/EffectMaskAreaManager.h"
#include "effects/EffectMaterialsCtrl.h"
#include "effects/ImageMaterialCtrl.h"
#include "effects/MeshRendererSortingLayer.h"
#include "effects/MinionVFXDissolve.h"
#include "effects/PVPEffectMaterialsCtrl.h"
#include "effects/ParticleOverrideCanvas.h"
#include "effects/PvPUIEffectOrder.h"
#include "effects/TimelineAnimatorControl.h"
#include "effects/TimelineBindDispatch.h"
#include "effects/TimelineBindReceive.h"
#include "effects/TimelineCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"
#include "engine/render/MaterialJson.h"

namespace dh {
namespace {

using engine::ReferenceResolver;
using nlohmann::json;
using namespace engine::fields;

// A missing key counts as success and leaves out alone, which lets callers chain optional fields
// with && or ||. A value of another type, null included, is an error.
bool ReadString(const json& f, const char* key, std::string& out, std::string& error) {
    if (!f.contains(key)) return true;
    if (!f[key].is_string()) {
        error = std::string(key) + " must be a string";
        return false;
    }
    out = f[key].get<std::string>();
    return true;
}

// The array starts from the current value, so whatever ReadFloats leaves untouched comes back
// unchanged. Colors are read this way too.
bool ReadVec4(const json& f, const char* key, glm::vec4& out, std::string& error) {
    std::array<float, 4> v{out.x, out.y, out.z, out.w};
    if (!ReadFloats(f, key, v, error)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// The same scheme for three numbers, used for the phone and PC scales.
bool ReadVec3(const json& f, const char* key, glm::vec3& out, std::string& error) {
    std::array<float, 3> v{out.x, out.y, out.z};
    if (!ReadFloats(f, key, v, error)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// The material is given inline as JSON. out is replaced only after it was read successfully, and
// the key is put in front of the reader's message so that the author can find the field.
bool ReadMaterialField(const json& f, const char* key, std::shared_ptr<engine::Material>& out,
                       std::string& error) {
    if (!f.contains(key)) return true;
    auto material = engine::ReadMaterial(f[key]);
    if (!material) {
        error = std::string(key) + ": " + material.Error();
        return false;
    }
    out = material.Value();
    return true;
}

// A path of the template naming an object that carries a T (a GameObject for T = GameObject).
template <class T>
bool Resolve(const json& path, const ReferenceResolver& resolve, const char* key, T*& out,
             std::string& error) {
    // A value that is not a string, an unknown path and a path to something other than a game
    // object all end as null here and share the error below.
    auto* go = path.is_string()
                   ? dynamic_cast<engine::GameObject*>(resolve(path.get<std::string>()))
                   : nullptr;
    // Decided at compile time because a GameObject is the result itself, while other types are
    // components that have to be looked up on it.
    if constexpr (std::is_same_v<T, engine::GameObject>)
        out = go;
    else
        out = go ? go->GetComponent<T>() : nullptr;
    if (out) return true;
    // The message names the component type only when one was asked for, since the object may exist
    // and merely lack that component.
    error = std::string(key) + " must name an object of the template" +
            (std::is_same_v<T, engine::GameObject> ? ""
                                                   : " with a " + engine::ShortTypeName(typeid(T)));
    return false;
}

// An empty reference is expressed by leaving the key out; a JSON null is not a string and fails in
// Resolve.
template <class T>
bool ReadRef(const json& f, const char* key, const ReferenceResolver& resolve, engine::Ref<T>& out,
             std::string& error) {
    if (!f.contains(key)) return true;
    T* found = nullptr;
    if (!Resolve(f[key], resolve, key, found, error)) return false;
    out = found;
    return true;
}

// Replaces the list as a whole. It is built aside first, so one bad path leaves the old list
// intact, while an empty array in the template empties it. Order and duplicates are kept as
// written.
template <class T>
bool ReadRefs(const json& f, const char* key, const ReferenceResolver& resolve,
              std::vector<engine::Ref<T>>& out, std::string& error) {
    if (!f.contains(key)) return true;
    if (!f[key].is_array()) {
        error = std::string(key) + " must be a list of paths";
        return false;
    }
    std::vector<engine::Ref<T>> list;
    for (const json& path : f[key]) {
        T* found = nullptr;
        if (!Resolve(path, resolve, key, found, error)) return false;
        list.emplace_back(found);
    }
    out = std::move(list);
    return true;
}

// The lists sit one level deeper, so they are read from j and not from f. Reading stops at the
// first error, by which time the lists before it have already been stored.
bool ReadUIInfoList(const json& f, const ReferenceResolver& resolve, UIInfoList& ui,
                    std::string& error) {
    if (!f.contains("m_UIInfoList")) return true;
    const json& j = f["m_UIInfoList"];
    if (!j.is_object()) {
        error = "m_UIInfoList must be an object";
        return false;
    }
    return ReadRefs(j, "DynamicObjects", resolve, ui.DynamicObjects, error) &&
           ReadRefs(j, "images", resolve, ui.images, error) &&
           ReadRefs(j, "mimages", resolve, ui.mimages, error) &&
           ReadRefs(j, "texts", resolve, ui.texts, error) &&
           ReadRefs(j, "rich_texts", resolve, ui.rich_texts, error) &&
           ReadRef(j, "skeleton", resolve, ui.skeleton, error);
}

// Profiles replace the old ones only once the whole list has been read. Their position matters, as
// ProfileId and updateProperty(pid) select them by index.
bool ReadProfiles(const json& f, std::vector<PropertiesProfile>& out, std::string& error) {
    if (!f.contains("Profiles")) return true;
    if (!f["Profiles"].is_array()) {
        error = "Profiles must be a list";
        return false;
    }
    std::vector<PropertiesProfile> profiles;
    for (const json& p : f["Profiles"]) {
        PropertiesProfile profile;
        if (!p.is_object() || !ReadVec4(p, "m_NoiseTex_ST", profile.m_NoiseTex_ST, error) ||
            !ReadNumber(p, "m_EdgeWidth", profile.m_EdgeWidth, error) ||
            !ReadVec4(p, "m_EdgeColor", profile.m_EdgeColor, error) ||
            !ReadVec4(p, "m_MainColor", profile.m_MainColor, error)) {
            // A profile that is no object fails before a field reader could write a message, so an
            // empty error identifies that case. This relies on error being empty when the reader
            // is entered.
            if (error.empty()) error = "a profile must be an object";
            error = "Profiles: " + error;
            return false;
        }
        profiles.push_back(profile);
    }
    out = std::move(profiles);
    return true;
}

// An authored controller is off unless the template says otherwise, and a failed read leaves it
// off.
bool ReadEffectMaterialsCtrl(engine::Component& c, const json& f, const ReferenceResolver& resolve,
                             std::string& error) {
    auto& ctrl = static_cast<EffectMaterialsCtrl&>(c);
    bool enabled = false;
    // Switched off while the fields are read, so that OnEnable cannot copy materials or swap
    // graphics from half-filled fields.
    ctrl.SetEnabled(false);
    if (!ReadBool(f, "enabled", enabled, error) ||
        !ReadRef(f, "UvTransform", resolve, ctrl.UvTransform, error) ||
        !ReadMaterialField(f, "ReplaceMaterial", ctrl.ReplaceMaterial, error) ||
        !ReadMaterialField(f, "RichTextReplaceMaterial", ctrl.RichTextReplaceMaterial, error) ||
        !ReadBool(f, "AutoFindChessboards", ctrl.AutoFindChessboards, error) ||
        !ReadRefs(f, "Prefabs", resolve, ctrl.Prefabs, error) ||
        !ReadUIInfoList(f, resolve, ctrl.m_UIInfoList, error) ||
        !ReadBool(f, "Dissolve", ctrl.Dissolve, error) ||
        !ReadVec4(f, "m_NoiseTex_ST", ctrl.m_NoiseTex_ST, error) ||
        !ReadNumber(f, "m_Rongjie", ctrl.m_Rongjie, error) ||
        !ReadNumber(f, "m_EdgeWidth", ctrl.m_EdgeWidth, error) ||
        !ReadVec4(f, "m_EdgeColor", ctrl.m_EdgeColor, error) ||
        !ReadVec4(f, "m_MainColor", ctrl.m_MainColor, error) ||
        !ReadBool(f, "UseProfiles", ctrl.UseProfiles, error) ||
        !ReadProfiles(f, ctrl.Profiles, error) || !ReadInt(f, "ProfileId", ctrl.ProfileId, error))
        return false;
    // Has to stay last: enabling copies the materials, writes the parameters and swaps the listed
    // graphics, using the values read above.
    ctrl.SetEnabled(enabled);
    return true;
}

// The three references are optional, but a path that is given must lead to an object already
// carrying the component, because Resolve looks it up at once.
bool ReadMinionVFXDissolve(engine::Component& c, const json& f, const ReferenceResolver& resolve,
                           std::string& error) {
    auto& d = static_cast<MinionVFXDissolve&>(c);
    return ReadBool(f, "RoreZOR", d.RoreZOR, error) &&
           ReadRef(f, "materialsCtrl", resolve, d.materialsCtrl, error) &&
           ReadRef(f, "PVPMaterialsCtrl", resolve, d.PVPMaterialsCtrl, error) &&
           ReadRef(f, "animatorCtrl", resolve, d.animatorCtrl, error);
}

bool ReadPVPEffectMaterialsCtrl(engine::Component& c, const json& f,
                                const ReferenceResolver& resolve, std::string& error) {
    auto& ctrl = static_cast<PVPEffectMaterialsCtrl&>(c);
    if (!ReadRef(f, "captureRectTrans", resolve, ctrl.captureRectTrans, error) ||
        !ReadInt(f, "MatId", ctrl.MatId, error))
        return false;
    // Without the key the current materials stay. Otherwise the new list is built aside and
    // swapped in whole, so one unreadable material does not leave a partial list behind.
    if (f.contains("m_effectMaterials")) {
        if (!f["m_effectMaterials"].is_array()) {
            error = "m_effectMaterials must be a list of materials";
            return false;
        }
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (const json& m : f["m_effectMaterials"]) {
            auto material = engine::ReadMaterial(m);
            if (!material) {
                error = "m_effectMaterials: " + material.Error();
                return false;
            }
            materials.push_back(material.Value());
        }
        ctrl.m_effectMaterials = std::move(materials);
    }
    ctrl.RefreshParent();  // with the authored capture rectangle
    return true;
}

// Shared by initialState and by the State of the entries. ReadEnum receives only these names and
// the target field, so their order has to stay in step with the enum's values.
constexpr std::array kStateNames{"None", "Attack", "Hit", "Drag", "Idle_1", "Idle_2"};

// Reads the starting state and the list of states, then wakes the skin.
bool ReadCardQSkin(engine::Component& c, const json& f, const ReferenceResolver&,
                   std::string& error) {
    auto& skin = static_cast<CardQSkin&>(c);
    if (!ReadEnum(f, "initialState", kStateNames, skin.initialState, error)) return false;
    if (f.contains("States")) {
        if (!f["States"].is_array()) {
            error = "States must be a list";
            return false;
        }
        std::vector<CardQSkin::ActionStateInfo> states;
        for (const json& s : f["States"]) {
            CardQSkin::ActionStateInfo info;
            // State, animation and sound may be left out of an entry and then keep the defaults of
            // ActionStateInfo. As in ReadProfiles, an empty error means that the entry was no
            // object.
            if (!s.is_object() || !ReadEnum(s, "State", kStateNames, info.State, error) ||
                !ReadString(s, "AnimationName", info.AnimationName, error) ||
                !ReadString(s, "SoundName", info.SoundName, error)) {
                error = "States: " +
                        (error.empty() ? std::string("an entry must be an object") : error);
                return false;
            }
            states.push_back(std::move(info));
        }
        skin.States = std::move(states);
    }
    // Called by hand at this point so that Awake finds the authored states and initial state. It
    // also runs when States is missing, but not after an error.
    skin.Awake();
    return true;
}

bool ReadImageMaterialCtrl(engine::Component& c, const json& f, const ReferenceResolver&,
                           std::string& error) {
    auto& ctrl = static_cast<ImageMaterialCtrl&>(c);
    // Read before the check for Property, because a template without that list returns early and
    // would otherwise lose its material.
    if (!ReadMaterialField(f, "m_TargetMat", ctrl.m_TargetMat, error)) return false;
    if (!f.contains("Property")) return true;
    if (!f["Property"].is_array()) {
        error = "Property must be a list";
        return false;
    }
    std::vector<ImageMaterialCtrl::Data> list;
    for (const json& p : f["Property"]) {
        ImageMaterialCtrl::Data d;
        // An entry is accepted with name, type or enable left out; neither the name nor the type
        // is compared with the material here.
        if (!p.is_object() || !ReadString(p, "name", d.name, error) ||
            !ReadString(p, "type", d.type, error) || !ReadBool(p, "enable", d.enable, error)) {
            error =
                "Property: " + (error.empty() ? std::string("an entry must be an object") : error);
            return false;
        }
        list.push_back(std::move(d));
    }
    ctrl.Property = std::move(list);
    return true;
}

bool ReadEffectMaskAreaManager(engine::Component& c, const json& f, const ReferenceResolver&,
                               std::string& error) {
    auto& m = static_cast<EffectMaskAreaManager&>(c);
    if (!f.contains("EffectMaskType")) return true;
    const json& v = f["EffectMaskType"];
    // Accepts the name or the enum's number. Comparing JSON values of different types gives false
    // and does not throw, so the string "2" or a list ends in the error branch.
    if (v == "Particle" || v == 1) {
        m.EffectMaskType = EffectMaskAreaManager::MaskType::Particle;
    } else if (v == "Image" || v == 2) {
        m.EffectMaskType = EffectMaskAreaManager::MaskType::Image;
    } else {
        error = "EffectMaskType must be Particle (1) or Image (2)";
        return false;
    }
    return true;
}

// Only stores the two values; a wrong type in either one fails the read.
bool ReadMeshRendererSortingLayer(engine::Component& c, const json& f, const ReferenceResolver&,
                                  std::string& error) {
    auto& layer = static_cast<MeshRendererSortingLayer&>(c);
    return ReadString(f, "sortingLayerName", layer.sortingLayerName, error) &&
           ReadInt(f, "sortingOrder", layer.sortingOrder, error);
}

bool ReadParticleOverrideCanvas(engine::Component& c, const json& f, const ReferenceResolver&,
                                std::string& error) {
    return ReadBool(f, "isContainDisable", static_cast<ParticleOverrideCanvas&>(c).isContainDisable,
                    error);
}

bool ReadTimelineCtrl(engine::Component& c, const json& f, const ReferenceResolver& resolve,
                      std::string& error) {
    auto& ctrl = static_cast<TimelineCtrl&>(c);
    if (!ReadRefs(f, "ReverseXTransforms", resolve, ctrl.ReverseXTransforms, error) ||
        !ReadRefs(f, "ReverseZTransforms", resolve, ctrl.ReverseZTransforms, error) ||
        !ReadNumber(f, "speed", ctrl.speed, error))
        return false;
    // Leaving the list out is valid and keeps the current one; the reversed transforms and the
    // speed have been stored by then.
    if (!f.contains("adaptionTrans")) return true;
    if (!f["adaptionTrans"].is_array()) {
        error = "adaptionTrans must be a list";
        return false;
    }
    std::vector<TransformPcScale> list;
    for (const json& a : f["adaptionTrans"]) {
        TransformPcScale scale;
        // The path inside an entry goes through the same resolver as the top-level ones. An entry
        // without a transform is accepted and holds an empty reference.
        if (!a.is_object() || !ReadRef(a, "transform", resolve, scale.transform, error) ||
            !ReadVec3(a, "phoneScale", scale.phoneScale, error) ||
            !ReadVec3(a, "pcScale", scale.pcScale, error)) {
            error = "adaptionTrans: " +
                    (error.empty() ? std::string("an entry must be an object") : error);
            return false;
        }
        list.push_back(scale);
    }
    ctrl.adaptionTrans = std::move(list);
    return true;
}

bool ReadTimelineBindReceive(engine::Component& c, const json&, const ReferenceResolver&,
                             std::string&) {
    auto& receive = static_cast<TimelineBindReceive&>(c);
    receive.Awake();  // the director's timeline has been read by now
    // Collect comes after Awake and is skipped for a receiver that is disabled or sits on an
    // inactive object.
    if (receive.IsActiveAndEnabled()) receive.Collect();
    return true;
}

bool ReadTimelineBindDispatch(engine::Component& c, const json& f, const ReferenceResolver&,
                              std::string& error) {
    auto& d = static_cast<TimelineBindDispatch&>(c);
    if (!ReadString(f, "_bindDirectorName", d._bindDirectorName, error) ||
        !ReadString(f, "_bindTrackName", d._bindTrackName, error))
        return false;
    // Both names must be stored before dispatching. A dispatcher that is not active and enabled
    // only keeps its names.
    if (d.IsActiveAndEnabled()) d.Dispatch();
    return true;
}

bool ReadTimelineAnimatorControl(engine::Component& c, const json& f, const ReferenceResolver&,
                                 std::string& error) {
    auto& control = static_cast<TimelineAnimatorControl&>(c);
    if (!ReadBool(f, "_defaultEnable", control._defaultEnable, error)) return false;
    // Awake follows the read so that it sees the authored _defaultEnable and not the default.
    control.Awake();
    return true;
}

bool ReadPvPUIEffectOrder(engine::Component& c, const json&, const ReferenceResolver&,
                          std::string&) {
    static_cast<PvPUIEffectOrder&>(c).Awake();  // every part of the tree exists by now
    return true;
}

}  // namespace

// Joins the parts above to the engine. The strings are the keys templates use, so renaming one
// breaks the templates that contain it.
void RegisterEffectsComponents() {
    // The dissolve animations drive the amount of either controller.
    engine::Animator::RegisterAnimatedFloat("m_Rongjie", &EffectMaterialsCtrl::m_Rongjie);
    // The same curve name is registered once per controller type, because a member pointer belongs
    // to one class. For EffectMaterialsCtrl the animated value reaches the materials in
    // LateUpdate.
    engine::Animator::RegisterAnimatedFloat("m_Rongjie", &PVPEffectMaterialsCtrl::m_Rongjie);
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<EffectMaterialsCtrl>("EffectMaterialsCtrl", ReadEffectMaterialsCtrl);
    registry.Register<MinionVFXDissolve>("MinionVFXDissolve", ReadMinionVFXDissolve);
    registry.Register<PVPEffectMaterialsCtrl>("PVPEffectMaterialsCtrl", ReadPVPEffectMaterialsCtrl);
    registry.Register<CardQSkin>("CardQSkin", ReadCardQSkin);
    registry.Register<ImageMaterialCtrl>("ImageMaterialCtrl", ReadImageMaterialCtrl);
    registry.Register<EffectMaskAreaManager>("EffectMaskAreaManager", ReadEffectMaskAreaManager);
    registry.Register<MeshRendererSortingLayer>("MeshRendererSortingLayer",
                                                ReadMeshRendererSortingLayer);
    registry.Register<ParticleOverrideCanvas>("ParticleOverrideCanvas", ReadParticleOverrideCanvas);
    registry.Register<PvPUIEffectOrder>("PvPUIEffectOrder", ReadPvPUIEffectOrder);
    registry.Register<TimelineCtrl>("TimelineCtrl", ReadTimelineCtrl);
    registry.Register<TimelineBindReceive>("TimelineBindReceive", ReadTimelineBindReceive);
    registry.Register<TimelineBindDispatch>("TimelineBindDispatch", ReadTimelineBindDispatch);
    registry.Register<TimelineAnimatorControl>("TimelineAnimatorControl",
                                               ReadTimelineAnimatorControl);
    // These have no fields to read, so they are registered without a reader.
    registry.Register<CardBaseLock>("CardBaseLock");
    registry.Register<MinionEffectLayer>("MinionEffectLayer");
    registry.Register<MinionEquipItem>("MinionEquipItem");
    registry.Register<MinionHandItem>("MinionHandItem");
    registry.Register<MinionSpellItem>("MinionSpellItem");
    registry.Register<SlaveCardItem>("SlaveCardItem");
}

}  // namespace dh
