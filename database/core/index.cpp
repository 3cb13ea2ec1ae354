/*
 * Turns keys and records into stored entries, and ranges of entries back into records. An entry
 * has a fixed layout: the 5 bytes of the prefix, the encoded key, 4 bytes of id and 1 of filing.
 * Searches become ranges over that byte order. Where positions are kept, each change of the keys
 * is followed by the same change in the counted ranges, which find() and count_before() depend on.
 */
#include "database/core/index.h"

#include "records/record_key.h"

namespace db {
namespace {

constexpr std::size_t prefix_size = 5;
constexpr std::size_t id_size = 4;
constexpr std::size_t suffix_size = id_size + 1;

// Counted from the end, so the length of the encoded key need not be known.
RecordId id_in(std::string_view entry) {
    return static_cast<RecordId>(number_in(entry.substr(entry.size() - suffix_size, id_size)));
}

} // namespace

NameRange Index::matching(ByteView key) const {
    std::string start = prefix();
    append_encoded_key(start, *key_, key, CutText::PadWithBlanks);
    return NameRange::with_prefix(std::move(start));
}

NameRange Index::beginning_with(ByteView key) const {
    std::string start = prefix();
    append_encoded_key(start, *key_, key, CutText::LeaveOpen);
    return NameRange::with_prefix(std::move(start));
}

// The text is left open because blanks would start the range too late: a cut "AB" padded to "AB  "
// would pass over entries whose next byte is below a blank.
NameRange Index::at_or_after(ByteView key) const { return {beginning_with(key).from, all().to}; }

// The entry with a zero byte added is the very next string in byte order, so nothing can lie
// between the two.
NameRange Index::after(std::string entry) const { return {std::move(entry) + '\0', all().to}; }

std::string Index::entry_of_key(ByteView key, RecordId id, int filing) const {
    std::string entry = prefix();
    entry.reserve(prefix_size + encoded_size(*key_) + suffix_size);
    append_encoded_key(entry, *key_, key);
    append_number(entry, id, id_size);
    append_number(entry, filing, 1);
    return entry;
}

std::string Index::entry_of(ByteView record, RecordId id, int filing) const {
    std::array<std::uint8_t, max_key_size> key;
    key_->build(record, filing, std::span(key).first(key_->size));
    return entry_of_key(std::span(key).first(key_->size), id, filing);
}

std::string Index::entry_of(const FIKeyEntry& described) const {
    return entry_of_key(described.body, described.record_id, static_cast<int>(described.link));
}

void Index::describe(const Hit& hit, int position, FIKeyEntry& described) const {
    described = {.link = hit.filing(), .record_id = hit.id, .aux = has_positions() ? position : 0};
    key_->build(hit.record, hit.filing(), std::span(described.body).first(key_->size));
}

std::string_view Index::key_in(std::string_view entry) const { return entry.substr(prefix_size, encoded_size(*key_)); }

ErrorCode Index::read(const NameRange& range, int limit, std::vector<Hit>& hits) const {
    const Storage::Snapshot snapshot(store_.storage(), store_.archive().has_parts());
    hits.clear();
    TRY(store_.storage().list_filed_records(range, limit, [&](std::string_view entry, Ref ref, std::string_view data) {
        hits.push_back({id_of(ref), copy_of(bytes_of(data)), std::string(entry)});
    }));
    return store_.complete(hits);
}

ErrorCode Index::read_first(const NameRange& range, Hit& hit) const {
    std::vector<Hit> hits;
    TRY(read(range, 1, hits));
    if (hits.empty())
        return ER_NO_KEY;
    hit = std::move(hits.front());
    return ok;
}

// The result carries either the id or an error. When nothing is found, `entry` keeps its old
// value.
ErrorCode Index::find_first(const NameRange& range, std::string& entry) const {
    ErrorCode id = ER_NO_KEY;
    TRY(store_.storage().list_keys(range, {.limit = 1}, [&](std::string_view found, Ref ref) {
        entry = found;
        id = id_of(ref);
    }));
    return id;
}

// A position below 1 or past the end gives no hits and no error.
ErrorCode Index::read_at(int position, int limit, std::vector<Hit>& hits) const {
    const Storage::Snapshot snapshot(store_.storage());
    hits.clear();
    if (position < 1)
        return ok;
    NameRange range = all();
    // For position 1 the rank is 0. With positions, find() moves the start close to the entry and
    // only the remainder is skipped; without them, all the entries before it are.
    const ErrorCode skip = has_positions() ? ranges().find(position - 1, range.from) : position - 1;
    if (skip == ER_END_OF_SCAN)
        return ok;
    // The entries to skip are passed without their records.
    std::string first;
    TRY(store_.storage().list_keys(range, {.limit = 1, .skip = TRY_VALUE(skip)},
                                   [&](std::string_view entry, Ref) { first = entry; }));
    return first.empty() ? ok : read({first, range.to}, limit, hits);
}

ErrorCode Index::position_of(std::string_view entry) const {
    return has_positions() ? TRY_VALUE(ranges().count_before(entry)) + 1 : 0;
}

// Without the id and the filing, what is left is shared by the entries of whichever records have
// this key.
NameRange Index::same_key(std::string_view entry) const {
    return NameRange::with_prefix(std::string(entry.substr(0, entry.size() - suffix_size)));
}

// A record has at most one entry for each filing, so one entry more than that must show another
// record if there is one. With 2 filings, both of the record's own may come first, and the third
// is then somebody else's.
ErrorCode Index::check_unique(std::string_view entry) const {
    bool is_taken = false;
    TRY(store_.storage().list_keys(same_key(entry), unique_check_page(),
                                   [&](std::string_view, Ref ref) { is_taken |= id_of(ref) != id_in(entry); }));
    return is_taken ? store_.key_taken() : ok;
}

ErrorCode Index::send_unique_check(std::string_view entry) const {
    return store_.storage().send_lookup(same_key(entry), unique_check_page(), false);
}

ErrorCode Index::add(std::string_view entry) const {
    TRY(store_.storage().insert_key(entry, store_.id().ref(id_in(entry))));
    // The key goes first: the counts are adjusted for an entry that the keys already hold.
    return has_positions() ? ranges().add(entry) : ok;
}

ErrorCode Index::remove(std::string_view entry) const {
    TRY(store_.storage().erase_key(entry));
    return has_positions() ? ranges().remove(entry) : ok;
}

CountedRanges Index::ranges() const {
    return {store_.storage(), store_.id(), key_->number, prefix_size + encoded_size(*key_) + suffix_size};
}

} // namespace db
