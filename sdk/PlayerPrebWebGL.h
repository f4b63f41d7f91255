/*
 * Forwards each call to engine::Preferences and holds no state of its own, so its callers share
 * one store with code that uses the engine class directly.
 */
#pragma once
// Pass-through to the preferences store, for the scripts.
#include <cstdint>
#include <string>

#include "engine/platform/Preferences.h"

namespace dh {

class PlayerPrebWebGL {
  public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return engine::Preferences::GetString(key, defaultValue);
    }
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0) {
        return engine::Preferences::GetInt(key, defaultValue);
    }
    static float GetFloat(const std::string& key, float defaultValue = 0.f) {
        return engine::Preferences::GetFloat(key, defaultValue);
    }
    static void SetString(const std::string& key, const std::string& Value) {
        engine::Preferences::SetString(key, Value);
    }
    static void SetInt(const std::string& key, int32_t Value) {
        engine::Preferences::SetInt(key, Value);
    }
    static void SetFloat(const std::string& key, float Value) {
        engine::Preferences::SetFloat(key, Value);
    }
    // A getter's result alone cannot tell a missing key from a stored value equal to the default.
    static bool HasKey(const std::string& key) { return engine::Preferences::HasKey(key); }
    static void DeleteKey(const std::string& key) { engine::Preferences::DeleteKey(key); }
    // The store is shared, so this also concerns keys written elsewhere, such as SDKManager's
    // login mode.
    static void DeleteAll() { engine::Preferences::DeleteAll(); }
    // The setters above do not call this themselves.
    static void Save() { engine::Preferences::Save(); }
};

}  // namespace dh
