/*
 * Prepares the game-center and card-mode services for a dev server and keeps the client's
 * configured URLs in step with them. The paths in the application profiles decide the routes:
 * ProfilePrefixes collects them for mounting, and PointProfilesAt swaps only the origin, so both
 * sides still agree on the path. MountGameCenter has to succeed first, because MountCardMode works
 * on its account store.
 */
#include "app/GameCenter.h"

#include <algorithm>
#include <cstdio>

#include "app/Installation.h"
#include "core/Settings.h"
#include "core/UtilCrypt.h"

namespace dh::app {
namespace fs = std::filesystem;

namespace {

// Where the path of a URL starts ("http://host:port/pellin/" → 16), npos when it has none.
size_t PathStart(const std::string& url) {
    const size_t scheme = url.find("://");
    return url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
}

// The path of a URL ("http://host:port/pellin/" → "/pellin/"), "/" when it has none.
std::string UrlPath(const std::string& url) {
    const size_t path = PathStart(url);
    std::string result = path == std::string::npos ? "/" : url.substr(path);
    // The result is never empty here, since the substring starts at a slash; "/pellin" becomes
    // "/pellin/".
    if (result.back() != '/') result += '/';
    return result;
}

// The names of the application profiles that have a base URL.
std::vector<std::string> ProfilesWithUrl() {
    // The names are copied out, so PointProfilesAt can rewrite the settings while it loops over
    // them.
    std::vector<std::string> names;
    const auto& profiles = Settings::Instance().Get("appProfiles");
    if (profiles.is_object())
        for (const auto& [name, profile] : profiles.items())
            if (profile.is_object() && profile.contains("Url") && profile["Url"].is_string())
                names.push_back(name);
    return names;
}

std::string ProfileUrl(const std::string& name) {
    return Settings::Instance().GetString("appProfiles." + name + ".Url");
}

}  // namespace

fs::path DemoTables() {
    return DemoContent() / "Config";
}

std::vector<std::string> ProfilePrefixes() {
    std::vector<std::string> prefixes;
    for (const std::string& name : ProfilesWithUrl()) {
        std::string prefix = UrlPath(ProfileUrl(name));
        // Profiles that share a path yield one prefix, kept in first-seen order, so the same route
        // is not mounted twice.
        if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
            prefixes.push_back(prefix);
    }
    if (prefixes.empty()) prefixes.push_back("/");
    return prefixes;
}

void PointProfilesAt(const std::string& baseUrl) {
    const std::string origin = baseUrl.substr(0, PathStart(baseUrl));
    for (const std::string& name : ProfilesWithUrl())
        Settings::Instance().Set("appProfiles." + name + ".Url",
                                 origin + UrlPath(ProfileUrl(name)));
}

std::shared_ptr<devserver::GameCenterService> MountGameCenter(const char* command,
                                                              devserver::DevServer& server,
                                                              GameCenterArgs& args,
                                                              devserver::ShopCatalog& catalog) {
    std::string error;
    if (!catalog.Load(args.tables, error)) {
        std::fprintf(stderr, "%s: %s\n", command, error.c_str());
        return nullptr;
    }
    // The default database lives in the user's data folder, which may not exist yet.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(args.database).parent_path();
    // A bare file name has an empty parent and needs no folder. A failure to create one is not
    // reported here.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    devserver::GameCenterOptions options;
    options.database = args.database;
    // The lambda holds a reference to the caller's catalog, which is why the catalog must outlive
    // the server.
    options.findOffer = [&catalog](int32_t id) { return catalog.Find(id); };
    if (args.candy > 0) options.initialItems = {{1, args.candy, 0}};
    options.cipherKey = UtilCrypt::GameCenterKey(args.testKeys);
    options.sdkSharedKey = Settings::Instance().GetString("sdkSharedKey");
    if (args.prefixes.empty()) args.prefixes = ProfilePrefixes();
    // Normalised in place, because the caller reads args.prefixes afterwards to print and build
    // URLs: "pellin" becomes "/pellin/", and an empty prefix becomes "/".
    for (std::string& prefix : args.prefixes) {
        if (prefix.empty() || prefix.front() != '/') prefix.insert(prefix.begin(), '/');
        if (prefix.back() != '/') prefix += '/';
    }
    options.baseRoute = args.prefixes.front();
    auto service = devserver::MountGameCenter(server.Routes(), options, error);
    if (!service) {
        std::fprintf(stderr, "%s: game center: %s\n", command, error.c_str());
        return nullptr;
    }
    // Starts at 1 because the first prefix was already passed as the base route.
    for (size_t i = 1; i < args.prefixes.size(); ++i)
        service->Mount(server.Routes(), args.prefixes[i]);
    return service;
}

std::shared_ptr<devserver::CardModeServer> MountCardMode(
    const char* command, devserver::DevServer& server, const GameCenterArgs& args,
    const std::shared_ptr<devserver::GameCenterService>& service) {
    devserver::CardModeOptions options;
    options.messageIds = args.cardModeIds;
    options.database = args.database;
    // A plain pointer into the service; accountsOwner carries the shared pointer along so that the
    // store stays alive with it.
    options.accounts = &service->Store();
    options.accountsOwner = service;
    options.dropAfterFrames = Settings::Instance().GetInt("cardModeDropAfter", 0);
    std::string error;
    auto cardMode = devserver::MountCardMode(server.Routes(), options, error);
    if (!cardMode) std::fprintf(stderr, "%s: card mode: %s\n", command, error.c_str());
    return cardMode;
}

}  // namespace dh::app
