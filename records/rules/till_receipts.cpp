/*
 * Replays a till receipt into two lists of stock rows, sales in one and returns in the other. The
 * caller builds an entry with movement_row_of and passes it to replay, one call per row and in
 * receipt order, because most corrections act only straight after a sale. The operation just
 * handled is kept between calls to decide that. Corrections edit or remove rows already listed and
 * add none of their own.
 */
#include "records/rules/till_receipts.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"

#include <algorithm>

namespace {

/// Adds a surcharge to the row's amounts, or takes a discount from them.
void correct_amounts(const CompanyRules& rules, const AmountPair& with_vat, const AmountPair& without_vat,
                     bool is_surcharge, MovementRowEntry& row) {
    // Both functions take the same arguments, so one choice of sign serves both amount pairs.
    const auto correct = is_surcharge ? add_amount_pair : subtract_amount_pair;
    correct(rules, with_vat, row.amount_with_vat);
    correct(rules, without_vat, row.amount_without_vat);
}

} // namespace

MovementRowEntry movement_row_of(const DBRSRow& row, const DBSNRecord& receipt) {
    // Starts from default values; the direction is not set here but by replay, once the operation
    // is known.
    MovementRowEntry entry{};
    entry.receipt = row.head.master;
    entry.row = row.head.number;
    entry.article = row.article;
    entry.quantity = row.quantity;
    entry.amount_with_vat = row.amount_with_vat;
    entry.amount_without_vat = row.amount_without_vat;
    entry.receipt_number = receipt.receipt_number;
    entry.date = receipt.date;
    entry.till = receipt.till;
    entry.link = row.link;
    entry.order = row.order;
    entry.order_row = row.order_row;
    entry.customer = receipt.customer;
    entry.agent = receipt.agent;
    return entry;
}

void ReceiptReplay::replay(const CompanyRules& rules, TillOperation operation, const MovementRowEntry& entry) {
    using enum TillOperation;
    // Must be read before previous_ is overwritten at the end of the call.
    const bool follows_sale = previous_ == Sale;
    switch (operation) {
        case Sale:
            unloads_.push_back(entry);
            // The entry is const, so the direction is stamped on the stored copy.
            unloads_.back().direction = StockDirection::Unload;
            break;
        case Return:
            loads_.push_back(entry);
            loads_.back().direction = StockDirection::Load;
            break;
        case CancelArticle:
            if (follows_sale)
                remove_first_of_article(entry.article);
            break;
        // The percent form goes the same way as the plain one: the entry must already carry the
        // discount as amounts.
        case RowPercentDiscount:
        case RowDiscount:
        case RowSurcharge:
            if (follows_sale)
                correct_last_sale(rules, entry, operation == RowSurcharge);
            break;
        case SubtotalPercentDiscount:
        case SubtotalDiscount:
        case SubtotalSurcharge:
            if (follows_sale)
                spread_over_subtotal(rules, entry, operation == SubtotalSurcharge);
            break;
        case VoidLastRow: {
            std::vector<MovementRowEntry>& rows = follows_sale ? unloads_ : loads_;
            // pop_back on an empty vector is undefined behaviour.
            if (!rows.empty())
                rows.pop_back();
            break;
        }
        // Any other operation leaves the lists alone but is still remembered, so a correction
        // after it no longer follows a sale.
        default: break;
    }
    previous_ = operation;
}

void ReceiptReplay::remove_first_of_article(const Text<16>& article) {
    // With the same article sold twice, the earlier row goes; the quantity is not compared. No
    // match changes nothing.
    const auto found = std::ranges::find(unloads_, article, &MovementRowEntry::article);
    if (found != unloads_.end())
        unloads_.erase(found);
}

void ReceiptReplay::correct_last_sale(const CompanyRules& rules, const MovementRowEntry& entry, bool is_surcharge) {
    // The correction must sit on the row right after the sale: a sale on row 4 takes one from row
    // 5, not from row 6. The empty test comes first because back() needs an element.
    if (unloads_.empty() || unloads_.back().row + 1 != entry.row)
        return;
    correct_amounts(rules, entry.amount_with_vat, entry.amount_without_vat, is_surcharge, unloads_.back());
}

void ReceiptReplay::spread_over_subtotal(const CompanyRules& rules, const MovementRowEntry& entry, bool is_surcharge) {
    // The subtotal is what the lists hold now, after every cancel, void and row discount before it.
    AmountPair with_vat, without_vat;
    for (const MovementRowEntry& row : unloads_) {
        add_amount_pair(rules, row.amount_with_vat, with_vat);
        add_amount_pair(rules, row.amount_without_vat, without_vat);
    }
    for (const MovementRowEntry& row : loads_) {
        subtract_amount_pair(rules, row.amount_with_vat, with_vat);
        subtract_amount_pair(rules, row.amount_without_vat, without_vat);
    }
    // Both shares are fixed before the loop below changes the rows. A discount of 10 on sales of
    // 60 and 40, with no returns, is a tenth, so it takes 6 and 4.
    const Percent share_with_vat = calc_percent_ratio4(entry.amount_with_vat.second, with_vat.second);
    const Percent share_without_vat = calc_percent_ratio4(entry.amount_without_vat.second, without_vat.second);
    for (MovementRowEntry& row : unloads_) {
        const AmountPair off_with_vat = calc_percent_of_halves(rules, share_with_vat, row.amount_with_vat);
        const AmountPair off_without_vat = calc_percent_of_halves(rules, share_without_vat, row.amount_without_vat);
        correct_amounts(rules, off_with_vat, off_without_vat, is_surcharge, row);
    }
}
