#pragma once
// What the packaged table reading needs from asset loading: the text of a table asset, loaded
// asynchronously by its address (the table's path, e.g. "/Config/SoundEvent.csv").
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace dh {

// One load: done once it has either the asset's bytes or an error text.
class TableAssetLoad : public engine::AsyncOperation {
  public:
    void Succeed(std::string bytes) {
        if (IsDone()) return;
        bytes_ = std::move(bytes);
        ok_ = true;
        Complete();
    }
    void Fail(std::string error) {
        if (IsDone()) return;
        error_ = std::move(error);
        Complete();
    }
    bool Succeeded() const { return IsDone() && ok_; }
    const std::string& Bytes() const { return bytes_; }
    // The bytes, moved out to their reader (Bytes() is empty afterwards).
    std::string TakeBytes() { return std::move(bytes_); }
    const std::string& Error() const { return error_; }

  private:
    bool ok_ = false;
    std::string bytes_;
    std::string error_;
};

class ITableAssetSource {
  public:
    virtual ~ITableAssetSource() = default;
    // Never null; a missing asset completes the load with an error.
    virtual std::shared_ptr<TableAssetLoad> LoadTextAsync(std::string_view address) = 0;
};

}  // namespace dh
