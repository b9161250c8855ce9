#include "platform/data/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/data/Files.h"
#include "platform/data/TempFolder.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    TempFolder temp;
    fs::path file = temp / "data" / "klo-store.db";
};

std::string JournalMode(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    std::string mode;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return mode;
}

}  // namespace

TEST_F(KeyValueStoreTest, KeepsIntegerEntriesUnderExactKeys) {
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("17"));
    EXPECT_TRUE(store.SetInt("17", 1));
    EXPECT_TRUE(store.SetInt("shirt_red_overlay", -5));
    EXPECT_TRUE(store.SetInt("17", 3));
    EXPECT_TRUE(store.HasKey("17"));
    EXPECT_EQ(store.GetInt("17"), 3);
    EXPECT_EQ(store.GetInt("shirt_red_overlay", 0), -5);
    EXPECT_FALSE(store.HasKey("17 ")) << "keys are compared exactly";
    EXPECT_FALSE(store.HasKey("SHIRT_RED_OVERLAY"));
    EXPECT_EQ(store.GetInt("missing", 42), 42);
    EXPECT_TRUE(store.DeleteKey("17"));
    EXPECT_FALSE(store.HasKey("17"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("shirt_red_overlay"));
}

TEST_F(KeyValueStoreTest, RefusesKeysItCannotStoreFaithfully) {
    KeyValueStore store(file);
    const std::string withNul("a\0b", 3);
    for (const std::string& key : {std::string(), withNul, std::string(1025, 'k')}) {
        SCOPED_TRACE(key.size());
        EXPECT_FALSE(store.SetInt(key, 1));
        EXPECT_FALSE(store.HasKey(key));
    }
    EXPECT_FALSE(store.HasKey("a")) << "a key with a NUL is not cut short";
    EXPECT_TRUE(store.SetInt(std::string(1024, 'k'), 1));
}

TEST_F(KeyValueStoreTest, EntriesOutliveTheStoreInWalMode) {
    {
        KeyValueStore store(file);
        ASSERT_TRUE(store.SetInt("trophy_gold_icon", 1));
        EXPECT_TRUE(fs::exists(file.string() + "-wal"));
    }
    EXPECT_EQ(JournalMode(file), "wal");
    KeyValueStore again(file);
    EXPECT_TRUE(again.HasKey("trophy_gold_icon"));
}

// A process killed right after SetInt returned must find the entry in the next process.
TEST_F(KeyValueStoreTest, AnEntryOutlivesAKilledProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore store(file);
        if (!store.SetInt("star_gold_overlay", 1)) {
            _exit(1);
        }
        kill(getpid(), SIGKILL);  // no destructor, no close, no checkpoint
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not store its entry";
    KeyValueStore store(file);
    EXPECT_TRUE(store.HasKey("star_gold_overlay"));
}

TEST_F(KeyValueStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndReplaced) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(4096, 'g');
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(store.SetInt("k", 1));
    EXPECT_TRUE(store.HasKey("k"));
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
    EXPECT_EQ(fs::file_size(file.string() + ".corrupt"), 4096u);
    EXPECT_TRUE(Log::Contains("moved aside"));
}

TEST_F(KeyValueStoreTest, ALockedStoreFailsTheWriteAndRecovers) {
    KeyValueStore store(file);
    ASSERT_TRUE(store.SetInt("before", 1));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(store.SetInt("during", 1));
    EXPECT_TRUE(Log::Contains("storing a key failed"));
    EXPECT_TRUE(store.HasKey("before")) << "reading goes on beside the writer";

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.SetInt("during", 1));
    EXPECT_TRUE(fs::exists(file)) << "a lock is not damage: nothing was moved aside";
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

TEST_F(KeyValueStoreTest, AStoreThatCannotBeOpenedAnswersNoAndLogs) {
    std::ofstream(temp / "blocker") << "a file where the folder should be";
    KeyValueStore store(temp / "blocker" / "klo-store.db");
    EXPECT_FALSE(store.Open());
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_TRUE(Log::Contains("cannot be opened"));
}

TEST_F(KeyValueStoreTest, TheDefaultStoreLivesInTheDataFolderOfTheRun) {
    AppFolders::SetDataFolder((temp / "appdata").string());
    {
        KeyValueStore store;
        EXPECT_TRUE(store.SetInt("k", 1));
        EXPECT_EQ(store.File(), temp / "appdata" / KeyValueStore::kFileName);
    }
    AppFolders::SetDataFolder("");
    EXPECT_TRUE(KeyValueStore(temp / "appdata" / KeyValueStore::kFileName).HasKey("k"));
}
