// TimelineCtrl: script control of a director. TimelineCtrl.Get(go) adds the controller (and a
// director when the object has none). `asset` reads {duration, outputs = {stream names}} or
// false without one; `bindings` maps stream names to track kinds; `adaptionTrans` entries are
// {transform = GameObject, phoneScale = {x, y, z}, pcScale = {x, y, z}}.
#include "effects/TimelineCtrl.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

// Lets scripts drive a director through the controller beside it: playback, track bindings,
// muting, and the lists of objects to mirror or scale. Get returns the controller's handle and
// Ctrl checks it at the start of each call. Simple operations go through the Call templates, while
// structured fields are converted to and from Lua tables. Those tables are snapshots, so a script
// changes a field by assigning a whole new table, not by editing the one it read.
constexpr const char* kName = "TimelineCtrl";

TimelineCtrl* Ctrl(lua_State* L) {
    return CheckObject<TimelineCtrl>(L, 1, kName);
}
// The index goes through unchanged, with no shift from Lua's counting: 0 in a script is 0 in the
// controller.
int32_t Index(lua_State* L) {
    return static_cast<int32_t>(luaL_checkinteger(L, 2));
}

int Get(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    // The director is added before the controller, so the controller never joins an object without
    // one here.
    if (!go->GetComponent<engine::PlayableDirector>()) go->AddComponent<engine::PlayableDirector>();
    auto* ctrl = go->GetComponent<TimelineCtrl>();
    PushObject(L, ctrl ? ctrl : go->AddComponent<TimelineCtrl>(), kName);
    return 1;
}

template <void (TimelineCtrl::*Op)()>
int Call(lua_State* L) {
    (Ctrl(L)->*Op)();
    return 0;
}
// Serves the mute and unmute operations; the handle is checked before the index.
template <void (TimelineCtrl::*Op)(int32_t)>
int CallIndex(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    (ctrl->*Op)(Index(L));
    return 0;
}
template <void (TimelineCtrl::*Op)(bool)>
int CallBool(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    (ctrl->*Op)(lua_toboolean(L, 2));
    return 0;
}

int SetBinding(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    const std::string track(CheckString(L, 2));
    // A refused name raises a Lua error, so a misspelt track shows up at the call instead of being
    // ignored. The object may be nil.
    if (!ctrl->SetBinding(track, ToObject(L, 3)))
        return luaL_error(L, "TimelineCtrl.SetBinding: the timeline has no track \"%s\"",
                          track.c_str());
    return 0;
}
int GetRootTrackMaxDuration(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    Push(L, ctrl->GetRootTrackMaxDuration(Index(L)));
    return 1;
}
int Director(lua_State* L) {
    PushObject(L, Ctrl(L)->director.Get(), "PlayableDirector");
    return 1;
}
int Asset(lua_State* L) {
    const auto& asset = Ctrl(L)->asset;
    // Without an asset the property is false, and the return must come before the asset is
    // dereferenced below.
    if (!asset) {
        lua_pushboolean(L, false);
        return 1;
    }
    lua_createtable(L, 0, 2);
    Push(L, asset->Duration());
    lua_setfield(L, -2, "duration");
    // The list of names is built on top of the result table. Outputs "A" and "B" become {"A",
    // "B"}, and the lua_setfield after the loop pops that list into "outputs".
    lua_createtable(L, static_cast<int>(asset->Outputs().size()), 0);
    for (size_t i = 0; i < asset->Outputs().size(); ++i) {
        Push(L, asset->Outputs()[i].streamName);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setfield(L, -2, "outputs");
    return 1;
}
int Bindings(lua_State* L) {
    const auto& bindings = Ctrl(L)->bindings;
    lua_createtable(L, 0, static_cast<int>(bindings.size()));
    for (const auto& [name, binding] : bindings) {
        // Relies on each binding having a source object; only its kind is shown to scripts, not
        // the bound object.
        Push(L, binding.sourceObject->kind);
        lua_setfield(L, -2, name.c_str());
    }
    return 1;
}

void PushObjects(lua_State* L, const std::vector<engine::Ref<engine::GameObject>>& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        // A null entry is pushed as nil and leaves a gap, so the objects after it keep their
        // positions.
        PushObject(L, list[i].Get(), "GameObject");
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}
// Builds a new list with one entry per position from 1 to the table's length, so an empty table
// gives an empty list.
std::vector<engine::Ref<engine::GameObject>> CheckObjects(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    std::vector<engine::Ref<engine::GameObject>> list;
    const lua_Integer n = luaL_len(L, index);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, index, i);
        list.emplace_back(ToObjectOf<engine::GameObject>(L, -1));
        // Each entry is popped before the next is read, so the stack does not grow with the list.
        lua_pop(L, 1);
    }
    return list;
}
// `auto` lets the same getter serve any member that PushObjects accepts, here the X and Z lists.
template <auto Member>
int Objects(lua_State* L) {
    PushObjects(L, Ctrl(L)->*Member);
    return 1;
}
template <auto Member>
int SetObjects(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    // The list is replaced as a whole, and only once CheckObjects has read it all.
    ctrl->*Member = CheckObjects(L, 2);
    return 0;
}

// Inside this namespace it hides the shared PushVec3 of EffectsBindings.h; both make the same {x,
// y, z} table.
void PushVec3(lua_State* L, glm::vec3 v) {
    lua_createtable(L, 0, 3);
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        Push(L, v[i]);
        lua_setfield(L, -2, axes[i]);
    }
}
glm::vec3 ToVec3(lua_State* L, int table, const char* field) {
    // Scales default to 1, unlike the 0 of CheckVec3: a missing or non-table field gives (1, 1,
    // 1), and {x = 2} gives (2, 1, 1).
    glm::vec3 v(1);
    if (lua_getfield(L, table, field) == LUA_TTABLE) {
        const char* axes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            lua_getfield(L, -1, axes[i]);
            v[i] = static_cast<float>(luaL_optnumber(L, -1, 1));
            lua_pop(L, 1);
        }
    }
    // lua_getfield pushes a value even when the field is missing, so this pop belongs outside the
    // if.
    lua_pop(L, 1);
    return v;
}
int AdaptionTrans(lua_State* L) {
    const auto& list = Ctrl(L)->adaptionTrans;
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        // Each entry table sits on top of the list while its three fields are set, and lua_rawseti
        // then pops it into place.
        lua_createtable(L, 0, 3);
        PushObject(L, list[i].transform.Get(), "GameObject");
        lua_setfield(L, -2, "transform");
        PushVec3(L, list[i].phoneScale);
        lua_setfield(L, -2, "phoneScale");
        PushVec3(L, list[i].pcScale);
        lua_setfield(L, -2, "pcScale");
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}
int SetAdaptionTrans(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    std::vector<TransformPcScale> list;
    const lua_Integer n = luaL_len(L, 2);
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_geti(L, 2, i);
        luaL_checktype(L, -1, LUA_TTABLE);
        // The absolute index stays right while the transform and the scale fields are pushed above
        // the entry.
        const int entry = lua_gettop(L);
        lua_getfield(L, entry, "transform");
        // The transform is read at -1 first; ToVec3 then finds its fields through `entry` and
        // leaves the stack level.
        TransformPcScale scale{ToObjectOf<engine::GameObject>(L, -1),
                               ToVec3(L, entry, "phoneScale"), ToVec3(L, entry, "pcScale")};
        list.push_back(scale);
        // Drops the transform and the entry together. With two arguments the entry is at 3 and the
        // transform at 4, so the stack goes back to 2.
        lua_settop(L, entry - 1);
    }
    // Assigned only after the loop, so a bad entry raises its error while the old list is still in
    // place.
    ctrl->adaptionTrans = std::move(list);
    return 0;
}
int Speed(lua_State* L) {
    Push(L, Ctrl(L)->speed);
    return 1;
}
int SetSpeed(lua_State* L) {
    TimelineCtrl* ctrl = Ctrl(L);
    // Only the field is written; no controller method is called to apply it.
    ctrl->speed = static_cast<float>(luaL_checknumber(L, 2));
    return 0;
}

}  // namespace

// director, asset and bindings are given no setter, so scripts change bindings through SetBinding.
// The signature strings have to be kept in step with the functions by hand, since nothing here
// ties them together.
void BindTimelineCtrl(lua_State* L) {
    ClassBuilder(L, kName, "Script control of the director beside it")
        .Function("Get", Get, "fun(go: GameObject): TimelineCtrl")
        .Method("Init", Call<&TimelineCtrl::Init>, "fun()")
        .Method("Remove", Call<&TimelineCtrl::Remove>, "fun()")
        .Method("Start", Call<&TimelineCtrl::Start>, "fun()")
        .Method("SetBinding", SetBinding, "fun(trackName: string, o: GameObject?)")
        .Method("MuteTrack", CallIndex<&TimelineCtrl::MuteTrack>, "fun(index: integer)")
        .Method("UnMuteTrack", CallIndex<&TimelineCtrl::UnMuteTrack>, "fun(index: integer)")
        .Method("MuteRootTrack", CallIndex<&TimelineCtrl::MuteRootTrack>, "fun(index: integer)")
        .Method("UnMuteRootTrack", CallIndex<&TimelineCtrl::UnMuteRootTrack>, "fun(index: integer)")
        .Method("GetRootTrackMaxDuration", GetRootTrackMaxDuration, "fun(index: integer): number")
        .Method("Play", Call<&TimelineCtrl::Play>, "fun()")
        .Method("Pause", Call<&TimelineCtrl::Pause>, "fun()")
        .Method("Stop", Call<&TimelineCtrl::Stop>, "fun()")
        .Method("Resume", Call<&TimelineCtrl::Resume>, "fun()")
        .Method("SetReverseXTransforms", CallBool<&TimelineCtrl::SetReverseXTransforms>,
                "fun(isReverse: boolean)")
        .Method("SetReverseZTransforms", CallBool<&TimelineCtrl::SetReverseZTransforms>,
                "fun(isReverse: boolean)")
        .Property("director", Director, nullptr, "PlayableDirector?")
        .Property("asset", Asset, nullptr, "table|false")
        .Property("bindings", Bindings, nullptr, "table<string, string>")
        .Property("ReverseXTransforms", Objects<&TimelineCtrl::ReverseXTransforms>,
                  SetObjects<&TimelineCtrl::ReverseXTransforms>, "GameObject[]")
        .Property("ReverseZTransforms", Objects<&TimelineCtrl::ReverseZTransforms>,
                  SetObjects<&TimelineCtrl::ReverseZTransforms>, "GameObject[]")
        .Property("adaptionTrans", AdaptionTrans, SetAdaptionTrans, "table[]")
        .Property("speed", Speed, SetSpeed, "number");
}

}  // namespace dh::lua
