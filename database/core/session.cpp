/*
 * Opens stores and indexes as a company sees them, and ties transactions, locks and notices to the
 * client to the storage beneath. A company's separation flags decide whether an archive is its own
 * or shared. Each begin marks how long the list of changes is, so that an undone level drops its
 * own changes; commit leaves them to the level above. Once the storage is idle, settle tells the
 * listener of those that remain.
 */
#include "database/core/session.h"

#include "framework/runtime/windows_1252.h"
#include "records/archive_scope.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"

#include <utility>

namespace db {

DateTime current_moment() {
    const ClockFields callers = clock_fields();
    const DateTime now = DTNow();
    clock_fields() = callers;
    return now;
}

ErrorCode Session::read_separation_flags() {
    // The flags hold for one storage generation and one company. After a failed read the old marks
    // stay, so the next call tries again.
    if (separation_generation_ == storage.generation() && separation_company_ == company)
        return ok;
    ByteVector status;
    TRY(shared_store(SystemStatus::archive_code).read_bare(company, status));
    separation_flags_ = to_underlying(view_as<SystemStatus>(status).separation.get());
    separation_generation_ = storage.generation();
    separation_company_ = company;
    return ok;
}

ErrorCode Session::owner_of(const Archive& archive) {
    // An archive whose scope has no flag is decided without reading the status block.
    if (separation_flag(archive.schema.scope) != 0)
        TRY(read_separation_flags());
    return is_archive_per_company(archive.schema, separation_flags_) ? company : shared_owner;
}

/// Returns its code as a number; 0 if the company has none.
ErrorCode Session::find_first_warehouse() {
    // This archive must have no warehouse part of its own, or open_store would come back here for
    // its warehouse without end.
    Index by_code;
    TRY(open_index(TBMARecord::archive_code, TBMARecord::Key::by_code.number, by_code));
    Hit first;
    const ErrorCode result = by_code.read_first(by_code.all(), first);
    if (result.failed())
        return result == ER_NO_KEY ? 0 : result;
    return to_underlying(warehouse_from_code(view_as<TBMARecord>(first.record).code.view()));
}

ErrorCode Session::owner_for(const Archive& archive, int of_company) {
    if (of_company == company)
        return owner_of(archive);
    // Read anew at each call and kept out of the cached flags, which belong to the current
    // company.
    std::uint32_t flags = 0;
    if (separation_flag(archive.schema.scope) != 0) {
        ByteVector status;
        TRY(shared_store(SystemStatus::archive_code).read_bare(of_company, status));
        flags = to_underlying(view_as<SystemStatus>(status).separation.get());
    }
    return is_archive_per_company(archive.schema, flags) ? of_company : shared_owner;
}

ErrorCode Session::open_store(FourCharCode code, Store& store, Warehouse warehouse, int as_company) {
    const Archive* archive = catalogue.find(code);
    if (!archive)
        return ER_UNKNOWN_ARCHIVE;
    // A warehouse named by the caller wins, then the session's; the company's first one is looked
    // up only if the archive's records differ by warehouse.
    if (warehouse == Warehouse::Reference)
        warehouse = reference_warehouse;
    if (warehouse == Warehouse::Reference && !archive->layout.warehouse_part.empty())
        warehouse = static_cast<Warehouse>(TRY_VALUE(find_first_warehouse()));
    const int seen_by = as_company > 0 ? as_company : company;
    // Assigned last, so a failure on the way leaves the caller's store as it was.
    store = Store(storage, *archive, TRY_VALUE(owner_for(*archive, seen_by)), seen_by, warehouse);
    return ok;
}

ErrorCode Session::open_index(FourCharCode code, int key_number, Index& index, Warehouse warehouse, int as_company) {
    Store store;
    TRY(open_store(code, store, warehouse, as_company));
    const ArchiveKey* key = store.schema().find_key(key_number);
    if (!key)
        return ER_UNKNOWN_ARCHIVE;
    index = Index(store, *key);
    return ok;
}

ErrorCode Session::count_companies() { return shared_store(SystemStatus::archive_code).count(); }

ErrorCode Session::step(Cursor& cursor) {
    TRY(cursor.step());
    if (const Archive* rows = cursor.index().store().archive().rows)
        rows_in_hand[rows->code()].follow(cursor);
    return ok;
}

ErrorCode Session::begin() {
    // Pushed before anything can fail: the rollback that follows a failed begin pops this mark.
    changes_before_level_.push_back(changes_.size());
    // The level is opened all the same, already doomed, so that the rule's commit or rollback has
    // one to close.
    if (running_rule_ == RuleKind::Reading)
        return storage.begin_refused(failure(ER_BAD_CALL, "un controllo ha tentato di scrivere"));
    TRY(storage.begin(settings.writer_patience));
    if (storage.depth() > 1 || !polling.is_removed)
        return ok;
    // The connection itself is sound: reads go on until the program has closed its windows.
    return storage.doom(failure(ER_CONNECTION_LOST, "la postazione è stata scollegata"));
}

ErrorCode Session::commit() {
    const bool is_outermost = storage.depth() == 1;
    // The journal entries go into the outermost transaction, so they are stored or lost together
    // with the changes that they tell of.
    ErrorCode result = is_outermost && storage.status().succeeded() ? journal.append_queued() : ok;
    // Storage::commit rolls back by itself when it fails. The call to rollback below is for a
    // journal that could not be appended; doing both would close a level too many.
    if (result.succeeded())
        result = storage.commit();
    else
        storage.rollback();
    if (is_outermost)
        journal.end_appended(result.succeeded());
    if (result.failed()) {
        drop_level();
        return result;
    }
    // Only the mark goes. The changes stay in the list and now fall under the mark of the level
    // above.
    changes_before_level_.pop_back();
    if (storage.depth() == 0) {
        polling.saw_uncommitted = false;
        forget_shown_failure();
        journal.retry();
    }
    return ok;
}

void Session::rollback() {
    storage.rollback();
    drop_level();
}

void Session::drop_level() {
    changes_.resize(changes_before_level_.back());
    changes_before_level_.pop_back();
    // Undone work may use the same stamps again with other contents. The offset therefore jumps by
    // 16,777,217, more than one transaction is taken to advance a stamp.
    constexpr std::uint32_t beyond_any_transaction = 1 << 24;
    if (polling.saw_uncommitted)
        polling.stamp_offset += beyond_any_transaction + 1;
    if (storage.depth() == 0)
        polling.saw_uncommitted = false;
}

void Session::note_change(JournalEvent event, const Store& store, RecordId id, ByteView record) {
    if (settings.listener && tells_listener)
        changes_.push_back({store.schema().code, event, store.company(), id, copy_of(record)});
}

void Session::notify(ClientNotice notice, int sub_code, std::int32_t a, std::int32_t b) const {
    if (const ClientCallback callback = settings.callback)
        callback(notice, sub_code, a, b, 0);
}

void Session::settle() {
    if (!storage.is_idle())
        return;
    // The journal is written only if no failure is waiting. Of what goes wrong while it is
    // written, only a lost connection is shown.
    ErrorCode to_show = storage.take_failure();
    if (to_show.succeeded()) {
        journal.write_queued();
        if (storage.take_failure() == ER_CONNECTION_LOST)
            to_show = ER_CONNECTION_LOST;
    }
    if (to_show.succeeded() && changes_.empty())
        return;

    // The listener may call the database again, or log out. From here on the loop uses local
    // copies alone, and changes noted meanwhile start a new list.
    const std::vector<StoredChange> changes = std::exchange(changes_, {});
    const ChangeListener listener = settings.listener;
    // The same failure is not shown twice in a row, until forget_shown_failure or another failure
    // comes between.
    if (to_show.failed() && std::exchange(shown_failure_, to_show) != to_show)
        notify(ClientNotice::ShowError, 0, to_show.value(), code_value("BASE"_cc));
    for (const StoredChange& change : changes)
        if (listener)
            listener(change);
}

ErrorCode Session::lock(Ref ref, int& holder) {
    holder = 0;
    if (locks_.contains(ref))
        return ok;
    const ErrorCode result = presence->lock(ref);
    // A lock held elsewhere is a plain answer and bypasses watch, which would doom an open
    // transaction for it. A number other than 0 is the client that holds the lock.
    holder = TRY_VALUE(result == ER_RECORD_LOCKED ? result : storage.watch(result));
    if (holder != 0)
        return ER_RECORD_LOCKED;
    locks_.insert(ref);
    // Versions gathered under an earlier lock say nothing about the record as it is under this
    // one.
    copies_under_lock.erase(ref);
    // Whoever locks a record goes on to read it as it is now.
    storage.forget_reads();
    return ok;
}

ErrorCode Session::unlock(Ref ref) {
    copies_under_lock.erase(ref);
    // Unlocking a record that was not locked is ok and asks nobody. The entry leaves the set even
    // if the presence then fails.
    return locks_.erase(ref) == 0 ? ok : storage.watch(presence->unlock(ref));
}

ErrorCode Session::check_not_locked(Ref ref) {
    // A lock of this session is known from its own set, without asking the presence.
    if (is_in_rule() || locks_.contains(ref))
        return ok;
    return TRY_VALUE(storage.watch(presence->is_held_by_other(ref))) == 0 ? ok : ER_RECORD_LOCKED;
}

} // namespace db
