// What the windows of both kinds of order keep beside each row: whether its entry is in use and has a VAT code, the
// low bits of the row's flags that the windows carry, the code of a row that holds only text, the fields of a row of
// the rows page, and an entry as the order's totals and its article's quantities on order take it.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"
#include "records/rules/order_rows.h"
#include "records/rules/order_totals.h"

#include <cstdint>
#include <string_view>

/// What an entry of the rows is: counted among the order's rows, and with a VAT code of its own.
enum class OrderEntryFlags : std::uint16_t { None = 0, HasVatCode = 0x400, InUse = 0x800 };
FLAG_ENUM(OrderEntryFlags);

/// The low bits of a row's flags that the window keeps; a new row has them all (printed, and the three to come).
inline constexpr std::int32_t window_row_flags = 0xF;

/// The code of a row that holds only text.
inline const Text<16> order_text_row_code("################");

/// An entry of either kind of order as the order's totals take it: none for a row not in use or without a VAT code,
/// and the reference cost of a unit where the entry keeps one.
template <class Entry>
OrderTotalsRow order_totals_row(const Entry& entry) {
    if (!entry.in_use() || !entry.has_vat_code())
        return {};
    OrderTotalsRow row{.code = entry.vat_code,
                       .rate = entry.vat_rate,
                       .gross = entry.gross,
                       .net = entry.net,
                       .net_unit_price = entry.net_unit_price,
                       .ordered = entry.ordered,
                       .delivered = entry.delivered,
                       .not_deliverable = entry.not_deliverable};
    if constexpr (requires { entry.reference_cost; })
        row.unit_cost = entry.reference_cost;
    return row;
}

/// The fields of a row of a rows page: both kinds of order show the same ones under their own codes.
template <class PageRow>
struct OrderPageRowFields {
    Text<16> PageRow::*code;
    Text<40> PageRow::*description;
    Text<4> PageRow::*unit;
    Quantity PageRow::*quantity;
    AmountPair PageRow::*price;
    DiscountText PageRow::*discount;
    DayNumber PageRow::*delivery_date;
    Quantity PageRow::*delivered;
    Quantity PageRow::*to_deliver;
};

/// An entry as the quantities on order with the order as edited take it: its article and quantity now and as loaded.
template <class Side>
OnOrderRow on_order_row(const typename Side::Entry& entry) {
    return {.article_id = entry.article_id.get(),
            .loaded_article_id = entry.loaded_article_id.get(),
            .quantity = entry.shown.*Side::page.quantity,
            .loaded_quantity = entry.loaded_quantity,
            .counted = entry.loaded_counted,
            .in_use = entry.in_use()};
}

/// The row a text row, whose text the description gives: the text rows' code, no article, in use.
template <class Side>
void mark_text_row(typename Side::Entry& entry) {
    entry.shown.*Side::page.code = order_text_row_code;
    entry.article_id = -1;
    entry.flags = entry.flags.get() | OrderEntryFlags::InUse;
}

/// The entry a text row that holds `text` (its first 40 characters, padded with blanks) and prints as `row_flags`
/// say: nothing else of what it held.
template <class Side>
void make_text_row_entry(typename Side::Entry& entry, std::string_view text, std::int32_t row_flags) {
    entry = typename Side::Entry{};
    mark_text_row<Side>(entry);
    entry.shown.*Side::page.description = Text<40>(text);
    entry.description = entry.shown.*Side::page.description;
    entry.row_flags = row_flags;
}

/// The full description typed into the detail: the one stored and the one the page shows. Typed into an empty row it
/// makes a text row.
template <class Side>
void take_entry_description(typename Side::Entry& entry, const Text<40>& text) {
    constexpr auto page = Side::page;
    entry.description = text;
    entry.shown.*page.description = text;
    if (entry.is_blank())
        mark_text_row<Side>(entry);
}

/// The VAT code typed into the detail, with its rate: a code takes the row into the VAT summary, a blank one takes it
/// out, in use all the same.
template <class Entry>
void take_entry_vat_code(Entry& entry, const Text<4>& code, const Percent& rate) {
    entry.vat_code = code;
    if (code.is_blank()) {
        entry.vat_rate = Percent{};
        entry.flags = entry.flags.get() & ~OrderEntryFlags::HasVatCode;
    } else {
        entry.vat_rate = rate;
        entry.flags = entry.flags.get() | OrderEntryFlags::HasVatCode;
    }
}
