#pragma once
// The list of bundles shipped inside the package: {"BuildInBundleNames": ["a.bundle", ...]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dh {

class BuildInBundleData {
  public:
    std::vector<std::string> BuildInBundleNames;

    // Nullopt when the text is not that JSON form.
    static std::optional<BuildInBundleData> Parse(std::string_view json);
};

}  // namespace dh
