#pragma once
// The persistent key-value store of ints, floats and strings. Values live in memory and reach
// the SQLite file "preferences.sqlite3" under the persistent data folder on Save(), in one
// durable transaction: what Save() wrote survives a crash of the process right after it
// returns. Other processes may read the file at any time (write-ahead log). Opened lazily on
// first use, from the persistent data folder of the current engine's device; the store is one
// of the engine's services, closed (unsaved changes dropped) when the engine is destroyed.
// Thread-safe.
//
// Reading a key with a getter of another type returns the default, as does a missing key.
#include <cstdint>
#include <string>
#include <string_view>

namespace dh::engine {

class Preferences {
  public:
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static void SetInt(std::string_view key, int32_t value);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes every change since the last Save(); false (and an error logged) when the file
    // could not be written, in which case the changes stay pending for the next Save().
    static bool Save();

    // The file the store uses: the one it opened, else the one it will open (under the
    // current persistent data folder).
    static std::string FilePath();
};

}  // namespace dh::engine
