// What an order window of either kind sends beside the order's write, so that the store can follow the rows that
// stock movements and documents name when the window renumbers them.
#pragma once

#include "database/request.h"

#include <cstdint>
#include <vector>

namespace db {

/// For each row of the request, in the order sent, the number that the row had when the window loaded the order, 0
/// for a row added since. A store that renumbers the rows (a row put in above others, one taken out) points the
/// movements' and the documents' links at the rows' new numbers by it. A write without it matches the linked rows by
/// their article, as the order check does. A window puts it beside its check and its write:
///     archive.window.request_extra = db::order_rows_at_load(rows).extra;
struct OrderRowsAtLoad {
    std::vector<std::int16_t> numbers;
};

/// The options of an order's insert or update that carry the rows' numbers at load.
RequestOptions order_rows_at_load(const OrderRowsAtLoad& rows);

} // namespace db
