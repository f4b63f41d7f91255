// TimelineBindReceive: late binding of a director's tracks and its completion, for scripts.
// TimelineBindReceive.Get(go) adds the receiver (and a director when the object has none).
#include "effects/TimelineBindReceive.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/effects/EffectsBindings.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Gives scripts control of the receiver that ties a director's tracks to objects and reports
// completion. Get makes sure both components are on the object and returns the receiver's handle,
// which each method takes back as argument 1 through Receive. Operations without arguments share
// the Call template; the others convert their single argument first. Nothing is kept on the Lua
// side.
constexpr const char* kName = "TimelineBindReceive";

TimelineBindReceive* Receive(lua_State* L) {
    return CheckObject<TimelineBindReceive>(L, 1, kName);
}

int Get(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    // The director goes on first, so it is already there when the receiver is added. Both are
    // looked up before adding, so a repeated Get adds nothing.
    if (!go->GetComponent<engine::PlayableDirector>()) go->AddComponent<engine::PlayableDirector>();
    auto* receive = go->GetComponent<TimelineBindReceive>();
    PushObject(L, receive ? receive : go->AddComponent<TimelineBindReceive>(), kName);
    return 1;
}

// The operation is a template argument, which makes a separate plain Lua function for each one
// without a wrapper written by hand.
template <void (TimelineBindReceive::*Op)()>
int Call(lua_State* L) {
    (Receive(L)->*Op)();
    return 0;
}
int JumpTargetTime(lua_State* L) {
    TimelineBindReceive* receive = Receive(L);
    // The time is passed on as a Lua number, a double, without narrowing or clamping.
    receive->JumpTargetTime(luaL_checknumber(L, 2));
    return 0;
}
int RegisterOnCompleteAction(lua_State* L) {
    TimelineBindReceive* receive = Receive(L);
    // The last argument names the callback, so its text should tell this one apart from the
    // PcWinPanelAnimator callback below.
    receive->RegisterOnCompleteAction(ToCallback(L, 2, "TimelineBindReceive complete"));
    return 0;
}
int PcAnimationTrackPositionChange(lua_State* L) {
    TimelineBindReceive* receive = Receive(L);
    // A missing argument counts as false, and 0 counts as true, as usual in Lua.
    receive->PcAnimationTrackPositionChange(lua_toboolean(L, 2));
    return 0;
}
int PcWinPanelAnimator(lua_State* L) {
    TimelineBindReceive* receive = Receive(L);
    receive->PcWinPanelAnimator(ToCallback(L, 2, "TimelineBindReceive PcWinPanelAnimator"));
    return 0;
}

}  // namespace

// An operation that takes no arguments needs just a line with Call here; one with arguments needs
// its own function above.
void BindTimelineBindReceive(lua_State* L) {
    ClassBuilder(L, kName, "Binds a director's tracks to the objects that announce themselves")
        .Function("Get", Get, "fun(go: GameObject): TimelineBindReceive")
        .Method("Awake", Call<&TimelineBindReceive::Awake>, "fun()")
        .Method("Collect", Call<&TimelineBindReceive::Collect>, "fun()")
        .Method("Play", Call<&TimelineBindReceive::Play>, "fun()")
        .Method("Stop", Call<&TimelineBindReceive::Stop>, "fun()")
        .Method("JumpComplete", Call<&TimelineBindReceive::JumpComplete>, "fun()")
        .Method("JumpTargetTime", JumpTargetTime, "fun(time: number)")
        .Method("RegisterOnCompleteAction", RegisterOnCompleteAction, "fun(ac?: fun())")
        .Method("ClearCompleteAction", Call<&TimelineBindReceive::ClearCompleteAction>, "fun()")
        .Method("OnCompleteBySignal", Call<&TimelineBindReceive::OnCompleteBySignal>, "fun()")
        .Method("PcAnimationTrackPositionChange", PcAnimationTrackPositionChange,
                "fun(isChange: boolean)")
        .Method("PcWinPanelAnimator", PcWinPanelAnimator, "fun(callBack?: fun())");
}

}  // namespace dh::lua
