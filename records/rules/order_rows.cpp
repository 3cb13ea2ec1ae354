#include "records/rules/order_rows.h"

#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "resources/orders/order_rows.h"
#include "resources/orders/order_rules.h"

#include <algorithm>

int count_order_text_rows(std::size_t length) {
    return static_cast<int>((length + order_text_width - 1) / order_text_width);
}

namespace {

int size_of(std::span<const RowInUse> used) { return static_cast<int>(used.size()); }

/// The position after the last row in use at or after `from`; `from` when none is.
int end_of_used(std::span<const RowInUse> used, int from) {
    for (int row = size_of(used) - 1; row >= from; --row)
        if (used[static_cast<std::size_t>(row)] != 0)
            return row + 1;
    return from;
}

bool any_used(std::span<const RowInUse> used, int first, int end) {
    for (int row = std::max(first, 0); row < std::min(end, size_of(used)); ++row)
        if (used[static_cast<std::size_t>(row)] != 0)
            return true;
    return false;
}

/// Whole pages, enough for `rows` rows beyond a store of `size`.
int pages_for(int size, int rows) { return rows <= size ? 0 : (rows - size + order_page_rows - 1) / order_page_rows; }

} // namespace

RowRoom room_for_description_lines(std::span<const RowInUse> used, int current, int taken, int lines) {
    RowRoom room;
    const int extra = lines - taken;
    const int after_block = current + taken;
    if (extra <= 0)
        return room;
    // The rows after the block, as far as the last one in use, make way; the store's end must hold them.
    const int end = end_of_used(used, after_block);
    room.pages_added = pages_for(size_of(used), std::max(end, after_block) + extra);
    if (end > after_block)
        room.shift = {.first = after_block, .end = end, .by = extra};
    return room;
}

RowRoom room_for_text_rows(std::span<const RowInUse> used, int current, int lines) {
    RowRoom room;
    if (lines <= 0)
        return room;
    const int first = current + 1;
    if (!any_used(used, first, first + lines)) {
        room.pages_added = pages_for(size_of(used), first + lines);
        return room;
    }
    const int end = end_of_used(used, first);
    room.pages_added = pages_for(size_of(used), end + lines);
    room.shift = {.first = first, .end = end, .by = lines};
    return room;
}

std::optional<RowShift> room_for_kit_rows(std::span<const RowInUse> used, int current, int needed) {
    const int page = std::min(size_of(used), order_page_rows);
    if (current < 0 || needed < 1 || current + needed > page)
        return std::nullopt;
    // The kit's own row is the first of its rows: it never stands in the way.
    const int first = current + 1;
    if (!any_used(used.first(static_cast<std::size_t>(page)), first, current + needed))
        return RowShift{};
    // The rows in the way move down; the blank rows at the page's end must take them.
    const int end = end_of_used(used.first(static_cast<std::size_t>(page)), first);
    if (page - end < needed)
        return std::nullopt;
    return RowShift{.first = first, .end = end, .by = needed - 1};
}

std::optional<RowShift> within_one_page(const RowRoom& room) {
    if (room.pages_added > 0)
        return std::nullopt;
    return room.shift;
}

std::optional<int> first_blank_row_after(std::span<const RowInUse> used, int current) {
    const int page = std::min(size_of(used), order_page_rows);
    for (int row = std::max(current + 1, 0); row < page; ++row)
        if (used[static_cast<std::size_t>(row)] == 0)
            return row;
    return std::nullopt;
}

ErrorCode row_field_refusal(const RowFieldAccess& access) {
    if (access.refusals_off)
        return ok;
    if (access.code_or_quantity && access.quantity_differs)
        return msg::order_row_received;
    // Only the rows that the order had as it was loaded have been received against.
    if (access.code_field && access.row_has_code && access.order_received && access.position < access.loaded_rows)
        return msg::received_order_row_locked;
    return ok;
}

Quantity quantity_to_receive(const CompanyRules& rules, const Quantity& ordered, const Quantity& received,
                             const Quantity& not_deliverable) {
    Quantity left = ordered;
    subtract_quantity(rules, received, left);
    subtract_quantity(rules, not_deliverable, left);
    return left.is_negative() ? Quantity{} : left;
}

ConvertedPrice convert_price_list_price(const CompanyRules& rules, const AmountPair& price,
                                        const std::optional<ListedPrice>& listed, const CurrencyRate& order_currency) {
    ConvertedPrice converted{.price = listed ? listed->price : price};
    Amount first = converted.price.first;
    if (listed && !listed->currency.code.is_blank()) {
        // A price already in the order's currency is taken as it stands.
        if (listed->currency.code == order_currency.code)
            return converted;
        if (!order_currency.code.is_blank() && listed->currency.rate) {
            if (listed->currency.rate->is_zero())
                return {.price = converted.price, .warning = msg::exchange_rate_zero};
            first = cut_product(4, first, *listed->currency.rate);
        }
    }
    if (order_currency.rate) {
        if (order_currency.rate->is_zero())
            return {.price = converted.price, .warning = msg::exchange_rate_zero};
        first = cut_quotient(4, first, *order_currency.rate);
    }
    converted.price.first = rounded(rules.first.prices, first);
    return converted;
}

std::optional<Quantity> on_order_after_order(const CompanyRules& rules, const Quantity& article_on_order,
                                             std::span<const OnOrderRow> rows, std::int32_t article_id) {
    if (article_id == -1)
        return Quantity{};
    if (article_id == 0)
        return std::nullopt;
    Quantity on_order = article_on_order;
    for (const OnOrderRow& row : rows) {
        if (!row.in_use)
            continue;
        if (row.article_id == article_id)
            add_quantity(rules, row.quantity, on_order);
        // An order that the article never counted (not yet confirmed, or a copy) has nothing to take back.
        if (row.counted && row.loaded_article_id == article_id)
            subtract_quantity(rules, row.loaded_quantity, on_order);
    }
    return on_order;
}

RowAvailability compute_row_availability(const CompanyRules& rules, const Quantity& stock,
                                         const Quantity& ordered_by_customers, const Quantity& on_order) {
    RowAvailability figures{.stock = stock, .available = stock, .on_order = on_order};
    subtract_quantity(rules, ordered_by_customers, figures.available);
    figures.future = figures.available;
    add_quantity(rules, on_order, figures.future);
    return figures;
}
