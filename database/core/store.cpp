/*
 * Carries out the reads and writes of one store over Storage, keeping in step its bare records,
 * their key entries, the company and warehouse parts, and a state with count, stamp and last id. A
 * write of a record strips the parts, changes key entries through Index and the record through
 * Storage, then goes through edit_state, which moves the stamp. A full read goes from the bare
 * record to complete, which lays the parts over it. Nothing is undone here on a failure, so
 * earlier steps stay until the surrounding transaction is rolled back.
 */
#include "database/core/store.h"

#include "database/core/index.h"
#include "database/core/key_codec.h"
#include "framework/runtime/windows_1252.h"
#include "records/record_key.h"

#include <algorithm>
#include <climits>

namespace db {
namespace {

constexpr std::array part_owners{FieldOwner::Company, FieldOwner::Warehouse};

std::string state_name(StoreId store) { return fact_name(Fact::StoreState, {store.number()}); }

/// The numbers of rows are given by the database, which needs no proof that they differ.
bool needs_uniqueness_check(const Store& store, const ArchiveKey& key) {
    return key.unique && !(store.archive().master && key.number == 1);
}

/// Where bulk writes may go: what they skip (heads, parts, rows, other keys) it has none of.
const ArchiveKey* sole_key(const Store& store) {
    const Archive& archive = store.archive();
    // One key with one filing means one entry for each record, so the bulk writes can take the
    // number of entries as the number of records.
    const bool is_plain = !archive.has_record_head() && !archive.has_parts() && !archive.rows && !archive.master &&
                          archive.schema.keys.size() == 1 && archive.schema.keys.front().filings == 1;
    return is_plain ? &archive.schema.keys.front() : nullptr;
}

/// The encoded key of `record` with `id` in the four bytes at `offset`.
std::string encoded_with_id(const ArchiveKey& key, ByteVector record, std::size_t offset, RecordId id) {
    // The record comes by value, so the caller's bytes keep their own id. The four bytes must lie
    // within it, which insert_for_each checks before it calls.
    std::ranges::copy(bytes_of(id), record.begin() + static_cast<std::ptrdiff_t>(offset));
    std::array<std::uint8_t, max_key_size> bytes{};
    key.build(record, 0, std::span(bytes).first(key.size));
    std::string encoded;
    append_encoded_key(encoded, key, std::span(bytes).first(key.size));
    return encoded;
}

// An entry ends in the four bytes of the id and one byte for the filing: in an entry of 20 bytes
// the id is at 15 to 18, the filing at 19.
constexpr std::size_t entry_suffix_size = 5;

RecordId id_of_entry(std::string_view entry) {
    return static_cast<RecordId>(number_in(entry.substr(entry.size() - entry_suffix_size, 4)));
}

} // namespace

ByteVector joined_records(std::span<const Hit> hits) {
    ByteVector joined;
    for (const Hit& hit : hits)
        joined.insert(joined.end(), hit.record.begin(), hit.record.end());
    return joined;
}

ErrorCode Store::read_state(StoreState& state) const {
    ByteVector bytes;
    TRY(storage_->read_fact(state_name(id()), bytes));
    // An empty fact is filled up with zeros, and so reads as count 0, stamp 0 and last id 0.
    bytes.resize(sizeof state);
    state = record_in<StoreState>(bytes);
    return ok;
}

// Gives a pointer into bytes that the storage holds, so callers change the state in place and call
// no write afterwards. The stamp moves at each successful call, even if the caller then changes
// nothing.
ErrorCode Store::edit_state(StoreState*& state) const {
    ByteVector* bytes = nullptr;
    TRY(storage_->edit_fact(state_name(id()), bytes));
    bytes->resize(sizeof(StoreState));
    // Taken after the resize, which may move the bytes.
    state = &view_as<StoreState>(*bytes);
    ++state->stamp;
    return ok;
}

ErrorCode Store::move_stamp() const {
    StoreState* state = nullptr;
    return edit_state(state);
}

ErrorCode Store::count() const {
    StoreState state;
    TRY(read_state(state));
    return state.count.get();
}

ErrorCode Store::take_next_id() const {
    StoreState* state = nullptr;
    TRY(edit_state(state));
    // The id is used up at once, with no record behind it yet: after 41 the answer is 42, and
    // last_id becomes 42. At INT_MAX the sum would overflow, so the store counts as full.
    return state->last_id == INT_MAX ? ER_FULL : (++state->last_id).get();
}

// Callers that find a part of the wrong size pass an empty view to get this same error.
ErrorCode Store::check_size(ByteView record) const {
    if (record.size() == schema().size)
        return ok;
    return storage_->damaged(to_utf8(code_to_text(schema().code)) + ": un record manca o è incompleto");
}

ErrorCode Store::read_bare(RecordId id, ByteVector& record) const {
    if (id <= 0)
        return ER_NO_KEY;
    // The status blocks are asked for their counters and flags at every request.
    const bool is_block = schema().numbering == Numbering::Company || schema().numbering == Numbering::Single;
    TRY(storage_->read_record(this->id().ref(id), record,
                              is_block ? Storage::Keep::ForTransaction : Storage::Keep::No));
    return check_size(record);
}

ErrorCode Store::read(RecordId id, ByteVector& record) const {
    // The record and its parts come from separate reads, which must show the same moment.
    const Storage::Snapshot snapshot(*storage_, archive_->has_parts());
    Hit hit{.id = id};
    TRY(read_bare(id, hit.record));
    TRY(complete({&hit, 1}));
    // Handed over at the end, so a failure leaves the caller's record as it was.
    record = std::move(hit.record);
    return ok;
}

ErrorCode Store::contains(RecordId id) const {
    ByteVector record;
    const ErrorCode result = read_bare(id, record);
    // A record of the wrong size gives a failure here, not 1, since read_bare checks it.
    return result == ER_NO_KEY ? 0 : result.failed() ? result : 1;
}

const FieldSet& Store::fields_of(FieldOwner part) const {
    return part == FieldOwner::Company ? archive_->layout.company_part : archive_->layout.warehouse_part;
}

// The company's four bytes follow the id and the warehouse's four follow the company, so
// parts_prefix begins the names of a record's parts for all companies. for_each_warehouse_part
// reads the two back as numbers 2 and 3.
std::string Store::part_name(RecordId id, FieldOwner part) const {
    std::string name = parts_prefix(id);
    append_number(name, company_, 4);
    if (part == FieldOwner::Warehouse)
        append_number(name, to_underlying(warehouse_), 4);
    return name;
}

ErrorCode Store::complete(std::span<Hit> hits) const {
    for (const Hit& hit : hits)
        TRY(check_size(hit.record));
    for (const FieldOwner part : part_owners) {
        const FieldSet& fields = fields_of(part);
        if (fields.empty())
            continue;
        std::vector<std::string> names;
        for (const Hit& hit : hits)
            names.push_back(part_name(hit.id, part));
        // There is one name for each hit, at the same index, and the facts must arrive in the
        // order of the names. A part that was never written is passed over: if only the facts of
        // hits 0 and 2 arrive, the inner loop steps from 1 to 2, and hit 1 keeps the cleared
        // values of its bare record.
        std::size_t index = 0;
        bool are_whole = true;
        TRY(storage_->read_facts(names, [&](std::string_view name, std::string_view packed) {
            while (names[index] != name)
                ++index;
            // Once a part has the wrong size nothing more is unpacked. The callback returns no
            // error, so the flag carries it past the end of the read.
            are_whole = are_whole && packed.size() == fields.packed_size();
            if (are_whole)
                fields.unpack(bytes_of(packed), hits[index++].record);
        }));
        if (!are_whole)
            return check_size({});
    }
    return ok;
}

ErrorCode Store::read_parts_ahead(Storage& storage, std::span<const std::pair<Store, RecordId>> records) {
    std::vector<std::string> names;
    for (const auto& [store, id] : records)
        for (const FieldOwner part : part_owners)
            if (!store.fields_of(part).empty())
                names.push_back(store.part_name(id, part));
    return names.empty() ? ok : storage.read_facts(names, [](std::string_view, std::string_view) {});
}

ErrorCode Store::for_each(const std::function<ErrorCode(Hit&)>& visit) const {
    constexpr int page_size = 1000;
    for (Ref from = id().ref(1);;) {
        // The page is filled before any visit, so the listing is over when the visitor writes.
        std::vector<Hit> page;
        TRY(storage_->list_records(from, id().end_ref(), page_size, [&](Ref ref, std::string_view data) {
            page.push_back({id_of(ref), copy_of(bytes_of(data))});
        }));
        for (Hit& hit : page)
            TRY(visit(hit));
        // A short page is the last. With exactly 2000 records a third, empty page ends the walk.
        if (page.size() < page_size)
            return ok;
        // The id is read after the visits, so a visitor must leave it unchanged.
        from = id().ref(page.back().id) + 1;
    }
}

ErrorCode Store::read_rows(RecordId first_master, RecordId last_master, std::vector<Hit>& rows) const {
    const Index by_master(*this, schema().keys.front());
    // The first key must begin with the master's id. Masters 5 to 7 give the range from the start
    // of 5's entries to the end of 7's, which takes in those of 6.
    const NameRange range{by_master.matching(bytes_of(first_master)).from,
                          by_master.matching(bytes_of(last_master)).to};
    return by_master.read(range, INT_MAX, rows);
}

ErrorCode Store::key_taken() const {
    return code_to_text(schema().code).starts_with("TB") ? ER_TABLE_KEY_TAKEN : ER_KEY_TAKEN;
}

/// Adding or removing an entry walks its key's counted ranges from the root.
std::vector<std::string> Store::roots() const {
    std::vector<std::string> roots;
    for (const ArchiveKey& key : schema().keys)
        if (const Index index(*this, key); index.has_positions())
            roots.push_back(index.ranges().root_name());
    return roots;
}

/// Those of all keys come in one wait.
ErrorCode Store::read_roots_ahead() const {
    const std::vector<std::string> names = roots();
    // A single root gains nothing from being read ahead, since the walk itself needs just one wait
    // for it.
    return names.size() < 2 ? ok : storage_->read_facts(names, [](std::string_view, std::string_view) {});
}

// The first pass only sends the lookups and the second reads their answers, so three unique keys
// with one filing each cost one wait, not three. Both passes must build the same entries.
ErrorCode Store::check_unique_keys(ByteView record, RecordId id) const {
    // All of them in one wait.
    for (const bool sends : {true, false}) {
        for (const ArchiveKey& key : schema().keys)
            for (int filing = 0; needs_uniqueness_check(*this, key) && filing < key.filings; ++filing) {
                const Index index(*this, key);
                const std::string entry = index.entry_of(record, id, filing);
                TRY(sends ? index.send_unique_check(entry) : index.check_unique(entry));
            }
        if (sends)
            TRY(storage_->wait_for_lookups());
    }
    return ok;
}

ByteVector Store::without_parts(ByteView record) const {
    ByteVector bare = copy_of(record);
    // The fields of the parts take the cleared values, so the shared record holds nothing that
    // belongs to one company, and two records that differ only there compare equal.
    for (const FieldOwner part : part_owners)
        fields_of(part).copy(archive_->cleared, bare);
    return bare;
}

ErrorCode Store::insert(RecordId id, ByteView record) const {
    const ByteVector bare = without_parts(record);
    // The roots come in the wait of the unique keys.
    TRY(storage_->send_fact_reads(roots()));
    TRY(check_unique_keys(bare, id));
    TRY(storage_->insert_record(this->id().ref(id), bare));
    for (const ArchiveKey& key : schema().keys) {
        const Index index(*this, key);
        for (int filing = 0; filing < key.filings; ++filing)
            TRY(index.add(index.entry_of(bare, id, filing)));
    }
    StoreState* state = nullptr;
    TRY(edit_state(state));
    ++state->count;
    // The caller may bring an id below the highest: with last_id 50, inserting 30 leaves 50, while
    // 60 raises it to 60. This keeps take_next_id from giving out an id already used.
    state->last_id = std::max(state->last_id.get(), id);
    return ok;
}

// The old record must be the one stored, because the entries to remove are worked out from it.
ErrorCode Store::rewrite(RecordId id, ByteView old_record, ByteView record) const {
    const ByteVector old_bare = without_parts(old_record);
    const ByteVector bare = without_parts(record);
    // A change in the parts alone writes nothing and leaves the stamp still; write_parts moves it
    // for them.
    if (bare == old_bare)
        return ok;
    for (const ArchiveKey& key : schema().keys) {
        const Index index(*this, key);
        for (int filing = 0; filing < key.filings; ++filing) {
            const std::string old_entry = index.entry_of(old_bare, id, filing);
            const std::string entry = index.entry_of(bare, id, filing);
            // A key whose fields did not change keeps its entry, and is spared the lookup and both
            // writes.
            if (entry == old_entry)
                continue;
            if (needs_uniqueness_check(*this, key))
                TRY(index.check_unique(entry));
            TRY(index.remove(old_entry));
            TRY(index.add(entry));
        }
    }
    TRY(storage_->rewrite_record(this->id().ref(id), bare));
    return move_stamp();
}

ErrorCode Store::insert_for_each(const Store& source, int by_id, ByteView record, std::size_t id_offset) const {
    const ArchiveKey* key = sole_key(*this);
    const ArchiveKey* source_key = source.schema().find_key(by_id);
    // The source's key must hold nothing but a signed id of four bytes, so that its entries alone
    // supply the ids.
    const bool is_id_alone = source_key && source_key->filings == 1 && source_key->segments.size() == 1 &&
                             source_key->segments.front().kind == ValueKind::Signed &&
                             source_key->segments.front().size == sizeof(RecordId);
    if (!key || !is_id_alone || record.size() != schema().size || id_offset + sizeof(RecordId) > record.size())
        return ER_BAD_CALL;
    // The id must be a segment of its own, encoded as the source's key encodes it, the other segments the same for all.
    constexpr RecordId probe = 0x01020304;
    // Two probe ids show where the key holds the id. The first is searched for in its encoded
    // form; then, with those four bytes cut out, both keys must be equal. If another segment also
    // took in bytes of the id, the remainders would differ and the call is refused.
    const std::string encoded = encoded_with_id(*key, copy_of(record), id_offset, probe);
    const std::string other = encoded_with_id(*key, copy_of(record), id_offset, 0x05060708);
    std::string probe_encoded;
    append_encoded_key(probe_encoded, *source_key, bytes_of(probe));
    const std::size_t at = encoded.find(probe_encoded);
    if (at == std::string::npos || encoded.size() != other.size() ||
        encoded.substr(0, at) + encoded.substr(at + 4) != other.substr(0, at) + other.substr(at + 4))
        return ER_BAD_CALL;

    const Index index(*this, *key);
    const int sources = TRY_VALUE(source.count());
    StoreState state;
    TRY(read_state(state));
    const RecordId last = state.last_id.get();
    // Room is needed for every source, even those that will get no record: with last at 2147483000
    // only 647 ids are left, so 1000 sources are refused. Subtracting avoids an overflow in the
    // test itself.
    if (sources > INT_MAX - last)
        return ER_FULL;
    // Record and entry are each cut around the place of the source's id. With id_offset 8,
    // record_before is bytes 0 to 7 and record_after starts at byte 12.
    DerivedRecords derived{
        .source = Index(source, *source_key).all(),
        .first_ref = id().ref(last),
        .record_before = std::string(text_of(record.first(id_offset))),
        .record_after = std::string(text_of(record.subspan(id_offset + sizeof(RecordId)))),
        .entry_before = key_prefix(id(), key->number) + encoded.substr(0, at),
        .entry_after = encoded.substr(at + 4),
    };
    // Four bytes for each new id: with last 10 and 3 sources, the ids 11, 12 and 13 take 12 bytes.
    derived.ids.reserve(4 * static_cast<std::size_t>(sources));
    for (RecordId id = last + 1; id - last <= sources; ++id)
        append_number(derived.ids, static_cast<std::uint32_t>(id), 4);
    const NameRange range = NameRange::with_prefix(derived.entry_before);
    TRY(storage_->insert_derived_records(derived, range));

    std::vector<std::string> made;
    // Sources already present get no record, so the new entries are found by listing the range
    // again. Ids above the former last_id mark them, as no earlier record can have one.
    TRY(storage_->list_keys(range, {.limit = INT_MAX}, [&](std::string_view entry, Ref) {
        if (id_of_entry(entry) > last)
            made.emplace_back(entry);
    }));
    if (std::ssize(made) > sources)
        return storage_->damaged("un archivio ha più voci di quelle scritte");
    // The bulk insert goes past Index::add, so the counted ranges are told of the new entries
    // here.
    TRY(index.ranges().add_all(made));
    StoreState* edited = nullptr;
    TRY(edit_state(edited));
    edited->count += static_cast<std::int32_t>(made.size());
    // Relies on the ids being used in order from last + 1. With last 10 and 5 sources, 2 of them
    // already here, 3 records are made and last_id becomes 13.
    edited->last_id = last + static_cast<RecordId>(made.size());
    return static_cast<int>(made.size());
}

ErrorCode Store::erase_beginning_with(ByteView key) const {
    const ArchiveKey* sole = sole_key(*this);
    if (!sole)
        return ER_BAD_CALL;
    const Index index(*this, *sole);
    const NameRange range = index.beginning_with(key);
    std::vector<std::string> entries;
    std::vector<Ref> refs;
    // The references serve to erase the records, the entries to take them out of the counted
    // ranges, so both are gathered before anything is erased.
    TRY(storage_->list_keys(range, {.limit = INT_MAX}, [&](std::string_view entry, Ref ref) {
        entries.emplace_back(entry);
        refs.push_back(ref);
    }));
    // Returns before edit_state, so erasing nothing leaves the stamp alone.
    if (entries.empty())
        return 0;
    TRY(read_roots_ahead());
    TRY(storage_->erase_filed_records(range, refs));
    TRY(index.ranges().remove_all(entries));
    StoreState* state = nullptr;
    TRY(edit_state(state));
    // last_id stays as it is, so erased ids are not given out again.
    state->count -= static_cast<std::int32_t>(entries.size());
    return static_cast<int>(entries.size());
}

ErrorCode Store::for_each_warehouse_part(RecordId id, const PartVisitor& visit) const {
    const FieldSet& fields = fields_of(FieldOwner::Warehouse);
    if (fields.empty())
        return ok;
    Storage::Facts parts;
    TRY(storage_->list_facts(parts_prefix(id), parts));
    for (const auto& [name, packed] : parts) {
        // The prefix also brings the company parts, whose names have no warehouse number.
        if (!is_warehouse_part(name))
            continue;
        if (packed.size() != fields.packed_size())
            return check_size({});
        // A fresh cleared record for each part, so that no values carry over from the previous
        // warehouse.
        ByteVector record = copy_of(archive_->cleared);
        fields.unpack(packed, record);
        TRY(visit(static_cast<int>(fact_number(name, 2)), static_cast<Warehouse>(fact_number(name, 3)), record));
    }
    return ok;
}

ErrorCode Store::write_notes(RecordId id, ByteView notes) const {
    TRY(storage_->set_fact(notes_name(id), notes));
    return move_stamp();
}

ErrorCode Store::write_parts(RecordId id, ByteView record) const {
    for (const FieldOwner part : part_owners) {
        const FieldSet& fields = fields_of(part);
        if (fields.empty())
            continue;
        ByteVector packed = fields.pack(record);
        // A part equal to the cleared values is written as empty. It must then read back as
        // absent, since complete takes any other size than the packed one for damage.
        if (packed == fields.pack(archive_->cleared))
            packed.clear();
        const std::string name = part_name(id, part);
        ByteVector stored;
        TRY(storage_->read_fact(name, stored));
        // An unchanged part is not written and does not move the stamp.
        if (packed == stored)
            continue;
        TRY(storage_->set_fact(name, packed));
        TRY(move_stamp());
    }
    return ok;
}

ErrorCode Store::erase(RecordId id, ByteView old_record) const {
    // The entries were made from the bare record, so they must be worked out from it again to be
    // found.
    const ByteVector bare = without_parts(old_record);
    TRY(read_roots_ahead());
    for (const ArchiveKey& key : schema().keys) {
        const Index index(*this, key);
        for (int filing = 0; filing < key.filings; ++filing)
            TRY(index.remove(index.entry_of(bare, id, filing)));
    }
    TRY(storage_->erase_record(this->id().ref(id)));
    // The prefix ends at the record's id, so this takes the parts of all companies and warehouses,
    // not just those of this view.
    if (archive_->has_parts())
        TRY(storage_->erase_facts(parts_prefix(id)));
    // The flag in the head tells whether there are notes, so a record without the mark costs no
    // write.
    if (archive_->has_record_head() && has(record_in<RecordHead>(bare).flags, HeadFlags::HasNotes))
        TRY(storage_->set_fact(notes_name(id), {}));
    StoreState* state = nullptr;
    TRY(edit_state(state));
    --state->count;
    return ok;
}

} // namespace db
