/*
 * Exercises the preference store from outside through its static calls, checking what is visible
 * in memory against what reaches the file. The usual path is to set values, call Save, then
 * Reopen, which drops the engine's memory so that later reads can come only from the file in the
 * test's folder. Other cases go round the store: a forked child is killed after saving, a raw
 * SQLite connection reads the same table, and the file or folder is spoiled before the store first
 * touches it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"

using dh::engine::Device;
using dh::engine::Preferences;
namespace fs = std::filesystem;

namespace {

// A fresh engine (so a fresh store) on a private device folder per test.
class PreferencesTest : public dh::test::EngineFixture {
  protected:
    // What a new process would read: the engine and its store made afresh on the same folder.
    void Reopen() { RestartEngine(); }
};

// The closing HasKey matters after the reads: asking with a default must not store that default
// under the key.
TEST_F(PreferencesTest, MissingKeysGiveTheDefault) {
    EXPECT_EQ(Preferences::GetInt("none"), 0);
    EXPECT_EQ(Preferences::GetInt("none", 7), 7);
    EXPECT_EQ(Preferences::GetFloat("none", 1.5f), 1.5f);
    EXPECT_EQ(Preferences::GetString("none"), "");
    EXPECT_EQ(Preferences::GetString("none", "x"), "x");
    EXPECT_FALSE(Preferences::HasKey("none"));
}

TEST_F(PreferencesTest, SavedValuesSurviveAReopenExactly) {
    Preferences::SetInt("SoundOn", 1);
    Preferences::SetInt("min", INT32_MIN);
    // 0.1 has no exact binary form, so the plain equality after reopening shows that the float
    // came back unrounded.
    Preferences::SetFloat("SoundValue", 0.1f);
    Preferences::SetString("Language", "zh-cn");
    // The explicit length keeps the zero byte and what follows it. Built from the bare literal,
    // the string would end at the closing brace and the test would miss a store that cuts text at
    // a zero.
    Preferences::SetString("Prefs_PlayerLocalData", std::string("{\"名\":\"值\"}\0tail", 17));
    ASSERT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(Preferences::GetInt("SoundOn"), 1);
    EXPECT_EQ(Preferences::GetInt("min"), INT32_MIN);
    EXPECT_EQ(Preferences::GetFloat("SoundValue"), 0.1f);
    EXPECT_EQ(Preferences::GetString("Language"), "zh-cn");
    EXPECT_EQ(Preferences::GetString("Prefs_PlayerLocalData"),
              std::string("{\"名\":\"值\"}\0tail", 17));
    EXPECT_TRUE(fs::exists(Preferences::FilePath()));
    EXPECT_EQ(fs::path(Preferences::FilePath()).parent_path(), TempDir());
}

TEST_F(PreferencesTest, ReadingWithAnotherTypeGivesTheDefault) {
    // The text looks like a number on purpose: reads go by the stored type, so "12" is not parsed
    // and GetInt falls back to -1.
    Preferences::SetString("k", "12");
    EXPECT_EQ(Preferences::GetInt("k", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("k", -1.f), -1.f);
    Preferences::SetInt("k", 12);  // a set replaces the type
    EXPECT_EQ(Preferences::GetInt("k"), 12);
    EXPECT_EQ(Preferences::GetString("k", "d"), "d");
    EXPECT_TRUE(Preferences::HasKey("k"));
}

TEST_F(PreferencesTest, UnsavedChangesAreVisibleButNotPersisted) {
    Preferences::SetInt("a", 1);
    ASSERT_TRUE(Preferences::Save());
    Preferences::SetInt("a", 2);
    Preferences::SetInt("b", 3);
    EXPECT_EQ(Preferences::GetInt("a"), 2);
    // No Save comes before this, so the file still holds a = 1 and has never held b.
    Reopen();
    EXPECT_EQ(Preferences::GetInt("a"), 1);
    EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllReachTheFile) {
    Preferences::SetInt("a", 1);
    Preferences::SetInt("b", 2);
    Preferences::SetInt("c", 3);
    ASSERT_TRUE(Preferences::Save());
    Preferences::DeleteKey("a");
    EXPECT_FALSE(Preferences::HasKey("a"));
    ASSERT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("b"), 2);

    // Only b and c are left in the file here. The wipe and the later set go into one Save, which
    // must apply them in that order or "after" would be lost.
    Preferences::DeleteAll();
    Preferences::SetInt("after", 9);  // set after the wipe: kept
    EXPECT_FALSE(Preferences::HasKey("b"));
    ASSERT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    EXPECT_EQ(Preferences::GetInt("after"), 9);
}

// The child saves, reports through the pipe and waits to be killed. SIGKILL cannot be caught, so
// no destructor or exit handler gets a chance to flush, and whatever the parent reads must have
// been written by Save itself.
TEST_F(PreferencesTest, ValueSavedSurvivesAKillRightAfterSave) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Preferences::SetString("LastLoginUid", "10086");
        Preferences::SetInt("WillPay", 42);
        const char ok = Preferences::Save() ? 'y' : 'n';
        Preferences::SetInt("NeverSaved", 1);
        (void)!write(ready[1], &ok, 1);
        // The loop keeps the child from ever returning into the test runner, where it would carry
        // on as a second copy of it.
        for (;;) pause();  // killed here
    }
    // The parent must drop its own write end: if the child died early, read would otherwise wait
    // forever instead of returning 0.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Checked only after waitpid, so that a failed save in the child still leaves no process
    // behind.
    ASSERT_EQ(ok, 'y');

    Reopen();
    EXPECT_EQ(Preferences::GetString("LastLoginUid"), "10086");
    EXPECT_EQ(Preferences::GetInt("WillPay"), 42);
    EXPECT_FALSE(Preferences::HasKey("NeverSaved"));
}

TEST_F(PreferencesTest, AnotherReaderOfTheFileIsNeverBlockedAndSeesCommittedValues) {
    Preferences::SetInt("v", 1);
    ASSERT_TRUE(Preferences::Save());

    sqlite3* reader = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(Preferences::FilePath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    auto readValue = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(reader, "SELECT value FROM prefs WHERE key='v'", -1, &st, nullptr);
        int value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        // An unfinalized statement would make the sqlite3_close at the end fail as busy.
        sqlite3_finalize(st);
        return value;
    };
    // The reader holds a read transaction open while the store writes.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    // BEGIN alone takes no snapshot in SQLite; the first SELECT does. This read therefore pins the
    // value 1 that the read after the save expects.
    EXPECT_EQ(readValue(), 1);
    Preferences::SetInt("v", 2);
    // The commit has to succeed while the reader's transaction is open, which SQLite allows with
    // write-ahead logging but not with a rollback journal.
    EXPECT_TRUE(Preferences::Save());
    EXPECT_EQ(readValue(), 1);  // its snapshot is stable
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(readValue(), 2);
    sqlite3_close(reader);
}

TEST_F(PreferencesTest, DamagedFileIsMovedAsideAndSavingStillWorks) {
    // The temporary stream closes at the end of this statement, so all 4096 bytes are on disk
    // before HasKey looks. They lack SQLite's file header and cannot be opened as a database.
    std::ofstream(Preferences::FilePath(), std::ios::binary) << std::string(4096, 'x');
    EXPECT_FALSE(Preferences::HasKey("any"));
    EXPECT_EQ(log.CountPrefix(dh::engine::LogLevel::Warning, "Preferences: "), 1u);
    EXPECT_TRUE(fs::exists(Preferences::FilePath() + ".corrupt"));
    Preferences::SetInt("k", 5);
    EXPECT_TRUE(Preferences::Save());
    Reopen();
    EXPECT_EQ(Preferences::GetInt("k"), 5);
}

TEST_F(PreferencesTest, UnwritableFolderKeepsValuesInMemoryAndSaveFails) {
    // Folders cannot be created under /proc, even by root, so the failure does not depend on who
    // runs the test.
    Device::SetPersistentDataPath("/proc/deckhand-no-such-folder");  // before the store opens
    Preferences::SetInt("k", 5);
    EXPECT_EQ(Preferences::GetInt("k"), 5);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_GE(log.CountPrefix(dh::engine::LogLevel::Error, "Preferences: "), 1u);
}

}  // namespace
