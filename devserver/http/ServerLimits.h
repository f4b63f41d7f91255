#pragma once
// How long and how much a client may take: the server's time-outs, the size of a request's
// header block, the connections one client address may hold open at once, and whether
// connections persist. (Body limits are per route.)
#include <chrono>
#include <cstddef>

namespace dh::devserver {

struct ServerLimits {
    // From a request's first byte (for a new connection: from the accept) to its complete header.
    std::chrono::milliseconds headerTimeout{5000};
    // From the complete header to the complete body.
    std::chrono::milliseconds bodyTimeout{10000};
    // A kept-alive connection waiting for its next request.
    std::chrono::milliseconds idleTimeout{5000};
    // Each write of an answer (at most 64 KiB of body).
    std::chrono::milliseconds writeTimeout{10000};
    size_t headerLimit = 16 * 1024;
    int maxConnectionsPerAddress = 32;
    // Whether connections stay open for further requests (HTTP/1.1 persistence); when false
    // every answer closes its connection.
    bool keepAlive = true;
};

}  // namespace dh::devserver
