// The entries that the program itself makes in the two journals.
#include "database/core/client.h"
#include "records/core/ierr.h"
#include "records/core/lglg.h"

using namespace db;

namespace {

/// For a call that cannot fail, and has nothing to do without a session.
template <class Work>
void if_logged_in(const Work& work) {
    if (const auto session = current_session()) {
        work(*session);
        // Settling comes after the work, so that it covers what the work has just queued or
        // changed.
        session->settle();
    }
}

} // namespace

// Copies the arguments into a record and queues it in the session's journal. Nothing is returned,
// and without a session the entry is dropped.
void QRMAdd2Journal(FourCharCode event, std::uint32_t code, std::int32_t first, std::int32_t second, std::int32_t third,
                    std::string_view text) {
    LGLGRecord entry;
    entry.event = static_cast<std::int32_t>(event);
    entry.code = code;
    entry.parameters = {first, second, third};
    if_logged_in([&](Session& session) { session.journal.queue(entry, text); });
}

void QRMAdd_Internal_Err(FourCharCode tag, ErrorCode error, std::int32_t number, std::string_view text) {
    IERRRecord entry;
    entry.tag = tag;
    entry.error = error.value();
    entry.number = number;
    entry.text = text;
    if_logged_in([&](Session& session) { session.journal.queue(entry); });
}

ErrorCode QRMDelAdminJourn() {
    return with_transaction([](Session& session) {
        // The archive is the shared one for error entries, and each entry is erased with the
        // record just read. All of it runs in one transaction.
        const Store errors = session.shared_store(IERRRecord::archive_code);
        return errors.for_each([&](const Hit& entry) { return errors.erase(entry.id, entry.record); });
    });
}

// The entries are numbered from 1 without gaps, and the next one takes the count plus one: those that stay move up.
ErrorCode QRMDelAdminJourn(std::int32_t printed) {
    return with_transaction([printed](Session& session) {
        const Store errors = session.shared_store(IERRRecord::archive_code);
        // The entries are copied out first because the steps below erase and insert in the same
        // store that is being read.
        std::vector<Hit> entries;
        TRY(errors.for_each([&](Hit& entry) {
            entries.push_back(std::move(entry));
            return ok;
        }));
        // Everything is erased before anything is put back, so that a moved entry cannot meet an
        // old one under its new number. With entries 1 to 5 and 3 printed, 4 returns as 1 and 5 as
        // 2.
        for (const Hit& entry : entries)
            TRY(errors.erase(entry.id, entry.record));
        for (const Hit& entry : entries)
            if (entry.id > printed)
                TRY(errors.insert(entry.id - printed, entry.record));
        return ErrorCode(ok);
    });
}

ErrorCode QRMGetDBStatus(FourCharCode archive, int, std::int32_t& count) {
    // The store's count goes out through the parameter and the result is plain ok. On failure the
    // parameter keeps its former value.
    count = TRY_VALUE(
        with_store(archive, Warehouse::Reference, [](Session&, const Store& store) { return store.count(); }));
    return ok;
}

void QRMSetJournalMode(bool record_events) {
    // The mode belongs to the session: a call made before login changes nothing and is not
    // remembered.
    if_logged_in([&](Session& session) { session.journal.records_events = record_events; });
}

void QRMSetAutoExpMode(bool tell_listener) {
    if_logged_in([&](Session& session) { session.tells_listener = tell_listener; });
}
