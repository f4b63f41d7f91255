#pragma once
// The dev server's admin page at "/admin": what the server holds, for a person to look at —
// accounts (paged), paid orders, the served content, the card-mode runs and ranking, crash
// reports — and the QA actions (grant items, reset an account, expire a session). Plain HTML,
// CSS and a little JavaScript served from here; the data as JSON under "/admin/api/". Access
// is AdminAccess's.
//
//   auto admin = MountAdminPage(server.Routes(), sources);  // before a static folder on "/"
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devserver/admin/AdminAccess.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "devserver/http/Request.h"
#include "devserver/http/Response.h"

namespace dh::devserver {

class Router;
class GameCenterService;
class CardModeServer;
class CrashReportStore;

struct AdminSources {
    std::shared_ptr<GameCenterService> gameCenter;  // null: no accounts or orders
    std::vector<ItemGrant> startingItems;           // what a reset account gets
    std::shared_ptr<CardModeServer> cardMode;       // null: no card mode
    const CrashReportStore* crashes = nullptr;      // outlives the server when set
    std::filesystem::path contentRoot;              // the served update tree ("" for none)
    std::string token;                              // the adminToken setting ("" for none)
};

class AdminPage : public std::enable_shared_from_this<AdminPage> {
  public:
    // Pages hold at most this many rows.
    static constexpr int kMaxPage = 200;

    explicit AdminPage(AdminSources sources);
    // Adds the routes under `path`; they keep the page alive. Owned by a shared_ptr.
    void Mount(Router& router, const std::string& path = "/admin");

  private:
    using Reader = void (AdminPage::*)(const Request&, Response&);
    void Overview(const Request&, Response&);
    void Accounts(const Request&, Response&);
    void Orders(const Request&, Response&);
    void Content(const Request&, Response&);
    void CardMode(const Request&, Response&);
    void Crashes(const Request&, Response&);
    void Grant(const Request&, Response&);
    void Reset(const Request&, Response&);
    void Expire(const Request&, Response&);
    void AddRead(Router& router, const std::string& path, Reader reader);
    void AddAction(Router& router, const std::string& path, Reader action);

    AdminSources sources_;
    AdminAccess access_;
};

std::shared_ptr<AdminPage> MountAdminPage(Router& router, AdminSources sources,
                                          const std::string& path = "/admin");

}  // namespace dh::devserver
