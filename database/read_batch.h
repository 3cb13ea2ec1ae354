// Lookups that a rule will make, sent to the engine together so that it waits for them once.
#pragma once

#include "database/errors.h"
#include "database/types.h"
#include "records/record_key.h"

#include <vector>

namespace db {

/// Gathers the lookups by key that the code is about to make: all the cards of an entry's rows, all the articles of a
/// document's rows. wait() sends them together and waits once, and then, for the rest of the transaction or snapshot,
/// find(), find_id() and exists() answer them from memory until a write in their range. Outside a transaction or a
/// snapshot it does nothing, and each lookup is made when it is asked. A lookup queued twice, as a card that many
/// rows name, is sent once.
///
///     ReadBatch batch;
///     for (const DBRNRow& row : entry.rows)
///         batch.find(AccountKey::by_code, row.debit);
///     TRY(batch.wait());
///     for (const DBRNRow& row : entry.rows)
///         TRY(find(card, AccountKey::by_code, row.debit));   // no wait
class ReadBatch {
public:
    /// As find() will look it up, record and company part included.
    template <class Record, class... Segments, class Value, class... Values>
    void find(RecordKey<Record, Segments...> key, const Value& first, const Values&... rest) {
        add(Record::archive_code, key.number, key(first, rest...), true);
    }

    /// As find() will look it up in a warehouse other than the reference one, with that warehouse's part.
    template <class Record, class... Segments, class Value, class... Values>
    void find(Warehouse warehouse, RecordKey<Record, Segments...> key, const Value& first, const Values&... rest) {
        add(Record::archive_code, key.number, key(first, rest...), true, warehouse);
    }

    /// As find_id() and exists() will look it up.
    template <class Record, class... Segments, class Value, class... Values>
    void find_id(RecordKey<Record, Segments...> key, const Value& first, const Values&... rest) {
        add(Record::archive_code, key.number, key(first, rest...), false);
    }

    bool empty() const { return lookups_.empty(); }

    /// Sends what was gathered, waits once for the keys and once more for the company parts of the records found, and
    /// empties the batch. A failure dooms the transaction, as any read's does.
    ErrorCode wait();

private:
    struct Lookup {
        FourCharCode archive;
        int key_number;
        ByteVector key;
        bool with_record;
        Warehouse warehouse;
    };

    void add(FourCharCode archive, int key_number, ByteView key, bool with_record,
             Warehouse warehouse = Warehouse::Reference) {
        lookups_.push_back({archive, key_number, ByteVector(key.begin(), key.end()), with_record, warehouse});
    }

    std::vector<Lookup> lookups_;
};

} // namespace db
