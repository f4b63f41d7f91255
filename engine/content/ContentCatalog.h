#pragma once
// Catalogs: JSON documents that map content keys to locations. A location names an asset (its
// path inside a bundle and its type) or, with the type "AssetBundle" and no path, the bundle
// itself. Bundles list their file name, URL (which may hold "{placeholders}"), size, SHA-256
// and dependencies. Everything read from a catalog is checked here: bundle names are plain file
// names, so they can never point outside the folder they are stored in.
//
// Kept free of engine runtime headers: the fuzz target builds this file alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dh::engine {

inline constexpr std::string_view kBundleResourceType = "AssetBundle";

struct BundleInfo {
    std::string name;
    std::string url;
    uint64_t size = 0;
    std::string sha256;  // lower-case hex
    std::vector<std::string> dependencies;
};

struct ContentLocation {
    std::string key;
    std::string path;  // asset name inside the bundle; empty for the bundle resource
    std::string type;
    std::string bundle;
    bool IsBundleResource() const { return type == kBundleResourceType; }
};

class ContentCatalog {
  public:
    std::string id;
    std::vector<BundleInfo> bundles;
    std::vector<ContentLocation> locations;

    // Nullopt with `error` set for anything malformed: bad JSON, missing fields, unsafe names,
    // unknown bundles, a digest that is not 64 hex digits.
    static std::optional<ContentCatalog> Parse(std::string_view json, std::string& error);
    // Canonical text (members in a fixed order, no spaces): the packer's output.
    std::string ToJson() const;

    const BundleInfo* FindBundle(std::string_view name) const;
    std::vector<const ContentLocation*> Locate(std::string_view key) const;
    // Every distinct key, in first-seen order.
    std::vector<std::string> Keys() const;
    // `bundle` and everything it depends on, each once, dependencies first.
    std::vector<const BundleInfo*> WithDependencies(std::string_view bundle) const;
};

// A plain file name: not empty, at most 128 bytes, no path separators, no leading dot, no
// control characters (so neither ".." nor an absolute path).
bool IsSafeFileName(std::string_view name);

// The package's list of catalogs and where their updates are found.
struct CatalogSource {
    std::string id;
    std::string localPath;   // relative to the built-in content root, without extension
    std::string remotePath;  // URL without extension (may hold placeholders); empty: no updates
};

struct ContentSettings {
    std::vector<CatalogSource> catalogs;
    static std::optional<ContentSettings> Parse(std::string_view json, std::string& error);
    std::string ToJson() const;
};

}  // namespace dh::engine
