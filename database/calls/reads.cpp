// Single records by key and by id, and searches.
#include "database/core/client.h"
#include "framework/runtime/text_tools.h"
#include "records/record_filter.h"

#include <climits>

using namespace db;

namespace {

// Finds the first entry in the range that `range_of` makes from the key. That member function is
// the only difference between the exact search and the one for the nearest key.
bool find_spec(FourCharCode archive, int key_number, NameRange (Index::*range_of)(ByteView) const, ByteView key,
               RecordSpec& spec) {
    const auto find = [&](const Index& index) {
        // Entry and position are looked up separately, and the snapshot keeps a change from coming
        // between them.
        const Storage::Snapshot snapshot(index.store().storage());
        std::string entry;
        const RecordId id = TRY_VALUE(index.find_first((index.*range_of)(key), entry));
        const int position = TRY_VALUE(index.position_of(entry));
        // Set only when both lookups have succeeded. The caller sees false for any failure, not
        // just for a missing key.
        spec = {id, position};
        return ok;
    };
    return with_index(archive, key_number, Warehouse::Reference, find).succeeded();
}

/// An encoded key, or its beginning, with its texts in capitals. `texts_only` leaves out the other segments.
std::string folded(const ArchiveKey& key, std::string_view encoded, bool texts_only) {
    std::string result;
    for (const KeySegment& segment : key.segments) {
        // substr stops at the end of the text, so the beginning of a key gives a short or empty
        // last part. With segments of 8 and 4 bytes, 10 bytes split into 8 and 2.
        const std::string_view part = encoded.substr(0, encoded_size(segment));
        encoded.remove_prefix(part.size());
        // Only texts are put in capitals. Other segments hold encoded values, whose bytes would
        // become different values.
        if (is_text(segment))
            result += TXToUpper(part);
        else if (!texts_only)
            result += part;
    }
    return result;
}

/// Where the keys lie that begin with these bytes in any case.
std::vector<NameRange> prefix_candidates(const Index& index, ByteView key) {
    const KeySegment& first = index.key().segments.front();
    // Without a leading text there is no case to allow for, and one range is enough. It uses at
    // most the first segment's size of the key.
    if (first.kind != ValueKind::Text || key.empty())
        return {index.beginning_with(key.first(std::min<std::size_t>(key.size(), first.size)))};
    // The index keeps capitals and small letters apart, so `rossi` needs the ranges for `R` and
    // for `r`. Only the first letter narrows the search; the caller compares the rest.
    std::vector<NameRange> ranges;
    // An int, because an unsigned char could not pass UCHAR_MAX and the loop would not end.
    for (int code = 0; code <= UCHAR_MAX; ++code)
        if (const char initial = static_cast<char>(code); TXToUpper(initial) == TXToUpper(text_of(key).front()))
            ranges.push_back(index.beginning_with(bytes_of(initial)));
    return ranges;
}

ErrorCode find_partial_keys(const Index& index, ByteView key, PartialMatch match, std::vector<RecordSpec>& list) {
    // Searching inside texts needs a key that has one. For a key without texts, Contains is
    // treated as a search by beginning.
    const bool is_contained = match == PartialMatch::Contains && std::ranges::any_of(index.key().segments, is_text);
    std::string encoded;
    append_encoded_key(encoded, index.key(), key, CutText::LeaveOpen);
    // The sought text must be folded in the same way as the candidates below. A search inside uses
    // the plain text in capitals, and a search by beginning the encoded form with all its
    // segments.
    const std::string sought = is_contained ? TXToUpper(text_of(key)) : folded(index.key(), encoded, false);

    // A text can lie anywhere in a key, so a search inside has to go through the whole index.
    for (const NameRange& range : is_contained ? std::vector{index.all()} : prefix_candidates(index, key)) {
        // Looked up once per range and then counted along, for entries that do not match too. If a
        // range starts at 12 and its third entry matches, that one has position 14.
        int position = TRY_VALUE(index.position_of(range.from));
        TRY(index.store().storage().list_keys(range, {.limit = INT_MAX}, [&](std::string_view entry, Ref ref) {
            const std::string candidate = folded(index.key(), index.key_in(entry), is_contained);
            if (is_contained ? candidate.find(sought) != std::string::npos : candidate.starts_with(sought))
                list.push_back({id_of(ref), position});
            // An index without positions gives every match in the range the same starting value.
            position += index.has_positions() ? 1 : 0;
        }));
    }
    return ok;
}

ErrorCode find_by_conditions(const Index& index, ByteView conditions, std::vector<RecordSpec>& list) {
    const ArchiveSchema& schema = index.store().schema();
    // Checked before the first step, since the filter below applies the conditions to each record
    // without testing them again.
    if (!are_conditions_valid(schema.code, schema.size, conditions))
        return ER_BAD_CALL;
    Cursor cursor(index, index.all());
    ErrorCode result = cursor.step();
    // Every record of the index is read and compared, so the cost grows with the archive and not
    // with the matches.
    for (; result.succeeded(); result = cursor.step())
        if (match_record_filter(schema.code, cursor.hit().record, conditions))
            list.push_back({cursor.hit().id, index.has_positions() ? cursor.position() : 0});
    // Reaching the end is how the loop normally stops. Any other failure goes to the caller, who
    // discards the list.
    return result == ER_END_OF_SCAN ? ok : result;
}

template <class Search>
ErrorCode run_search(FourCharCode archive, int key_number, std::vector<RecordSpec>& list, RecordSpec* first,
                     const Search& search) {
    // Emptied before the search and again after a failure, so the caller sees neither old nor
    // partial results.
    list.clear();
    const ErrorCode result = with_index(archive, key_number, Warehouse::Reference, [&](const Index& index) {
        // Covers the whole search, so that positions counted along in it stay true while others
        // write.
        const Storage::Snapshot snapshot(index.store().storage());
        return search(index);
    });
    if (result.failed()) {
        list.clear();
        return result;
    }
    // `first` is optional, and keeps its value when nothing matches. No match is not an error: the
    // result is then 0.
    if (first && !list.empty())
        *first = list.front();
    return static_cast<int>(list.size());
}

} // namespace

ErrorCode QRMGetArchDataFromREFKey(FourCharCode archive, int key_number, ByteView key, Warehouse warehouse,
                                   ByteSpan record, RecordId& id) {
    return with_index(archive, key_number, warehouse, [&](const Index& index) {
        Hit hit;
        // Takes the first record in the range for the key. Record and id are written only after it
        // has been read.
        TRY(index.read_first(index.matching(key), hit));
        deliver(hit.record, record);
        id = hit.id;
        return ok;
    });
}

ErrorCode QRMGetArchFromREFKey(FourCharCode archive, int key_number, ByteView key, Warehouse warehouse,
                               ByteSpan record) {
    RecordId id = 0;
    return QRMGetArchDataFromREFKey(archive, key_number, key, warehouse, record, id);
}

ErrorCode QRMGetRecDataFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record, RecordId& id) {
    return QRMGetArchDataFromREFKey(archive, key_number, key, Warehouse::Reference, record, id);
}

ErrorCode QRMGetArchDataFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record, RecordId& id) {
    return QRMGetRecDataFromKey(archive, key_number, key, record, id);
}

ErrorCode QRMGetRecordFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record) {
    return QRMGetArchFromREFKey(archive, key_number, key, Warehouse::Reference, record);
}

ErrorCode QRMGetArchFromKey(FourCharCode archive, int key_number, ByteView key, ByteSpan record) {
    return QRMGetRecordFromKey(archive, key_number, key, record);
}

ErrorCode QRMDBDecode(FourCharCode archive, int key_number, ByteView key, ByteSpan record) {
    return QRMGetRecordFromKey(archive, key_number, key, record);
}

ErrorCode QRMKey2RecID(FourCharCode archive, int key_number, ByteView key) {
    return with_index(archive, key_number, Warehouse::Reference, [&](const Index& index) {
        std::string entry;
        // The record's id is itself the result; the entry text is needed only for the call.
        return index.find_first(index.matching(key), entry);
    });
}

bool QRMKeyExists(FourCharCode archive, int key_number, ByteView key) {
    // False also covers a failed lookup, so it does not prove that the key is free.
    return QRMKey2RecID(archive, key_number, key).succeeded();
}

bool QRMKey2RecSpec(FourCharCode archive, int key_number, ByteView key, RecordSpec& spec) {
    return find_spec(archive, key_number, &Index::matching, key, spec);
}

bool QRMKeyLocateRecSpec(FourCharCode archive, int key_number, ByteView key, RecordSpec& spec) {
    // With keys 10 and 20, looking for 15 finds 20 here, while QRMKey2RecSpec finds nothing. Past
    // the last key the answer is false.
    return find_spec(archive, key_number, &Index::at_or_after, key, spec);
}

ErrorCode QRMFindPartialKeys(FourCharCode archive, int key_number, ByteView key, PartialMatch match,
                             std::vector<RecordSpec>& list, RecordSpec* first) {
    return run_search(archive, key_number, list, first,
                      [&](const Index& index) { return find_partial_keys(index, key, match, list); });
}

ErrorCode QRMFindFromSD(FourCharCode archive, ByteView packed_conditions, std::vector<RecordSpec>& list,
                        RecordSpec* first) {
    // The conditions name no key, so key 1 is used, and the matches come in its order.
    return run_search(archive, 1, list, first,
                      [&](const Index& index) { return find_by_conditions(index, packed_conditions, list); });
}

ErrorCode QRMGetArchFromREFRecID(FourCharCode archive, RecordId id, ByteSpan record, Warehouse warehouse) {
    return with_store(archive, warehouse, [&](Session&, const Store& store) {
        ByteVector found;
        TRY(store.read(id, found));
        deliver(found, record);
        return ok;
    });
}

ErrorCode QRMGetRecordFromRecID(FourCharCode archive, RecordId id, ByteSpan record) {
    return QRMGetArchFromREFRecID(archive, id, record, Warehouse::Reference);
}

ErrorCode QRMGetArchFromRecID(FourCharCode archive, RecordId id, ByteSpan record) {
    return QRMGetRecordFromRecID(archive, id, record);
}

ErrorCode QRMGetNthDetail(FourCharCode row_archive, RecordId master, int n, ByteSpan row) {
    return with_store(row_archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        // Rows exist only in an archive that has a master, and they are numbered from 1.
        if (!store.archive().master || n < 1)
            return ER_BAD_CALL;
        ByteView found;
        // rows_in_hand belongs to the session and is kept by archive, so it outlives this call.
        // `found` is only a view, and is delivered at once, before another read can change what it
        // points to.
        TRY(session.rows_in_hand[row_archive].read_nth(store, master, n, found));
        deliver(found, row);
        return ok;
    });
}
