#pragma once
// The session at rest. It is encrypted with a random key of this device, kept in the file
// "session_key" (owner-only, 0600) of the persistent data folder and made on first use, so
// that a copy of the preferences without that file cannot be read.
//
// A sealed session reads "dk1:" + Base64 of AES-128-CBC (UtilCrypt) under the device key of a
// random block followed by the session; the random block makes every sealing differ.
#include <optional>
#include <string>
#include <string_view>

namespace dh {

class SessionVault {
  public:
    static constexpr const char* kKeyFile = "session_key";
    static constexpr std::string_view kPrefix = "dk1:";

    // The sealed form of `session`; empty (with an error logged) when no device key can be
    // kept, so that the session is never stored in a weaker form.
    static std::string Seal(std::string_view session);
    // The session of a sealed text; nullopt when it is not one or the key does not open it.
    static std::optional<std::string> Open(std::string_view sealed);
    static bool IsSealed(std::string_view text) { return text.starts_with(kPrefix); }
};

}  // namespace dh
