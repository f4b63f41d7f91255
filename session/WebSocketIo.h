#pragma once
// The I/O context shared by the session's service and its connections (a connection keeps
// it alive for as long as its sockets need it). Internal to session/.
// clang-format off
#include <utility>  // before asio: its awaitable header needs it (Boost 1.74, g++ 12)
// clang-format on
#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

namespace dh {

class WebSocketClient;

struct WebSocketIo {
    boost::asio::io_context context;
    std::vector<std::weak_ptr<WebSocketClient>> clients;  // those that started connecting
};

}  // namespace dh
