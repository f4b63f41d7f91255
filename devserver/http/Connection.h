#pragma once
// One accepted connection as the server's connection table sees it: started once, closed at
// once, and a held answer released. StreamConnection does the work over plain TCP or TLS.
#include <memory>

namespace dh::devserver {

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    virtual ~Connection() = default;

    virtual void Start() = 0;
    // Ends the connection at once; its pending operations finish aborted.
    virtual void Close() = 0;
    // A held answer (an interception's hold) drops its connection now.
    virtual void ReleaseHold() = 0;
};

}  // namespace dh::devserver
