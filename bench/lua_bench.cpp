// bench-deps: dh_lua
// The Lua bridge beside the raw Lua C API: the per-frame Update(dt, udt) call; bound method
// calls from Lua (a methods-only class, a class with 20 properties, GameObject) and a bound
// property read, each beside a raw checked lua_CFunction doing the same work (for classes with
// properties also through a raw __index function, the least such a class can cost); require of a
// 200 KiB encrypted module (decrypt + load + run) beside raw loading of the plaintext and raw
// OpenSSL decryption plus loading.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "boot/LuaManagerPVP.h"
#include "core/GameUtility.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaEnv.h"
#include "lua/ObjectHandle.h"
#include "lua/bind/engine/EngineBindings.h"

namespace {

using namespace dh;

constexpr const char* kUpdate = "local n = 0\nfunction Update(dt, udt) n = n + dt end";

int RawTraceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

// Raw: a registry reference called with lua_pcall and a traceback message handler.
void BM_UpdateCall_RawCApi(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kUpdate);
    lua_getglobal(L, "Update");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_pushcfunction(L, RawTraceback);
        const int base = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 0.016);
        lua_pushnumber(L, 0.016);
        if (lua_pcall(L, 2, 0, base) != LUA_OK) lua_pop(L, 1);
        lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_UpdateCall_RawCApi);

void BM_UpdateCall_LuaHandler(benchmark::State& state) {
    lua::LuaEnv env;
    env.DoString(kUpdate);
    auto update = env.GetHandler<float, float>("Update");
    for (auto _ : state) benchmark::DoNotOptimize(update(0.016f, 0.016f));
}
BENCHMARK(BM_UpdateCall_LuaHandler);

// A component with one method, bound both ways.
class Counter : public engine::Component {
  public:
    int64_t value = 0;
};

int RawIncrement(lua_State* L) {
    auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
    lua_pushinteger(L, ++counter->value);
    return 1;
}

int BoundIncrement(lua_State* L) {
    Counter* c = lua::CheckObject<Counter>(L, 1, "Counter");
    lua_pushinteger(L, ++c->value);
    return 1;
}

// Runs `loop` with the object on the stack; one iteration is 1000 calls or reads.
void RunLoop(benchmark::State& state, lua_State* L, const char* loop) {
    luaL_loadstring(L, loop);
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    const int obj = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_rawgeti(L, LUA_REGISTRYINDEX, obj);
        lua_call(L, 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

constexpr const char* kIncrementLoop = "local obj = ... for i = 1, 1000 do obj:Increment() end";

// Raw: a userdata holding the pointer, its metatable's __index the methods table.
lua_State* NewRawState(void* pointer, const char* metaName, const char* method, lua_CFunction fn) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    *static_cast<void**>(lua_newuserdatauv(L, sizeof(void*), 0)) = pointer;
    luaL_newmetatable(L, metaName);
    lua_newtable(L);
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, method);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    return L;
}

void BM_MethodCall_RawCApi(benchmark::State& state) {
    engine::Engine engine;
    Counter* counter = engine.CreateGameObject("c")->AddComponent<Counter>();
    lua_State* L = NewRawState(counter, "RawCounter", "Increment", RawIncrement);
    RunLoop(state, L, kIncrementLoop);
    lua_close(L);
}
BENCHMARK(BM_MethodCall_RawCApi);

// Raw, as a class with properties must be: a value's properties can only be read by an
// __index function (a table's miss handler is handed the table, not the value), so here
// __index is a C function that finds the method with one raw lookup in its upvalue table.
int RawIndexMethods(lua_State* L) {
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

// Turns the __index table of the userdata on top into a RawIndexMethods closure over it.
void UseIndexFunction(lua_State* L) {
    lua_getmetatable(L, -1);
    lua_getfield(L, -1, "__index");
    lua_pushcclosure(L, RawIndexMethods, 1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void BM_MethodCall_RawCApiIndexFunction(benchmark::State& state) {
    engine::Engine engine;
    Counter* counter = engine.CreateGameObject("c")->AddComponent<Counter>();
    lua_State* L = NewRawState(counter, "RawCounter", "Increment", RawIncrement);
    UseIndexFunction(L);
    RunLoop(state, L, kIncrementLoop);
    lua_close(L);
}
BENCHMARK(BM_MethodCall_RawCApiIndexFunction);

void BM_MethodCall_Bound(benchmark::State& state) {
    engine::Engine engine;
    Counter* counter = engine.CreateGameObject("c")->AddComponent<Counter>();
    lua::LuaEnv env;
    lua::ClassBuilder(env.L(), "Counter").Method("Increment", BoundIncrement, "fun(): integer");
    lua::PushObject(env.L(), counter, "Counter");
    RunLoop(state, env.L(), kIncrementLoop);
}
BENCHMARK(BM_MethodCall_Bound);

// A component with 20 integer fields, bound as 20 properties and a few methods, as the larger
// bound classes are.
constexpr int kGaugeProperties = 20;
class Gauge : public engine::Component {
  public:
    int64_t value = 0;
    std::array<int64_t, kGaugeProperties> fields{};
};

int GaugeIncrement(lua_State* L) {
    Gauge* g = lua::CheckObject<Gauge>(L, 1, "Gauge");
    lua_pushinteger(L, ++g->value);
    return 1;
}
int GaugeReset(lua_State* L) {
    lua::CheckObject<Gauge>(L, 1, "Gauge")->value = 0;
    return 0;
}
int GaugeValue(lua_State* L) {
    lua_pushinteger(L, lua::CheckObject<Gauge>(L, 1, "Gauge")->value);
    return 1;
}
template <int I>
int GetField(lua_State* L) {
    lua_pushinteger(L, lua::CheckObject<Gauge>(L, 1, "Gauge")->fields[I]);
    return 1;
}
template <int I>
int SetField(lua_State* L) {
    Gauge* g = lua::CheckObject<Gauge>(L, 1, "Gauge");
    g->fields[I] = luaL_checkinteger(L, 2);
    return 0;
}

template <int... I>
void BindGauge(lua_State* L, std::integer_sequence<int, I...>) {
    lua::ClassBuilder gauge(L, "Gauge");
    (gauge.Property(("p" + std::to_string(I)).c_str(), GetField<I>, SetField<I>, "integer"), ...);
    gauge.Method("Increment", GaugeIncrement, "fun(): integer")
        .Method("Reset", GaugeReset, "fun()")
        .Method("Value", GaugeValue, "fun(): integer");
}

void PushBoundGauge(lua::LuaEnv& env, Gauge* gauge) {
    BindGauge(env.L(), std::make_integer_sequence<int, kGaugeProperties>());
    lua::PushObject(env.L(), gauge, "Gauge");
}

void BM_MethodCall_BoundWithProperties(benchmark::State& state) {
    engine::Engine engine;
    Gauge* gauge = engine.CreateGameObject("g")->AddComponent<Gauge>();
    lua::LuaEnv env;
    PushBoundGauge(env, gauge);
    RunLoop(state, env.L(), kIncrementLoop);
}
BENCHMARK(BM_MethodCall_BoundWithProperties);

constexpr const char* kSetActiveLoop = "local obj = ... for i = 1, 1000 do obj:SetActive(true) end";

int RawSetActive(lua_State* L) {
    auto* go = *static_cast<engine::GameObject**>(luaL_checkudata(L, 1, "RawGameObject"));
    go->SetActive(lua_toboolean(L, 2));
    return 0;
}

void BM_GameObjectSetActive_RawCApi(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* go = engine.CreateGameObject("go");
    lua_State* L = NewRawState(go, "RawGameObject", "SetActive", RawSetActive);
    RunLoop(state, L, kSetActiveLoop);
    lua_close(L);
}
BENCHMARK(BM_GameObjectSetActive_RawCApi);

// Raw, as GameObject (a class with properties) must be: __index a C function over the methods.
void BM_GameObjectSetActive_RawCApiIndexFunction(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* go = engine.CreateGameObject("go");
    lua_State* L = NewRawState(go, "RawGameObject", "SetActive", RawSetActive);
    UseIndexFunction(L);
    RunLoop(state, L, kSetActiveLoop);
    lua_close(L);
}
BENCHMARK(BM_GameObjectSetActive_RawCApiIndexFunction);

void BM_GameObjectSetActive_Bound(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject* go = engine.CreateGameObject("go");
    lua::LuaEnv env;
    lua::BindGameObject(env.L());
    lua::PushObject(env.L(), go, "GameObject");
    RunLoop(state, env.L(), kSetActiveLoop);
}
BENCHMARK(BM_GameObjectSetActive_Bound);

constexpr const char* kReadLoop = "local obj = ... local n for i = 1, 1000 do n = obj.p7 end";

// Raw: __index is a C function that checks the userdata, finds the field's slot by key in its
// upvalue table and reads the field.
int RawGaugeIndex(lua_State* L) {
    auto* g = *static_cast<Gauge**>(luaL_checkudata(L, 1, "RawGauge"));
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNUMBER) return 1;
    lua_pushinteger(L, g->fields[static_cast<size_t>(lua_tointeger(L, -1))]);
    return 1;
}

void BM_PropertyRead_RawCApi(benchmark::State& state) {
    engine::Engine engine;
    Gauge* gauge = engine.CreateGameObject("g")->AddComponent<Gauge>();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    *static_cast<Gauge**>(lua_newuserdatauv(L, sizeof(Gauge*), 0)) = gauge;
    luaL_newmetatable(L, "RawGauge");
    lua_newtable(L);
    for (int i = 0; i < kGaugeProperties; ++i) {
        lua_pushinteger(L, i);
        lua_setfield(L, -2, ("p" + std::to_string(i)).c_str());
    }
    lua_pushcclosure(L, RawGaugeIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    RunLoop(state, L, kReadLoop);
    lua_close(L);
}
BENCHMARK(BM_PropertyRead_RawCApi);

void BM_PropertyRead_Bound(benchmark::State& state) {
    engine::Engine engine;
    Gauge* gauge = engine.CreateGameObject("g")->AddComponent<Gauge>();
    lua::LuaEnv env;
    PushBoundGauge(env, gauge);
    RunLoop(state, env.L(), kReadLoop);
}
BENCHMARK(BM_PropertyRead_Bound);

// A module of about 200 KiB: many small functions in a table.
std::string BigModule() {
    std::string s = "local M = {}\n";
    for (int i = 0; s.size() < 200 * 1024; ++i)
        s += "function M.f" + std::to_string(i) + "(a, b) local c = a + b * " + std::to_string(i) +
             " if c > 10 then return c - 1 else return c + 1 end end\n";
    return s + "return M\n";
}

// Each require leaves a 200 KiB module of garbage; collecting it outside the timed part keeps
// one variant's collector debt from landing in another's iterations.
void CollectUntimed(benchmark::State& state, lua_State* L) {
    state.PauseTiming();
    lua_gc(L, LUA_GCCOLLECT);
    state.ResumeTiming();
}

class BenchBundle : public ILuaBundle {
  public:
    std::string bytes;
    std::optional<std::string> LoadTextAsset(std::string_view) override { return bytes; }
    void ReleaseTextAsset(std::string_view) override {}
    size_t LoadedTextAssetCount() const override { return 0; }
    engine::AsyncOperationPtr LoadAllAssetsAsync() override { return nullptr; }
};

void BM_Require200KiB_RawLoad(benchmark::State& state) {
    const std::string source = BigModule();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        luaL_loadbuffer(L, source.data(), source.size(), "@Big.lua");
        lua_call(L, 0, 1);
        lua_pop(L, 1);
        CollectUntimed(state, L);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
    lua_close(L);
}
BENCHMARK(BM_Require200KiB_RawLoad)->Unit(benchmark::kMillisecond);

// Raw: OpenSSL AES-128-CBC decryption of the same asset, then load and run the plaintext.
std::string RawDecrypt(const std::string& cipher, const std::string& key) {
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    std::string plain(cipher.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int n = 0, tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, k, k);
    EVP_DecryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(cipher.data()),
                      static_cast<int>(cipher.size()));
    EVP_DecryptFinal_ex(ctx, out + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    plain.resize(static_cast<size_t>(n + tail));
    return plain;
}

void BM_Require200KiB_RawDecryptAndLoad(benchmark::State& state) {
    const std::string key = "bench-script-key";
    GameUtility::PassWord = key;
    const std::string source = BigModule();
    const std::string cipher = GameUtility::EncodeAES(source);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        const std::string plain = RawDecrypt(cipher, key);
        luaL_loadbuffer(L, plain.data(), plain.size(), "@Big.lua");
        lua_call(L, 0, 1);
        lua_pop(L, 1);
        CollectUntimed(state, L);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
    lua_close(L);
}
BENCHMARK(BM_Require200KiB_RawDecryptAndLoad)->Unit(benchmark::kMillisecond);

void BM_Require200KiB_EncryptedCustomLoader(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Engine engine;
    GameUtility::PassWord = "bench-script-key";
    const std::string source = BigModule();
    auto bundle = std::make_shared<BenchBundle>();
    bundle->bytes = GameUtility::EncodeAES(source);
    LuaManagerPVP::luaAB = bundle;
    lua::LuaEnv env;
    env.AddLoader(&LuaManagerPVP::CustomLoader);
    for (auto _ : state) {
        env.DoString("package.loaded['Big'] = nil; require('Big')");
        state.PauseTiming();
        engine.Step(1.1);  // lets the one-second asset releases run
        lua_gc(env.L(), LUA_GCCOLLECT);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
    LuaManagerPVP::luaAB = nullptr;
}
BENCHMARK(BM_Require200KiB_EncryptedCustomLoader)->Unit(benchmark::kMillisecond);

}  // namespace
