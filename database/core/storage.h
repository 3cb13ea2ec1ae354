// An engine with nested transactions, which keep what they rewrite in memory and write it once, at the commit.
#pragma once

#include "database/core/names.h"
#include "database/errors.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace db {

/// New records, deletions and key entries go to the engine at once, under savepoints. Rewritten records and all facts
/// wait in *cells*: counters and balances change with every request, and on PostgreSQL each rewrite of a row within one
/// transaction is slower than the one before.
///
/// What a transaction or a snapshot looks up by key, or reads by id, is kept until a write in its range or to its
/// record, and any rollback drops it all; the next request takes what belongs to stores whose state has not moved.
class Storage {
public:
    explicit Storage(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

    Engine& engine() { return *engine_; }

    // Every begin opens a level, even one that fails, and commit() or rollback() closes it, whatever the result.

    ErrorCode begin(std::chrono::milliseconds patience);
    /// Opens a level in which everything fails.
    ErrorCode begin_refused(ErrorCode reason);
    ErrorCode commit();
    void rollback();

    std::size_t depth() const { return levels_.size(); }
    bool is_idle() const { return levels_.empty() && snapshots_ == 0; }

    /// While it lives, reads see the database at one moment.
    class Snapshot {
    public:
        explicit Snapshot(Storage& storage, bool needed = true);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        Storage* storage_ = nullptr;
    };

    /// Moves whenever what was read earlier may have changed by this connection's doing, or must be read afresh.
    std::uint64_t generation() const { return generation_; }
    void forget_reads() { ++generation_; }

    /// The failure that has doomed the open transaction or the connection, or ok.
    ErrorCode status() const { return is_lost_ ? ER_CONNECTION_LOST : doom_; }
    /// Passes a result through. A failure dooms the open transaction, and one of the engine is kept to be shown.
    ErrorCode watch(ErrorCode result);
    /// Dooms the open transaction, and nothing else.
    ErrorCode doom(ErrorCode reason);
    ErrorCode damaged(std::string_view what) { return watch(failure(ER_DATA_DAMAGED, what)); }
    /// The first engine failure since the last call, whose reason becomes last_error_text() again; or ok.
    ErrorCode take_failure();

    enum class Keep { No, ForTransaction };
    ErrorCode read_record(Ref ref, ByteVector& data, Keep keep = Keep::No);
    ErrorCode list_records(Ref from, Ref to, int limit, const Engine::RecordReader& reader);
    ErrorCode insert_record(Ref ref, ByteView data);
    ErrorCode rewrite_record(Ref ref, ByteView data);
    ErrorCode erase_record(Ref ref);

    ErrorCode list_keys(const NameRange& range, Page page, const Engine::KeyReader& reader);
    ErrorCode list_filed_records(const NameRange& range, int limit, const Engine::FiledReader& reader);
    ErrorCode count_keys(const NameRange& range);

    /// Sends a lookup that list_keys, or list_filed_records with `page.limit`, will make, without waiting for it.
    /// wait_for_lookups() then waits once for all those sent, which are then answered from memory as if each had been
    /// made. Outside a transaction or a snapshot nothing is kept, and nothing is sent.
    ErrorCode send_lookup(const NameRange& range, Page page, bool with_records);
    bool keeps_lookups() const { return depth() > 0 || snapshots_ > 0; }
    /// Sends the reads of these facts, which read_facts() then finds in memory once wait_for_lookups() has waited.
    ErrorCode send_fact_reads(std::span<const std::string> names);
    ErrorCode wait_for_lookups();
    ErrorCode insert_key(std::string_view entry, Ref ref);
    ErrorCode erase_key(std::string_view entry);
    ErrorCode erase_keys(const NameRange& range);

    /// Makes the records and their entries, which land in `range`, in a few statements whatever their number.
    ErrorCode insert_derived_records(const DerivedRecords& records, const NameRange& range);
    /// Erases the entries in the range and the records they name: these are those of `refs`.
    ErrorCode erase_filed_records(const NameRange& range, std::span<const Ref> refs);

    // An empty fact and an absent one are the same.

    using Facts = std::map<std::string, ByteVector>;
    ErrorCode read_fact(const std::string& name, ByteVector& value);
    ErrorCode read_facts(std::span<const std::string> names, const Engine::NamedReader& reader);
    ErrorCode list_facts(const std::string& prefix, Facts& facts);
    ErrorCode set_fact(const std::string& name, ByteView value);
    /// The value can be changed in place until a level is opened or closed.
    ErrorCode edit_fact(const std::string& name, ByteVector*& value);
    /// As edit_fact, for a value that the caller writes whole: what it held before is not read.
    ErrorCode replace_fact(const std::string& name, ByteVector*& value);
    ErrorCode erase_facts(const std::string& prefix);

    /// Reads the state of every store, which the checks and the postings of a request read one store at a time, in one
    /// wait that a snapshot may share with its beginning. A write transaction reads them with its turn.
    ErrorCode read_store_states_ahead();

    /// Writes the cells out if they have become many and no inner level could still undo them.
    ErrorCode relieve();

    /// The writer's turns so far: from the moment this connection had the turn to the answer of its commit or the
    /// end of its rollback, and the waits for the server in between; of the time held, that from sending the last
    /// writes to the answer of the commit, which the next writer's turn follows.
    struct Turns {
        std::uint64_t count = 0;
        std::uint64_t waits = 0;
        std::chrono::nanoseconds held{};
        std::chrono::nanoseconds committing{};
    };
    const Turns& turns() const { return turns_; }

private:
    struct Cell {
        enum class State { Unknown, Clean, Dirty };

        State state = State::Unknown;
        ByteVector value;
        std::size_t saved_at = 0; ///< the depth of the innermost level that can restore it
    };

    struct Undo {
        Cell* cell;
        Cell before;
    };

    /// A key lookup made in this transaction or snapshot, with what the engine answered. A record that the
    /// transaction has rewritten since is taken from its cell when the lookup is answered again.
    struct Lookup {
        struct Found {
            std::string entry;
            Ref ref;
            std::string data;
        };

        std::string from, to;
        Page page;
        bool with_records;
        std::vector<Found> found;
        /// The requests since one last asked for it: 0 when this transaction or snapshot made or answered it. What
        /// the last two did not ask for is not carried on, so that what is carried stays as small as what a request
        /// reads, not as large as all that a login has read.
        int idle = 0;
    };

    /// A record as the engine gave it, and the requests since one asked for it (as Lookup::idle).
    struct ReadRecord {
        std::string data;
        int idle = 0;
    };

    /// A part or a counted range carried from an earlier request.
    struct CarriedFact {
        ByteVector value;
        int idle = 0;
    };

    /// Sent and not yet waited for. A write in the range of one makes it stale: it is then not kept.
    struct SentLookup {
        Lookup lookup;
        bool is_stale = false;
    };

    /// A fact sent for and not yet waited for. Stale once the cells have been written, which may have changed it.
    struct SentFact {
        std::string name;
        ByteVector value;
        bool is_stale = false;
    };

    /// What a snapshot or a committed transaction that read the state of every store found, kept for the next
    /// transaction or snapshot that does: it takes what belongs to stores whose state is still the same, for nothing
    /// has changed them since.
    struct Carried {
        std::map<std::uint32_t, ByteVector> states; ///< by store number, empty where a store has none
        std::map<std::string, std::vector<Lookup>, std::less<>> lookups;
        std::unordered_map<Ref, ReadRecord> records;
        std::map<std::string, CarriedFact> facts; ///< parts and counted ranges
    };

    struct Level {
        std::size_t first_undo;
        bool has_savepoint = false; ///< made only when the level first writes to the engine
    };

    Cell& save(Cell& cell);
    void hand_undo_to_parent();
    const Cell* known_record(Ref ref) const;
    ErrorCode load_facts(std::span<const std::string> names);
    ErrorCode send_store_states();
    ErrorCode prepare_engine_write();
    ErrorCode write_cells();
    void end_transaction();

    /// Marks the one found as asked for.
    Lookup* kept_lookup(const NameRange& range, Page page, bool with_records);
    /// Whether the same lookup has been sent and is still to be answered.
    bool is_sent(const NameRange& range, Page page, bool with_records) const;
    void keep_lookup(Lookup lookup);
    bool answer_from_keys(const NameRange& range, int limit, const Engine::FiledReader& reader);
    /// Drops those that an entry written in that range could answer otherwise.
    void drop_lookups(const NameRange& range);
    void drop_lookups_of(Ref ref);
    void drop_all_lookups();
    void forget_found(const Lookup& lookup);
    void forget_sent_lookups();
    void keep_read_record(Ref ref, std::string_view data, int idle = 0);
    bool has_all_store_states() const;
    ByteVector store_state_of(std::uint32_t store) const;
    std::optional<Carried> reads_to_carry();
    void carry_reads();
    void take_carried_reads();

    std::unique_ptr<Engine> engine_;
    std::vector<Level> levels_;
    std::vector<Undo> undo_;
    std::unordered_map<Ref, Cell> records_;
    std::map<std::string, Cell> facts_;
    /// The facts under these prefixes are all in cells: a name without one is absent.
    std::vector<std::string> whole_prefixes_;
    std::vector<std::unique_ptr<SentLookup>> sent_lookups_;
    std::vector<std::unique_ptr<SentFact>> sent_facts_;
    /// How a kept lookup is asked for again: its range, its page and whether it brought the records.
    using LookupKey = std::tuple<std::string, std::string, int, int, bool>;
    /// Those of one group, found by their key; of equal keys the one kept first comes first.
    using KeptLookups = std::multimap<LookupKey, Lookup>;

    /// By the store and key that their range lies in; ranges wider than one key are under the empty group.
    std::map<std::string, KeptLookups, std::less<>> lookups_;
    std::size_t lookup_count_ = 0;
    /// How many kept lookups with records found each record: one that none found needs no search when it changes.
    /// It may count one too many, never too few.
    std::unordered_map<Ref, int> found_refs_;
    /// By Ref, as the engine gave them in this transaction or snapshot, by id or with a lookup. A record that the
    /// transaction rewrites is in a cell, which comes first.
    std::unordered_map<Ref, ReadRecord> read_records_;

    std::optional<Carried> carried_;
    /// The records that every request reads (the status blocks), as read_record has been told: read with the turn.
    std::vector<Ref> status_refs_;
    /// Facts carried from the last request for stores that nobody has changed since: read_facts takes one into the
    /// cells when it is asked for.
    std::map<std::string, CarriedFact> carried_facts_;
    /// The stores whose state had moved, since it was carried, when reads were last taken.
    std::set<std::uint32_t> moved_by_others_;
    int snapshots_ = 0;
    bool is_writer_ = false;
    std::uint64_t generation_ = 1;
    Turns turns_;
    std::chrono::steady_clock::time_point turn_began_;
    std::uint64_t waits_at_turn_ = 0;

    ErrorCode doom_;
    bool is_lost_ = false;
    ErrorCode unshown_failure_;
    std::string unshown_reason_;
};

} // namespace db
