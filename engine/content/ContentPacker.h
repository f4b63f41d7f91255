#pragma once
// Builds content from a source folder and its manifest "pack.json":
//
//   {"platform": "Android", "catalogId": "main", "remoteBase": "{Cdn}",
//    "versionInfo": "Version.json", "firstScene": "Launch/Launch.json",
//    "bundles": [{"name": "lua.bundle", "builtIn": false, "key": "lua",
//                 "assets": [{"src": "lua", "address": "Assets/Lua/{path}.bytes",
//                             "type": "TextAsset", "encrypt": true}]}]}
//
// An asset's "src" is a file or a folder (every file below it, sorted); "{path}" in its
// address is the file's path relative to "src" (the file name when "src" is a file). "key"
// addresses the bundle resource itself. Output, under OUT:
//   ServerData/<platform>/  the update server tree: the version file (a copy of "versionInfo"),
//                           the full catalog (catalog_<id>.json, .hash, .sig) and every bundle
//   Package/                the built-in content root: content_settings.json, the first scene
//                           (a copy of "firstScene", an object template) and, under
//                           <platform>/, the catalog of the built-in bundles, those bundles and
//                           the list of their names
// The client reads the version file, the first scene and the built-in list by name: the caller
// gives those names (PackNames). The same input gives the same bytes.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dh::engine {

// The names a client reads packed content by. An empty file name is not written; a manifest
// that asks for a file without a name is refused.
struct PackNames {
    // The start of every remote URL when the manifest gives no "remoteBase".
    std::string remoteBase;
    // Package/<platform>/<builtInList>: {"<builtInListKey>": [the built-in bundles' names]}.
    std::string builtInList;
    std::string builtInListKey;
    // ServerData/<platform>/<versionFile>: a copy of the manifest's "versionInfo" file.
    std::string versionFile;
    // Package/<firstScene>: a copy of the manifest's "firstScene" file.
    std::string firstScene;
};

struct PackOptions {
    std::filesystem::path source;
    std::filesystem::path out;
    std::string privateKeyPem;
    // Turns a script's source into its stored bytes (assets marked "encrypt").
    std::function<std::optional<std::string>(std::string_view)> encrypt;
    PackNames names;
};

struct PackResult {
    bool ok = false;
    std::string error;
    int bundles = 0;
    int assets = 0;
};

PackResult PackContent(const PackOptions& options);

}  // namespace dh::engine
