// All that lives from a login to its logout.
#pragma once

#include "database/connection.h"
#include "database/core/journal.h"
#include "database/core/rows_in_hand.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"

#include <set>
#include <typeindex>

namespace db {

/// What the program has asked of a connection. It outlasts a login.
struct ClientSettings {
    ClientCallback callback;
    ChangeListener listener;
    std::chrono::milliseconds writer_patience{10'000};
};

/// Reads the clock, and leaves the clock fields to the code that called the database.
DateTime current_moment();

class Session {
public:
    Session(std::unique_ptr<Engine> engine, const Definition& definition, const ClientSettings& settings)
        : definition(definition), settings(settings), storage(std::move(engine)), catalogue(definition) {}

    const Definition& definition;
    const ClientSettings& settings;
    Storage storage;
    Catalogue catalogue;
    std::unique_ptr<Presence> presence; ///< none while a database is being made or checked
    Journal journal{*this};

    std::string database_name;
    int company = 1;
    RecordId user = 1;
    Warehouse reference_warehouse = Warehouse::Reference;
    bool tells_listener = true;
    ClientSessionRecord description; ///< of this client, for the others

    std::map<QRMScanHandle, Cursor> scans;
    QRMScanHandle last_scan = 0;

    std::map<FourCharCode, RowsInHand> rows_in_hand; ///< by row archive

    /// What the posting rules keep from one request to the next, one of each type; it ends with the login.
    template <class Cache>
    Cache& rule_cache() {
        std::shared_ptr<void>& slot = rule_caches_[std::type_index(typeid(Cache))];
        if (!slot)
            slot = std::make_shared<Cache>();
        // The slot of a type holds only that type.
        return *static_cast<Cache*>(slot.get());
    }

    /// By store: those written before their record existed.
    std::map<std::uint32_t, ByteVector> held_notes;

    // By Ref: what the caller's copies of the status blocks held before it changed them.
    std::map<Ref, ByteVector> handed_out;
    std::map<Ref, ByteVector> read_by_request;
    /// By Ref, of a record with counters whose lock this session holds: each version of it that the session was
    /// given or sent since it took the lock.
    std::map<Ref, std::vector<ByteVector>> copies_under_lock;

    /// What the catalogue request remembers from one time to the next.
    struct Polling {
        std::vector<CatalogEntry> entries;
        std::vector<int> client_ids;
        bool saw_uncommitted = false;
        std::uint32_t stamp_offset = 0; ///< keeps a stamp that was seen and then undone from being seen again
        /// Another client has removed this one: it may no longer write. Learnt here rather than at every write,
        /// which would wait for the server under the writer's lock.
        bool is_removed = false;
    } polling;

    int client_id() const { return presence ? presence->id() : 0; }

    // Stores

    /// As the current company sees it, or another company when one is named.
    ErrorCode open_store(FourCharCode code, Store& store, Warehouse warehouse = Warehouse::Reference,
                         int as_company = 0);
    ErrorCode open_index(FourCharCode code, int key_number, Index& index, Warehouse warehouse = Warehouse::Reference,
                         int as_company = 0);
    ErrorCode owner_of(const Archive& archive);
    /// Of the store of the archive that this company sees, by its own separation flags.
    ErrorCode owner_for(const Archive& archive, int of_company);
    /// Of one of the core archives that all companies share.
    Store shared_store(FourCharCode code) { return {storage, *catalogue.find(code), shared_owner, company}; }
    /// The id of the current company's SYST or TBXF, or of CMMN.
    RecordId block_id(const Store& block) const { return block.schema().numbering == Numbering::Single ? 1 : company; }
    ErrorCode count_companies();
    /// The code of the company's first warehouse as a number; 0 if the company has none.
    ErrorCode find_first_warehouse();

    /// Takes a scan to its next record.
    ErrorCode step(Cursor& cursor);

    // Transactions. Every begin needs its commit or its rollback, even if it fails.

    ErrorCode begin();
    ErrorCode commit();
    void rollback();

    /// Runs the work as one transaction, and returns its result.
    template <class Work>
    ErrorCode write(const Work& work) {
        const std::size_t depth = storage.depth();
        const Unwinder unwinder{*this, depth};
        TRY(begin());
        const int result = TRY_VALUE(work());
        TRY(commit());
        return result;
    }

    /// The listener hears of it if the transaction commits.
    void note_change(JournalEvent event, const Store& store, RecordId id, ByteView record);

    /// Ends every call. Once no transaction is open it writes the queued journal entries, shows an engine's failure and
    /// tells the listener; the program may log out meanwhile.
    void settle();
    void notify(ClientNotice notice, int sub_code = 0, std::int32_t a = 0, std::int32_t b = 0) const;
    /// Lets a failure that was shown already be shown again.
    void forget_shown_failure() { shown_failure_ = ok; }

    // Rules

    enum class RuleKind { None, Reading, Writing };

    /// While it lives, calls come from a rule.
    class RuleScope {
    public:
        RuleScope(Session& session, RuleKind kind) : session_(session), outer_(session.running_rule_) {
            session.running_rule_ = outer_ == RuleKind::Reading ? outer_ : kind;
        }
        ~RuleScope() { session_.running_rule_ = outer_; }
        RuleScope(const RuleScope&) = delete;
        RuleScope& operator=(const RuleScope&) = delete;

    private:
        Session& session_;
        RuleKind outer_;
    };

    bool is_in_rule() const { return running_rule_ != RuleKind::None; }

    // Locks

    const std::set<Ref>& locks() const { return locks_; }
    ErrorCode lock(Ref ref, int& holder);
    ErrorCode unlock(Ref ref);
    /// ER_RECORD_LOCKED if another client holds it, unless a rule asks.
    ErrorCode check_not_locked(Ref ref);

private:
    struct Unwinder {
        ~Unwinder() {
            while (session.storage.depth() > depth)
                session.rollback();
        }

        Session& session;
        std::size_t depth;
    };

    ErrorCode read_separation_flags();
    void drop_level();

    std::map<std::type_index, std::shared_ptr<void>> rule_caches_;
    std::set<Ref> locks_;
    RuleKind running_rule_ = RuleKind::None;
    std::vector<StoredChange> changes_;
    std::vector<std::size_t> changes_before_level_;
    ErrorCode shown_failure_;

    std::uint32_t separation_flags_ = 0;
    std::uint64_t separation_generation_ = 0;
    int separation_company_ = 0;
};

} // namespace db
