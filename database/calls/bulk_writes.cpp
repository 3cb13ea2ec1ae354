/*
 * Runs each bulk write in one transaction of the current session, opening the stores by their
 * codes inside it and leaving the work to a single call on the store, whose count or error is the
 * result.
 */
#include "database/bulk_writes.h"

#include "database/core/client.h"

namespace db {

ErrorCode insert_for_each(FourCharCode archive, ByteView record, std::size_t id_offset, FourCharCode source,
                          int by_id) {
    return with_transaction([&](Session& session) {
        Store target, from;
        TRY(session.open_store(archive, target));
        TRY(session.open_store(source, from));
        return target.insert_for_each(from, by_id, record, id_offset);
    });
}

ErrorCode erase_beginning_with(FourCharCode archive, ByteView leading_segments) {
    return with_transaction([&](Session& session) {
        Store store;
        TRY(session.open_store(archive, store));
        return store.erase_beginning_with(leading_segments);
    });
}

} // namespace db
