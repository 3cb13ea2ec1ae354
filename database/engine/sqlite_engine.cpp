/*
 * Runs a database held in one SQLite file, through one engine for existing files and another that
 * fills a new one. A write first takes its turn in the lock file, then begins its transaction, and
 * gives the turn back after a commit, a rollback or a failed start. New databases and copies grow
 * in a draft beside their destination, which publish() renames once the content is complete. Until
 * then a failure leaves nothing under the final name.
 */
#include "database/engine/sqlite_engine.h"

#include "database/engine/lock_file.h"
#include "database/engine/sqlite_link.h"
#include "database/errors.h"
#include "framework/runtime/system_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace db {
namespace {

constexpr std::int32_t application_id = code_value("MOXL"_cc);
// Has to be the same number as application_id, which recognise() compares. It is written out
// because an Sql can only be made from a constant.
constexpr Sql set_application_id = "PRAGMA application_id = 0x4D4F584C";

// If the turn does not come in this time, the engine closes without a checkpoint and the log stays
// for a later connection.
constexpr auto patience_to_close = 200ms;

ErrorCode file_failure(const std::string& path) {
    // Read before anything else, because building the message may change errno. For the same
    // reason callers come here straight after the call that failed.
    const int number = errno;
    return failure(number == ENOSPC ? ER_STORAGE_FAILED : error_from_errno(number),
                   path + ": " + std::strerror(number));
}

bool is_taken(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

/// A database file that is filled under a temporary name, and takes its own only when it is whole.
class DraftFile {
public:
    // After a successful publish() both steps do nothing: the link is closed and draft_path_ is
    // empty. Otherwise the connection has to go before its file is deleted.
    ~DraftFile() {
        link.close(SqliteLink::Checkpoint::IfLastConnection);
        if (!draft_path_.empty())
            unlink(draft_path_.c_str());
    }

    ErrorCode begin(const std::string& path) {
        std::error_code ignored;
        path_ = fs::absolute(path, ignored);
        // Only an early answer, before any work is done. What protects a file that appears later
        // is the rename in publish().
        if (is_taken(path_))
            return failure(ER_FILE_EXISTS, path_ + ": il file esiste già");
        // In the same folder as the final file, since a rename cannot cross file systems.
        std::string name = path_ + ".draft-XXXXXX";
        const int descriptor = mkostemp(name.data(), O_CLOEXEC);
        if (descriptor < 0)
            return file_failure(path_);
        // mkostemp is needed only for a unique, existing file, as SqliteLink::open() creates none.
        // The descriptor is closed before SQLite opens the file, because closing it later would
        // drop SQLite's locks.
        close(descriptor);
        draft_path_ = name;
        TRY(link.open(draft_path_));
        // A crash in mid-write can spoil only the draft, so the rollback journal need not reach
        // the disk. The content must, before the file gets its final name, hence the full
        // synchronisation.
        TRY(link.run("PRAGMA journal_mode = MEMORY"));
        return link.run("PRAGMA synchronous = FULL");
    }

    ErrorCode publish() {
        // The mode is stored in the file, so later connections find it in WAL. SQLite cannot
        // change it inside a transaction, so the content must be committed by now.
        TRY(link.run("PRAGMA journal_mode = WAL"));
        // Closing the last connection moves the log into the file, and the file alone is renamed.
        link.close(SqliteLink::Checkpoint::IfLastConnection);
        // If the name has been taken meanwhile, the log beside it belongs to that database and
        // must stay.
        if (!is_taken(path_)) {
            // The log of a deleted database of the same name would be played into this one.
            unlink((path_ + "-wal").c_str());
            unlink((path_ + "-shm").c_str());
        }
        TRY(rename_without_replacing());
        // Only now, so that after a failed rename the destructor still deletes the draft.
        draft_path_.clear();
        return sync_folder();
    }

    SqliteLink link;

private:
    ErrorCode rename_without_replacing() {
        if (renameat2(AT_FDCWD, draft_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0)
            return ok;
        // Some file systems, such as a backup's network share, lack that option.
        const bool renamed = errno == EINVAL && !is_taken(path_) && rename(draft_path_.c_str(), path_.c_str()) == 0;
        return renamed ? ok : file_failure(path_);
    }

    // The new name is an entry in the folder, and is sure to survive a power cut only once the
    // folder itself is synchronised. EINVAL means that the file system cannot do this for a
    // folder, and is accepted.
    ErrorCode sync_folder() {
        const int folder = open(fs::path(path_).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return file_failure(path_);
        const ErrorCode result = fsync(folder) == 0 || errno == EINVAL ? ok : file_failure(path_);
        close(folder);
        return result;
    }

    std::string path_;
    std::string draft_path_;
};

// SQLite before 3.51.3 can lose commits when one connection checkpoints while another writes. Checkpoints happen in a
// commit and in a close, so both take place only during the writer's turn.
class SqliteEngine final : public Engine {
public:
    ~SqliteEngine() override {
        if (!is_open_)
            return;
        // Ends an open transaction and gives back its turn before a new turn is awaited for the
        // checkpoint.
        rollback();
        if (locks_.wait_for_turn(patience_to_close).succeeded())
            link_.close(SqliteLink::Checkpoint::IfLastConnection);
    }

    ErrorCode open(const std::string& path) {
        std::error_code error;
        // Resolves links, so that every route to the file leads to the same lock file and client
        // list.
        path_ = fs::canonical(path, error);
        if (error || !fs::is_regular_file(path_, error))
            return failure(ER_DATABASE_UNREACHABLE, path + ": " + (error ? error.message() : "non è un file"));
        TRY(link_.open(path_));
        TRY(recognise());
        TRY(locks_.open(path_));
        // Set before the settings below, so that the destructor closes in its orderly way even if
        // one of them fails.
        is_open_ = true;
        TRY(link_.run("PRAGMA synchronous = FULL"));
        // A negative size is in KiB: 65536 KiB are 64 MiB. The log limit below is in bytes:
        // 16777216 are 16 MiB.
        TRY(link_.run("PRAGMA cache_size = -65536"));
        TRY(link_.run("PRAGMA temp_store = MEMORY"));
        return link_.run("PRAGMA journal_size_limit = 16777216");
    }

    /// Answered at once, as every statement on a file; sent, so that the next wait counts as the one a server needs.
    ErrorCode begin_snapshot() override { return link_.send("BEGIN"); }

    // What ahead() sends runs inside the new transaction, before the wait, so that on a server it
    // would share the round trip of BEGIN.
    ErrorCode begin_write(std::chrono::milliseconds patience, const SendAhead& ahead) override {
        TRY(locks_.wait_for_turn(patience));
        has_turn_ = true;
        ErrorCode result = link_.send("BEGIN IMMEDIATE");
        if (result.succeeded() && ahead)
            result = ahead();
        if (result.succeeded())
            result = link_.wait();
        if (result.failed())
            end_turn();
        return result;
    }

    ErrorCode commit() override {
        // If this fails the turn is kept, and the caller must call rollback() to give it back.
        TRY(link_.run("COMMIT"));
        end_turn();
        return ok;
    }

    void rollback() override {
        // After some failures SQLite has rolled back by itself.
        if (link_.in_transaction())
            static_cast<void>(link_.run("ROLLBACK"));
        // Does nothing without a turn, so a rollback after a commit or a second one does no harm.
        end_turn();
    }

    void end_snapshot() override {
        if (link_.in_transaction())
            static_cast<void>(link_.send("ROLLBACK"));
    }

    ErrorCode join(std::unique_ptr<Presence>& presence) override { return join_sqlite(path_, presence); }

    ErrorCode keep_copy_aside() override {
        std::string name;
        // Finds the first free number: if the copy ending in 1 exists, the next round tries 2.
        for (int number = 1; name.empty() || is_taken(name); ++number)
            name = path_ + ".before-upgrade-" + std::to_string(number);
        DraftFile copy;
        TRY(copy.begin(name));
        TRY(link_.copy_into(copy.link));
        return copy.publish();
    }

    ErrorCode copy_pages_into(const std::string& path) override {
        DraftFile copy;
        TRY(copy.begin(path));
        TRY(link_.copy_into(copy.link));
        return copy.publish();
    }

    ErrorCode verify(std::vector<std::string>& faults) override {
        // A sound database answers with the single row "ok", otherwise each row describes a fault.
        // Faults found are not a failure of the call.
        return link_.run("PRAGMA integrity_check", {}, [&](const SqlRow& row) {
            if (row.bytes(0) != "ok")
                faults.emplace_back(row.bytes(0));
        });
    }

private:
    SqlLink& link() override { return link_; }
    bool joins_bytes_as_text() const override { return true; }

    ErrorCode recognise() {
        std::int64_t found = 0;
        const ErrorCode result =
            link_.run("PRAGMA application_id", {}, [&](const SqlRow& row) { found = row.integer(0); });
        // A file that is not SQLite's fails the query but goes on with found at 0, so it is
        // reported as ER_NOT_A_DATABASE and not as damaged. Other failures, such as a busy file,
        // are returned as they are.
        if (result.failed() && !link_.met_foreign_file())
            return result;
        return found == application_id ? ok : failure(ER_NOT_A_DATABASE, path_ + ": non è un archivio di Moxal");
    }

    void end_turn() {
        if (std::exchange(has_turn_, false))
            locks_.end_turn();
    }

    std::string path_;
    // Declared before link_ and so destroyed after it: the connection is closed while the lock
    // file is still open.
    LockFile locks_;
    SqliteLink link_;
    bool is_open_ = false;
    bool has_turn_ = false;
};

// The whole life of this engine is one transaction, begun in create() and ended by commit(), which
// also closes the link. So begin_write() has nothing to begin, and rollback() leaves the work to
// the draft's destructor, which deletes the file.
class NewSqliteEngine final : public Engine {
public:
    ErrorCode create(const std::string& path) {
        TRY(draft_.begin(path));
        TRY(link().run("PRAGMA cache_size = -65536"));
        TRY(link().run("BEGIN"));
        TRY(link().run(set_application_id));
        TRY(link().run("CREATE TABLE records (ref INTEGER PRIMARY KEY, data BLOB NOT NULL)"));
        // WITHOUT ROWID stores the ref in the tree of the key itself, so finding it takes one
        // search instead of two.
        TRY(link().run("CREATE TABLE keys (entry BLOB PRIMARY KEY, ref INTEGER NOT NULL) WITHOUT ROWID"));
        return link().run("CREATE TABLE facts (name BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL)");
    }

    ErrorCode begin_snapshot() override { return ER_UNSUPPORTED; }
    ErrorCode begin_write(std::chrono::milliseconds, const SendAhead&) override { return ok; }

    ErrorCode commit() override {
        TRY(link().run("COMMIT"));
        return draft_.publish();
    }

    void rollback() override {}
    ErrorCode join(std::unique_ptr<Presence>&) override { return ER_UNSUPPORTED; }

private:
    SqlLink& link() override { return draft_.link; }
    bool joins_bytes_as_text() const override { return true; }

    DraftFile draft_;
};

} // namespace

ErrorCode open_sqlite(const std::string& path, std::unique_ptr<Engine>& engine) {
    auto opened = std::make_unique<SqliteEngine>();
    TRY(opened->open(path));
    // The caller's pointer changes only on success.
    engine = std::move(opened);
    return ok;
}

ErrorCode create_sqlite(const std::string& path, std::unique_ptr<Engine>& engine) {
    auto created = std::make_unique<NewSqliteEngine>();
    TRY(created->create(path));
    engine = std::move(created);
    return ok;
}

} // namespace db
