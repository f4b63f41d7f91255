#include "engine/platform/Preferences.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"

namespace dh::engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "preferences.sqlite3";

// Stored type tags of the "type" column.
enum StoredType { kInt = 0, kFloat = 1, kString = 2 };
using Value = std::variant<int32_t, float, std::string>;

// One per engine (one of its services): destroyed with the engine, dropping unsaved changes.
struct Store {
    ~Store() {
        for (sqlite3_stmt* statement : {begin, commit, upsert, erase}) sqlite3_finalize(statement);
        if (db) sqlite3_close_v2(db);
    }
    std::mutex mutex;
    bool loaded = false;
    sqlite3* db = nullptr;
    // The save's statements, prepared on the first save of an open file (a save is then
    // one commit with no SQL compiled).
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    std::string path;
    std::map<std::string, Value, std::less<>> values;  // what readers see
    // Keys changed since the last save; nullopt marks a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;
};

Store& TheStore() {
    return Services::Current().Get<Store>();
}

struct OpenError {
    int code;  // primary SQLite result code
    std::string text;
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Close(Store& s) {
    for (sqlite3_stmt** statement : {&s.begin, &s.commit, &s.upsert, &s.erase}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// The statement in `slot`, prepared from `sql` on first use; null when SQLite refused it.
sqlite3_stmt* Prepared(Store& s, sqlite3_stmt*& slot, const char* sql) {
    if (!slot && sqlite3_prepare_v2(s.db, sql, -1, &slot, nullptr) != SQLITE_OK) {
        sqlite3_finalize(slot);
        slot = nullptr;
    }
    return slot;
}

// Runs a bound statement to its end and resets it for the next use (its bindings stay).
bool StepOnce(sqlite3_stmt* statement) {
    const bool done = statement && sqlite3_step(statement) == SQLITE_DONE;
    if (statement) sqlite3_reset(statement);
    return done;
}

// Opens the file, sets it up for crash safety and concurrent readers, and reads every row.
OpenError Failure(Store& s) {
    OpenError error{sqlite3_errcode(s.db) & 0xff, sqlite3_errmsg(s.db)};
    s.values.clear();
    Close(s);
    return error;
}

std::optional<OpenError> OpenAndLoad(Store& s) {
    if (sqlite3_open_v2(s.path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        if (!s.db) return OpenError{SQLITE_NOMEM, "out of memory"};
        return Failure(s);
    }
    sqlite3_busy_timeout(s.db, 5000);
    if (!Exec(s.db, "PRAGMA journal_mode=WAL") || !Exec(s.db, "PRAGMA synchronous=FULL") ||
        !Exec(s.db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
              "type INTEGER NOT NULL, value) WITHOUT ROWID"))
        return Failure(s);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(s.db, "SELECT key, type, value FROM prefs", -1, &select, nullptr) !=
        SQLITE_OK)
        return Failure(s);
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string name(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_int(select, 1)) {
            case kInt:
                s.values[name] = static_cast<int32_t>(sqlite3_column_int(select, 2));
                break;
            case kFloat:
                s.values[name] = static_cast<float>(sqlite3_column_double(select, 2));
                break;
            case kString: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
                s.values[name] = std::string(text ? text : "",
                                             static_cast<size_t>(sqlite3_column_bytes(select, 2)));
                break;
            }
            default:
                break;  // a type this version does not know: ignored, kept in the file
        }
    }
    if (rc != SQLITE_DONE) {
        auto error = Failure(s);
        sqlite3_finalize(select);
        return error;
    }
    sqlite3_finalize(select);
    return std::nullopt;
}

// Opens the store on first use. A file that is not a database or is damaged is moved aside
// (kept for inspection) and a fresh one is started, so one bad file does not disable saving
// for good. Other failures (locked, no permission) leave the file alone.
void EnsureLoaded(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.path = (fs::path(Device::PersistentDataPath()) / kFileName).string();
    auto error = OpenAndLoad(s);
    if (error && (error->code == SQLITE_NOTADB || error->code == SQLITE_CORRUPT)) {
        const std::string aside = s.path + ".corrupt";
        std::error_code ec;
        fs::rename(s.path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(s.path + suffix, ec);
        Log::Warning("Preferences: " + s.path + " is unreadable (" + error->text + "), moved to " +
                     aside + " and started empty");
        error = OpenAndLoad(s);
    }
    if (error)
        Log::Error("Preferences: cannot open " + s.path + ": " + error->text +
                   "; values are kept in memory only");
}

void Put(std::string_view key, Value value) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.insert_or_assign(std::string(key), value);
    s.pending.insert_or_assign(std::string(key), std::move(value));
}

template <class T>
std::optional<T> Read(std::string_view key) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

bool WritePending(Store& s) {
    sqlite3_stmt* upsert =
        Prepared(s, s.upsert, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    sqlite3_stmt* erase = Prepared(s, s.erase, "DELETE FROM prefs WHERE key = ?1");
    bool ok = upsert && erase;
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        const auto& [key, value] = *it;
        sqlite3_stmt* st = value ? upsert : erase;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const auto* i = std::get_if<int32_t>(&*value)) {
                sqlite3_bind_int(st, 2, kInt);
                sqlite3_bind_int(st, 3, *i);
            } else if (const auto* f = std::get_if<float>(&*value)) {
                sqlite3_bind_int(st, 2, kFloat);
                sqlite3_bind_double(st, 3, *f);
            } else {
                const auto& text = std::get<std::string>(*value);
                sqlite3_bind_int(st, 2, kString);
                sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        ok = StepOnce(st);
    }
    // The texts were bound without copies: no statement keeps them past this save.
    for (sqlite3_stmt* statement : {upsert, erase})
        if (statement) sqlite3_clear_bindings(statement);
    return ok;
}

}  // namespace

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) {
    return Read<int32_t>(key).value_or(defaultValue);
}

void Preferences::SetInt(std::string_view key, int32_t value) {
    Put(key, value);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    return Read<float>(key).value_or(defaultValue);
}

void Preferences::SetFloat(std::string_view key, float value) {
    Put(key, value);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    auto value = Read<std::string>(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

bool Preferences::HasKey(std::string_view key) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return s.values.find(key) != s.values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
    s.pending.insert_or_assign(std::string(key), std::nullopt);
}

void Preferences::DeleteAll() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.clear();
    s.pending.clear();
    s.clearAll = true;
}

bool Preferences::Save() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    if (s.pending.empty() && !s.clearAll) return true;
    if (!s.db) {
        Log::Error("Preferences: cannot save, " + s.path + " is not open");
        return false;
    }
    bool ok = StepOnce(Prepared(s, s.begin, "BEGIN IMMEDIATE"));
    if (ok && s.clearAll) ok = Exec(s.db, "DELETE FROM prefs");
    if (ok) ok = WritePending(s);
    if (ok) ok = StepOnce(Prepared(s, s.commit, "COMMIT"));
    if (!ok) {
        Log::Error(std::string("Preferences: saving ") + s.path +
                   " failed: " + sqlite3_errmsg(s.db));
        Exec(s.db, "ROLLBACK");
        return false;
    }
    s.pending.clear();
    s.clearAll = false;
    return true;
}

std::string Preferences::FilePath() {
    const Store& s = TheStore();
    return s.loaded ? s.path : (fs::path(Device::PersistentDataPath()) / kFileName).string();
}

}  // namespace dh::engine
