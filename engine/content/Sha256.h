#pragma once
// SHA-256 of bytes and of files, as lower-case hex.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dh::engine {

std::string Sha256Hex(std::string_view bytes);
// Streams the file; nullopt when it cannot be read.
std::optional<std::string> Sha256File(const std::filesystem::path& path);

// Lower-case hex of bytes, and back (nullopt for odd length or a non-hex digit).
std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace dh::engine
