/*
 * Tells the clients of one database file about each other through byte locks and a small SQLite
 * file of lists. The locks are the truth about who is present and who holds a record; the lists
 * only add descriptions and messages. join() passes the gate, opens the lists and enrols, in that
 * order, so that no one gets in while another client has shut the gate.
 */
#include "database/engine/lock_file.h"
#include "database/engine/sqlite_engine.h"
#include "database/engine/sqlite_link.h"
#include "database/errors.h"

#include <unistd.h>

namespace db {
namespace {

using Stretch = LockFile::Stretch;

// Each record has a slot of bytes. Its lock starts at the slot's first byte and is as long as the holder's id, so one
// system call both refuses a lock and says who has it.
constexpr std::int64_t slot_size = last_client_id + 1;
// With 1024 bytes for each slot, a lock of at most 1023 bytes never reaches the next one. All
// slots together take 1024 * 2^51 = 2^61 bytes, which fits a signed 64-bit offset.
constexpr Stretch all_slots{LockFile::records_start, slot_size << ref_bits};

constexpr std::int64_t slot_of(Ref ref) { return all_slots.start + ref * slot_size; }

/// The lists are in a small database of their own, so that they work while another process writes the books.
class SqlitePresence final : public Presence {
public:
    ErrorCode join(const std::string& database_path) {
        TRY(locks_.open(database_path));
        TRY(pass_gate());
        const std::string path = database_path + "-clients";
        if (access(path.c_str(), F_OK) != 0)
            TRY(make_lists_file(database_path, path));
        ErrorCode result = open_lists(path);
        // Only a client that is alone may replace the file, as others would go on using the
        // deleted one. If there are others, the damage is reported as it is.
        if (result == ER_DATA_DAMAGED && exclude_others().succeeded()) {
            // The file is never synchronised, so a power cut can spoil it. It holds nothing that lasts.
            link_.close(SqliteLink::Checkpoint::No);
            unlink(path.c_str());
            TRY(make_lists_file(database_path, path));
            result = open_lists(path);
            TRY(admit_others());
        }
        return result;
    }

    ErrorCode lock(Ref ref) override {
        // The holder may let go between the refusal and the question who it was. Then
        // other_holder() gives 0 and the lock is tried again.
        while (TRY_VALUE(locks_.try_lock({slot_of(ref), id()})) == 0)
            if (const int holder = TRY_VALUE(other_holder(ref)); holder != 0)
                return holder;
        return 0;
    }

    ErrorCode unlock(Ref ref) override {
        // The whole slot, which covers a lock of any length.
        locks_.unlock({slot_of(ref), slot_size});
        return ok;
    }

    ErrorCode other_holder(Ref ref) override {
        std::optional<Stretch> held;
        TRY(locks_.find_other({slot_of(ref)}, held));
        return held ? static_cast<int>(held->length) : 0;
    }

    ErrorCode list_others_locks(std::vector<HeldLock>& locks) override {
        std::vector<Stretch> held;
        TRY(list_others(all_slots, held));
        // Reverses slot_of(): a lock of 7 bytes that starts 3072 bytes into the slots is record 3,
        // held by client 7.
        for (const Stretch& lock : held)
            locks.push_back({(lock.start - all_slots.start) / slot_size, static_cast<int>(lock.length)});
        return ok;
    }

    ErrorCode exclude_others() override {
        // Every client that has joined holds this byte in shared mode, so an exclusive lock
        // succeeds only for one that is alone, and then stops newcomers in pass_gate().
        const bool alone = TRY_VALUE(locks_.try_lock({LockFile::gate_byte})) == 1;
        return alone ? ok : failure(ER_DATABASE_BUSY, "altre postazioni sono collegate");
    }

    ErrorCode admit_others() override { return pass_gate(); }

private:
    SqlLink& link() override { return link_; }

    ErrorCode claim_id(int id) override { return locks_.try_lock({LockFile::clients_start + id}); }

    ErrorCode list_live_ids(std::vector<int>& ids) override {
        std::vector<Stretch> held;
        TRY(list_others({LockFile::clients_start, last_client_id + 1}, held));
        // The search finds only the locks of others, so its own id is added here. The result is
        // not sorted.
        ids = {id()};
        for (const Stretch& lock : held)
            ids.push_back(static_cast<int>(lock.start - LockFile::clients_start));
        return ok;
    }

    ErrorCode pass_gate() {
        const bool passed = TRY_VALUE(locks_.try_lock({LockFile::gate_byte}, LockFile::Mode::Shared)) == 1;
        return passed ? ok : failure(ER_DATABASE_BUSY, "un'altra postazione sta aggiornando l'archivio");
    }

    static ErrorCode make_lists_file(const std::string& database_path, const std::string& path) {
        // Only creates the file. The descriptor is closed before link_ opens it, so that SQLite's
        // locks are not lost.
        close(TRY_VALUE(open_side_file(database_path, path)));
        return ok;
    }

    ErrorCode open_lists(const std::string& path) {
        TRY(link_.open(path));
        TRY(link_.run("PRAGMA synchronous = OFF"));
        TRY(link_.run(
            "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY, description BLOB, removed INTEGER)"));
        TRY(link_.run("CREATE TABLE IF NOT EXISTS messages (number INTEGER PRIMARY KEY, client INTEGER, body BLOB)"));
        return enrol();
    }

    /// In ascending order.
    ErrorCode list_others(Stretch within, std::vector<Stretch>& held) {
        std::optional<Stretch> found;
        // Each question yields one lock, and the stretches before and after it are then searched
        // in the same way. If 100 bytes from 0 hold a lock at 40 of length 7, the next searches
        // are 40 bytes from 0 and 53 from 47. An empty stretch is not asked about, which also ends
        // the recursion.
        if (within.length > 0)
            TRY(locks_.find_other(within, found));
        if (!found)
            return ok;
        const std::int64_t after = found->start + found->length;
        TRY(list_others({within.start, found->start - within.start}, held));
        held.push_back(*found);
        return list_others({after, within.start + within.length - after}, held);
    }

    // Destroyed after link_, so the client's id stays claimed until its connection to the lists is
    // closed.
    LockFile locks_;
    SqliteLink link_;
};

} // namespace

ErrorCode join_sqlite(const std::string& database_path, std::unique_ptr<Presence>& presence) {
    auto joined = std::make_unique<SqlitePresence>();
    TRY(joined->join(database_path));
    presence = std::move(joined);
    return ok;
}

} // namespace db
