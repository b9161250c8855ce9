/*
 * Exercises KeyValueStore against real SQLite files in a temporary folder. The tests write through
 * the store, then look at the result through a second store, a raw SQLite connection or the file
 * system, so that what is on disk is checked and not just what one object remembers. Scopes matter
 * throughout: a store is closed by leaving its block before its file is inspected or opened again.
 * Damaged or foreign files are expected to end up beside the original with ".corrupt" added, while
 * a lock or an unusable path must only make calls return false and leave a log entry.
 */
#include "platform/data/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/data/Files.h"
#include "platform/engine/Log.h"
#include "support/FreshRunContext.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// temp must stay declared before file, whose initializer uses it. Tests that put a database there
// themselves create the "data" folder first; the others leave that to the store.
class KeyValueStoreTest : public ::testing::Test, public FreshRunContext {
protected:
    TempFolder temp;
    fs::path file = temp / "data" / "klo-store.db";
};

// Asks through a connection of its own. WAL mode is recorded in the database file, so it can still
// be seen after the store has closed.
std::string JournalMode(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    std::string mode;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // into mode first.
        mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return mode;
}

// A database at `file` made by running `sql`.
void MakeDatabase(const fs::path& file, const char* sql) {
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // message stays null on success, hence the guard before streaming it; sqlite3_free accepts
    // null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The first column of the first row `sql` gives in the database at `file`.
std::string Query(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string text;
    // Opening read-only keeps a missing file from being created, so the result is then an empty
    // string. The handle is closed on failure too, since SQLite usually allocates one even when
    // opening fails.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* column = sqlite3_column_text(statement, 0);
            text = column ? reinterpret_cast<const char*>(column) : "";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

}  // namespace

TEST_F(KeyValueStoreTest, KeepsIntegerEntriesUnderExactKeys) {
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("17"));
    EXPECT_TRUE(store.SetInt("17", 1));
    EXPECT_TRUE(store.SetInt("shirt_red_overlay", -5));
    // The second write to "17" replaces the 1, so a single entry with the value 3 remains.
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
    // The three refused kinds are an empty key, one with an embedded NUL and one a byte above the
    // longest accepted length of 1024. The trace shows the size because the keys themselves print
    // badly.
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
        // This has to be checked while the store is open: SQLite normally folds the WAL into the
        // database and deletes it when the last connection closes.
        EXPECT_TRUE(fs::exists(file.string() + "-wal"));
    }
    EXPECT_EQ(JournalMode(file), "wal");
    KeyValueStore again(file);
    EXPECT_TRUE(again.HasKey("trophy_gold_icon"));
}

// A process killed right after SetInt returned must find the entry in the next process.
TEST_F(KeyValueStoreTest, AnEntryOutlivesAKilledProcess) {
    // The fork comes before any store exists in this process, because an SQLite connection must
    // not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore store(file);
        if (!store.SetInt("star_gold_overlay", 1)) {
            // _exit skips destructors and exit handlers, so the child does not run the parent's
            // test cleanup, such as that of the temporary folder. Ending by signal is the one
            // outcome the parent accepts; exit code 1 means the write failed.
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
    // 4096 letters carry no SQLite header. The size check at the end shows that the file was moved
    // whole, not rewritten.
    std::ofstream(file, std::ios::binary) << std::string(4096, 'g');
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(store.SetInt("k", 1));
    EXPECT_TRUE(store.HasKey("k"));
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
    EXPECT_EQ(fs::file_size(file.string() + ".corrupt"), 4096u);
    EXPECT_TRUE(Log::Contains("moved aside"));
}

// A database whose "entries" is someone else's would fail every call, for ever: it is moved
// aside whole (the other data kept there) and a fresh store starts, which the next open keeps.
TEST_F(KeyValueStoreTest, AForeignEntriesTableIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        const char* sql;
        const char* foreignData;  // read back from the moved database
    };
    // Each schema breaks the expected shape in one way: other columns, no primary key, an extra
    // required column, a text value, or a view instead of a table. SQLite ignores case in names,
    // so ENTRIES is the same table as entries and is turned down for its value type, not its name.
    const Case cases[] = {
        {"another program's table",
         "CREATE TABLE entries (id INTEGER PRIMARY KEY, title TEXT NOT NULL);"
         "INSERT INTO entries VALUES (7, 'theirs')",
         "SELECT title FROM entries"},
        {"keys without a primary key",
         "CREATE TABLE entries (key TEXT, value INTEGER); INSERT INTO entries VALUES ('k', "
         "'theirs')",
         "SELECT value FROM entries"},
        {"a column more",
         "CREATE TABLE entries (key TEXT PRIMARY KEY, value INTEGER, note TEXT NOT NULL);"
         "INSERT INTO entries VALUES ('k', 1, 'theirs')",
         "SELECT note FROM entries"},
        {"text values under a capital name",
         "CREATE TABLE ENTRIES (key TEXT PRIMARY KEY, value TEXT);"
         "INSERT INTO ENTRIES VALUES ('k', 'theirs')",
         "SELECT value FROM entries"},
        {"a view",
         "CREATE TABLE things (a TEXT); INSERT INTO things VALUES ('theirs');"
         "CREATE VIEW entries AS SELECT a AS key, 1 AS value FROM things",
         "SELECT a FROM things"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder also removes the ".corrupt" file of the previous round, and clearing
        // the log keeps an old "moved aside" from satisfying this round's check.
        fs::remove_all(file.parent_path());
        Log::Clear();
        MakeDatabase(file, c.sql);
        {
            KeyValueStore store(file);
            EXPECT_FALSE(store.HasKey("trophy_gold_icon"));
            // Writing, reading and deleting are all tried, since a foreign table might allow some
            // of them and fail others.
            EXPECT_TRUE(store.SetInt("trophy_gold_icon", 1));
            EXPECT_EQ(store.GetInt("trophy_gold_icon"), 1);
            EXPECT_TRUE(store.DeleteKey("trophy_gold_icon"));
            EXPECT_TRUE(store.SetInt("trophy_gold_overlay", 1));
        }
        EXPECT_TRUE(Log::Contains("moved aside"));
        EXPECT_EQ(Query(file.string() + ".corrupt", c.foreignData), "theirs");
        // Cleared again so that the last check sees only what reopening logs.
        Log::Clear();
        KeyValueStore again(file);
        EXPECT_TRUE(again.HasKey("trophy_gold_overlay")) << "the fresh store is kept";
        EXPECT_FALSE(Log::Contains("moved aside"));
    }
}

// A table of our shape made without our options is used as it is.
TEST_F(KeyValueStoreTest, AnEntriesTableOfOurShapeIsKept) {
    // Names and types differ from the usual spelling only in case, which must not count as a
    // foreign table.
    MakeDatabase(file,
                 "CREATE TABLE entries (Key text PRIMARY KEY, Value integer);"
                 "INSERT INTO entries VALUES ('shirt_red_icon', 1)");
    KeyValueStore store(file);
    EXPECT_TRUE(store.HasKey("shirt_red_icon"));
    EXPECT_TRUE(store.SetInt("shirt_red_overlay", 1));
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

// The default file system of SQLite with its sleeps counted: a connection that waits for a lock
// sleeps through it, so a count of zero shows the store never waited.
class SleepCountingFiles {
public:
    SleepCountingFiles() {
        base = sqlite3_vfs_find(nullptr);
        counting = *base;
        counting.zName = "klo-sleep-counting";
        // A lambda without captures is needed for the C function pointer, which is why the counter
        // is static. It reports the full time as slept without sleeping, so a store that did wait
        // would fail the test quickly.
        counting.xSleep = [](sqlite3_vfs*, int microseconds) {
            ++sleeps;
            return microseconds;
        };
        // The 1 makes this the default file system, so the store picks it up without being told.
        // The destructor hands that role back to base.
        sqlite3_vfs_register(&counting, 1);
        sleeps = 0;
    }
    ~SleepCountingFiles() {
        sqlite3_vfs_unregister(&counting);
        sqlite3_vfs_register(base, 1);
    }
    static int Sleeps() { return sleeps; }

private:
    static inline int sleeps = 0;
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs counting{};
};

TEST_F(KeyValueStoreTest, ALockedStoreFailsTheWriteAtOnceAndRecovers) {
    SleepCountingFiles files;
    KeyValueStore store(file);
    // This write opens the database and sets its mode before the lock is taken. In WAL mode BEGIN
    // EXCLUSIVE keeps out other writers but not readers, which is why HasKey still answers below.
    ASSERT_TRUE(store.SetInt("before", 1));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(store.SetInt("during", 1));
    EXPECT_EQ(SleepCountingFiles::Sleeps(), 0) << "the store waited for the lock";
    EXPECT_TRUE(Log::Contains("storing a key failed"));
    EXPECT_TRUE(store.HasKey("before")) << "reading goes on beside the writer";
    EXPECT_FALSE(store.DeleteKey("before"));
    EXPECT_EQ(SleepCountingFiles::Sleeps(), 0) << "the store waited for the lock";
    EXPECT_TRUE(Log::Contains("deleting a key failed"));

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same store object succeeds once the lock is gone, so a failed write leaves its
    // connection usable.
    EXPECT_TRUE(store.SetInt("during", 1));
    EXPECT_TRUE(fs::exists(file)) << "a lock is not damage: nothing was moved aside";
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

TEST_F(KeyValueStoreTest, AStoreThatCannotBeOpenedAnswersNoAndLogs) {
    // A regular file in place of the folder makes the path impossible whatever the user's
    // permissions are.
    std::ofstream(temp / "blocker") << "a file where the folder should be";
    KeyValueStore store(temp / "blocker" / "klo-store.db");
    EXPECT_FALSE(store.Open());
    EXPECT_FALSE(store.SetInt("k", 1));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_TRUE(Log::Contains("cannot be opened"));
}

TEST_F(KeyValueStoreTest, TheDefaultStoreLivesInTheDataFolderOfTheRun) {
    // The folder must be set before the default constructor runs, as the store takes its path from
    // it. Reading the entry back through the explicit path then proves where it was written.
    AppFolders::SetDataFolder((temp / "appdata").string());
    {
        KeyValueStore store;
        EXPECT_TRUE(store.SetInt("k", 1));
        EXPECT_EQ(store.File(), temp / "appdata" / KeyValueStore::kFileName);
    }
    EXPECT_TRUE(KeyValueStore(temp / "appdata" / KeyValueStore::kFileName).HasKey("k"));
}
