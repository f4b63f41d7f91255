// WXAPIUtility: the mini-game platform's surface. There is no such platform here: every
// operation does nothing and never calls its callback; LoadFont answers the empty text.
#include "sdk/WXAPIUtility.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

// The names in the inert table share this one function. It reads no argument and leaves no result,
// so a script that assigns the call gets nil, and a wrong argument type raises no error.
int Nothing(lua_State*) {
    return 0;
}
int LoadFont(lua_State* L) {
    // A missing or nil path counts as the empty text and a number is turned into text; another
    // type, such as a table, raises a Lua argument error.
    Push(L, WXAPIUtility::LoadFont(luaL_optstring(L, 1, "")));
    return 1;
}

}  // namespace

void BindWXAPIUtility(lua_State* L) {
    ClassBuilder builder(L, "WXAPIUtility", "The mini-game platform (inert here)");
    // Each pair is a function name and its type text. The types only describe the call, since
    // Nothing never looks at its arguments; a new inert operation needs just one more pair.
    const std::pair<const char*, const char*> inert[] = {
        {"AddWXWeakNet", "fun()"},
        {"RestartGame", "fun()"},
        {"ShowTips", "fun(tips: string, icon: string?)"},
        {"ShowLoading", "fun(title: string)"},
        {"HideLoading", "fun()"},
        {"OpenSetting", "fun(callback: function?)"},
        {"CheckHasTargetAuthorize", "fun(scope: string, callback: function?)"},
        {"RequirePrivacyAuthorize", "fun(callback: function?)"},
        {"Authorize", "fun(scope: string, callback: function?)"},
        {"ScanCode", "fun(callback: function?)"},
        {"GetFuzzyLocation", "fun(callback: function?)"},
        {"OnAudioInterruptionBegin", "fun(callback: function?)"},
        {"OnAudioInterruptionEnd", "fun(callback: function?)"},
        {"ShowNetErrorRestartGame", "fun(error: string)"},
        {"OnHide", "fun(callback: function?)"},
        {"ShowOpenData",
         "fun(texture: any, x: integer, y: integer, width: integer, height: integer)"},
        {"PostMessageToOpenData", "fun(jsonStr: string)"},
        {"HideOpenData", "fun()"},
        {"SetUserCloudStorage",
         "fun(kvTbl: table, completeCallback: function?, successCallback: function?, "
         "failCallback: function?)"},
    };
    // LoadFont is registered apart from the loop because it must return a string.
    for (const auto& [name, type] : inert) builder.Function(name, Nothing, type);
    builder.Function("LoadFont", LoadFont, "fun(path: string): string");
}

}  // namespace dh::lua
