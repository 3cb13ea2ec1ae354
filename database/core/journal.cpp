/*
 * Gets journal entries and internal errors into their archives. Events on records are appended at
 * once, in the open transaction. The others are signed and queued, and reach the disk either in a
 * transaction of their own, by write_queued(), or at the end of another's, by append_queued() and
 * then end_appended(). What is still queued at logout is sent as messages, which a client that
 * calls inherit() puts in its own queue.
 */
#include "database/core/journal.h"

#include "database/core/session.h"
#include "framework/runtime/dates.h"
#include "records/core/ierr.h"
#include "records/core/lglg.h"

namespace db {
namespace {

/// Beyond this, as when the disk stays full, the oldest are dropped.
constexpr std::size_t longest_queue = 100'000;

void set_summary(LGLGRecord& entry, ByteView bytes) {
    const ByteSpan summary = entry.summary;
    std::ranges::copy(bytes.first(std::min(bytes.size(), summary.size())), summary.begin());
}

} // namespace

void Journal::sign(LGLGRecord& entry) const {
    const DateTime now = current_moment();
    entry.day = now.day;
    entry.time = now.time.get();
    entry.client = session_.client_id();
    entry.user = session_.user;
}

ErrorCode Journal::append(FourCharCode archive, ByteSpan record) {
    const Store store = session_.shared_store(archive);
    // With 41 records in the store the next id is 42. This holds only while no record is erased
    // from these archives, since the count would then lead to an id in use.
    const RecordId id = TRY_VALUE(store.count()) + 1;
    if (archive == LGLGRecord::archive_code)
        view_as<LGLGRecord>(record).number = id;
    return store.insert(id, record);
}

ErrorCode Journal::add_record_event(JournalEvent event, const Store& store, RecordId id, ByteView record) {
    if (!records_events)
        return ok;
    LGLGRecord entry;
    sign(entry);
    entry.event = to_underlying(event);
    entry.code = code_value(store.schema().code);
    entry.parameters[0] = id;
    set_summary(entry, record);
    return append(LGLGRecord::archive_code, writable_bytes_of(entry));
}

void Journal::queue(LGLGRecord entry, std::string_view text) {
    sign(entry);
    // One byte less than the field, so that text never fills it to the end.
    set_summary(entry, bytes_of(text.substr(0, sizeof entry.summary - 1)));
    queue(LGLGRecord::archive_code, bytes_of(entry));
}

void Journal::queue(IERRRecord entry) {
    const DateTime now = current_moment();
    entry.day = now.day;
    entry.time = now.time.get();
    entry.user = session_.user;
    queue(IERRRecord::archive_code, bytes_of(entry));
}

// Takes the record as it is. Inherited entries come straight here, and so keep the day, time and
// user of the client that left them.
void Journal::queue(FourCharCode archive, ByteView record) {
    if (queued_.size() == longest_queue)
        queued_.pop_front();
    queued_.push_back({archive, copy_of(record)});
    is_due_ = true;
}

// An entry that is left to others is its bare record: the size tells the journal.
void Journal::inherit() {
    static_assert(sizeof(LGLGRecord) != sizeof(IERRRecord));
    std::optional<std::string> left;
    // Taking a message removes it from the loop's way, whatever its size; one that matches neither
    // record is dropped.
    while (session_.presence->take_message(Presence::any_client, left).succeeded() && left) {
        if (left->size() == sizeof(LGLGRecord))
            queue(LGLGRecord::archive_code, bytes_of(*left));
        if (left->size() == sizeof(IERRRecord))
            queue(IERRRecord::archive_code, bytes_of(*left));
    }
}

void Journal::write_queued() {
    if (!is_due_)
        return;
    Storage& storage = session_.storage;
    ErrorCode result = storage.begin({});
    for (auto entry = queued_.begin(); result.succeeded() && entry != queued_.end(); ++entry)
        result = append(entry->archive, entry->record);
    // One failure undoes the whole attempt, and the queue is emptied only after a successful
    // commit, so an entry is neither lost nor written twice by a rollback.
    if (result.failed())
        storage.rollback();
    else if (storage.commit().succeeded())
        queued_.clear();
    // Cleared after a failure too: the next attempt waits for retry() or for a new entry.
    is_due_ = false;
}

ErrorCode Journal::append_queued() {
    appended_ = 0;
    for (Queued& entry : queued_) {
        TRY(append(entry.archive, entry.record));
        ++appended_;
    }
    return ok;
}

void Journal::end_appended(bool committed) {
    // Entries queued since append_queued() are at the back, beyond this number, and stay.
    if (committed)
        queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(appended_));
    appended_ = 0;
}

void Journal::bequeath() {
    for (const Queued& entry : queued_)
        if (session_.presence->send_message(Presence::any_client, text_of(entry.record)).failed())
            break;
    queued_.clear();
}

} // namespace db
