// The list of a customer's open order rows that the fulfilment window offers to a new document or movement: one
// line for each order, then one for each of its rows still to deliver; and how a pull marks the lines it took.
#pragma once

#include "framework/runtime/text.h"
#include "records/orders/dbor.h"
#include "records/rules/codes.h"
#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

/// The fulfilment kind of a customer order fulfilled into a fiscal document; any other makes a stock movement.
inline constexpr std::int16_t fulfilment_into_document = 2;
inline bool fulfils_into_document(const DBORRecord& order) {
    return order.fulfilment_kind.get() == fulfilment_into_document;
}

/// A line of the list: an order's head line (row 0), or one of its rows.
struct FulfilmentEntry {
    Text<16> code;        ///< the article; "Ordine nr. " on a head line
    Text<40> description; ///< on a head line: internal number / progressive number " del " date
    Text<4> unit;
    Quantity ordered;
    Quantity delivered;  ///< as stored, plus what the pulls of this list took
    Quantity to_deliver; ///< never below zero
    Quantity not_deliverable;
    std::int32_t order = 0; ///< the order's internal number
    std::int16_t row = 0;   ///< the order row's number; 0 on a head line
    bool head_line = false;
    Quantity taken;      ///< by the last pull
    Quantity available;  ///< of the article, as the list was built
    bool pulled = false; ///< a text row's line, once a pull has brought it

    bool is_text() const { return !head_line && code[0] == '#'; }
};

/// What the list shows of an order row's article: the customer edition's own code, and its availability.
struct FulfilmentArticle {
    Text<16> code;
    Quantity available;
};
/// The article of a row, read for the order's exit warehouse; none when it cannot be read.
using FulfilmentArticleLookup =
    std::function<std::optional<FulfilmentArticle>(const DBORRecord& order, const DBRORow& row)>;

/// Ordered less delivered less not to deliver, never below zero.
Quantity fulfilment_still_to_deliver(const CompanyRules& rules, const DBRORow& row);

/// Whether an order is offered: confirmed, not wholly fulfilled, and not the one skipped (already in the target).
bool order_offered_for_fulfilment(const DBORRecord& order, std::int32_t skipped);

/// The order's lines: none when no article row has anything left; else its head line, then each article row with
/// something left and each text row that follows an open article row.
std::vector<FulfilmentEntry> order_fulfilment_lines(const CompanyRules& rules, const DBORRecord& order,
                                                    std::span<const DBRORow> rows,
                                                    const FulfilmentArticleLookup& article);

/// By order, then row, each head line before its rows; equal keys keep their order.
void sort_fulfilment_list(std::vector<FulfilmentEntry>& list);

/// An article's availability for the list: with the order's exit title, that title's quantity in the year's block;
/// without one, what the titles 01 to 30 hold as available by their classes.
Quantity fulfilment_availability(const CompanyRules& rules, const DepositClasses& classes, const DBMGRecord& article,
                                 int year, const Text<2>& exit_title);

/// A row that a pull brings, with the quantity to bring (zero for a text row).
struct PulledRow {
    std::int16_t row = 0;
    Quantity quantity;
};
/// Which rows a pull from the chosen line brings into the target, from the order's stored rows in their order. A head
/// line brings every row whose line has something left, a row line that row and the ones after it, up to the first
/// article row with nothing left (for a movement, which takes no text, also up to the first text row). A text row
/// goes into a document once, when the list shows its line.
enum class FulfilmentTarget { Document, Movement };
std::vector<PulledRow> fulfilment_rows_to_pull(std::span<const FulfilmentEntry> list, std::size_t chosen,
                                               std::span<const DBRORow> rows, FulfilmentTarget target);
/// The quantities that the target took of the order's rows, into their lines: taken, delivered and still to deliver,
/// so that a second pull brings nothing twice; a text row's line is marked as brought.
void mark_fulfilment_pull(const CompanyRules& rules, std::span<FulfilmentEntry> list, std::int32_t order,
                          std::span<const PulledRow> pulled);
