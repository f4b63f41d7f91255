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
    live_.erase(connection);
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

void ConnectionTable::CloseAll() {
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& [key, weak] : live_)
        if (auto connection = weak.lock()) open.push_back(std::move(connection));
    for (auto& connection : open) connection->Close();
}

void ConnectionTable::ReleaseHeld() {
    std::vector<std::shared_ptr<Connection>> open;
    for (auto& [key, weak] : live_)
        if (auto connection = weak.lock()) open.push_back(std::move(connection));
    for (auto& connection : open) connection->ReleaseHold();
}

}  // namespace dh::devserver
