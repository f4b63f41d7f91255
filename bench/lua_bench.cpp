// bench-deps: dh_lua
// The Lua bridge beside the raw Lua C API: the per-frame Update(dt, udt) call, a bound method
// call from Lua, and require of a 200 KiB encrypted module (decrypt + load + run) beside raw
// loading of the plaintext and raw OpenSSL decryption plus loading.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include "boot/LuaManagerPVP.h"
#include "core/GameUtility.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaEnv.h"
#include "lua/ObjectHandle.h"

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

struct RawBox {
    Counter* counter;
};

int RawIncrement(lua_State* L) {
    auto* box = static_cast<RawBox*>(luaL_checkudata(L, 1, "RawCounter"));
    lua_pushinteger(L, ++box->counter->value);
    return 1;
}

int BoundIncrement(lua_State* L) {
    Counter* c = lua::CheckObject<Counter>(L, 1, "Counter");
    lua_pushinteger(L, ++c->value);
    return 1;
}

constexpr const char* kLoop = "local obj = ... for i = 1, 1000 do obj:Increment() end";

// Runs kLoop with the object on the stack; one iteration is 1000 method calls.
void RunLoop(benchmark::State& state, lua_State* L) {
    luaL_loadstring(L, kLoop);
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    const int obj = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_rawgeti(L, LUA_REGISTRYINDEX, obj);
        lua_call(L, 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_MethodCall_RawCApi(benchmark::State& state) {
    engine::Engine engine;
    Counter* counter = engine.CreateGameObject("c")->AddComponent<Counter>();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    static_cast<RawBox*>(lua_newuserdatauv(L, sizeof(RawBox), 0))->counter = counter;
    luaL_newmetatable(L, "RawCounter");
    lua_newtable(L);
    lua_pushcfunction(L, RawIncrement);
    lua_setfield(L, -2, "Increment");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    RunLoop(state, L);
    lua_close(L);
}
BENCHMARK(BM_MethodCall_RawCApi);

void BM_MethodCall_Bound(benchmark::State& state) {
    engine::Engine engine;
    Counter* counter = engine.CreateGameObject("c")->AddComponent<Counter>();
    lua::LuaEnv env;
    lua::ClassBuilder(env.L(), "Counter").Method("Increment", BoundIncrement, "fun(): integer");
    lua::PushObject(env.L(), counter, "Counter");
    RunLoop(state, env.L());
}
BENCHMARK(BM_MethodCall_Bound);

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
