#include "session/WebSocketService.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"
#include "session/WebSocketClient.h"
#include "session/WebSocketIo.h"

namespace dh {

WebSocketService& WebSocketService::Instance() {
    return engine::Services::Current().Get<WebSocketService>();
}

WebSocketService::WebSocketService() : io_(std::make_shared<WebSocketIo>()) {
    if (engine::Engine::HasCurrent()) {
        engine_ = &engine::Engine::Current();
        frameHook_ = engine_->AddFrameHook(engine::FrameHook::BeforeUpdate, [this] { Poll(); });
    }
}

WebSocketService::~WebSocketService() {
    if (engine_) engine_->RemoveFrameHook(frameHook_);
    // Connections still held elsewhere stop quietly; their aborted operations finish here so
    // they release what they hold.
    for (auto& weak : io_->clients)
        if (auto client = weak.lock()) client->Abandon();
    io_->clients.clear();
    io_->context.restart();
    io_->context.poll();
}

void WebSocketService::Poll() {
    io_->context.restart();
    io_->context.poll();
    const double now = Now();
    auto& clients = io_->clients;
    for (size_t i = 0; i < clients.size();) {
        if (auto client = clients[i].lock()) {
            client->CheckDeadline(now);
            ++i;
        } else {
            clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void WebSocketService::Wait(int milliseconds) {
    io_->context.restart();
    io_->context.run_one_for(std::chrono::milliseconds(milliseconds));
    Poll();
}

// Wall-clock seconds: a connection deadline is a network deadline, which frames stepped faster
// than real time (`--fast` runs, tests) must not shorten.
double WebSocketService::Now() const {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace dh
