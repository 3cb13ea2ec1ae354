// Raw writes, deletions, locks and notes.
#include "database/core/client.h"
#include "database/core/requests.h"
#include "database/core/writes.h"
#include "framework/runtime/grow_buffer.h"

#include <charconv>

using namespace db;

namespace {

/// The store is opened inside the transaction, where the separation flags cannot change.
template <class Work>
ErrorCode write_to(FourCharCode archive, Warehouse warehouse, const Work& work) {
    return with_transaction([&](Session& session) {
        Store store;
        TRY(session.open_store(archive, store, warehouse));
        return work(session, store);
    });
}

/// What a rule writes is told by its request's own entry.
ErrorCode note_raw_write(Session& session, JournalEvent event, const Store& store, RecordId id, ByteView record) {
    // An archive with a master gets no entry either, and going without one counts as success.
    const bool is_noted = !store.archive().master && !session.is_in_rule();
    return is_noted ? session.journal.add_record_event(event, store, id, record) : ok;
}

// Id 0 appends and any other id rewrites that record; the result is the id written. The journal
// entry is made in the same transaction as the write it tells of.
ErrorCode put_raw(FourCharCode archive, RecordId id, ByteView sent, Warehouse warehouse, Parts parts) {
    return write_to(archive, warehouse, [&](Session& session, const Store& store) -> ErrorCode {
        // Refused before anything is written: a record must have exactly the schema's size, and
        // gapless numbers cannot be given out by a raw write.
        if (sent.size() != store.schema().size || store.schema().numbering == Numbering::Gapless)
            return ER_BAD_CALL;
        ByteVector record = copy_of(sent);
        const RecordId written =
            TRY_VALUE(id == 0 ? append_raw(session, store, record, parts) : rewrite_raw(store, id, record, parts));
        TRY(note_raw_write(session, id == 0 ? JournalEvent::RawInsert : JournalEvent::RawUpdate, store, written,
                           record));
        return written;
    });
}

/// The number is that of key 1 where this is an integer, as a price list's is; else it is the id.
ErrorCode find_by_number_text(const Store& store, std::string_view text) {
    text = without_padding(text);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    // The whole text must be a number that fits a RecordId: empty text, "12A" and a value that the
    // cast would change all find nothing.
    if (error != std::errc{} || end != text.end() || number != static_cast<RecordId>(number))
        return ER_NO_KEY;
    const ArchiveKey* key = store.schema().find_key(1);
    // Only a key 1 made of a single signed segment is searched. Otherwise "42" simply becomes id
    // 42, without a look at whether that record exists, and zero or less finds nothing.
    if (!key || key->segments.size() != 1 || key->segments.front().kind != ValueKind::Signed)
        return number > 0 ? static_cast<RecordId>(number) : ER_NO_KEY;
    const Index index(store, *key);
    std::string entry;
    return index.find_first(index.matching(bytes_of(number)), entry);
}

// Turns the key given for some notes into the id of their record, either through the number
// written as text or through the first key of the schema. No key at all gives ER_NO_KEY, which
// QRMRead_Notes2 takes as having no notes.
ErrorCode find_owner_of_notes(const Store& store, ByteView key) {
    if (store.schema().notes_key == NotesKey::NumberAsText)
        return find_by_number_text(store, text_of(key));
    if (store.schema().keys.empty() || key.empty())
        return ER_NO_KEY;
    const Index index(store, store.schema().keys.front());
    std::string entry;
    return index.find_first(index.matching(key), entry);
}

// Keeps in the session the notes written with id 0, without storing them in the database. There is
// one place for each archive, so a later call replaces the earlier notes and empty ones just clear
// them.
ErrorCode hold_notes(FourCharCode archive, ByteView notes) {
    return with_store(archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        if (!store.archive().has_record_head())
            return ER_BAD_CALL;
        session.held_notes.erase(store.id().number());
        if (!notes.empty())
            session.held_notes[store.id().number()] = copy_of(notes);
        return ok;
    });
}

ErrorCode store_notes(FourCharCode archive, RecordId id, ByteView notes) {
    return write_to(archive, Warehouse::Reference, [&](Session&, const Store& store) {
        // The mark in the record's head follows the text: empty notes clear it. Both change in one
        // transaction, so the mark cannot disagree with what is stored.
        TRY(set_mark(store, id, HeadFlags::HasNotes, !notes.empty()));
        return store.write_notes(id, notes);
    });
}

} // namespace

ErrorCode QRMPutRecordFromRecID(FourCharCode archive, RecordId id, ByteView record) {
    return put_raw(archive, id, record, Warehouse::Reference, Parts::Leave);
}

ErrorCode QRMPutArchFromRecID(FourCharCode archive, RecordId id, ByteView record) {
    return put_raw(archive, id, record, Warehouse::Reference, Parts::Write);
}

ErrorCode QRMPutArchFromREFRecID(FourCharCode archive, RecordId id, ByteView record, Warehouse warehouse) {
    return put_raw(archive, id, record, warehouse, Parts::Write);
}

ErrorCode QRMKillArchFromRecID(FourCharCode archive, RecordId id) {
    return write_to(archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        // Filled by the deletion, since the journal entry needs the bytes once the record is gone.
        ByteVector record;
        TRY(kill_raw(session, store, id, record));
        return note_raw_write(session, JournalEvent::RawDelete, store, id, record);
    });
}

ErrorCode QRMAskDelete(FourCharCode archive, RecordId id) {
    return with_session([&](Session& session) { return check_deletion(session, archive, id); });
}

ErrorCode QRMDeleteArc(FourCharCode archive, RecordId id) {
    return with_session([&](Session& session) { return delete_whole(session, archive, id); });
}

ErrorCode QRMKillDeleting(FourCharCode archive, RecordId id) {
    return write_to(archive, Warehouse::Reference, [&](Session&, const Store& store) {
        return set_mark(store, id, HeadFlags::MarkedForDeletion, false);
    });
}

ErrorCode QRMLockEx(FourCharCode archive, RecordId id, int& holder) {
    // Set first, so that the caller reads 0 and not an old value when the archive is not found or
    // the id is not positive.
    holder = 0;
    return with_store(archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        return id > 0 ? session.lock(store.id().ref(id), holder) : ER_NO_KEY;
    });
}

ErrorCode QRMLock(FourCharCode archive, RecordId id) {
    int holder = 0;
    return QRMLockEx(archive, id, holder);
}

ErrorCode QRMUnlock(FourCharCode archive, RecordId id) {
    // It reads nothing, so that it also works in a transaction that has failed.
    return with_session([&](Session& session) {
        const Archive* found = session.catalogue.find(archive);
        if (!found)
            return ER_UNKNOWN_ARCHIVE;
        // A lock is held under the shared owner or under the company, depending on the separation
        // flags. As those are not read here, both are released; a failure on the first ends the
        // call.
        TRY(session.unlock(StoreId{found->number, shared_owner}.ref(id)));
        return session.unlock(StoreId{found->number, session.company}.ref(id));
    });
}

ErrorCode QRMRead_Notes2(FourCharCode archive, ByteView key, GrowBuffer& notes) {
    ByteVector found;
    TRY(with_store(archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        const ErrorCode id = find_owner_of_notes(store, key);
        // A key that matches no record is not an error and gives empty notes, while other failures
        // come back to the caller.
        return id == ER_NO_KEY ? ok : session.storage.read_fact(store.notes_name(TRY_VALUE(id)), found);
    }));
    // The buffer is touched only after the lookup has succeeded. It may come in uninitialised or
    // with old contents, which are dropped even when there are no notes to put in.
    TRY(BFIsAllocated(notes) ? BFEmpty(notes) : BFInit(notes));
    if (!found.empty())
        TRY(BFAppend(notes, found));
    return ok;
}

ErrorCode QRMWrite_Notes(FourCharCode archive, RecordId id, ByteView, std::int32_t, int, const GrowBuffer& notes) {
    // Id 0 stands for a record not stored yet, whose notes are held in the session; with an id
    // they are written at once. On success the result is 1 for notes with text and 0 for empty
    // ones.
    TRY(id == 0 ? hold_notes(archive, notes.bytes()) : store_notes(archive, id, notes.bytes()));
    return notes.empty() ? 0 : 1;
}
