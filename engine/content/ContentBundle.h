#pragma once
// Bundles are zip archives of assets, named by their asset paths. A bundle is opened from bytes
// already in memory, so the bytes whose SHA-256 was checked are the bytes that are read.
//
// Kept free of engine runtime headers: the fuzz target builds this file alone.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dh::engine {

class ContentBundle {
  public:
    // Largest asset this reader inflates (a guard against zip bombs).
    static constexpr uint64_t kMaxAssetSize = uint64_t{512} << 20;

    ~ContentBundle();
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    // Null with `error` set when the bytes are not a readable zip archive.
    static std::unique_ptr<ContentBundle> Open(std::string name, std::string bytes,
                                               std::string& error);

    const std::string& Name() const { return name_; }
    const std::vector<std::string>& AssetNames() const { return assetNames_; }
    bool Contains(std::string_view assetName) const;
    // The asset's bytes; nullopt with `error` set when absent, too large or corrupt.
    std::optional<std::string> Read(std::string_view assetName, std::string& error) const;

  private:
    ContentBundle() = default;
    std::string name_;
    std::string bytes_;
    void* archive_ = nullptr;  // zip_t*
    std::vector<std::string> assetNames_;
    std::map<std::string, int64_t, std::less<>> index_;
};

// Writes a bundle deterministically: entries sorted by name, fixed times and attributes.
class ContentBundleWriter {
  public:
    void Add(std::string assetName, std::string bytes) {
        entries_[std::move(assetName)] = std::move(bytes);
    }
    // The archive's bytes; nullopt with `error` set when libzip fails.
    std::optional<std::string> Finish(std::string& error) const;

  private:
    std::map<std::string, std::string> entries_;
};

}  // namespace dh::engine
