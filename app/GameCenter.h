#pragma once
// The dev game-center service as the commands that serve it mount it (serve, play).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Installation.h"
#include "devserver/DevServer.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/gamecenter/ShopCatalog.h"

namespace dh::app {

// The demo tables: the shop's prices and goods.
std::filesystem::path DemoTables();

// The game-center prefixes the client is configured for: the paths of the application
// profiles' base URLs ("appProfiles.<name>.Url"), else "/".
std::vector<std::string> ProfilePrefixes();

// Points every application profile's base URL at `baseUrl` ("http://127.0.0.1:port/"),
// keeping its path: the client then talks to a service mounted under ProfilePrefixes().
void PointProfilesAt(const std::string& baseUrl);

struct GameCenterArgs {
    std::vector<std::string> prefixes;           // where the service answers "<prefix>user"
    std::string database;                        // its SQLite file (created when missing)
    std::string tables = DemoTables().string();  // the shop and item tables (prices and goods)
    int candy = 100;                             // candy (item 1) of a new account
    // The card mode's message-id table.
    std::string cardModeIds = (DemoContent() / "CardMode" / "message_ids.csv").string();
    bool testKeys =
        false;  // request keys are read with the test key (test builds), else the release key
};

// Opens the service on its database and mounts it under every prefix (normalised to "/…/");
// null after printing why, prefixed with `command`. The catalog must outlive the server.
std::shared_ptr<devserver::GameCenterService> MountGameCenter(const char* command,
                                                              devserver::DevServer& server,
                                                              GameCenterArgs& args,
                                                              devserver::ShopCatalog& catalog);

// Mounts the card-mode WebSocket server ("/cardmode") on the game center's database and
// sessions (the setting "cardModeDropAfter" drops one session after that many frames); null
// after printing why, prefixed with `command`.
std::shared_ptr<devserver::CardModeServer> MountCardMode(
    const char* command, devserver::DevServer& server, const GameCenterArgs& args,
    const std::shared_ptr<devserver::GameCenterService>& service);

}  // namespace dh::app
