#pragma once
// Deployment settings: cipher keys, server endpoints, application profiles and other values
// that belong to a deployment rather than to the code. They are read from a JSON settings file
// (an object of keys) and can be overridden per run; none of them is compiled into the binary.
//
// Keys name a top-level member ("scriptKey") or, with dots, a member inside objects
// ("appProfiles.Tovask.Url"). docs/settings.md lists every key.
//
// Loading and overriding happen at start-up on the main thread; reads are not synchronised
// with them.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dh {

class Settings {
  public:
    // The process-wide settings. The first call loads DefaultFile() when it exists (a file that
    // fails to parse is logged as an error and leaves the settings empty).
    static Settings& Instance();

    // The data the program ships: <folder of the executable>/../share/deckhand, the installed
    // layout (<prefix>/bin, <prefix>/share/deckhand), which the build tree mirrors.
    static std::filesystem::path DataRoot();
    // "settings.json" in the executable's folder when there is one, else DataRoot()'s.
    static std::filesystem::path DefaultFile();

    // Reads a JSON object from `path` and merges it over what is loaded (objects merge member by
    // member, anything else replaces). False with `error` set when the file cannot be read or is
    // not a JSON object; the loaded settings are then unchanged.
    bool LoadFile(const std::filesystem::path& path, std::string& error);

    // Per-run override of one key (creates the objects on a dotted path as needed).
    void Set(std::string_view key, nlohmann::json value);
    // Applies "key=value" (the form of the command line's --set): the value is taken as JSON
    // when it parses as JSON, else as a string ("--set updateServerUrl=http://x/" needs no
    // quotes). False with `error` set when there is no "=" or the key is empty.
    bool ApplyOverride(std::string_view assignment, std::string& error);

    // The value of a key; a null value when the key is absent.
    const nlohmann::json& Get(std::string_view key) const;
    bool Has(std::string_view key) const;
    // Typed reads: `fallback` when the key is absent or holds another type.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;

    // Forgets every loaded value and override (tests).
    void Clear();

  private:
    Settings() = default;
    const nlohmann::json* Find(std::string_view key) const;

    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace dh
