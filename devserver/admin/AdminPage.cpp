/*
 * Mounts the admin page on a router and answers its requests. A request first passes AdminAccess
 * in the wrapper made by Mount, AddRead or AddAction; only then does the handler run, after which
 * the wrapper adds the hardening headers. The readers turn the stores in sources_ into JSON and
 * answer an empty shape for a source that is not set. The actions check a JSON body, change the
 * stores, log the change and answer with the account's new state. The routes share ownership of
 * the page, so a shared_ptr must own it before Mount is called.
 */
#include "devserver/admin/AdminPage.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "devserver/admin/AdminAssets.h"
#include "devserver/admin/ServedContent.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/crash/CrashReportStore.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/http/Router.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace {
using nlohmann::json;

void AnswerJson(Response& response, int status, const json& body) {
    response.status = status;
    // Stored strings such as device names may hold invalid UTF-8, on which dump throws by default;
    // the replace handler writes U+FFFD instead, so one bad row does not cost the whole answer.
    // The -1 asks for compact output.
    response.SetContent(body.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json");
    // The answers change with each action and the overview carries the CSRF token, so no cache may
    // keep them.
    response.SetHeader("Cache-Control", "no-store");
}

// Refusals must be JSON as well: the script parses the body before it looks at the status, and
// takes its message from "error". With a plain text body the parse would throw and the 401 that
// reveals the token form would be lost.
void Refuse(Response& response, int status, const std::string& why) {
    AnswerJson(response, status, {{"error", why}});
}

// Headers every admin answer carries: nothing framed, sniffed, cached or fetched elsewhere.
void Harden(Response& response) {
    // 'self' is why style and script are separate routes and not inline. The data: source admits
    // the page's empty icon, and form-action 'none' does not hinder its forms, since the script
    // cancels their submit and uses fetch.
    response.SetHeader("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                       "base-uri 'none'; form-action 'none'");
    response.SetHeader("X-Content-Type-Options", "nosniff");
    response.SetHeader("Referrer-Policy", "no-referrer");
}

// A whole number query parameter within [lo, hi]; `fallback` when absent or malformed.
int64_t Param(const Request& request, const char* name, int64_t fallback, int64_t lo, int64_t hi) {
    const auto found = request.params.find(name);
    if (found == request.params.end()) return fallback;
    int64_t value = 0;
    const std::string& text = found->second;
    // from_chars stops at the first character that does not fit, so the end is checked too. For a
    // limit within 1 to 200 and a fallback of 50, "1000" gives 200, "0" gives 1, and "5x", an
    // empty text or a number too large for int64_t gives 50.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return fallback;
    return std::clamp(value, lo, hi);
}

// A whole number member within [lo, hi] of an action's body. An unsigned number above
// INT64_MAX is out of range too (read as int64_t it would wrap to a negative one).
std::optional<int64_t> Whole(const json& body, const char* key, int64_t lo, int64_t hi) {
    // On a value that is not an object, including the discarded one a failed parse leaves, find
    // returns end(), so callers need no separate check for malformed JSON. A fraction such as 1.0
    // is not an integer here and is refused.
    const auto found = body.find(key);
    if (found == body.end() || !found->is_number_integer()) return std::nullopt;
    // Without this, a count of 18446744073709551615 would be read as -1, which lies inside the
    // range that Grant accepts.
    if (found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(INT64_MAX))
        return std::nullopt;
    const int64_t value = found->get<int64_t>();
    // Refused and not clamped as in Param, so an action never runs with another number than the
    // one sent.
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

json ItemsJson(const std::vector<StoredItem>& items) {
    // An explicit array, because a default json is null: an account without items must give [] for
    // the script to call map on.
    json list = json::array();
    for (const StoredItem& item : items)
        list.push_back({{"id", item.id}, {"num", item.num}, {"date", item.date}});
    return list;
}

const char* StageName(RunStage stage) {
    // Without a default case compilers can warn when a new stage is not handled; the "?" below
    // serves a value outside the named ones.
    switch (stage) {
        case RunStage::Idle:
            return "idle";
        case RunStage::Playing:
            return "playing";
        case RunStage::RoundWon:
            return "round won";
        case RunStage::Finished:
            return "finished";
        case RunStage::Lost:
            return "lost";
    }
    return "?";
}

}  // namespace

// Members are initialised in the order of their declaration, so sources_ must stay declared before
// access_, which reads the token from it. The parameter itself has been moved from by then.
AdminPage::AdminPage(AdminSources sources)
    : sources_(std::move(sources)), access_(sources_.token) {}

void AdminPage::Mount(Router& router, const std::string& path) {
    // Throws std::bad_weak_ptr when no shared_ptr owns the page, so this cannot be done from the
    // constructor.
    auto self = shared_from_this();
    // Builds a handler for one fixed text. It keeps the bare pointer, which holds because the
    // assets are string literals and live as long as the program.
    const auto asset = [self](const char* text, const char* type) {
        return [self, text, type](const Request& request, Response& response) {
            std::string why;
            if (const int refused = self->access_.CheckPage(request, why))
                return Refuse(response, refused, why);
            response.SetContent(text, type);
            Harden(response);
        };
    };
    // The page is registered with and without the final slash. Relative links would resolve
    // differently under the two addresses; the page uses absolute ones, so one text serves both.
    router.Get(path, asset(AdminAssets::kPage, "text/html; charset=utf-8"));
    router.Get(path + "/", asset(AdminAssets::kPage, "text/html; charset=utf-8"));
    router.Get(path + "/admin.css", asset(AdminAssets::kStyle, "text/css; charset=utf-8"));
    router.Get(path + "/admin.js", asset(AdminAssets::kScript, "text/javascript; charset=utf-8"));
    // The last part of each path is the name that the script passes to call, so the two must
    // change together.
    AddRead(router, path + "/api/overview", &AdminPage::Overview);
    AddRead(router, path + "/api/accounts", &AdminPage::Accounts);
    AddRead(router, path + "/api/orders", &AdminPage::Orders);
    AddRead(router, path + "/api/content", &AdminPage::Content);
    AddRead(router, path + "/api/cardmode", &AdminPage::CardMode);
    AddRead(router, path + "/api/crashes", &AdminPage::Crashes);
    AddAction(router, path + "/api/grant", &AdminPage::Grant);
    AddAction(router, path + "/api/reset", &AdminPage::Reset);
    AddAction(router, path + "/api/expire", &AdminPage::Expire);
}

void AdminPage::AddRead(Router& router, const std::string& path, Reader reader) {
    // The reader is a pointer to a member function, and shared_ptr has no ->* operator, hence the
    // call through self.get(). The check comes first, so a refused request never reaches the
    // stores.
    router.Get(path,
               [self = shared_from_this(), reader](const Request& request, Response& response) {
                   std::string why;
                   if (const int refused = self->access_.CheckRead(request, why))
                       return Refuse(response, refused, why);
                   (self.get()->*reader)(request, response);
                   Harden(response);
               });
}

void AdminPage::AddAction(Router& router, const std::string& path, Reader action) {
    router.Post(path,
                [self = shared_from_this(), action](const Request& request, Response& response) {
                    std::string why;
                    if (const int refused = self->access_.CheckAction(request, why)) {
                        engine::Log::Warning("admin: refused " + request.path + ": " + why);
                        return Refuse(response, refused, why);
                    }
                    // Grant, Reset and Expire use gameCenter without a check of their own and rely
                    // on this one. It follows CheckAction, so a caller without the tokens gets
                    // that refusal and not the 404. Any action added through here needs a game
                    // center too.
                    if (!self->sources_.gameCenter)
                        return Refuse(response, 404, "no game center is served");
                    (self.get()->*action)(request, response);
                    Harden(response);
                });
}

void AdminPage::Overview(const Request&, Response& response) {
    // Only sources that are set add a count, so a missing key means "not served" and differs from
    // 0. The explicit object keeps the result {} and not null when none is set.
    json counts = json::object();
    if (sources_.gameCenter) {
        counts["accounts"] = sources_.gameCenter->Store().CountAccounts();
        counts["orders"] = sources_.gameCenter->Store().CountOrders();
    }
    if (sources_.cardMode) counts["cardModeRecords"] = sources_.cardMode->Runs().CountRuns();
    // The script asks for this first and takes both its action switch and its CSRF token from it.
    // That token is sent only when an admin token is set, and then CheckRead has already demanded
    // the admin token from the caller.
    AnswerJson(response, 200,
               {{"actions", access_.ActionsEnabled()},
                {"csrf", access_.ActionsEnabled() ? access_.CsrfToken() : ""},
                {"gameCenter", sources_.gameCenter != nullptr},
                {"cardMode", sources_.cardMode != nullptr},
                {"counts", counts}});
}

void AdminPage::Accounts(const Request& request, Response& response) {
    // No "next" is given here; the script treats a missing one like null and disables its button.
    if (!sources_.gameCenter)
        return AnswerJson(response, 200, {{"total", 0}, {"rows", json::array()}});
    GameCenterStore& store = sources_.gameCenter->Store();
    const int limit = static_cast<int>(Param(request, "limit", 50, 1, kMaxPage));
    // "after" is the last uid of the page before, not an offset, so rows added or removed on
    // earlier pages do not shift this one. 0 starts at the beginning.
    const auto accounts = store.ListAccounts(Param(request, "after", 0, 0, INT64_MAX), limit);
    json rows = json::array();
    for (const AccountSummary& a : accounts)
        rows.push_back({{"uid", a.uid},
                        {"openId", a.openId},
                        {"device", a.device},
                        {"created", a.created},
                        {"session", a.hasSession},
                        {"items", ItemsJson(a.items)}});
    // A full page is taken as a sign of more. With a limit of 50, 120 accounts give pages of 50,
    // 50 and 20, and the last names no next; exactly 100 give a second full page whose next leads
    // to an empty one. As limit is at least 1, back() below is never called on an empty list.
    const bool more = static_cast<int>(accounts.size()) == limit;
    AnswerJson(response, 200,
               {{"total", store.CountAccounts()},
                {"rows", std::move(rows)},
                {"next", more ? json(accounts.back().uid) : json(nullptr)}});
}

void AdminPage::Orders(const Request& request, Response& response) {
    if (!sources_.gameCenter)
        return AnswerJson(response, 200, {{"total", 0}, {"rows", json::array()}});
    GameCenterStore& store = sources_.gameCenter->Store();
    const int limit = static_cast<int>(Param(request, "limit", 50, 1, kMaxPage));
    // Orders are paged by seq and not by order id, so "next" below must carry the seq of the last
    // row.
    const auto orders = store.ListOrders(Param(request, "after", 0, 0, INT64_MAX), limit);
    json rows = json::array();
    for (const OrderSummary& o : orders)
        rows.push_back({{"seq", o.seq},
                        {"orderId", o.orderId},
                        {"uid", o.uid},
                        {"shopId", o.shopId},
                        {"state", o.granted ? "granted" : "paid"}});
    const bool more = static_cast<int>(orders.size()) == limit;
    AnswerJson(response, 200,
               {{"total", store.CountOrders()},
                {"rows", std::move(rows)},
                {"next", more ? json(orders.back().seq) : json(nullptr)}});
}

void AdminPage::Content(const Request&, Response& response) {
    // Both arrays must be present even when empty: the script loops over catalogs and versions,
    // and an error there would mark the whole page load as refused.
    if (sources_.contentRoot.empty())
        return AnswerJson(response, 200,
                          {{"versions", json::array()}, {"catalogs", json::array()}});
    AnswerJson(response, 200, DescribeServedContent(sources_.contentRoot));
}

void AdminPage::CardMode(const Request& request, Response& response) {
    // "ranking" belongs to the empty answer as well, because the script fills the ranking table
    // from the same reply as the rows.
    if (!sources_.cardMode)
        return AnswerJson(response, 200,
                          {{"total", 0}, {"rows", json::array()}, {"ranking", json::array()}});
    CardModeStore& runs = sources_.cardMode->Runs();
    const int limit = static_cast<int>(Param(request, "limit", 50, 1, kMaxPage));
    const auto records = runs.ListRuns(Param(request, "after", 0, 0, INT64_MAX), limit);
    json rows = json::array();
    for (const CardRunSummary& r : records) {
        const CardAccount& a = r.account;
        // A run counts as live between rounds too; idle, finished and lost ones do not.
        const bool live = a.stage == RunStage::Playing || a.stage == RunStage::RoundWon;
        rows.push_back({{"uid", r.uid},
                        {"openId", r.openId},
                        {"stars", r.stars},
                        {"runsStarted", a.runsStarted},
                        {"stage", StageName(a.stage)},
                        {"live", live},
                        {"town", a.town},
                        {"round", a.round},
                        {"score", a.score},
                        {"target", a.Target()},
                        {"money", a.money},
                        {"strength", a.strength}});
    }
    json ranking = json::array();
    // Places are numbered here from the order in which Ranking returns its entries, so equal stars
    // still get different places. The list does not depend on "after": it is the top ten,
    // whichever page of runs is asked for.
    int place = 0;
    for (const RankEntry& entry : runs.Ranking(10))
        ranking.push_back({{"place", ++place}, {"openId", entry.openId}, {"stars", entry.stars}});
    const bool more = static_cast<int>(records.size()) == limit;
    AnswerJson(response, 200,
               {{"total", runs.CountRuns()},
                {"rows", std::move(rows)},
                {"ranking", std::move(ranking)},
                {"next", more ? json(records.back().uid) : json(nullptr)}});
}

void AdminPage::Crashes(const Request&, Response& response) {
    // The script expects a bare array here and reads its length, unlike the paged answers with
    // their "rows".
    AnswerJson(response, 200, sources_.crashes ? sources_.crashes->Summaries() : json::array());
}

void AdminPage::Grant(const Request& request, Response& response) {
    // The false turns exceptions off: a malformed body becomes a discarded value, in which Whole
    // finds nothing, and so ends in the 400 below.
    const json body = json::parse(request.body, nullptr, false);
    const auto uid = Whole(body, "uid", 1, INT64_MAX);
    const auto item = Whole(body, "item", 1, INT32_MAX);
    // A negative count takes items away: {"uid":7,"item":3,"count":-5} removes five of item 3. The
    // limits of item and count both fit int32_t, so the casts below lose nothing.
    const auto count = Whole(body, "count", -1000000000, 1000000000);
    if (!uid || !item || !count || *count == 0)
        return Refuse(response, 400, "grant takes {\"uid\":N,\"item\":N,\"count\":N (not 0)}");
    GameCenterStore& store = sources_.gameCenter->Store();
    // Checked ahead of the change so that an unknown uid gets its own 404 and is not mixed up with
    // a failure of ApplyItems.
    if (!store.HasAccount(*uid)) return Refuse(response, 404, "no such account");
    std::vector<StoredItem> changed;
    const ItemGrant grant{static_cast<int32_t>(*item), static_cast<int32_t>(*count), 0};
    // Only Applied goes on to the log and the answer. The two 409 cases mean that the request was
    // well formed but does not fit the count now held; a 500 means the store itself failed.
    switch (store.ApplyItems(*uid, {grant}, changed)) {
        case ItemChange::Applied:
            break;
        case ItemChange::BelowZero:
            return Refuse(response, 409, "the count would go below zero");
        case ItemChange::Overflow:
            return Refuse(response, 409, "the count would overflow");
        case ItemChange::Failed:
            return Refuse(response, 500, "the database refused");
    }
    engine::Log::Info("admin: item " + std::to_string(*item) + " of account " +
                      std::to_string(*uid) + " changed by " + std::to_string(*count));
    // Reads the items again instead of sending `changed`, so the answer lists all that the account
    // holds.
    AnswerJson(response, 200, {{"uid", *uid}, {"items", ItemsJson(store.Items(*uid))}});
}

void AdminPage::Reset(const Request& request, Response& response) {
    const auto uid = Whole(json::parse(request.body, nullptr, false), "uid", 1, INT64_MAX);
    if (!uid) return Refuse(response, 400, "reset takes {\"uid\":N}");
    GameCenterStore& store = sources_.gameCenter->Store();
    // One false stands for two cases, an unknown account and a failed write, so the message names
    // both.
    if (!store.ResetAccount(*uid, sources_.startingItems))
        return Refuse(response, 404, "no such account, or the database refused");
    // This runs second and does not undo the first step: when it fails, the account keeps its
    // starting items and its old card-mode record, which the message says. Sending the request
    // again runs both steps anew.
    if (sources_.cardMode && !sources_.cardMode->Runs().ResetAccount(*uid))
        return Refuse(response, 500, "the account was reset, its card-mode record was not");
    engine::Log::Info("admin: account " + std::to_string(*uid) + " reset");
    AnswerJson(response, 200, {{"uid", *uid}, {"items", ItemsJson(store.Items(*uid))}});
}

void AdminPage::Expire(const Request& request, Response& response) {
    const auto uid = Whole(json::parse(request.body, nullptr, false), "uid", 1, INT64_MAX);
    if (!uid) return Refuse(response, 400, "expire takes {\"uid\":N}");
    // False is answered as 404, so expiring the same session twice succeeds once and is then
    // refused, unless the account has logged in between.
    if (!sources_.gameCenter->Store().ExpireSession(*uid))
        return Refuse(response, 404, "the account has no session");
    engine::Log::Info("admin: session of account " + std::to_string(*uid) + " expired");
    AnswerJson(response, 200, {{"uid", *uid}, {"session", false}});
}

std::shared_ptr<AdminPage> MountAdminPage(Router& router, AdminSources sources,
                                          const std::string& path) {
    // The page is created in a shared_ptr before Mount because Mount asks for shared_from_this. A
    // caller may drop the returned pointer, as the routes hold their own.
    auto page = std::make_shared<AdminPage>(std::move(sources));
    page->Mount(router, path);
    return page;
}

}  // namespace dh::devserver
