#pragma once
// The I/O context shared by the session's service and its connections (a connection keeps
// it alive for as long as its sockets need it). Internal to session/.
#include <utility>  // before asio: Boost 1.74's awaitable header needs it under g++ 12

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
