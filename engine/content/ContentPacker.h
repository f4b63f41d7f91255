#pragma once
// Builds content from a source folder and its manifest "pack.json":
//
//   {"platform": "Android", "catalogId": "main", "remoteBase": "{ContentKeyInfo.appCDN}",
//    "versionInfo": "VersionInfo.json", "firstScene": "Launch/Launch.json",
//    "bundles": [{"name": "lua.bundle", "builtIn": false, "key": "lua",
//                 "assets": [{"src": "lua", "address": "Assets/Lua/{path}.bytes",
//                             "type": "TextAsset", "encrypt": true}]}]}
//
// An asset's "src" is a file or a folder (every file below it, sorted); "{path}" in its
// address is the file's path relative to "src" (the file name when "src" is a file). "key"
// addresses the bundle resource itself. Output, under OUT:
//   ServerData/<platform>/  the update server tree: VersionInfo.json, the full catalog
//                           (catalog_<id>.json, .hash, .sig) and every bundle
//   Package/                the built-in content root: content_settings.json, the first scene
//                           (FirstScene.json, an object template) and, under
//                           <platform>/, the catalog of the built-in bundles, those bundles and
//                           buildInBundleData.json
// The same input gives the same bytes.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dh::engine {

struct PackOptions {
    std::filesystem::path source;
    std::filesystem::path out;
    std::string privateKeyPem;
    // Turns a script's source into its stored bytes (assets marked "encrypt").
    std::function<std::optional<std::string>(std::string_view)> encrypt;
};

struct PackResult {
    bool ok = false;
    std::string error;
    int bundles = 0;
    int assets = 0;
};

PackResult PackContent(const PackOptions& options);

}  // namespace dh::engine
