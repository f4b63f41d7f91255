// UINoticeTip: the notice dialog for scripts, `UINoticeTip.Instance`; WaitForResponse() gives
// an awaitable a coroutine yields until a button was pressed. The bound dialog object is read
// with tip:UIGameObject() (nil while none is bound).
#include "ui/UINoticeTip.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

// Exposes the single notice dialog to scripts. A script takes the dialog from Instance, shows it
// with one to three buttons, and learns of the answer through the button callbacks, a close
// callback, LastClickIndex or a wait it yields on. The wrappers here hold no state: each takes the
// dialog from argument 1, converts the remaining arguments and forwards the call.
constexpr const char* kName = "UINoticeTip";

UINoticeTip* Tip(lua_State* L) {
    return CheckObject<UINoticeTip>(L, 1, kName);
}
// Missing or nil text becomes an empty string and a number is converted to text; other types raise
// a Lua argument error. The copy ends at the first zero byte.
std::string Text(lua_State* L, int index) {
    return std::string(luaL_optstring(L, index, ""));
}

int Instance(lua_State* L) {
    PushObject(L, UINoticeTip::Instance(), kName);
    return 1;
}
// The index is a static member, so this getter reads no dialog from the stack, unlike IsShowing
// and isDone.
int LastClickIndex(lua_State* L) {
    Push(L, UINoticeTip::LastClickIndex);
    return 1;
}
int UIGameObject(lua_State* L) {
    PushObject(L, Tip(L)->UIGameObject(), "GameObject");
    return 1;
}
int SetUIGameObject(lua_State* L) {
    UINoticeTip* tip = Tip(L);
    // ToObjectOf can yield null, and that null is handed on to the dialog as it is.
    tip->SetUIGameObject(ToObjectOf<engine::GameObject>(L, 2));
    return 0;
}
int IsShowing(lua_State* L) {
    Push(L, Tip(L)->IsShowing());
    return 1;
}
int IsDone(lua_State* L) {
    Push(L, Tip(L)->isDone());
    return 1;
}
int ShowOne(lua_State* L) {
    UINoticeTip* tip = Tip(L);
    // The dialog itself is argument 1, so title, message and button text are 2 to 4 and the
    // callback is 5. A nil or missing callback arrives as an empty std::function.
    tip->ShowOneButtonTip(Text(L, 2), Text(L, 3), Text(L, 4),
                          ToCallback(L, 5, "UINoticeTip button"));
    return 0;
}
int ShowTwo(lua_State* L) {
    UINoticeTip* tip = Tip(L);
    // C++ does not fix the order in which these arguments are evaluated. Each helper reads a fixed
    // positive index and leaves the stack height unchanged, so any order gives the same result.
    tip->ShowTwoButtonTip(Text(L, 2), Text(L, 3), Text(L, 4), Text(L, 5),
                          ToCallback(L, 6, "UINoticeTip button"),
                          ToCallback(L, 7, "UINoticeTip button"));
    return 0;
}
int ShowThree(lua_State* L) {
    UINoticeTip* tip = Tip(L);
    // All button texts come before all callbacks: texts at 4 to 6, callbacks at 7 to 9, matched by
    // position.
    tip->ShowThreeButtonTip(Text(L, 2), Text(L, 3), Text(L, 4), Text(L, 5), Text(L, 6),
                            ToCallback(L, 7, "UINoticeTip button"),
                            ToCallback(L, 8, "UINoticeTip button"),
                            ToCallback(L, 9, "UINoticeTip button"));
    return 0;
}
int HideTip(lua_State* L) {
    Tip(L)->HideTip();
    return 0;
}
// A wait for the routine the dialog runs: it stops with the dialog's object.
int WaitForResponse(lua_State* L) {
    UINoticeTip* tip = Tip(L);
    // Each call starts a routine of its own on the dialog, before the script yields. The script
    // receives a Wait for that routine.
    PushWait(L, engine::Wait::For(tip->StartCoroutine(tip->WaitForResponse())));
    return 1;
}
int RegisterCloseCallback(lua_State* L) {
    UINoticeTip* tip = Tip(L);
    // A nil argument registers an empty callback; RemoveCloseCallback is the separate call for
    // taking one away.
    tip->RegisterCloseCallback(ToCallback(L, 2, "UINoticeTip close"));
    return 0;
}
int RemoveCloseCallback(lua_State* L) {
    Tip(L)->RemoveCloseCallback();
    return 0;
}
int Dispose(lua_State* L) {
    Tip(L)->Dispose();
    return 0;
}

}  // namespace

void BindUINoticeTip(lua_State* L) {
    // The properties are bound without setters. The dialog object is read and replaced through the
    // two methods UIGameObject and SetUIGameObject instead.
    ClassBuilder(L, kName, "The notice dialog: title, message and one to three buttons")
        .StaticProperty("Instance", Instance, nullptr, "UINoticeTip")
        .StaticProperty("LastClickIndex", LastClickIndex, nullptr, "integer")
        .Method("UIGameObject", UIGameObject, "fun(): GameObject?")
        .Method("SetUIGameObject", SetUIGameObject, "fun(dialog: GameObject)")
        .Property("IsShowing", IsShowing, nullptr, "boolean")
        .Property("isDone", IsDone, nullptr, "boolean")
        .Method("ShowOneButtonTip", ShowOne,
                "fun(title: string, content: string, btnText: string, callback?: fun())")
        .Method("ShowTwoButtonTip", ShowTwo,
                "fun(title: string, content: string, btnText1: string, btnText2: string, "
                "callback1?: fun(), callback2?: fun())")
        .Method("ShowThreeButtonTip", ShowThree,
                "fun(title: string, content: string, btnText1: string, btnText2: string, "
                "btnText3: string, callback1?: fun(), callback2?: fun(), callback3?: fun())")
        .Method("HideTip", HideTip, "fun()")
        .Method("WaitForResponse", WaitForResponse, "fun(): Wait")
        .Method("RegisterCloseCallback", RegisterCloseCallback, "fun(cb: fun())")
        .Method("RemoveCloseCallback", RemoveCloseCallback, "fun()")
        .Method("Dispose", Dispose, "fun()");
}

}  // namespace dh::lua
