#pragma once
// Table assets held in memory, by address. Loads complete at once, or, with holding on, only
// when Release is called (to choose the order in which tables arrive).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ITableAssetSource.h"

namespace dh {

class MemoryTableAssetSource : public ITableAssetSource {
  public:
    void Put(std::string address, std::string text) {
        assets_[std::move(address)] = std::move(text);
    }
    void SetHolding(bool holding) { holding_ = holding; }

    std::shared_ptr<TableAssetLoad> LoadTextAsync(std::string_view address) override;

    // Completes the held loads of `address`; returns how many there were.
    int Release(std::string_view address);
    // Addresses asked for so far, in order.
    const std::vector<std::string>& Requests() const { return requests_; }

  private:
    void Finish(TableAssetLoad& load, const std::string& address) const;

    std::map<std::string, std::string, std::less<>> assets_;
    std::vector<std::pair<std::string, std::shared_ptr<TableAssetLoad>>> held_;
    std::vector<std::string> requests_;
    bool holding_ = false;
};

}  // namespace dh
