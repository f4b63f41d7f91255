#pragma once
// File access of the content system: whole-file reads, atomic writes, and text fetched by URL
// (HTTP(S), or a local path for the package).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace dh::engine {

// Nullopt when the file cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Writes beside the target, then renames over it: readers see the old or the new file.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// 0 when the file is missing.
uint64_t FileSize(const std::filesystem::path& path);

// http:// and https:// URLs are fetched; anything else is a local path.
bool IsRemoteUrl(std::string_view url);
// The local path a non-remote URL names ("file://" dropped).
std::string LocalPath(std::string_view url);

// An HTTP GET of text, or a local file read. The error names the URL.
RoutineOf<Result<std::string>> FetchText(std::string url, float stallTimeout = 0);

}  // namespace dh::engine
