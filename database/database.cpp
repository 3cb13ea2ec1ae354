#include "database/database.h"

#include "database/core/client.h"
#include "database/core/requests.h"

namespace db {

int current_company() {
    const auto session = current_session();
    return session ? session->company : 0;
}

ErrorCode count(FourCharCode archive) {
    return with_store(archive, Warehouse::Reference, [](Session&, const Store& store) { return store.count(); });
}

ErrorCode read_row_bytes(FourCharCode row_archive, RecordId master, ByteVector& rows) {
    return with_store(row_archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        if (!store.archive().master)
            return ER_BAD_CALL;
        std::span<const Hit> hits;
        TRY(session.rows_in_hand[row_archive].read_all(store, master, hits));
        rows = joined_records(hits);
        return ok;
    });
}

ErrorCode load_record(FourCharCode archive, RecordId id, RecordBytes& bytes, Warehouse warehouse) {
    return with_store(archive, warehouse, [&](Session& session, const Store& store) {
        int kind = common_record_kind;
        return read_whole(session, store, id, Rows::Include, kind, bytes);
    });
}

ErrorCode check_record(FourCharCode archive, RecordId id, RecordBytes bytes, const RequestOptions& options) {
    return with_session([&](Session& session) {
        return check_whole(session, {archive, id, common_record_kind, options}, std::move(bytes));
    });
}

ErrorCode store_record(FourCharCode archive, RecordId id, RecordBytes& bytes, const RequestOptions& options) {
    return with_session([&](Session& session) {
        return store_whole(session, {archive, id, common_record_kind, options}, bytes);
    });
}

} // namespace db
