/*
 * Builds the lines of a customer's open orders, works out which rows a chosen line brings into a
 * document or movement, and books what was taken back into the lines. order_fulfilment_lines makes
 * the lines of one order, and sort_fulfilment_list puts the joined list in order. That sort must
 * come before any pull, because fulfilment_rows_to_pull and mark_fulfilment_pull find their lines
 * by binary search. The first only reads the list; the second changes it, and the next pull relies
 * on those changes.
 */
#include "records/rules/fulfilment_list.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"

#include <algorithm>

namespace {

bool is_text_code(const Text<16>& code) { return code[0] == '#'; }

FulfilmentEntry head_line(const DBORRecord& order) {
    FulfilmentEntry line;
    line.code = Text<16>("Ordine nr. ");
    std::string reference = TXFormat("%d/%d", order.head.number.get(), order.progressive.get());
    // The date as the list has room for it: day, month and a two-digit year; an order without a date shows none.
    if (order.date.is_set())
        reference += " del " + DTDateToText(order.date, DateText::Separators).substr(0, 8);
    line.description = Text<40>(reference);
    line.order = order.head.number.get();
    // The row number stays 0, which sorts this line ahead of the order's rows and lets a search by
    // order and row tell them apart.
    line.head_line = true;
    return line;
}

FulfilmentEntry row_line(const CompanyRules& rules, const DBORRecord& order, const DBRORow& row) {
    FulfilmentEntry line;
    line.code = row.article;
    line.description = row.description;
    line.unit = row.unit;
    line.ordered = row.quantity;
    line.delivered = row.delivered;
    line.not_deliverable = row.not_deliverable;
    line.to_deliver = fulfilment_still_to_deliver(rules, row);
    line.order = order.head.number.get();
    line.row = row.head.number.get();
    return line;
}

/// The list is sorted by order and row.
template <class Entry>
Entry* line_of(std::span<Entry> list, std::int32_t order, std::int16_t row) {
    // The search stops at the first line not below the key, which may belong to another row, so
    // the match is checked before a pointer into the list is returned.
    const auto found = std::ranges::lower_bound(list, std::pair{order, row}, {}, [](const FulfilmentEntry& line) {
        return std::pair{line.order, line.row};
    });
    return found != list.end() && found->order == order && found->row == row ? &*found : nullptr;
}

} // namespace

Quantity fulfilment_still_to_deliver(const CompanyRules& rules, const DBRORow& row) {
    Quantity left = row.quantity;
    subtract_quantity(rules, row.delivered, left);
    subtract_quantity(rules, row.not_deliverable, left);
    // Ordered 10, delivered 6 and not deliverable 5 would leave -1, which counts as nothing left.
    return left.is_positive() ? left : Quantity{};
}

bool order_offered_for_fulfilment(const DBORRecord& order, std::int32_t skipped) {
    const OrderStateFlags state = order.state.get();
    return order.head.number.get() != skipped && has(state, OrderStateFlags::Confirmed) &&
           !has(state, OrderStateFlags::Fulfilled);
}

std::vector<FulfilmentEntry> order_fulfilment_lines(const CompanyRules& rules, const DBORRecord& order,
                                                    std::span<const DBRORow> rows,
                                                    const FulfilmentArticleLookup& article) {
    std::vector<FulfilmentEntry> lines;
    bool open = false;
    for (const DBRORow& row : rows) {
        const bool text = is_text_code(row.article);
        FulfilmentEntry line = row_line(rules, order, row);
        // A fulfilled article row is left out but does not reset `open`, so text rows after it are
        // still listed.
        if (!text && !line.to_deliver.is_positive())
            continue;
        if (!text) {
            open = true;
            // The lookup may be empty, and calling an empty std::function throws. Without an
            // article the line keeps the row's own code and a zero availability.
            if (const std::optional<FulfilmentArticle> found = article ? article(order, row) : std::nullopt) {
                if (!found->code.is_blank())
                    line.code = found->code;
                line.available = found->available;
            }
        }
        // Text rows ahead of the first open article row are not listed.
        if (!open)
            continue;
        // The head line waits for the first listed row, so an order with nothing left gives no
        // lines at all.
        if (lines.empty())
            lines.push_back(head_line(order));
        lines.push_back(line);
    }
    return lines;
}

void sort_fulfilment_list(std::vector<FulfilmentEntry>& list) {
    std::ranges::stable_sort(list, {}, [](const FulfilmentEntry& line) { return std::pair{line.order, line.row}; });
}

Quantity fulfilment_availability(const CompanyRules& rules, const DepositClasses& classes, const DBMGRecord& article,
                                 int year, const Text<2>& exit_title) {
    // `year` is an index into the article's stock blocks, not a calendar year, and must lie within
    // them.
    const auto& in_deposit = article.stock[static_cast<std::size_t>(year)].latest.in_deposit;
    if (exit_title.is_blank())
        return sum_qty_by_deposit_class(rules, classes, in_deposit, 1, 30)[1];
    const std::optional<int> title = decode_two_char_number(exit_title);
    // A title that is no number, or lies outside the block, gives zero.
    return title && *title >= 0 && *title < static_cast<int>(in_deposit.size())
               ? in_deposit[static_cast<std::size_t>(*title)]
               : Quantity{};
}

std::vector<PulledRow> fulfilment_rows_to_pull(std::span<const FulfilmentEntry> list, std::size_t chosen,
                                               std::span<const DBRORow> rows, FulfilmentTarget target) {
    std::vector<PulledRow> pulled;
    if (chosen >= list.size())
        return pulled;
    const FulfilmentEntry& from = list[chosen];
    const bool whole = from.head_line;
    // Take rows 2 (5 left), 3 (text), 4 (1 left), 5 (nothing left) and 6 (2 left). From row 2 a
    // document gets 2, 3 and 4, a movement only 2; from the head line a document gets 2, 3, 4 and
    // 6, a movement 2, 4 and 6.
    for (const DBRORow& row : rows) {
        const std::int16_t number = row.head.number.get();
        if (!whole && number < from.row)
            continue;
        const FulfilmentEntry* line = line_of(list, from.order, number);
        if (is_text_code(row.article)) {
            if (target == FulfilmentTarget::Movement) {
                if (whole)
                    continue;
                break;
            }
            // A text row already brought is passed over without ending the pull.
            if (line && !line->pulled)
                pulled.push_back({number, Quantity{}});
            continue;
        }
        if (line && line->to_deliver.is_positive())
            pulled.push_back({number, line->to_deliver});
        else if (!whole)
            break;
    }
    return pulled;
}

void mark_fulfilment_pull(const CompanyRules& rules, std::span<FulfilmentEntry> list, std::int32_t order,
                          std::span<const PulledRow> pulled) {
    for (const PulledRow& row : pulled) {
        FulfilmentEntry* line = line_of(list, order, row.row);
        if (!line)
            continue;
        if (line->is_text()) {
            line->pulled = true;
            continue;
        }
        // `taken` holds the last pull alone, while `delivered` grows with each one.
        line->taken = row.quantity;
        add_quantity(rules, row.quantity, line->delivered);
        subtract_quantity(rules, row.quantity, line->to_deliver);
        // A target may take more than was left: 5 taken of 3 leaves zero, not -2.
        if (!line->to_deliver.is_positive())
            line->to_deliver = Quantity{};
    }
}
