// NetWork for scripts: `local net = NetWork.New()`, `net.OnConnect = function() ... end`,
// `net:Connecting(url)`, `net:SendMessage(id, bytes)`. The callbacks are plain Lua functions
// (nil clears one); an error inside one is logged and the session goes on.
#include "session/NetWork.h"

#include <memory>
#include <string>

#include "lua/CallGuard.h"
#include "lua/ClassBuilder.h"
#include "lua/EnvCore.h"
#include "lua/LuaError.h"
#include "lua/LuaHandler.h"
#include "lua/LuaStack.h"
#include "lua/StubRegistry.h"
#include "lua/bind/session/SessionBindings.h"

namespace dh::lua {
namespace {

// Registry key of the instance metatable. New attaches the metatable found under it and Check
// compares against it, so both depend on RegisterInstanceMetatable having run first.
constexpr const char* kMeta = "dh:NetWork";

using Holder = std::unique_ptr<NetWork>;

// Raises a Lua error unless the value at `index` is a userdata with the NetWork metatable. The
// userdata block holds a unique_ptr, not the session itself, hence the double dereference. The
// reference is good only while Lua keeps that userdata alive, which the argument on the stack
// ensures during a call.
NetWork& Check(lua_State* L, int index) {
    auto* holder = static_cast<Holder*>(luaL_checkudata(L, index, kMeta));
    return **holder;
}

// The Lua function at `index` as a callback; nil (or none) for no callback.
template <class... A>
std::function<void(A...)> Callback(lua_State* L, int index, const char* name) {
    // The null result becomes an empty std::function, so the field then reads as false in Index.
    if (lua_isnoneornil(L, index)) return nullptr;
    luaL_checktype(L, index, LUA_TFUNCTION);
    // The reference is popped from the top of the stack, so a copy is pushed and the argument
    // keeps its place.
    lua_pushvalue(L, index);
    LuaHandler<A...> handler(LuaRef::Pop(EnvCore::Of(L)->shared_from_this(), L));
    const std::string prefix = std::string("NetWork.") + name + ": ";
    // The closure holds its own handler and prefix, so it stays usable after this call returns and
    // its Lua stack slots are gone.
    return [handler, prefix](A... args) {
        if (auto error = handler(args...)) LogLuaError(prefix, *error);
    };
}

int New(lua_State* L) {
    void* memory = lua_newuserdatauv(L, sizeof(Holder), 0);
    // The holder is built in the raw block before the metatable is attached. The other way round,
    // a collection could run Gc on memory that holds no object yet.
    new (memory) Holder(std::make_unique<NetWork>());
    luaL_setmetatable(L, kMeta);
    return 1;
}

// Only the destructor is run here, which deletes the session; the block itself belongs to Lua,
// which frees it after the finalizer.
int Gc(lua_State* L) {
    static_cast<Holder*>(lua_touserdata(L, 1))->~Holder();
    return 0;
}

int Connecting(lua_State* L) {
    NetWork& net = Check(L, 1);
    std::string address(CheckString(L, 2));
    net.Connecting(std::move(address));
    return 0;
}
int ClearEvent(lua_State* L) {
    Check(L, 1).ClearEvent();
    return 0;
}
int Close(lua_State* L) {
    Check(L, 1).Close();
    return 0;
}
int SendMessage(lua_State* L) {
    NetWork& net = Check(L, 1);
    const lua_Integer id = luaL_checkinteger(L, 2);
    // Checked before the cast to 16 bits, which would otherwise wrap: 65536 would go out as id 0.
    luaL_argcheck(L, id >= 0 && id <= 0xFFFF, 2, "message id out of range 0..65535");
    // The length travels with the view, so binary data with zero bytes is passed whole.
    const std::string_view bytes = CheckString(L, 3);
    net.SendMessage(static_cast<uint16_t>(id), bytes);
    return 0;
}
int Dispose(lua_State* L) {
    Check(L, 1).Dispose();
    return 0;
}

// Field reads: net.address, net.sendCount, ...; the socket and the callbacks read as whether
// they are there.
int Index(lua_State* L) {
    // Fixed fields are tested first and methods last, so a method named like a field could not be
    // reached.
    NetWork& net = Check(L, 1);
    const std::string_view key = CheckString(L, 2);
    if (key == "address")
        Push(L, net.address);
    else if (key == "sendCount")
        Push(L, net.sendCount);
    else if (key == "receiveCount")
        Push(L, net.receiveCount);
    else if (key == "socket")
        Push(L, static_cast<bool>(net.socket));
    else if (key == "ReceiveMsgHandle")
        Push(L, static_cast<bool>(net.ReceiveMsgHandle));
    else if (key == "OnConnect")
        Push(L, static_cast<bool>(net.OnConnect));
    else if (key == "OnClosed")
        Push(L, static_cast<bool>(net.OnClosed));
    else {
        // Because __index is a function, Lua does not search a method table by itself; the lookup
        // is done by hand in the table stored as "methods". An unknown key gives nil.
        luaL_getmetatable(L, kMeta);
        lua_getfield(L, -1, "methods");
        lua_getfield(L, -1, std::string(key).c_str());
    }
    // The method branch pushes three values (metatable, methods, result), but only the top one is
    // returned and Lua drops the rest.
    return 1;
}

int NewIndex(lua_State* L) {
    NetWork& net = Check(L, 1);
    const std::string key(CheckString(L, 2));
    if (key == "address") {
        net.address = std::string(CheckString(L, 3));
    } else if (key == "ReceiveMsgHandle") {
        // The field takes the payload by const reference while Callback is made with a by-value
        // string, so an adapter joins the two. It is built only for a real callback: a wrapper
        // around an empty function would itself count as set, read as true in Index and throw when
        // called.
        auto callback = Callback<uint16_t, std::string>(L, 3, "ReceiveMsgHandle");
        net.ReceiveMsgHandle = callback ? std::function<void(uint16_t, const std::string&)>(
                                              [callback](uint16_t id, const std::string& payload) {
                                                  callback(id, payload);
                                              })
                                        : nullptr;
    } else if (key == "OnConnect") {
        net.OnConnect = Callback<>(L, 3, "OnConnect");
    } else if (key == "OnClosed") {
        net.OnClosed = Callback<>(L, 3, "OnClosed");
    } else {
        // Read-only names such as socket and sendCount, method names and unknown keys all end
        // here, so a script cannot hang its own data on an instance.
        return luaL_error(L, "cannot set field '%s' of NetWork", key.c_str());
    }
    return 0;
}

// Builds the metatable shared by the instances. In each step the value to store is on top and its
// table just below, hence the -2; the final pop leaves the stack as it was.
void RegisterInstanceMetatable(lua_State* L) {
    luaL_newmetatable(L, kMeta);
    lua_pushcfunction(L, Gc);
    lua_setfield(L, -2, "__gc");
    PushGuarded(L, Index);
    lua_setfield(L, -2, "__index");
    PushGuarded(L, NewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_newtable(L);
    const std::pair<const char*, lua_CFunction> methods[] = {{"Connecting", Connecting},
                                                             {"ClearEvent", ClearEvent},
                                                             {"Close", Close},
                                                             {"SendMessage", SendMessage},
                                                             {"Dispose", Dispose}};
    for (const auto& [name, fn] : methods) {
        PushGuarded(L, fn);
        lua_setfield(L, -2, name);
    }
    // Index looks for the methods under this exact name.
    lua_setfield(L, -2, "methods");
    lua_pop(L, 1);
}

// These entries only describe the instance for the stubs. They are kept by hand, so a change to
// the methods table, Index or NewIndex needs the same change here.
void RecordInstanceMembers() {
    StubRegistry& stubs = StubRegistry::Instance();
    stubs.AddMethod("NetWork", "Connecting", "fun(address: string)");
    stubs.AddMethod("NetWork", "ClearEvent", "fun()");
    stubs.AddMethod("NetWork", "Close", "fun()");
    stubs.AddMethod("NetWork", "SendMessage", "fun(msgID: integer, msgObj: string)");
    stubs.AddMethod("NetWork", "Dispose", "fun()");
    stubs.AddMember("NetWork", "address", "string");
    stubs.AddMember("NetWork", "socket", "boolean");
    stubs.AddMember("NetWork", "sendCount", "integer");
    stubs.AddMember("NetWork", "receiveCount", "integer");
    stubs.AddMember("NetWork", "ReceiveMsgHandle", "fun(msgID: integer, payload: string)?");
    stubs.AddMember("NetWork", "OnConnect", "fun()?");
    stubs.AddMember("NetWork", "OnClosed", "fun()?");
}

}  // namespace

void BindNetWork(lua_State* L) {
    RegisterInstanceMetatable(L);
    {
        ClassBuilder(L, "NetWork",
                     "The card-mode WebSocket session (binary frames with a message id)")
            .Function("New", New, "fun(): NetWork");
    }
    RecordInstanceMembers();
}

}  // namespace dh::lua
