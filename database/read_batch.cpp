/*
 * Turns the gathered lookups into key ranges, sends them all before waiting, and then uses the
 * answers to read the company parts of the found records ahead.
 */
#include "database/read_batch.h"

#include "database/core/client.h"

#include <utility>

namespace db {

ErrorCode ReadBatch::wait() {
    // Emptied before any step can fail or return early, so the batch can gather anew even after an
    // error.
    const std::vector<Lookup> lookups = std::exchange(lookups_, {});
    return with_session([&](Session& session) -> ErrorCode {
        if (!session.storage.keeps_lookups())
            return ok;
        struct Sent {
            Index index;
            NameRange range;
        };
        std::vector<Sent> with_parts;
        for (const Lookup& lookup : lookups) {
            Index index;
            TRY(session.open_index(lookup.archive, lookup.key_number, index, lookup.warehouse));
            const NameRange range = index.matching(lookup.key);
            // One hit is enough for a lookup by key. The listing below asks for the same range
            // with the same limit of 1, after the wait.
            TRY(session.storage.send_lookup(range, {.limit = 1}, lookup.with_record));
            if (lookup.with_record && index.store().archive().has_parts())
                with_parts.push_back({index, range});
        }
        TRY(session.storage.wait_for_lookups());

        // The company parts of the records found, which are read with them, come in one more wait.
        std::vector<std::pair<Store, RecordId>> found;
        for (const Sent& sent : with_parts)
            TRY(session.storage.list_filed_records(sent.range, 1, [&](std::string_view, Ref ref, std::string_view) {
                found.emplace_back(sent.index.store(), id_of(ref));
            }));
        return Store::read_parts_ahead(session.storage, found);
    });
}

} // namespace db
