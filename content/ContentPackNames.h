#pragma once
// The names the game's client reads packed content by; `deckhand pack` writes under them.
#include "content/ContentKeyInfo.h"
#include "engine/content/ContentPacker.h"

namespace dh {

// Package/<platform>/: the built-in bundle list that BuildInBundleData reads.
inline constexpr const char* kBuildInBundleDataFile = "buildInBundleData.json";
// ServerData/<platform>/: the version manifest VersionManager downloads.
inline constexpr const char* kVersionInfoFile = "VersionInfo.json";
// Package/: the first scene the launch builds.
inline constexpr const char* kFirstSceneFile = "FirstScene.json";

inline engine::PackNames ContentPackNames() {
    return engine::PackNames{.remoteBase = std::string("{") + ContentKeyInfo::kPlaceholder + "}",
                             .builtInList = kBuildInBundleDataFile,
                             .builtInListKey = "BuildInBundleNames",
                             .versionFile = kVersionInfoFile,
                             .firstScene = kFirstSceneFile};
}

}  // namespace dh
