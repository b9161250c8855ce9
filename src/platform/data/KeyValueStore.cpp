/*
 * Keeps integers under text keys in one SQLite table, opening the database at the first call that
 * needs it. A call on a key checks the key, goes through Open() and runs one prepared Statement; a
 * failed step goes to Report(). Open() settles the path and passes it to OpenAt(), which acts on
 * the verdict of Prepare() and replaces a damaged or foreign file through MoveAside(). Report()
 * takes that same route when damage shows up later. The connection, the path and the time of the
 * last attempt are shared by all of this, and a null db means closed.
 */
#include "platform/data/KeyValueStore.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/data/Files.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace {

// A steady clock never jumps when the wall clock is set, so the retry interval in Open() stays
// true.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool IsDamage(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // If this fails, statement stays null and code keeps the error. The binds and Step() then
        // do nothing, so callers need to check only the result of Step().
        code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE; }
    int Code() const { return code; }
    void BindText(int index, std::string_view text) {
        if (Ok()) {
            // The length is passed because a string_view need not end in NUL. SQLITE_TRANSIENT
            // makes SQLite take its own copy, so the text may go away after the bind.
            code = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
    }
    void BindInt(int index, std::int32_t value) {
        if (Ok()) {
            code = sqlite3_bind_int(statement, index, value);
        }
    }
    // SQLITE_ROW, SQLITE_DONE, or the failure (also kept in Code()).
    int Step() {
        if (!Ok()) {
            return code;
        }
        code = sqlite3_step(statement);
        return code;
    }
    std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(statement, column); }
    std::string ColumnText(int column) const {
        const auto* text = sqlite3_column_text(statement, column);
        // SQLite returns a null pointer for an SQL NULL, which a std::string cannot be built from.
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* statement = nullptr;
    int code = SQLITE_OK;
};

std::string Lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

void MoveFileAside(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) {
        return;
    }
    // A rename replaces an earlier file of the target name, so just the latest damaged copy is
    // kept. If it fails, the file is deleted instead, because the path must be free for the new
    // database.
    fs::rename(from, to, ec);
    if (ec) {
        fs::remove(from, ec);
    }
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

// With fixedFile set, Open() keeps this path instead of deriving one from the data folder.
KeyValueStore::KeyValueStore(fs::path theFile) : file(std::move(theFile)), fixedFile(true) {}

KeyValueStore::~KeyValueStore() {
    Close();
}

bool KeyValueStore::IsValidKey(std::string_view key) {
    return !key.empty() && key.size() <= kMaxKeyBytes && key.find('\0') == std::string_view::npos;
}

void KeyValueStore::Close() {
    if (db) {
        // Closing checkpoints the WAL into the database file.
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

bool KeyValueStore::Open() {
    if (db) {
        return true;
    }
    // Only a failed attempt starts the wait; after a plain Close() the store reopens at once. With
    // kRetrySeconds at 5, a failure at 100 s makes a call at 103 s return false without touching
    // the disk, and one at 105 s tries again.
    if (openFailed && SteadySeconds() - lastAttempt < kRetrySeconds) {
        return false;
    }
    lastAttempt = SteadySeconds();
    if (!fixedFile) {
        // Worked out again at each attempt, so a data folder changed while the store was closed
        // takes effect.
        file = fs::path(AppFolders::DataFolder()) / kFileName;
    }
    openFailed = !OpenAt(file);
    return !openFailed;
}

// The failure stays readable through sqlite3_errcode and sqlite3_errmsg.
bool KeyValueStore::Execute(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// Our table exactly: a text key as the only primary key, an integer value, nothing else.
// Another program's table of the same name (or a view or index so named) would fail every call.
bool HasOurShape(sqlite3* db) {
    Statement kind(db, "SELECT type FROM sqlite_master WHERE name = 'entries' COLLATE NOCASE");
    // The second Step() must find no further row: exactly one schema object may bear the name.
    // NOCASE matches SQLite, which ignores case in table names.
    if (kind.Step() != SQLITE_ROW || kind.ColumnText(0) != "table" || kind.Step() != SQLITE_DONE) {
        return false;
    }
    struct Column {
        std::string name;
        std::string type;
        std::int64_t key;
        bool operator==(const Column&) const = default;
    };
    std::vector<Column> columns;
    Statement info(db, "PRAGMA table_info(entries)");
    while (info.Step() == SQLITE_ROW) {
        // Columns 1, 2 and 5 of table_info are the name, the declared type and the 1-based place
        // in the primary key, 0 for a column outside it. Lowering the case lets "KEY TEXT" match
        // "key text".
        columns.push_back(
            {Lowered(info.ColumnText(1)), Lowered(info.ColumnText(2)), info.ColumnInt(5)});
    }
    // Without the check for SQLITE_DONE, a listing cut short by an error could be judged on the
    // columns read so far.
    return info.Code() == SQLITE_DONE &&
           columns == std::vector<Column>{{"key", "text", 1}, {"value", "integer", 0}};
}

}  // namespace

KeyValueStore::Readiness KeyValueStore::Prepare() {
    // These are the first statements to read the file, so one that is not a database already fails
    // here. The result is then Failed, and OpenAt() turns it into Damaged by looking at the error
    // code.
    if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=NORMAL")) {
        return Readiness::Failed;
    }
    Statement check(db, "PRAGMA quick_check");
    // quick_check yields the single row "ok" for a sound file and descriptions of problems
    // otherwise, so any other row means damage. A step that fails counts as damage only if its
    // code says so; a locked file gives Failed and is not moved aside.
    if (check.Step() != SQLITE_ROW || check.ColumnText(0) != "ok") {
        return check.Code() == SQLITE_ROW || IsDamage(check.Code()) ? Readiness::Damaged
                                                                    : Readiness::Failed;
    }
    Statement existing(db, "SELECT 1 FROM sqlite_master WHERE name = 'entries' COLLATE NOCASE");
    const int found = existing.Step();
    if (found == SQLITE_ROW) {
        return HasOurShape(db) ? Readiness::Ready : Readiness::Foreign;
    }
    // SQLITE_DONE means the name is free and the table can be created. Any other code is an error,
    // which says nothing about whether the table exists.
    if (found != SQLITE_DONE) {
        return Readiness::Failed;
    }
    return Execute(
               "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
               "WITHOUT ROWID")
               ? Readiness::Ready
               : Readiness::Failed;
}

bool KeyValueStore::OpenAt(const fs::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) {
        // The error is ignored here because a missing folder makes the open below fail, and that
        // is logged.
        fs::create_directories(path.parent_path(), ec);
    }
    // The first pass may move an unusable file aside; the second then creates a fresh one. The
    // limit of two keeps a path that stays unusable from looping forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int code =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (code != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and has to be
            // closed. db is null if not even the handle could be allocated.
            Log::Info("key-value store " + path.string() +
                      " cannot be opened: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
            Close();
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 0);  // a lock fails the call at once instead of waiting
        Readiness readiness = Prepare();
        if (readiness == Readiness::Failed && IsDamage(sqlite3_errcode(db))) {
            readiness = Readiness::Damaged;
        }
        if (readiness == Readiness::Ready) {
            return true;
        }
        if (readiness == Readiness::Failed) {
            Log::Info("key-value store " + path.string() +
                      " cannot be used: " + sqlite3_errmsg(db));
            Close();
            return false;
        }
        if (attempt == 0) {
            MoveAside(readiness == Readiness::Foreign
                          ? "its table \"entries\" is not a table of keys and integer values"
                          : "it is damaged or not a database");
        }
    }
    Log::Info("key-value store " + path.string() + " cannot be recreated");
    Close();
    return false;
}

void KeyValueStore::MoveAside(const std::string& why) {
    // The connection is closed before its files are renamed.
    Close();
    Log::Info("key-value store " + file.string() + ": " + why + "; moved aside to " +
              file.string() + ".corrupt, starting empty");
    const std::string base = file.string();
    MoveFileAside(base, base + ".corrupt");
    // SQLite finds these two files by the database's name, so left behind they would sit beside
    // the new database as if they were its own.
    MoveFileAside(base + "-wal", base + ".corrupt-wal");
    MoveFileAside(base + "-shm", base + ".corrupt-shm");
}

void KeyValueStore::Report(int code, const char* what) {
    // Copied first, since MoveAside() closes the connection that owns the message text.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (IsDamage(code)) {
        MoveAside(std::string(what) + " found damage (" + message + ")");
        // Reopens at once, ignoring the retry interval, and records the outcome for the next
        // Open(). The call that hit the damage is not repeated: it still reports failure, even
        // when the new store is ready.
        openFailed = !OpenAt(file);
        lastAttempt = SteadySeconds();
        return;
    }
    Log::Info("key-value store " + file.string() + ": " + what + " failed: " + message);
}

bool KeyValueStore::HasKey(std::string_view key) {
    return GetInt(key).has_value();
}

std::optional<std::int32_t> KeyValueStore::GetInt(std::string_view key) {
    // The key is tested first, so a refused key never opens or creates the database.
    if (!IsValidKey(key) || !Open()) {
        return std::nullopt;
    }
    Statement select(db, "SELECT value FROM entries WHERE key = ?1");
    select.BindText(1, key);
    const int code = select.Step();
    if (code == SQLITE_ROW) {
        const std::int64_t value = select.ColumnInt(0);
        return static_cast<std::int32_t>(value);
    }
    // SQLITE_DONE without a row just means there is no such key. A failed read also ends in
    // nullopt, so callers cannot tell the two apart.
    if (code != SQLITE_DONE) {
        Report(code, "reading a key");
    }
    return std::nullopt;
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t fallback) {
    return GetInt(key).value_or(fallback);
}

bool KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    if (!IsValidKey(key)) {
        Log::Info("key-value store: a key must have 1 to " + std::to_string(kMaxKeyBytes) +
                  " bytes and no NUL; not stored");
        return false;
    }
    if (!Open()) {
        return false;
    }
    Statement upsert(db,
                     "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    upsert.BindText(1, key);
    upsert.BindInt(2, value);
    // Outside an explicit transaction each statement commits by itself, so SQLITE_DONE means that
    // the value is committed.
    const int code = upsert.Step();
    if (code != SQLITE_DONE) {
        Report(code, "storing a key");
        return false;
    }
    return true;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    if (!IsValidKey(key) || !Open()) {
        return false;
    }
    Statement remove(db, "DELETE FROM entries WHERE key = ?1");
    remove.BindText(1, key);
    const int code = remove.Step();
    if (code != SQLITE_DONE) {
        Report(code, "deleting a key");
        return false;
    }
    // Also true when the key was not there, as a DELETE that matches no row still succeeds.
    return true;
}

bool KeyValueStore::DeleteAll() {
    if (!Open()) {
        return false;
    }
    Statement remove(db, "DELETE FROM entries");
    const int code = remove.Step();
    if (code != SQLITE_DONE) {
        Report(code, "deleting every key");
        return false;
    }
    return true;
}
