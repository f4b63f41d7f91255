/*
 * Opens the card-mode service and hands each upgraded socket to a connection object of its own.
 * The message ids and the run database must load before the context is filled and the route is
 * mounted. The route and each connection share ownership of the server.
 */
#include "devserver/cardmode/CardModeServer.h"

#include <variant>

#include "devserver/cardmode/CardModeConnection.h"
#include "devserver/http/Router.h"

namespace dh::devserver {

CardModeServer::CardModeServer(CardModeOptions options) : options_(std::move(options)) {}

bool CardModeServer::Open(std::string& error) {
    if (!options_.accounts) {
        error = "card mode: no game-center store";
        return false;
    }
    if (!ids_.Load(options_.messageIds, error) || !runs_.Open(options_.database, error))
        return false;
    // The context points at this object's own members, so it is valid only while the server lives.
    context_ = {&ids_, &runs_, options_.accounts, options_.seed, options_.clockMs};
    return true;
}

// With dropAfterFrames at 3, counts 1 and 2 give false, the first call with 3 or more gives true,
// and every later call gives false.
bool CardModeServer::TakeDrop(int frames) {
    if (dropped_ || options_.dropAfterFrames <= 0 || frames < options_.dropAfterFrames)
        return false;
    dropped_ = true;
    return true;
}

void CardModeServer::Mount(Router& router) {
    router.Upgrade(options_.path, [self = shared_from_this()](UpgradedConnection upgraded) {
        std::visit(
            [&](auto& stream) {
                using Stream = std::decay_t<decltype(stream)>;
                std::make_shared<CardModeConnection<Stream>>(std::move(stream),
                                                             std::move(upgraded.request), self)
                    ->Run();
            },
            upgraded.stream);
    });
}

std::shared_ptr<CardModeServer> MountCardMode(Router& router, CardModeOptions options,
                                              std::string& error) {
    auto server = std::make_shared<CardModeServer>(std::move(options));
    if (!server->Open(error)) return nullptr;
    server->Mount(router);
    return server;
}

}  // namespace dh::devserver
