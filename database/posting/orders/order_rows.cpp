#include "database/posting/orders/order_rows.h"

#include <cstring>

namespace db {

namespace {

// The mark, then the number at load of each row sent, two bytes each.
constexpr std::string_view rows_mark = "ORROWS";

} // namespace

RequestOptions pack_rows_at_load(const OrderRowsAtLoad& rows) {
    RequestOptions options = marked_options(rows_mark);
    for (const std::int16_t number : rows.numbers) {
        const Int16 packed(number);
        const ByteView view = bytes_of(packed);
        options.extra.insert(options.extra.end(), view.begin(), view.end());
    }
    return options;
}

std::optional<OrderRowsAtLoad> carried_rows_at_load(const RuleContext& context) {
    if (!text_of(context.extra).starts_with(rows_mark))
        return std::nullopt;
    ByteView bytes = context.extra.subspan(rows_mark.size());
    OrderRowsAtLoad rows;
    while (bytes.size() >= sizeof(Int16)) {
        Int16 number;
        std::memcpy(&number, bytes.data(), sizeof number);
        rows.numbers.push_back(number.get());
        bytes = bytes.subspan(sizeof number);
    }
    return rows;
}

} // namespace db
