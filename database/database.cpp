/*
 * Carries calls of the business code into the current session, through with_session or with_store,
 * and passes the answer back. Whole records go on to read_whole, check_whole and store_whole. The
 * lambdas return an ErrorCode, which can also carry a count; other results leave through captured
 * references.
 */
#include "database/database.h"

#include "database/core/client.h"
#include "database/core/requests.h"

#include <algorithm>

namespace db {

int current_company() {
    const auto session = current_session();
    return session ? session->company : 0;
}

ErrorOr<Warehouse> reference_warehouse() {
    Warehouse warehouse = Warehouse::Reference;
    TRY(with_session([&](Session& session) -> ErrorCode {
        warehouse = session.reference_warehouse;
        if (warehouse == Warehouse::Reference)
            warehouse = static_cast<Warehouse>(TRY_VALUE(session.find_first_warehouse()));
        return ok;
    }));
    return warehouse;
}

ErrorOr<RecordId> found_id(ErrorCode read, RecordId id) {
    // Tested before TRY, which would return a missing key as a failure.
    if (read == ER_NO_KEY)
        return RecordId(0);
    TRY(read);
    return id;
}

ErrorCode count(FourCharCode archive) {
    return with_store(archive, Warehouse::Reference, [](Session&, const Store& store) { return store.count(); });
}

// An example with current company 2: companies 1 to 3 share one store of archive and 4 has its
// own; 1 and 2 share a store of referring and 3 has another. Company 1 falls out as it adds no new
// store of referring, 4 as it sees another store of archive, and the answer is 2, 3.
ErrorCode companies_seeing(FourCharCode archive, FourCharCode referring, std::vector<int>& companies) {
    companies.clear();
    return with_session([&](Session& session) {
        const Archive* table = session.catalogue.find(archive);
        const Archive* naming = session.catalogue.find(referring);
        if (!table || !naming)
            return ER_UNKNOWN_ARCHIVE;
        const int owner = TRY_VALUE(session.owner_of(*table));
        companies.push_back(session.company);
        // Starts with the current company's store of referring, so that a company sharing it is
        // not listed as well.
        std::vector<int> seen{TRY_VALUE(session.owner_of(*naming))};
        const int company_count = TRY_VALUE(session.count_companies());
        for (int company = 1; company <= company_count; ++company) {
            if (company == session.company || TRY_VALUE(session.owner_for(*table, company)) != owner)
                continue;
            const int naming_owner = TRY_VALUE(session.owner_for(*naming, company));
            if (std::ranges::find(seen, naming_owner) != seen.end())
                continue;
            seen.push_back(naming_owner);
            companies.push_back(company);
        }
        return ok;
    });
}

ErrorCode for_each_warehouse_of(FourCharCode archive, RecordId id, const WarehouseVisitor& visit) {
    return with_store(archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        // Held across the visits, since it lives until the walk over the warehouse parts returns.
        const Storage::Snapshot snapshot(session.storage);
        return store.for_each_warehouse_part(id, visit);
    });
}

ErrorCode read_row_bytes(FourCharCode row_archive, RecordId master, ByteVector& rows) {
    return with_store(row_archive, Warehouse::Reference, [&](Session& session, const Store& store) {
        if (!store.archive().master)
            return ER_BAD_CALL;
        std::span<const Hit> hits;
        TRY(session.rows_in_hand[row_archive].read_all(store, master, hits));
        // Joined end to end, as read_rows divides the byte count by the size of a row.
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

ErrorCode check_record(FourCharCode archive, RecordId id, RecordBytes bytes, const RequestOptions& options,
                       std::vector<ErrorCode>* warnings) {
    return with_session([&](Session& session) {
        if (warnings)
            warnings->clear();
        // The bytes came by value, so the check may change them without touching the caller's
        // record; store_record passes the caller's own.
        return check_whole(session, {archive, id, common_record_kind, options}, std::move(bytes), warnings);
    });
}

ErrorCode store_record(FourCharCode archive, RecordId id, RecordBytes& bytes, const RequestOptions& options) {
    return with_session([&](Session& session) {
        return store_whole(session, {archive, id, common_record_kind, options}, bytes);
    });
}

} // namespace db
