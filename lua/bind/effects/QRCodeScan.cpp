// QRCodeScan: QRCodeScan.Instance:StartScan(raw, function(text) ... end) scans with the device
// camera, shown in `raw` (a RawImage or its GameObject, or nil); the callback gets the text,
// or "" when the device has no camera.
#include "effects/QRCodeScan.h"

#include "lua/ClassBuilder.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaRef.h"
#include "lua/LuaStack.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

constexpr const char* kName = "QRCodeScan";

std::function<void(const std::string&)> TextCallback(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    luaL_checktype(L, index, LUA_TFUNCTION);
    lua_pushvalue(L, index);
    LuaRef fn = LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L);
    return [fn](const std::string& text) {
        lua_State* main = fn.MainState();
        if (!main) return;
        fn.Push(main);
        Push(main, text);
        if (auto error = ProtectedCall(main, 1, 0))
            LogLuaError("QRCodeScan callback err : ", *error);
    };
}

// QRCodeScan.Instance is the class table: its operations are called with a dot or a colon.
int Instance(lua_State* L) {
    lua_getglobal(L, kName);
    return 1;
}
// 1 when the operation was called with a colon (the class table as argument 1), else 0.
int Self(lua_State* L) {
    return lua_istable(L, 1) ? 1 : 0;
}
int StartScan(lua_State* L) {
    const int self = Self(L);
    engine::RawImage* raw = ComponentArg<engine::RawImage>(L, self + 1);
    QRCodeScan::Instance().StartScan(raw, TextCallback(L, self + 2));
    return 0;
}
int StopScan(lua_State*) {
    QRCodeScan::Instance().StopScan();
    return 0;
}
int IsScanning(lua_State* L) {
    Push(L, QRCodeScan::Instance().isScanning);
    return 1;
}

}  // namespace

void BindQRCodeScan(lua_State* L) {
    ClassBuilder(L, kName, "Scans QR codes with the device camera")
        .StaticProperty("Instance", Instance, nullptr, "QRCodeScan")
        .StaticProperty("isScanning", IsScanning, nullptr, "boolean")
        .Function("StartScan", StartScan, "fun(raw: GameObject?, callback: fun(text: string))")
        .Function("StopScan", StopScan, "fun()");
}

}  // namespace dh::lua
