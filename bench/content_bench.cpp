// bench-deps: dh_boot dh_lua dh_content dh_engine_content dh_devserver curl crypto
// bench-deps: dh_audio dh_shop dh_effects dh_sdkstub_java
// bench-sources: app/Composition.cpp
// Content delivery speed, each figure beside a baseline measured in the same run:
//   - one bundle of 1, 8 or 64 MiB downloaded through the content system on loopback (staging
//     file hashed as it is written, rename into the cache) vs a raw libcurl download of the same
//     file into a fresh string plus SHA-256;
//   - the demo booted to GameMain.Start() on a fresh device (wall time, peak RSS) vs an empty
//     engine stepping the same number of frames.
// Peak RSS is the whole process's: for a clean figure run the boot alone
// (--benchmark_filter=Boot) and the baseline alone (--benchmark_filter=Empty).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/sha.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "app/Composition.h"
#include "boot/GameLaunch.h"
#include "boot/LuaManagerPVP.h"
#include "boot/LuaUpdater.h"  // before LuaManagerPVP.h, which needs the complete type
#include "content/ContentPackNames.h"
#include "core/GameUtility.h"
#include "core/Settings.h"
#include "devserver/DevServer.h"
#include "engine/content/ContentPacker.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Ed25519.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"

namespace {

namespace fs = std::filesystem;
using namespace dh;
using namespace dh::engine;

fs::path BenchRoot() {
    return fs::temp_directory_path() / ("deckhand-content-bench-" + std::to_string(::getpid()));
}

const Ed25519KeyPair& Key() {
    static const Ed25519KeyPair key = *Ed25519::Generate();
    return key;
}

// Packed content in a temporary folder and a loopback server for its update tree. Each kind is
// made on first use, so a run of the boot alone never holds the large bundle in memory.
struct Served {
    fs::path root;
    fs::path out = root / "out";
    devserver::DevServer server;

    explicit Served(fs::path folder) : root(std::move(folder)) {}
    void Serve() {
        server.ServeFolder("/", out / "ServerData");
        server.Start("127.0.0.1", 0);
    }
    ~Served() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Served& Demo() {
    static Served demo(BenchRoot() / "demo");
    static const bool packed = [] {
        Log::SetConsoleEnabled(false);
        Settings::Instance().Set("scriptKey", "DeckhandBenchKey");
        GameUtility::LoadSettings();
        auto encrypt = [](std::string_view s) {
            return std::optional<std::string>(GameUtility::EncodeAES(s));
        };
        PackContent({fs::path(DH_SOURCE_DIR) / "demo", demo.out, Key().privatePem, encrypt,
                     ContentPackNames()});
        demo.Serve();
        return true;
    }();
    (void)packed;
    return demo;
}

// One incompressible bundle of `bytes` under the key "big", one update tree per size.
Served& Big(size_t bytes) {
    static std::map<size_t, std::unique_ptr<Served>> trees;
    auto& big = trees[bytes];
    if (big) return *big;
    Log::SetConsoleEnabled(false);
    big = std::make_unique<Served>(BenchRoot() / ("big" + std::to_string(bytes)));
    const fs::path src = big->root / "src";
    fs::create_directories(src / "data");
    {
        std::string blob(bytes, '\0');
        uint32_t x = 1;
        for (auto& c : blob) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
        std::ofstream(src / "data/blob.bin", std::ios::binary) << blob;
    }
    std::ofstream(src / "pack.json") << R"({"bundles": [{"name": "big.bundle", "key": "big",
        "assets": [{"src": "data", "address": "{path}"}]}]})";
    PackContent({src, big->out, Key().privatePem, {}, ContentPackNames()});
    big->Serve();
    return *big;
}

int64_t bootFrames = 0;

template <class F>
void Pump(Engine& engine, F done) {
    while (!done()) {
        engine.Step(1.0 / 60.0);
        HttpClient::Instance().Wait(1);
    }
}

void BM_ContentDownloadAndVerify(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0)) << 20;
    Served& f = Big(bytes);
    std::optional<Engine> engine;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh engine per download; the last one's teardown is no part of a download.
        engine.reset();
        engine.emplace();
        auto& cs = ContentSystem::Instance();
        cs.SetBuiltInRoot((f.out / "Package").string());
        cs.SetPublicKey(Key().publicHex);
        cs.SetCacheFolder((f.root / "cache").string());
        std::error_code ec;
        fs::remove_all(f.root / "cache", ec);
        cs.SetPlaceholder("ContentKeyInfo.appCDN", [&] { return f.server.BaseUrl(); });
        cs.InitializeAsync();
        auto update = cs.UpdateCatalogs({"main"});
        Pump(*engine, [&] { return update->IsDone(); });
        state.ResumeTiming();
        auto download = cs.DownloadDependenciesAsync({"big"});
        Pump(*engine, [&] { return download->IsDone(); });
        if (download->Status() != OperationStatus::Succeeded)
            state.SkipWithError(download->Error().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ContentDownloadAndVerify)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

void BM_RawCurlDownloadAndSha256(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0)) << 20;
    const std::string url = Big(bytes).server.BaseUrl() + "Android/big.bundle";
    for (auto _ : state) {
        std::string body;
        body.reserve(bytes + (64 << 10));  // the bundle plus its zip framing: no regrowth
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RawCurlDownloadAndSha256)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BootDemoToGameMainStart(benchmark::State& state) {
    Served& f = Demo();
    Settings::Instance().Set("updateServerUrl", f.server.BaseUrl());
    Settings::Instance().Set("catalogPublicKey", Key().publicHex);
    // No game center in this measure: the demo's login road stays off.
    Settings::Instance().Set("appProfiles.Pellin.Url", "");
    Settings::Instance().Set("appProfiles.Tovask.Url", "");
    // The executable's start-up wiring: the first scene carries components of every subsystem.
    dh::app::WireSubsystems();
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(f.root / "device", ec);
        fs::create_directories(f.root / "device");
        state.ResumeTiming();
        Engine engine;  // fresh services: device, tables, content system
        Device::SetPersistentDataPath((f.root / "device").string());
        ContentSystem::Instance().SetBuiltInRoot((f.out / "Package").string());
        GameLaunch::RegisterComponents();
        std::string error;
        if (!GameLaunch::LoadFirstScene((f.out / "Package").string(), error)) {
            error = "the first scene did not load: " + error;
            state.SkipWithError(error.c_str());
            break;
        }
        Pump(engine, [&] {
            auto* lua = engine.FindObjectOfType<LuaManagerPVP>(true);
            return lua && lua->HasGameStart();
        });
        frames = engine.GetTime().frameCount;
    }
    bootFrames = frames;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_BootDemoToGameMainStart)->Unit(benchmark::kMillisecond);

// Baseline: an engine with an empty scene stepping as many frames as the boot took.
void BM_EmptyEngineSameFrames(benchmark::State& state) {
    const int64_t frames = bootFrames > 0 ? bootFrames : 30;
    for (auto _ : state) {
        Engine engine;
        engine.LoadSceneNow("Empty");
        for (int64_t i = 0; i < frames; ++i) engine.Step(1.0 / 60.0);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_EmptyEngineSameFrames)->Unit(benchmark::kMillisecond);

}  // namespace
