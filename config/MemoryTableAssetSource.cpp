/*
 * Serves table texts from a map, completing a load at once or holding it until Release is called
 * for its address. Both ways end in Finish, which looks the text up at that moment, so a held load
 * receives what is stored when it is released.
 */
#include "config/MemoryTableAssetSource.h"

namespace dh {

void MemoryTableAssetSource::Finish(TableAssetLoad& load, const std::string& address) const {
    auto it = assets_.find(address);
    if (it == assets_.end())
        load.Fail("no asset at address " + address);
    else
        load.Succeed(it->second);
}

std::shared_ptr<TableAssetLoad> MemoryTableAssetSource::LoadTextAsync(std::string_view address) {
    auto load = std::make_shared<TableAssetLoad>();
    requests_.emplace_back(address);
    if (holding_)
        held_.emplace_back(std::string(address), load);
    else
        Finish(*load, std::string(address));
    return load;
}

int MemoryTableAssetSource::Release(std::string_view address) {
    int released = 0;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->first == address) {
            Finish(*it->second, it->first);
            // erase returns the following entry, so this branch must not advance the iterator.
            it = held_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

}  // namespace dh
