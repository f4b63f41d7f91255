// The admin page's request handling without sockets: requests whose query, extra headers and
// body come from the input, with the admin token, the CSRF token, the origin and the JSON type
// right or wrong as the first byte picks, into a page with a token and one without. Every
// answer must be JSON (or a page asset), and no action may succeed without its token, CSRF
// token and JSON type, nor any read without the token, nor the token-less page off loopback.
//   byte 0: bits 0-3 the route, 4 token, 5 CSRF token, 6 JSON type, 7 loopback client
//   byte 1: bit 0 the page without a token, bit 1 a foreign Origin
//   then: query "\n" header lines "\n\n" body
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "devserver/admin/AdminPage.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/crash/CrashReportStore.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/http/Router.h"
#include "engine/core/Log.h"

namespace {

using namespace dh::devserver;
using Json = nlohmann::json;

constexpr const char* kToken = "fuzz-admin-token";
constexpr const char* kHost = "127.0.0.1:8080";

struct Route {
    const char* method;
    const char* path;
    bool action;
};
constexpr Route kRoutes[] = {{"GET", "", false},
                             {"GET", "/api/overview", false},
                             {"GET", "/api/accounts", false},
                             {"GET", "/api/orders", false},
                             {"GET", "/api/content", false},
                             {"GET", "/api/cardmode", false},
                             {"GET", "/api/crashes", false},
                             {"POST", "/api/grant", true},
                             {"POST", "/api/reset", true},
                             {"POST", "/api/expire", true},
                             {"GET", "/admin.js", false},
                             {"POST", "/api/grant", true},
                             {"POST", "/api/reset", true},
                             {"POST", "/api/expire", true},
                             {"HEAD", "/api/accounts", false},
                             {"POST", "/api/overview", false}};

struct Peer {
    Peer() {
        dh::engine::Log::SetConsoleEnabled(false);
        folder =
            std::filesystem::temp_directory_path() / ("admin_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "served" / "Android");
        std::ofstream(folder / "served" / "Android" / "VersionInfo.json")
            << R"({"version":"1.0.0"})";
        crashes = std::make_unique<CrashReportStore>(folder / "crashes");
        GameCenterOptions options;
        options.database = folder / "gamecenter.sqlite3";
        options.cipherKey = "AdminFuzzKey0001";
        options.findOffer = [](int32_t) { return std::optional<ShopOffer>(); };
        std::string error;
        service = MountGameCenter(router, options, error);
        if (!service) std::abort();
        CardModeOptions cardOptions;
        cardOptions.messageIds = DH_MESSAGE_IDS;
        cardOptions.database = options.database;
        cardOptions.accounts = &service->Store();
        cardMode = MountCardMode(router, cardOptions, error);
        if (!cardMode) std::abort();
        for (const char* device : {"phone-1", "phone-2", "phone-3"}) {
            int64_t uid = 0;
            service->Store().ClaimDeviceAccount(std::string("device:") + device, device,
                                                {{1, 100, 0}}, uid);
            service->Store().NewSession(uid, device);
            cardMode->Runs().Account(uid).StartRun(uid);
            cardMode->Runs().Save(uid, std::string("device:") + device);
        }
        const AdminSources sources{service,       {{1, 100, 0}},     cardMode,
                                   crashes.get(), folder / "served", kToken};
        MountAdminPage(router, sources, "/admin");
        AdminSources open = sources;
        open.token.clear();
        MountAdminPage(router, open, "/open");
        Request overview = Base("GET", "/admin/api/overview", true);
        overview.headers.emplace_back("X-Admin-Token", kToken);
        csrf = Json::parse(router.Dispatch(overview).response.body)["csrf"];
    }

    ~Peer() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static Request Base(const char* method, const std::string& target, bool loopback) {
        Request request;
        request.method = method;
        request.target = target;
        request.SplitTarget();
        request.remoteAddress = loopback ? "127.0.0.1" : "192.0.2.7";
        request.headers.emplace_back("Host", kHost);
        return request;
    }

    std::filesystem::path folder;
    std::unique_ptr<CrashReportStore> crashes;
    Router router;
    std::shared_ptr<GameCenterService> service;
    std::shared_ptr<CardModeServer> cardMode;
    std::string csrf;
};

Peer& ThePeer() {
    static Peer peer;
    return peer;
}

// "Name: value" lines; a line without a colon is a header with an empty value.
void AddHeaders(Request& request, std::string_view lines) {
    while (!lines.empty()) {
        const size_t end = lines.find('\r');
        const std::string_view line = lines.substr(0, end);
        const size_t colon = line.find(':');
        request.headers.emplace_back(
            std::string(line.substr(0, colon)),
            colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1)));
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
}

void CheckAnswer(const Route& route, const Response& response, bool tokenPage, bool allowedRead,
                 bool allowedAction) {
    if (response.status < 200 || response.status > 599) std::abort();
    const bool ok = response.status >= 200 && response.status < 300;
    if (route.action && ok && !allowedAction) std::abort();
    // With a token only the page's own files come without it.
    const bool data = std::string_view(route.path).starts_with("/api/");
    if (data && ok && tokenPage && !allowedRead) std::abort();
    if (!tokenPage && ok && !allowedRead) std::abort();
    if (response.contentType == "application/json") {
        const Json body = Json::parse(response.body, nullptr, false);
        if (body.is_discarded()) std::abort();
        if (ok && body.is_object() && body.contains("rows") &&
            body["rows"].size() > static_cast<size_t>(AdminPage::kMaxPage))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Peer& peer = ThePeer();
    const uint8_t flags = data[0], more = data[1];
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t queryEnd = rest.find('\n');
    const std::string_view query = rest.substr(0, queryEnd);
    rest = queryEnd == std::string_view::npos ? std::string_view() : rest.substr(queryEnd + 1);
    const size_t headersEnd = rest.find("\n\n");
    const std::string_view headers = rest.substr(0, headersEnd);
    const std::string_view body =
        headersEnd == std::string_view::npos ? std::string_view() : rest.substr(headersEnd + 2);

    const Route& route = kRoutes[flags & 15];
    const bool withToken = flags & 16, withCsrf = flags & 32, json = flags & 64;
    const bool loopback = flags & 128, tokenPage = !(more & 1), foreign = more & 2;
    const std::string base = tokenPage ? "/admin" : "/open";
    std::string target = base + route.path;
    if (!query.empty()) target += "?" + std::string(query);
    Request request = Peer::Base(route.method, target, loopback);
    if (withToken) request.headers.emplace_back("X-Admin-Token", kToken);
    if (withCsrf) request.headers.emplace_back("X-CSRF-Token", peer.csrf);
    if (json) request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Origin",
                                 foreign ? "http://evil.example" : "http://" + std::string(kHost));
    // The input's own headers come last: the first header of a name is the one read.
    AddHeaders(request, headers);
    request.body = std::string(body);

    // What the request carries in the end (the input may add the headers itself).
    const bool token = request.Header("X-Admin-Token") == kToken;
    const bool csrf = request.Header("X-CSRF-Token") == peer.csrf;
    const bool isJson = request.Header("Content-Type").starts_with("application/json");
    const bool allowedRead = tokenPage ? token : loopback;
    const bool allowedAction = tokenPage && token && csrf && isJson && !foreign;
    CheckAnswer(route, peer.router.Dispatch(request).response, tokenPage, allowedRead,
                allowedAction);
    return 0;
}
