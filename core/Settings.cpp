/*
 * Holds one JSON object of settings and finds values in it by dotted key. Instance creates the
 * object on first use and merges the default file into it; later LoadFile, Set and ApplyOverride
 * calls change the same tree, so a later value wins over an earlier one. Every read goes through
 * Find, which tells an absent key from a stored null, and the typed getters turn a missing or
 * mistyped value into the fallback.
 */
#include "core/Settings.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace dh {
namespace {

namespace fs = std::filesystem;

// A static, so that Get can return a reference that stays valid when the key is absent.
const nlohmann::json& NullValue() {
    static const nlohmann::json null;
    return null;
}

// Splits "a.b.c" into its member names.
std::vector<std::string_view> PathOf(std::string_view key) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = key.find('.', start);
        // For the last part `dot` is npos and substr clamps the count to what is left. An empty
        // key gives one empty part, not none.
        parts.push_back(key.substr(start, dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

}  // namespace

Settings& Settings::Instance() {
    static Settings* instance = [] {
        auto* s = new Settings();  // never destroyed: read by code that runs at exit
        fs::path file = DefaultFile();
        // Passing an error code keeps exists from throwing; a failed check counts as no file.
        std::error_code ec;
        if (fs::exists(file, ec)) {
            std::string error;
            if (!s->LoadFile(file, error)) engine::Log::Error(error);
        }
        return s;
    }();
    return *instance;
}

namespace {
fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}
}  // namespace

fs::path Settings::DataRoot() {
    // The ".." is folded textually: a folder /opt/app/bin gives /opt/app/share/deckhand.
    return (ExecutableFolder() / ".." / "share" / "deckhand").lexically_normal();
}

fs::path Settings::DefaultFile() {
    fs::path beside = ExecutableFolder() / "settings.json";
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside;
    return DataRoot() / "settings.json";
}

bool Settings::LoadFile(const fs::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "settings: cannot open " + path.string() + ": " +
                std::generic_category().message(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // No callback and no exceptions: a syntax error comes back as a discarded value.
    nlohmann::json loaded = nlohmann::json::parse(text.str(), nullptr, false);
    if (loaded.is_discarded()) {
        error = "settings: " + path.string() + " is not valid JSON";
        return false;
    }
    if (!loaded.is_object()) {
        error = "settings: " + path.string() + " does not hold a JSON object";
        return false;
    }
    // A merge patch deletes a member whose new value is null, and a patch that is not an object
    // would replace everything, hence the check above.
    values_.merge_patch(loaded);
    return true;
}

void Settings::Set(std::string_view key, nlohmann::json value) {
    nlohmann::json* node = &values_;
    for (std::string_view part : PathOf(key)) {
        // A scalar in the way is replaced: setting "a.b" to 1 over {"a": 5} leaves {"a": {"b":
        // 1}}.
        if (!node->is_object()) *node = nlohmann::json::object();
        node = &(*node)[std::string(part)];
    }
    *node = std::move(value);
}

bool Settings::ApplyOverride(std::string_view assignment, std::string& error) {
    // Splits at the first "=", so the value may contain more of them.
    size_t eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        error = "settings: expected key=value, got \"" + std::string(assignment) + "\"";
        return false;
    }
    std::string_view text = assignment.substr(eq + 1);
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) value = std::string(text);
    Set(assignment.substr(0, eq), std::move(value));
    return true;
}

const nlohmann::json* Settings::Find(std::string_view key) const {
    const nlohmann::json* node = &values_;
    for (std::string_view part : PathOf(key)) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

const nlohmann::json& Settings::Get(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    return value ? *value : NullValue();
}

bool Settings::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

int32_t Settings::GetInt(std::string_view key, int32_t fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value || !value->is_number_integer()) return fallback;
    int64_t n = value->get<int64_t>();
    // An integer outside the 32-bit range, such as 3000000000, gives the fallback rather than
    // being cut.
    return n >= INT32_MIN && n <= INT32_MAX ? static_cast<int32_t>(n) : fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
    const nlohmann::json* value = Find(key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

void Settings::Clear() {
    values_ = nlohmann::json::object();
}

}  // namespace dh
