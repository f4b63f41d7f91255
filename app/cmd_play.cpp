// `deckhand play`: the main job. Packs the demo content when it changed, serves its update
// tree and the game-center service on an ephemeral loopback port inside this process, points
// the application profiles at that service, and boots the content on a fresh device (the
// loading steps and the download progress are shown in the terminal) until the game quits.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/AudioOutputs.h"
#include "app/Boot.h"
#include "app/Command.h"
#include "app/GameCenter.h"
#include "app/Installation.h"
#include "content/VersionInfo.h"
#include "core/Settings.h"
#include "devserver/crash/CrashReportStore.h"

namespace dh::app {
namespace fs = std::filesystem;

namespace {

fs::file_time_type NewestFile(const fs::path& root) {
    auto newest = fs::file_time_type::min();
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) newest = std::max(newest, e.last_write_time());
    return newest;
}

// The file in the packed output that names the source folder it was packed from.
fs::path SourceStamp(const fs::path& out) {
    return out / "packed_from.txt";
}

std::string SourceName(const fs::path& source) {
    std::error_code ec;
    return fs::weakly_canonical(source, ec).string();
}

// Packed output of another source folder, or older than any source file (or than the signing
// key), is packed again.
bool NeedsPacking(const fs::path& source, const fs::path& out, const fs::path& key) {
    const fs::path stamp = out / "catalog_public_key.txt";
    std::error_code ec;
    if (!fs::exists(stamp, ec) || !fs::exists(out / "Package/content_settings.json", ec) ||
        !fs::exists(key, ec))
        return true;
    std::string packedFrom;
    std::getline(std::ifstream(SourceStamp(out)), packedFrom);
    if (packedFrom != SourceName(source)) return true;
    const auto packed = fs::last_write_time(stamp, ec);
    return NewestFile(source) > packed || fs::last_write_time(key, ec) > packed;
}

// Whether the content's manifest makes the client a test build (it then encrypts its request
// keys with the test key, and the service must read them with it).
bool ManifestIsTest(const fs::path& source) {
    std::ifstream in(source / "VersionInfo.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto info = VersionInfo::Parse(text, error);
    return info && info->isTest;
}

// With --sdk the served version manifest asks for SDK login (and not the app-profile build),
// so the game starts the SDK stand-in and logs in through it; the stand-in pays at the served
// game center.
bool ServeSdkManifest(devserver::DevServer& server, const fs::path& out) {
    std::ifstream in(out / "ServerData/Android/VersionInfo.json");
    nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(in, nullptr, false);
    if (!manifest.is_object()) {
        std::fprintf(stderr, "deckhand play: no version manifest in %s\n", out.c_str());
        return false;
    }
    manifest["isSDKLogin"] = true;
    manifest["isApp"] = false;
    server.SetInterceptor([text = manifest.dump()](const devserver::Request& request) {
        if (request.path != "/Android/VersionInfo.json") return devserver::Interception::Pass();
        devserver::Interception answer;
        answer.answer.emplace().SetContent(text, "application/json");
        return answer;
    });
    return true;
}

int RunPlay(std::vector<std::string> args) {
    CLI::App cli{"Pack, serve and run the demo game", "deckhand play"};
    std::string source = DemoContent().string();
    std::string out = (UserDataFolder() / "demo-content").string();
    std::string keyPath = DefaultSigningKey().string();
    BootOptions o;
    bool repack = false, keepDevice = false, sdk = false;
    cli.add_option("--content,--source", source,
                   "content source folder (default: the installed demo)")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    cli.add_option("--out", out, "where the packed content goes")->capture_default_str();
    cli.add_option("--key", keyPath,
                   "Ed25519 private key (PEM) that signs the catalogs; created when absent");
    cli.add_option("--frames", o.frames, "stop after this many frames");
    cli.add_option("--seconds", o.seconds, "stop after this many seconds");
    cli.add_option(
        "--after-start", o.afterStart,
        "seconds to keep running after GameMain.Start() (default -1: until the game quits)");
    cli.add_flag("--fast", o.fast, "step frames as fast as possible instead of pacing real time");
    cli.add_flag("--repack", repack, "pack even when the packed content is up to date");
    cli.add_flag("--keep-device", keepDevice,
                 "keep the device folder (content cache, stored login) and the game-center account "
                 "of the previous play");
    cli.add_flag("--sdk", sdk,
                 "log in and pay real money through the SDK stand-in (the served manifest asks for "
                 "SDK login)");
    AddAudioOptions(cli, o);
    AddScreenshotOptions(cli, o);
    AddScreenOptions(cli, o);
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    const fs::path key = keyPath;
    if (repack || NeedsPacking(source, out, key)) {
        if (!PackFolder(source, out, key, o.publicKey)) return 1;
        std::ofstream(SourceStamp(out)) << SourceName(source) << "\n";
    } else {
        std::ifstream(fs::path(out) / "catalog_public_key.txt") >> o.publicKey;
        std::printf("demo content in %s is up to date\n", out.c_str());
    }

    o.package = (fs::path(out) / "Package").string();
    o.dataDir = (fs::path(out) / "device").string();
    GameCenterArgs gc;
    gc.database = (fs::path(out) / "gamecenter.sqlite3").string();
    gc.tables = (fs::path(source) / "Config").string();
    gc.cardModeIds = (fs::path(source) / "CardMode" / "message_ids.csv").string();
    gc.testKeys = ManifestIsTest(source);
    if (!keepDevice) {  // a fresh device (everything is downloaded) and a fresh account
        std::error_code ec;
        fs::remove_all(o.dataDir, ec);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(gc.database + suffix, ec);
    }

    devserver::ShopCatalog catalog;  // outlives the server, whose routes read it
    devserver::DevServer server;
    // Mounted before the folder, which would answer its GET.
    devserver::CrashReportStore crashStore(fs::path(out) / "crash-uploads");
    const std::string crashPath =
        devserver::CrashUploadPath(Settings::Instance().GetString("crashReporterUrl"));
    crashStore.Mount(server.Routes(), crashPath);
    server.ServeFolder("/", fs::path(out) / "ServerData");
    const auto service = MountGameCenter("deckhand play", server, gc, catalog);
    if (!service || !MountCardMode("deckhand play", server, gc, service)) return 1;
    if (sdk && !ServeSdkManifest(server, out)) return 1;
    if (server.Start("127.0.0.1", 0) < 0) {
        std::fprintf(stderr, "deckhand play: cannot start the update server\n");
        return 1;
    }
    o.serverUrl = server.BaseUrl();
    PointProfilesAt(server.BaseUrl());
    Settings::Instance().Set("crashReporterUrl", server.BaseUrl() + crashPath.substr(1));
    if (sdk)
        Settings::Instance().Set("sdkStubGameCenterUrl",
                                 server.BaseUrl() + gc.prefixes.front().substr(1));
    std::printf("update server on %s\n", server.BaseUrl().c_str());
    for (const std::string& prefix : gc.prefixes)
        std::printf("game center on %s%suser\n", server.BaseUrl().c_str(), prefix.c_str() + 1);
    std::printf("card mode on ws://127.0.0.1:%d/cardmode\n", server.Port());
    std::fflush(stdout);

    const int code = BootContent(o);
    server.Stop();
    return code;
}

const CommandRegistration registration{
    {"play",
     "pack and serve the demo game (update tree, game center) and run it headless (the main job)",
     RunPlay}};

}  // namespace
}  // namespace dh::app
