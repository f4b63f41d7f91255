// bench-deps: dh_boot dh_content dh_engine_content dh_devserver curl crypto
// A cold boot with production-size content, beside a baseline measured in the same run:
//   - the demo plus 1,000 generated assets of 100,000 incompressible bytes each (100 MB, one
//     bundle per asset), packed at start-up into a temporary folder and served on loopback;
//   - BM_ColdBootProductionContent: `deckhand run --fast --after-start 0` as a child process on
//     a fresh device, from its start to its exit after GameMain.Start(): catalogs fetched and
//     their signatures checked, every remote bundle downloaded into the cache and verified, the
//     Lua bundle loaded and the game started;
//   - BM_WarmBootProductionContent: the same run on a device that has everything cached (what
//     a cold boot costs beyond it is the downloads);
//   - BM_RawCurlSameFiles: one raw libcurl handle (connection kept alive) fetching the same
//     remote bundle files in the same order, each into a fresh string, plus SHA-256 of each.
// Run with --benchmark_repetitions=5: an iteration moves 100 MB, so one or two make a repetition.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/sha.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/ContentPackNames.h"
#include "core/GameUtility.h"
#include "core/Settings.h"
#include "devserver/DevServer.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentPacker.h"
#include "engine/content/Ed25519.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace dh;
using namespace dh::engine;

constexpr int kAssets = 1000;
constexpr size_t kAssetBytes = 100'000;

const Ed25519KeyPair& Key() {
    static const Ed25519KeyPair key = *Ed25519::Generate();
    return key;
}

// Deterministic incompressible bytes: asset `index` always gets the same ones.
std::string AssetBytes(int index) {
    std::string bytes(kAssetBytes, '\0');
    uint32_t x = 2654435761u * static_cast<uint32_t>(index + 1);
    for (auto& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return bytes;
}

std::string AssetName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", index);
    return name;
}

// The demo's folders linked into a new source whose manifest adds one bundle per asset.
void WriteSource(const fs::path& src) {
    const fs::path demo = fs::path(DH_SOURCE_DIR) / "demo";
    fs::create_directories(src / "Generated");
    for (const auto& entry : fs::directory_iterator(demo))
        if (entry.path().filename() != "pack.json")
            fs::create_symlink(entry.path(), src / entry.path().filename());
    nlohmann::ordered_json manifest =
        nlohmann::ordered_json::parse(std::ifstream(demo / "pack.json"));
    for (int i = 0; i < kAssets; ++i) {
        const std::string name = AssetName(i);
        std::ofstream(src / "Generated" / (name + ".bin"), std::ios::binary) << AssetBytes(i);
        manifest["bundles"].push_back(
            {{"name", "asset" + name + ".bundle"},
             {"assets",
              {{{"src", "Generated/" + name + ".bin"}, {"address", "Generated/{path}"}}}}});
    }
    std::ofstream(src / "pack.json") << manifest.dump(1);
}

// A remote bundle as the catalog lists it.
struct RemoteFile {
    std::string url;
    uint64_t size = 0;
};

// The packed content, its loopback server and the remote bundles in catalog order.
struct Content {
    fs::path root =
        fs::temp_directory_path() / ("deckhand-boot-bench-" + std::to_string(::getpid()));
    fs::path out = root / "out";
    devserver::DevServer server;
    std::vector<RemoteFile> remote;
    uint64_t remoteBytes = 0;

    Content() {
        Log::SetConsoleEnabled(false);
        Settings::Instance().Set("scriptKey", "DeckhandBenchKey");
        GameUtility::LoadSettings();
        WriteSource(root / "src");
        auto encrypt = [](std::string_view s) {
            return std::optional<std::string>(GameUtility::EncodeAES(s));
        };
        PackContent({root / "src", out, Key().privatePem, encrypt, ContentPackNames()});
        fs::remove_all(root / "src");  // the packed tree is all the benchmark needs
        server.ServeFolder("/", out / "ServerData");
        server.Start("127.0.0.1", 0);
        ListRemoteBundles();
    }
    ~Content() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void ListRemoteBundles() {
        std::ifstream in(out / "ServerData/Android/catalog_main.json");
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        const auto catalog = ContentCatalog::Parse(text, error);
        if (!catalog) throw std::runtime_error("catalog: " + error);
        for (const auto& bundle : catalog->bundles) {
            if (fs::exists(out / "Package/Android" / bundle.name)) continue;  // built in
            remote.push_back({server.BaseUrl() + "Android/" + bundle.name, bundle.size});
            remoteBytes += bundle.size;
        }
    }
};

Content& Served() {
    static Content content;
    return content;
}

// The deckhand executable of this build tree (bench/ and app/ are siblings).
fs::path Deckhand() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "deckhand";
}

// Runs the command with the environment given; its exit code (-1: it could not run or was killed).
int RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// `deckhand run` booting the content on `device` to GameMain.Start(), then exiting.
std::vector<std::string> BootCommand(const Content& c, const fs::path& device) {
    return {Deckhand().string(),
            "run",
            "--package",
            (c.out / "Package").string(),
            "--server",
            c.server.BaseUrl(),
            "--public-key",
            Key().publicHex,
            "--data",
            device.string(),
            "--fast",
            "--after-start",
            "0",
            "--audio",
            "none",
            "--set",
            "scriptKey=DeckhandBenchKey"};
}

std::vector<std::string> ChildEnvironment(const Content& c) {
    return {"XDG_DATA_HOME=" + (c.root / "xdg").string(), "HOME=" + c.root.string()};
}

void BM_ColdBootProductionContent(benchmark::State& state) {
    Content& c = Served();
    const fs::path device = c.root / "device";
    const auto args = BootCommand(c, device);
    const auto env = ChildEnvironment(c);
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(device, ec);
        fs::create_directories(device);
        state.ResumeTiming();
        if (RunChild(args, env) != 0) state.SkipWithError("deckhand run did not boot the content");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.remoteBytes));
    state.counters["bundles"] = static_cast<double>(c.remote.size());
}
BENCHMARK(BM_ColdBootProductionContent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);

void BM_WarmBootProductionContent(benchmark::State& state) {
    Content& c = Served();
    const fs::path device = c.root / "warm-device";
    const auto args = BootCommand(c, device);
    const auto env = ChildEnvironment(c);
    if (RunChild(args, env) != 0) state.SkipWithError("deckhand run did not boot the content");
    for (auto _ : state)
        if (RunChild(args, env) != 0) state.SkipWithError("deckhand run did not boot the content");
}
BENCHMARK(BM_WarmBootProductionContent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

void BM_RawCurlSameFiles(benchmark::State& state) {
    Content& c = Served();
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        for (const auto& file : c.remote) {
            std::string body;
            body.reserve(file.size);
            curl_easy_setopt(curl, CURLOPT_URL, file.url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("raw download failed");
            unsigned char digest[SHA256_DIGEST_LENGTH];
            SHA256(reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest);
            benchmark::DoNotOptimize(digest);
        }
        curl_easy_cleanup(curl);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.remoteBytes));
    state.counters["bundles"] = static_cast<double>(c.remote.size());
}
BENCHMARK(BM_RawCurlSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);

}  // namespace
