#pragma once
// The table reader's view of the content system: a table's text loaded by its address.
#include "config/ITableAssetSource.h"

namespace dh {

class AssetBundleTableSource : public ITableAssetSource {
  public:
    std::shared_ptr<TableAssetLoad> LoadTextAsync(std::string_view address) override;
};

}  // namespace dh
