// `deckhand serve`: the local peers on loopback. Serves the update tree (a folder of static
// files) and the game-center service until the process is interrupted or terminated.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/Command.h"
#include "core/Settings.h"
#include "devserver/DevServer.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/gamecenter/ShopCatalog.h"
#include "engine/platform/Device.h"

namespace dh::app {
namespace {
namespace fs = std::filesystem;

// The demo tables of this source tree (this file lives in <source>/app/).
fs::path DemoTables() { return fs::path(__FILE__).parent_path().parent_path() / "demo" / "Config"; }

// The path of a URL ("http://host:port/pellin/" → "/pellin/"), "/" when it has none.
std::string UrlPath(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    std::string result = path == std::string::npos ? "/" : url.substr(path);
    if (result.back() != '/') result += '/';
    return result;
}

// The game-center prefixes the client is configured for: the paths of the application
// profiles' base URLs ("appProfiles.<name>.Url"), else "/".
std::vector<std::string> ProfilePrefixes() {
    std::vector<std::string> prefixes;
    const auto& profiles = Settings::Instance().Get("appProfiles");
    if (profiles.is_object())
        for (const auto& [name, profile] : profiles.items()) {
            if (!profile.is_object() || !profile.contains("Url") || !profile["Url"].is_string()) continue;
            std::string prefix = UrlPath(profile["Url"].get<std::string>());
            if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) prefixes.push_back(prefix);
        }
    if (prefixes.empty()) prefixes.push_back("/");
    return prefixes;
}

struct GameCenterArgs {
    bool disabled = false;
    std::vector<std::string> prefixes;
    std::string database;
    std::string tables = DemoTables().string();
    int candy = 100;
};

// Opens the service on its database and mounts it under every prefix; null after printing why.
std::shared_ptr<devserver::GameCenterService> MountGameCenter(devserver::DevServer& server, GameCenterArgs& args,
                                                              devserver::ShopCatalog& catalog) {
    std::string error;
    if (!catalog.Load(args.tables, error)) {
        std::fprintf(stderr, "deckhand serve: %s\n", error.c_str());
        return nullptr;
    }
    devserver::GameCenterOptions options;
    options.database = args.database;
    options.findOffer = [&catalog](int32_t id) { return catalog.Find(id); };
    if (args.candy > 0) options.initialItems = {{1, args.candy, 0}};
    options.sdkSharedKey = Settings::Instance().GetString("sdkSharedKey");
    for (std::string& prefix : args.prefixes) {
        if (prefix.empty() || prefix.front() != '/') prefix.insert(prefix.begin(), '/');
        if (prefix.back() != '/') prefix += '/';
    }
    options.baseRoute = args.prefixes.front();
    auto service = devserver::MountGameCenter(server.Http(), options, error);
    if (!service) {
        std::fprintf(stderr, "deckhand serve: game center: %s\n", error.c_str());
        return nullptr;
    }
    for (size_t i = 1; i < args.prefixes.size(); ++i) service->Mount(server.Http(), args.prefixes[i]);
    return service;
}

int RunServe(std::vector<std::string> args) {
    CLI::App cli{"Serve the update tree and the game-center service over HTTP on loopback"};
    std::string root;
    std::string host = "127.0.0.1";
    int port = 0;
    GameCenterArgs gc;
    gc.database = (fs::path(engine::Device::DataPath()) / "gamecenter.sqlite3").string();
    cli.add_option("--root", root, "folder to serve")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--port", port, "port to listen on (0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--host", host, "address to listen on");
    cli.add_option("--gamecenter", gc.prefixes,
                   "URL prefix under which the game-center service answers POST <prefix>user (repeatable; default: "
                   "the paths of the settings' appProfiles.*.Url, else /)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_flag("--no-gamecenter", gc.disabled, "serve the update tree only");
    cli.add_option("--gamecenter-db", gc.database, "the game-center service's SQLite file (created when missing)")
        ->capture_default_str();
    cli.add_option("--tables", gc.tables, "folder with PurchaseShop.csv and GameItem.csv: prices and goods")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--candy", gc.candy, "candy (item 1) of a new account")->capture_default_str()->check(CLI::NonNegativeNumber);
    cli.footer(
        "The game-center service keeps accounts, sessions, items and orders in its SQLite file; the SDK "
        "stand-in's signatures are checked with the setting sdkSharedKey (--set sdkSharedKey=...).");
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (gc.prefixes.empty()) gc.prefixes = ProfilePrefixes();

    // Block the stop signals before the server starts its threads, so that they inherit the
    // mask and this thread alone receives them in sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::ShopCatalog catalog;  // outlives the server, whose routes read it
    devserver::DevServer server;
    server.ServeFolder("/", root);
    std::shared_ptr<devserver::GameCenterService> service;
    if (!gc.disabled && !(service = MountGameCenter(server, gc, catalog))) return 1;
    const int bound = server.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "deckhand serve: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("serving %s on http://%s:%d/\n", root.c_str(), host.c_str(), bound);
    if (service)
        for (const std::string& prefix : gc.prefixes)
            std::printf("game center on http://%s:%d%suser\n", host.c_str(), bound, prefix.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}

const CommandRegistration registration{
    {"serve", "serve the update tree and the game-center service on loopback (--root DIR [--port N])", RunServe}};

}  // namespace
}  // namespace dh::app
