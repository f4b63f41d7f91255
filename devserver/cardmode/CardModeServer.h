#pragma once
// The card-mode WebSocket server on the dev server's port: an upgrade route whose connections
// each speak card-mode frames through a CardModeHandler. The message ids come from the served
// content's table; runs live in the game-center database; logins are game-center sessions.
//
//   auto cardMode = MountCardMode(server.Routes(), options, error);  // before server.Start()
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devserver/cardmode/CardModeHandler.h"
#include "devserver/cardmode/CardModeStore.h"
#include "devserver/cardmode/MessageIds.h"

namespace dh::devserver {

class Router;
struct UpgradedConnection;

struct CardModeOptions {
    std::string path = "/cardmode";             // the upgrade route
    std::filesystem::path messageIds;           // CardMode/message_ids.csv of the demo content
    std::filesystem::path database;             // the game-center SQLite file
    GameCenterStore* accounts = nullptr;        // the game-center service's store
    std::shared_ptr<const void> accountsOwner;  // keeps the store's owner alive, when set
    std::optional<uint64_t> seed;               // fixed run seeds (tests); random unless set
    std::function<int64_t()> clockMs;           // Unix milliseconds; the system clock unless set
    size_t frameLimit = 16 * 1024;              // larger messages end their connection
    // When above 0, the first connection to receive this many frames is closed by the server
    // once it has answered the last of them (one drop a server run, for reconnection tests).
    int dropAfterFrames = 0;
};

class CardModeServer : public std::enable_shared_from_this<CardModeServer> {
  public:
    explicit CardModeServer(CardModeOptions options);
    bool Open(std::string& error);
    // Adds the upgrade route; the route keeps the server alive. Owned by a shared_ptr.
    void Mount(Router& router);
    const CardModeOptions& Options() const { return options_; }
    const CardModeContext& Context() const { return context_; }
    // The runs' records (the admin page reads them).
    CardModeStore& Runs() { return runs_; }
    // Whether a connection that has received `frames` frames is the one to drop (true once).
    bool TakeDrop(int frames);

  private:
    CardModeOptions options_;
    MessageIds ids_;
    CardModeStore runs_;
    CardModeContext context_;
    bool dropped_ = false;  // the server's thread only
};

// Opens the server and mounts it; null (with `error`) when the id table or the database
// cannot be read.
std::shared_ptr<CardModeServer> MountCardMode(Router& router, CardModeOptions options,
                                              std::string& error);

}  // namespace dh::devserver
