/*
 * Posts the rows of stock movements into an article's progressive block, and works out the stock
 * quantity and the average cost from the totals kept there. The movement's head gives the deposits
 * and tells whether a warehouse is concerned; the kind then decides whose goods move, in which
 * direction and into which total. An own load or unload changes both a total by origin and the
 * goods on hand, so the two must be posted together. The same path takes a row back by reversing
 * its sign.
 */
#include "records/rules/stock.h"

#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/codes.h"
#include "records/tables/tbcm.h"

namespace {

// What one row moves, with its sign already applied, so the same calls serve for posting and for
// taking back. It holds the rules by reference and must not outlive them.
struct Posting {
    const CompanyRules& rules;
    Quantity quantity;
    AmountPair value;

    void add(StockTotal& total) const {
        add_quantity(rules, quantity, total.quantity);
        add_amount_pair(rules, value, total.value);
    }
    void subtract(StockTotal& total) const {
        subtract_quantity(rules, quantity, total.quantity);
        subtract_amount_pair(rules, value, total.value);
    }
    void add(Quantity& total) const { add_quantity(rules, quantity, total); }
    void subtract(Quantity& total) const { subtract_quantity(rules, quantity, total); }
};

/// The slot of a deposit, or none for a deposit outside the table.
Quantity* slot(ProgressiveBlock& block, const std::optional<int>& deposit) {
    // The pointer leads into the block itself. Callers test it for null, and a row without a slot
    // still moves the totals that belong to no deposit.
    return deposit && *deposit >= 0 && *deposit < deposit_title_count ? &block.in_deposit[*deposit] : nullptr;
}

/// Purchases and unloads of own goods date the article's last cost and last unload.
void note_purchase_and_unload(const DBMVRecord& head, const DBRMRow& row, ProgressiveBlock& block, int kind) {
    const AmountPair& cost = row.fiscal_unit_value;
    const std::optional<StockKind> split = split_tbcm_kind(kind);
    if (!split || split->is_third_party)
        return;
    // A purchase without a cost does not replace a known one, nor does a purchase dated before the
    // last. On the same date the row posted later wins.
    if (split->type == StockCausalType::Purchase && (!cost.first.is_zero() || !cost.second.is_zero()) &&
        block.last_purchase_date <= head.date) {
        // The last cost and date must move to the previous ones before they are overwritten.
        block.previous_cost = block.last_cost;
        block.previous_purchase_date = block.last_purchase_date;
        block.last_cost = cost;
        block.last_purchase_date = head.date;
    }
    // The date only moves forward, so rows posted out of order do not set it back.
    if (classify_movement_kind(kind) == MovementClass::Unload && head.date > block.last_unload_date)
        block.last_unload_date = head.date;
}

/// The total of own goods that a load or an unload of that type moves; purchases that name no agreement also go
/// into the extra total.
void post_own_total(const Posting& posting, StockCausalType type, const DBRMRow& row, ProgressiveBlock& block,
                    StockTotal* extra) {
    switch (type) {
        case StockCausalType::OpeningStock: posting.add(block.opening_stock); break;
        case StockCausalType::Purchase:
            posting.add(block.purchases);
            if (extra && row.agreement.is_blank())
                posting.add(*extra);
            break;
        // A return reduces the total it reverses instead of having its own: sales of 10 with 2
        // returned stand at 8, which raises the computed stock by 2.
        case StockCausalType::CustomerReturn: posting.subtract(block.sales); break;
        case StockCausalType::OtherLoad: posting.add(block.other_loads); break;
        case StockCausalType::CounterSale:
        case StockCausalType::Sale: posting.add(block.sales); break;
        case StockCausalType::SupplierReturn: posting.subtract(block.purchases); break;
        case StockCausalType::Gift:
        case StockCausalType::Processing:
        case StockCausalType::OtherUnload: posting.add(block.other_unloads); break;
        // Transfers have no total here; post_movement_row handles them itself.
        case StockCausalType::DepositTransfer:
        case StockCausalType::WarehouseTransfer: break;
    }
}

} // namespace

MovementDeposits get_movement_deposits(const DBMVRecord& head) {
    switch (head.type.get()) {
        case MovementType::DepositTransfer:
        case MovementType::WarehouseTransfer:
            return {decode_two_char_number(head.entry_deposit), decode_two_char_number(head.exit_deposit)};
        // A movement that is not a transfer has one deposit, given in both roles, so the posting
        // finds it whichever direction the kind takes.
        case MovementType::Load: {
            const std::optional<int> deposit = decode_two_char_number(head.entry_deposit);
            return {deposit, deposit};
        }
        default: {
            const std::optional<int> deposit = decode_two_char_number(head.exit_deposit);
            return {deposit, deposit};
        }
    }
}

bool concerns_warehouse(const DBMVRecord& head, const Text<2>& warehouse) {
    switch (head.type.get()) {
        case MovementType::Load:
        // For a deposit transfer only the entry warehouse is compared.
        case MovementType::DepositTransfer: return head.entry_warehouse == warehouse;
        case MovementType::Unload: return head.exit_warehouse == warehouse;
        case MovementType::WarehouseTransfer:
            return head.entry_warehouse == warehouse || head.exit_warehouse == warehouse;
        default: return true;
    }
}

void post_movement_row(const CompanyRules& rules, const DBMVRecord& head, const DBRMRow& row, ProgressiveBlock& block,
                       const Text<2>& warehouse, const MovementDeposits& deposits, int kind, PostingSign sign,
                       StockTotal* extra) {
    Posting posting{rules, row.fiscal_quantity, {}};
    // The sign must be turned before the value is calculated, so that both reverse: an unload of 5
    // lowers the goods by 5, and its take-back subtracts -5 and restores them. Last costs and
    // dates are noted only when posting; a take-back leaves them as they are.
    if (sign == PostingSign::TakeBack)
        posting.quantity = -posting.quantity;
    else
        note_purchase_and_unload(head, row, block, kind);
    posting.value = calc_pair_times_quantity(rules, posting.quantity, row.fiscal_unit_value);

    Quantity* const load = slot(block, deposits.load);
    Quantity* const unload = slot(block, deposits.unload);
    // The deposit and the group total move together; without a deposit slot the group still moves.
    const auto into_load = [&](Quantity& group) {
        if (load)
            posting.add(*load);
        posting.add(group);
    };
    const auto out_of_unload = [&](Quantity& group) {
        if (unload)
            posting.subtract(*unload);
        posting.subtract(group);
    };

    const std::optional<StockKind> split = split_tbcm_kind(kind);
    if (!split)
        return;
    const bool is_own = !split->is_third_party;
    // Third-party goods have their own total on hand and stay out of the totals by origin,
    // although they share the deposit slots with own goods.
    Quantity& goods = is_own ? block.own_goods : block.third_party_goods;
    switch (classify_movement_kind(kind)) {
        case MovementClass::Load:
            if (is_own)
                post_own_total(posting, split->type, row, block, extra);
            into_load(goods);
            break;
        case MovementClass::Unload:
            if (is_own)
                post_own_total(posting, split->type, row, block, extra);
            out_of_unload(goods);
            break;
        case MovementClass::DepositTransfer:
            // Goods only change deposit, so the total on hand stays as it is. With the same
            // deposit on both sides the two steps cancel out.
            if (load)
                posting.add(*load);
            if (unload)
                posting.subtract(*unload);
            break;
        case MovementClass::WarehouseTransfer:
            // The two sides are tested separately, as the block belongs to one warehouse and
            // usually sees only its own side. If both name it, the goods on hand end unchanged
            // while the quantities transferred in and out both grow.
            if (head.entry_warehouse == warehouse) {
                if (is_own)
                    posting.add(block.transferred_in);
                into_load(goods);
            }
            if (head.exit_warehouse == warehouse) {
                if (is_own)
                    posting.add(block.transferred_out);
                out_of_unload(goods);
            }
            break;
        case MovementClass::None: break;
    }
}

// Covers own goods only, since third-party rows reach none of these totals. Returns are already
// netted in purchases and sales. Opening 10, purchases 5, other loads 1 and 2 transferred in, less
// sales 4, other unloads 1 and 3 transferred out, give 10.
Quantity compute_stock_quantity(const CompanyRules& rules, const ProgressiveBlock& block) {
    Quantity stock = block.opening_stock.quantity;
    add_quantity(rules, block.purchases.quantity, stock);
    add_quantity(rules, block.other_loads.quantity, stock);
    add_quantity(rules, block.transferred_in, stock);
    subtract_quantity(rules, block.sales.quantity, stock);
    subtract_quantity(rules, block.other_unloads.quantity, stock);
    subtract_quantity(rules, block.transferred_out, stock);
    return stock;
}

AmountPair compute_average_cost(const CompanyRules& rules, const ProgressiveBlock& block, AverageCostOptions options) {
    // A copy, so that the options can widen it without touching the block. Purchases count
    // whatever the options.
    StockTotal total = block.purchases;
    const auto include = [&](const StockTotal& other) {
        add_quantity(rules, other.quantity, total.quantity);
        add_amount_pair(rules, other.value, total.value);
    };
    if (has(options, AverageCostOptions::WithOpeningStock))
        include(block.opening_stock);
    if (has(options, AverageCostOptions::WithOtherLoads))
        include(block.other_loads);
    // Quantities and values are summed before the price is worked out, which weights each source:
    // purchases of 10 for 100 and an opening stock of 10 for 120 go in as 20 and 220.
    return compute_average_price(rules, total.quantity, total.value);
}
