/*
 * Writes records to a Store along with what depends on them: number, head, place among a master's
 * rows, parts and password. A rewrite reads the stored bytes, edits a copy and hands both to
 * Store::rewrite. append_raw takes a number, fills the head, counts a new row at its master and
 * then inserts; delete_raw reads, erases and closes the gap among the rows. A failure returns at
 * once without undoing earlier steps, so that is left to the caller's transaction.
 */
#include "database/core/writes.h"

#include "database/core/passwords.h"

#include <climits>

namespace db {
namespace {

// These bits belong to the database: a new head starts without them, and keep_head takes them from
// the stored record. The other flags come from the caller's record.
constexpr HeadFlags own_marks = HeadFlags::HasNotes | HeadFlags::MarkedForDeletion;

// Searches upward from the counter, without writing it, for a number that no record has. With the
// counter at 7, last_id at 9 and a record 8, it tries 8 and then answers 9. A number above last_id
// needs no lookup.
ErrorCode next_free_number(Session& session, const Store& store) {
    const CounterField& counter = store.schema().counter;
    const Store block = session.shared_store(counter.block);
    ByteVector bytes;
    TRY(block.read_bare(session.block_id(block), bytes));
    StoreState state;
    TRY(store.read_state(state));
    // A negative counter counts as 0, so the lowest answer is 1. The bound is tested before the
    // increment, which therefore cannot overflow.
    for (RecordId number = std::max(view_as<Int32>(bytes, counter.offset).get(), 0); number < INT_MAX;)
        if (++number > state.last_id || TRY_VALUE(store.contains(number)) == 0)
            return number;
    return ER_FULL;
}

ErrorCode change_row_count(const Store& masters, RecordId id, int change) {
    ByteVector stored;
    TRY(masters.read_bare(id, stored));
    ByteVector master = stored;
    const int count = head_of(master).row_count += change;
    if (count > INT16_MAX)
        return ER_BAD_CALL;
    TRY(masters.rewrite(id, stored, master));
    return count;
}

// Call it once the row is erased: a row still stored under gone.number would be moved up too.
// Deleting row 2 of 4 turns rows 3 and 4 into 2 and 3 and the master's count into 3.
ErrorCode close_gap_in_rows(const Store& rows, RowHead gone) {
    std::vector<Hit> siblings;
    TRY(rows.read_rows(gone.master, siblings));
    for (const Hit& sibling : siblings) {
        ByteVector row = sibling.record;
        if (row_head_of(row).number < gone.number)
            continue;
        --row_head_of(row).number;
        TRY(rows.rewrite(sibling.id, sibling.record, row));
    }
    return change_row_count(rows.master(), gone.master, -1);
}

} // namespace

ErrorCode take_number(Session& session, const Store& store, RecordId wanted, std::int32_t* counter_before) {
    if (!store.archive().takes_inserts() || wanted < 0)
        return ER_BAD_CALL;
    if (wanted != 0 && TRY_VALUE(store.contains(wanted)) == 1)
        return ER_KEY_TAKEN;
    // A wanted number leaves the sequence as it is. counter_before is not written on this path,
    // and give_back_number does nothing for such a store.
    if (store.schema().numbering == Numbering::Sequence)
        return wanted != 0 ? wanted : store.take_next_id();

    const RecordId number = wanted != 0 ? wanted : TRY_VALUE(next_free_number(session, store));
    const CounterField& counter = store.schema().counter;
    TRY(edit_block(session, counter.block, [&](ByteSpan block) {
        Int32& last = view_as<Int32>(block, counter.offset);
        if (counter_before)
            *counter_before = last.get();
        // The maximum keeps a low wanted number from pulling the counter back: at 12, a wanted 5
        // leaves 12, and a wanted 20 makes it 20.
        last = std::max(last.get(), number);
    }));
    return number;
}

ErrorCode give_back_number(Session& session, const Store& store, RecordId number, std::int32_t counter_before) {
    if (store.schema().numbering != Numbering::Counter)
        return ok;
    const CounterField& counter = store.schema().counter;
    return edit_block(session, counter.block, [&](ByteSpan block) {
        Int32& last = view_as<Int32>(block, counter.offset);
        if (last == number)
            last = counter_before;
    });
}

void set_new_head(const Session& session, const Store& store, RecordId id, ByteSpan record) {
    if (!store.archive().has_record_head())
        return;
    RecordHead& head = head_of(record);
    head.number = id;
    head.flags &= ~own_marks;
    head.row_count = 0;
    // Must come before the copies below, which make the creation stamp equal to the change stamp.
    renew_change_stamp(session, store, record);
    head.created_on = head.changed_on;
    head.created_at = head.changed_at;
    head.created_by = head.changed_by;
}

// Puts the stored head back into a record about to be rewritten, so a row keeps its master and
// number. The change stamp is restored as well: call renew_change_stamp after this, not before.
void keep_head(const Store& store, ByteView stored, ByteSpan record) {
    if (store.schema().head == HeadKind::Row)
        row_head_of(record) = record_in<RowHead>(stored);
    if (!store.archive().has_record_head())
        return;
    RecordHead& head = head_of(record);
    // Saved before the head is overwritten: the flags outside own_marks are the ones that the
    // caller may change.
    const HeadFlags archives_own = head.flags & ~own_marks;
    head = record_in<RecordHead>(stored);
    head.flags = (head.flags & own_marks) | archives_own;
}

void renew_change_stamp(const Session& session, const Store& store, ByteSpan record) {
    if (!store.archive().has_record_head())
        return;
    const DateTime now = current_moment();
    RecordHead& head = head_of(record);
    head.changed_on = now.day;
    head.changed_at = static_cast<std::int32_t>(now.time);
    head.changed_by = static_cast<std::int16_t>(session.user);
}

ErrorCode set_mark(const Store& store, RecordId id, HeadFlags mark, bool on) {
    if (!store.archive().has_record_head())
        return ER_BAD_CALL;
    ByteVector stored;
    TRY(store.read_bare(id, stored));
    ByteVector record = stored;
    Stored<HeadFlags>& flags = head_of(record).flags;
    flags = on ? flags | mark : flags & ~mark;
    return store.rewrite(id, stored, record);
}

ErrorCode insert_record(const Store& store, RecordId id, ByteSpan record, Parts parts) {
    TRY(take_password(store, id, record));
    TRY(store.insert(id, record));
    return parts == Parts::Write ? store.write_parts(id, record) : ok;
}

ErrorCode rewrite_record(const Store& store, RecordId id, ByteView stored, ByteSpan record, Parts parts) {
    TRY(take_password(store, id, record));
    TRY(store.rewrite(id, stored, record));
    return parts == Parts::Write ? store.write_parts(id, record) : ok;
}

ErrorCode erase_rows(const Store& masters, RecordId master) {
    if (!masters.archive().rows)
        return ok;
    std::vector<Hit> rows;
    TRY(masters.rows().read_rows(master, rows));
    for (const Hit& row : rows)
        TRY(masters.rows().erase(row.id, row.record));
    return ok;
}

ErrorCode erase_record(const Store& store, RecordId id, ByteView stored) {
    TRY(erase_rows(store, id));
    TRY(drop_password(store, id));
    return store.erase(id, stored);
}

ErrorCode append_raw(Session& session, const Store& store, ByteSpan record, Parts parts, RecordId number) {
    const RecordId id = TRY_VALUE(take_number(session, store, number));
    set_new_head(session, store, id, record);
    if (store.archive().master) {
        RowHead& head = row_head_of(record);
        // The new count is the new row's number: a master with 3 rows gets 4, and the row becomes
        // number 4. The caller must have set head.master.
        head.number = static_cast<std::int16_t>(TRY_VALUE(change_row_count(store.master(), head.master, 1)));
    }
    TRY(insert_record(store, id, record, parts));
    return id;
}

ErrorCode rewrite_raw(const Store& store, RecordId id, ByteSpan record, Parts parts) {
    ByteVector stored;
    TRY(store.read_bare(id, stored));
    keep_head(store, stored, record);
    TRY(rewrite_record(store, id, stored, record, parts));
    return id;
}

ErrorCode delete_raw(const Store& store, RecordId id, ByteVector& stored) {
    if (!store.archive().takes_inserts())
        return ER_BAD_CALL;
    // Read before erasing, because close_gap_in_rows needs the master and number of the row after
    // it is gone.
    TRY(store.read_bare(id, stored));
    TRY(erase_record(store, id, stored));
    if (store.archive().master)
        TRY(close_gap_in_rows(store, row_head_of(stored)));
    return ok;
}

ErrorCode edit_block(Session& session, FourCharCode code, const std::function<void(ByteSpan)>& edit) {
    const Store store = session.shared_store(code);
    ByteVector stored;
    TRY(store.read_bare(session.block_id(store), stored));
    ByteVector block = stored;
    edit(block);
    return store.rewrite(session.block_id(store), stored, block);
}

ErrorCode merge_block(const Store& store, RecordId id, ByteView base, ByteView sent, ByteVector& merged) {
    ByteVector stored;
    TRY(store.read_bare(id, stored));
    // Without a base, the stored record serves as one, so whatever differs from it in sent is
    // taken.
    if (base.empty())
        base = stored;
    merged = stored;
    const auto take_if_changed = [&](std::size_t offset, std::size_t size) {
        if (!std::ranges::equal(sent.subspan(offset, size), base.subspan(offset, size)))
            std::ranges::copy(sent.subspan(offset, size), merged.begin() + offset);
    };
    // Undeclared bytes go one by one. A field then goes whole: half of each of two counts would be a third.
    for (std::size_t offset = 0; offset < sent.size(); ++offset)
        take_if_changed(offset, 1);
    // With a two-byte count that was 0 in base, is 256 in the store and 1 in sent, the byte pass
    // leaves 257; this pass then writes 1.
    for (const ArchiveField& field : store.schema().fields)
        take_if_changed(field.offset, field.size);
    keep_head(store, stored, merged);
    return store.rewrite(id, stored, merged);
}

} // namespace db
