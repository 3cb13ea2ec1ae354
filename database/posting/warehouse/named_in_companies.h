// Whether any company that shares a record keeps records of its own that name it: what keeps an article or a party
// that the warehouse's movements and lots name.
#pragma once

#include "database/database.h"
#include "database/scan.h"

#include <vector>

namespace db {

/// In any company that shares the record of `archive` and keeps `Row` records of its own, one of them has `value` as
/// the beginning of its key.
template <class Row, class Key>
ErrorOr<bool> is_named_in_any_company(FourCharCode archive, const Key& key, const KeyBytes& value) {
    std::vector<int> companies;
    TRY(companies_seeing(archive, Row::archive_code, companies));
    for (const int company : companies) {
        ByteScan rows(Row::archive_code, key.number, value, Warehouse::Reference, company);
        Row row;
        const bool found = rows.next(writable_bytes_of(row));
        TRY(rows.status());
        if (found)
            return true;
    }
    return false;
}

} // namespace db
