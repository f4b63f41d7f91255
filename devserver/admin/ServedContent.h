#pragma once
// What an update tree serves, for the admin page: every version manifest (its version and Lua
// bundle) and every catalog (signed or not, its .hash) with its bundles: the size and SHA-256
// the catalog promises beside those of the file served, so a stale or broken bundle shows.
#include <filesystem>
#include <nlohmann/json.hpp>

namespace dh::devserver {

// {"versions":[{path,version,luaBundleName}], "catalogs":[{path,catalogId,hash,signed,
// bundles:[{name,size,sha256,servedSize,servedSha256,matches}]}]}; paths are relative to root.
nlohmann::json DescribeServedContent(const std::filesystem::path& root);

}  // namespace dh::devserver
