#pragma once
// The open connections of one server: how many each client address holds (against the cap)
// and a handle on each, to close them all at once or release the held ones. Used on the
// server's thread only (and by Stop() once that thread has ended).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dh::devserver {

class Connection;

class ConnectionTable {
  public:
    explicit ConnectionTable(int maxPerAddress) : maxPerAddress_(maxPerAddress) {}

    // Counts a new connection from `address`; false (nothing counted) at the address's cap.
    bool Admit(const std::string& address);
    void Add(const std::shared_ptr<Connection>& connection);
    // The connection ended (its destructor).
    void Remove(const Connection* connection, const std::string& address);

    void CloseAll();
    void ReleaseHeld();

  private:
    // Strong handles on the live connections (closing one may end it, and so erase it here).
    std::vector<std::shared_ptr<Connection>> Open() const;

    int maxPerAddress_;
    std::unordered_map<std::string, int> perAddress_;
    std::unordered_map<const Connection*, std::weak_ptr<Connection>> live_;
};

}  // namespace dh::devserver
