// What the rows of an order window do apart from the window: where text rows and a kit's rows go in the store of rows
// and what moves to make room for them, which row a typed field may change, the price that a price list gives in the
// order's currency, and the quantities on order and available that a row shows.
//
// The store of rows is whole pages of 100; a position counts from 0 across the pages. The edits answer only indices:
// the window moves its own entries as they say.
#pragma once

#include "records/rules/company_rules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr int order_page_rows = 100;
/// Whether a row of the store is in use (its code is not blank): non-zero when it is.
using RowInUse = std::uint8_t;
/// A text row holds this many characters of a longer text.
inline constexpr int order_text_width = 40;

/// The text rows that a text of that length fills: none for none, 1 for 1 to 40, 2 for 41.
int count_order_text_rows(std::size_t length);
/// The part of a longer text that its text row `piece` (from 0) holds; empty past the text's end.
inline std::string_view order_text_piece(std::string_view text, int piece) {
    const std::size_t from = static_cast<std::size_t>(piece) * order_text_width;
    return from < text.size() ? text.substr(from, order_text_width) : std::string_view{};
}

/// The rows from `first` up to `end` (not included) move down by `by`; nothing moves while `by` is 0.
struct RowShift {
    int first = 0;
    int end = 0;
    int by = 0;

    friend bool operator==(const RowShift&, const RowShift&) = default;
};

/// What a store of rows must do before new rows are written: pages appended at its end, then rows moved down.
struct RowRoom {
    int pages_added = 0;
    RowShift shift;

    friend bool operator==(const RowRoom&, const RowRoom&) = default;
};

/// The lines of the description dialog written back over the `taken` rows from `current` on (the row it was opened on
/// and the text rows below it that it took): when there are more lines, the rows after those taken, up to the last
/// one in use, move down by as many; pages are added first when the blank rows at the store's end are fewer. Fewer
/// lines leave the rows of the old group that no line takes to be blanked in place: nothing moves up.
RowRoom room_for_description_lines(std::span<const RowInUse> used, int current, int taken, int lines);

/// `lines` text rows right after `current`: when the rows there are blank, they take them; otherwise the rows after
/// `current` up to the last one in use move down by `lines`. Pages are added first where the store lacks the room.
RowRoom room_for_text_rows(std::span<const RowInUse> used, int current, int lines);

/// A kit's `needed` rows from the page's row `current` on, which the kit's own row is the first of, within that page
/// of 100 (`used` holds its rows): the rows after it up to the last one in use on the page move down by needed - 1
/// when one of them is in the way. Nullopt when the page has no room, which leaves the page as it was.
std::optional<RowShift> room_for_kit_rows(std::span<const RowInUse> used, int current, int needed);

/// The room that an order of one page of rows (a customer's order holds at most 100) has for what `room` asks: the
/// rows to move, or nullopt when it would need another page, which leaves the rows as they were.
std::optional<RowShift> within_one_page(const RowRoom& room);

/// The first blank row after `current` on the page of 100 (`used` holds its rows), where a single text row goes;
/// nullopt when the rows after it are all in use.
std::optional<int> first_blank_row_after(std::span<const RowInUse> used, int current);

/// What the caret finds in a row's field of the rows page.
struct RowFieldAccess {
    bool code_or_quantity = false; ///< the field is the article code or the quantity
    bool code_field = false;       ///< the field is the article code
    bool row_has_code = false;     ///< the row's code is not blank
    bool quantity_differs = false; ///< what is still to receive differs from the ordered quantity
    bool order_received = false;   ///< the order was loaded partly or fully received
    int position = 0;              ///< of the row in the store
    int loaded_rows = 0;           ///< rows that the order had as it was loaded
    bool refusals_off = false;     ///< the workstation edits without these refusals
};

/// 0 when the field may be typed into; else the message that protects it: a row that has received goods (or was
/// declared not deliverable) keeps its article and quantity (msg::row_received_locked), and a loaded row of an order
/// that has received goods keeps its article (msg::received_order_row_locked). Rows added since the load are free.
ErrorCode row_field_refusal(const RowFieldAccess& access);

/// What is still to receive: ordered less received less not deliverable, never below zero.
Quantity quantity_to_receive(const CompanyRules& rules, const Quantity& ordered, const Quantity& received,
                             const Quantity& not_deliverable);

/// A currency by its code, with the rate that the table of currencies gives it (units of the first currency for one);
/// nullopt when the code is blank or the table lacks it.
struct CurrencyRate {
    Text<2> code;
    std::optional<Amount> rate;
};

/// The price of an article in a price list, with the currency the list names (blank: none).
struct ListedPrice {
    AmountPair price;
    CurrencyRate currency;
};

struct ConvertedPrice {
    AmountPair price;
    /// msg::exchange_rate_zero when a rate of zero left the price unconverted; 0 otherwise.
    ErrorCode warning = ok;
};

/// The price that a row takes from its price list in the order's currency: the list's price, when the list has the
/// article, else `price`. A price in a currency other than the order's is brought into the first currency by its
/// rate and then into the order's currency by the order's rate; only the first half is converted, the second stays as
/// it stands. A rate of zero would make the price nothing or infinite: the price stays as it is, with a warning.
ConvertedPrice convert_price_list_price(const CompanyRules& rules, const AmountPair& price,
                                        const std::optional<ListedPrice>& listed, const CurrencyRate& order_currency);

/// A row of the open order, as the article's quantity on order sees it.
struct OnOrderRow {
    std::int32_t article_id = 0;        ///< now; -1 for a kit's text row, 0 for none
    std::int32_t loaded_article_id = 0; ///< as the order was loaded
    Quantity quantity;                  ///< ordered now
    Quantity loaded_quantity;           ///< ordered as the order was loaded
    /// The article's quantity on order counted the row as it was loaded: the order was confirmed and stored, not a
    /// copy being made.
    bool counted = false;
    bool in_use = false;
};

/// The article's quantity on order as it stands after the open order: what the article holds, plus what every row of
/// the article orders now, less what the rows it counted ordered as they were loaded. Zero for a kit's text row
/// (`article_id` -1); nullopt for no article (0), whose figure stays as it was.
std::optional<Quantity> on_order_after_order(const CompanyRules& rules, const Quantity& article_on_order,
                                             std::span<const OnOrderRow> rows, std::int32_t article_id);

/// The figures that the row detail shows for the row's article.
struct RowAvailability {
    Quantity stock;
    Quantity available; ///< stock less what customers have ordered
    Quantity on_order;  ///< on supplier orders after the open order
    Quantity future;    ///< available plus on order
};

RowAvailability compute_row_availability(const CompanyRules& rules, const Quantity& stock,
                                         const Quantity& ordered_by_customers, const Quantity& on_order);
