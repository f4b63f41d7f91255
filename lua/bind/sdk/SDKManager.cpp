// SDKManager: the game's SDK use. SDKManager.Instance is the class table, so its fields read
// with a dot and its operations are called with a dot or a colon. Pay takes a table:
// {ProductId=, ProductName=, Price=, BindId=} for a shop payment, {…, dlcs={…}} for content.
#include "sdk/SDKManager.h"

#include "core/CoroutineManager.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaWait.h"
#include "lua/bind/sdk/SdkBindings.h"

namespace dh::lua {
namespace {

// Puts the native SDKManager singleton behind one Lua table of fields and functions. Getters read
// the singleton's members or call it, and functions that take an argument find it through Arg1, so
// both call styles work. Pay first turns the script's table into a PayData object and then hands
// that over. InitSDK differs from the other operations in returning a Wait on a started coroutine.
SDKManager& M() {
    return SDKManager::Instance();
}
// Pay(t) gives 1 and SDKManager.Instance:Pay(t) gives 2, because the colon puts the class table
// first.
int Arg1(lua_State* L) {
    return FirstArg(L, "SDKManager");
}

int Instance(lua_State* L) {
    lua_getglobal(L, "SDKManager");
    return 1;
}
std::string Field(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    // A number counts as a string here, so ProductId = 101 yields "101"; a missing field yields
    // "". The text is copied before the pop, since Lua guarantees the pointer only while the value
    // is on the stack.
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}
// The dlcs field picks the kind: a table there makes a PayDataForDLC, and anything else, nil
// included, a PayDataForPurchaseShop. The common fields are filled in afterwards. The index must
// be positive, because values pushed along the way would shift a negative one.
std::shared_ptr<PayData> PayDataOf(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TTABLE);
    std::shared_ptr<PayData> data;
    lua_getfield(L, index, "dlcs");
    if (lua_istable(L, -1)) {
        auto dlc = std::make_shared<PayDataForDLC>();
        const lua_Integer n = luaL_len(L, -1);
        for (lua_Integer i = 1; i <= n; ++i) {
            // Index -1 is the dlcs table again on each round, because the value fetched in the
            // round before has been popped.
            lua_geti(L, -1, i);
            // Entries that are not text are skipped, so {"a", false, "b"} gives two ids.
            if (lua_isstring(L, -1)) dlc->dlcs.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        data = dlc;
    } else {
        auto shop = std::make_shared<PayDataForPurchaseShop>();
        lua_getfield(L, index, "BindId");
        // A missing BindId, or one that cannot convert to an integer, becomes 0 without an error.
        shop->BindId = static_cast<int32_t>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        data = shop;
    }
    // Drops the dlcs value that both branches leave on the stack.
    lua_pop(L, 1);
    data->ProductId = Field(L, index, "ProductId");
    data->ProductName = Field(L, index, "ProductName");
    lua_getfield(L, index, "Price");
    data->Price = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return data;
}

int Pay(lua_State* L) {
    M().Pay(PayDataOf(L, Arg1(L)));
    return 0;
}
int Init(lua_State*) {
    M().Init();
    return 0;
}
int Login(lua_State*) {
    M().Login();
    return 0;
}
int InitSDK(lua_State* L) {
    PushWait(L, engine::Wait::For(CoroutineManager::StartCoroutine(M().InitSDK())));
    return 1;
}
int AlertPayInfo(lua_State*) {
    M().AlertPayInfo();
    return 0;
}
int GetLoginType(lua_State* L) {
    Push(L, M().GetLoginType());
    return 1;
}
int GetPlatformId(lua_State* L) {
    Push(L, M().GetPlatformId());
    return 1;
}
int IsChinaArea(lua_State* L) {
    Push(L, M().IsChinaArea());
    return 1;
}
int IsLogined(lua_State* L) {
    Push(L, SDKManager::IsLogined());
    return 1;
}
int GetLoginMode(lua_State* L) {
    Push(L, SDKManager::LoginMode());
    return 1;
}
int SetLoginMode(lua_State* L) {
    // Serves as the setter of LoginMode and as the function SetLoginMode. Arg1 covers both: a
    // plain value is at index 1, and a colon call moves it to 2.
    SDKManager::SetLoginMode(std::string(luaL_checkstring(L, Arg1(L))));
    return 0;
}
int OpenWebUrl(lua_State* L) {
    M().OpenWebUrl(std::string(luaL_checkstring(L, Arg1(L))), nullptr);
    return 0;
}
int GetBDone(lua_State* L) {
    Push(L, M().bDone);
    return 1;
}
int GetLoginCompleteJson(lua_State* L) {
    Push(L, M().loginCompleteJson);
    return 1;
}
int GetIsPaying(lua_State* L) {
    Push(L, M().isPaying);
    return 1;
}
int GetIsWaitForNextPay(lua_State* L) {
    Push(L, M().isWaitForNextPay);
    return 1;
}
int GetOpenId(lua_State* L) {
    Push(L, M().OpenId);
    return 1;
}
int SetOpenId(lua_State* L) {
    M().OpenId = luaL_checkstring(L, 1);
    return 0;
}
int GetWaitPayTime(lua_State* L) {
    Push(L, SDKManager::WaitPayTime);
    return 1;
}
// Backs Logout, FriendShare and CallCheckSeason: scripts may call them with whatever arguments,
// and nothing happens.
int Nothing(lua_State*) {
    return 0;
}
// SdkEventObject needs its list source as a template argument, and a member of a singleton has no
// constant address, so this function stands in. It returns a reference so that Add and Remove
// change the live list.
dh::detail::HandlerList<Handler<int32_t>>& PayCallbacks() {
    return SDKManager::Instance().OnPayCompleteCallBack;
}

}  // namespace

void BindSDKManager(lua_State* L) {
    ClassBuilder(L, "SDKManager",
                 "The game's use of the platform SDK: login, payments, order checks")
        .StaticProperty("Instance", Instance, nullptr, "SDKManager")
        .StaticProperty("LoginMode", GetLoginMode, SetLoginMode, "string")
        .StaticProperty("bDone", GetBDone, nullptr, "boolean")
        .StaticProperty("loginCompleteJson", GetLoginCompleteJson, nullptr, "string")
        .StaticProperty("isPaying", GetIsPaying, nullptr, "boolean")
        .StaticProperty("isWaitForNextPay", GetIsWaitForNextPay, nullptr, "integer")
        .StaticProperty("OpenId", GetOpenId, SetOpenId, "string")
        .StaticProperty("WaitPayTime", GetWaitPayTime, nullptr, "integer")
        .StaticProperty("OnPayCompleteCallBack", SdkEventObject<&PayCallbacks, int32_t>, nullptr,
                        "SdkEvent")
        .Function("Init", Init, "fun()")
        .Function("InitSDK", InitSDK, "fun(): any")
        .Function("Login", Login, "fun()")
        .Function("Pay", Pay, "fun(payData: table)")
        .Function("AlertPayInfo", AlertPayInfo, "fun()")
        .Function("GetLoginType", GetLoginType, "fun(): integer")
        .Function("GetPlatformId", GetPlatformId, "fun(): integer")
        .Function("IsChinaArea", IsChinaArea, "fun(): boolean")
        .Function("IsLogined", IsLogined, "fun(): boolean")
        .Function("SetLoginMode", SetLoginMode, "fun(mode: string)")
        .Function("OpenWebUrl", OpenWebUrl, "fun(url: string)")
        .Function("Logout", Nothing, "fun()")
        .Function("FriendShare", Nothing, "fun()")
        .Function("CallCheckSeason", Nothing, "fun()");
}

}  // namespace dh::lua
