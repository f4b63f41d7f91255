/*
 * Counts connections per address and keeps weak handles, so the table itself keeps no connection
 * alive; a successful Admit() is balanced by one Remove().
 */
#include "devserver/http/ConnectionTable.h"

#include <vector>

#include "devserver/http/Connection.h"

namespace dh::devserver {

bool ConnectionTable::Admit(const std::string& address) {
    int& count = perAddress_[address];
    if (count >= maxPerAddress_) return false;
    ++count;
    return true;
}

void ConnectionTable::Add(const std::shared_ptr<Connection>& connection) {
    live_[connection.get()] = connection;
}

void ConnectionTable::Remove(const Connection* connection, const std::string& address) {
    // Erases by raw pointer, since a connection already in its destructor can no longer be locked.
    // An address leaves the map when its count reaches zero, so the map does not grow with past
    // clients.
    live_.erase(connection);
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

std::vector<std::shared_ptr<Connection>> ConnectionTable::Open() const {
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& [key, weak] : live_)
        if (auto connection = weak.lock()) open.push_back(std::move(connection));
    return open;
}

void ConnectionTable::CloseAll() {
    for (auto& connection : Open()) connection->Close();
}

void ConnectionTable::ReleaseHeld() {
    for (auto& connection : Open()) connection->ReleaseHold();
}

}  // namespace dh::devserver
