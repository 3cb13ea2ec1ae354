/*
 * Values a stock by LIFO and FIFO as its rows arrive, one call for each row in movement order.
 * Both public methods go through add, which works out the new stock from the last layer, updates
 * the two lists of pieces and stores the result as the next last layer. The totals kept beside the
 * lists change with them, so no row walks the whole history.
 */
#include "records/rules/stock_valuation.h"

#include "records/rules/amounts.h"

const MovementLayer& LayerValuation::load(const Quantity& quantity, const AmountPair& unit_value) {
    return add(quantity, Quantity(), unit_value);
}

// The unit value goes on as a reference into last_, so add must not assign last_ until it has
// finished with it.
const MovementLayer& LayerValuation::unload(const Quantity& quantity) {
    return add(Quantity(), quantity, last_.unit_value);
}

// Loads of 10 at 2 and 5 at 3, then an unload of 4, leave 11. LIFO takes the 4 from the newest
// piece: 20 + 3 = 23. FIFO keeps the 5 at 3 and 6 of the oldest: 15 + 12 = 27.
const MovementLayer& LayerValuation::add(const Quantity& loaded, const Quantity& unloaded,
                                         const AmountPair& unit_value) {
    MovementLayer layer{.loaded = loaded, .unloaded = unloaded, .unit_value = unit_value};
    layer.stock = last_.stock;
    add_quantity(rules_, loaded, layer.stock);
    subtract_quantity(rules_, unloaded, layer.stock);
    layer.increment = layer.stock;
    subtract_quantity(rules_, last_.stock, layer.increment);

    if (layer.increment.is_negative()) {
        take_from_lifo(-layer.increment);
    } else if (!layer.increment.is_zero()) {
        const AmountPair value = calc_pair_times_quantity(rules_, layer.increment, unit_value);
        lifo_.push_back({layer.increment, unit_value, value});
        add_amount_pair(rules_, value, lifo_value_);
    }
    if (!loaded.is_zero()) {
        const AmountPair value = calc_pair_times_quantity(rules_, loaded, unit_value);
        fifo_.push_back({loaded, unit_value, value});
        add_quantity(rules_, loaded, fifo_quantity_);
        add_amount_pair(rules_, value, fifo_total_);
    }
    keep_fifo_cover(layer.stock);

    if (rows_ == 0 && !layer.stock.is_positive()) {
        // A first row that leaves no stock values nothing.
        layer.lifo = AmountPair{};
        layer.fifo = AmountPair{};
    } else {
        layer.lifo = lifo_value_;
        // A stock below zero is the row's unit value times it, which the lists show as zero.
        layer.fifo = layer.stock.is_positive() ? fifo_value(layer.stock)
                                               : calc_pair_times_quantity(rules_, layer.stock, unit_value);
    }
    ++rows_;
    // The caller gets a reference to this one layer, which the next row overwrites.
    last_ = layer;
    return last_;
}

void LayerValuation::take_from_lifo(Quantity decrease) {
    while (!decrease.is_zero() && !lifo_.empty()) {
        Piece& top = lifo_.back();
        if (top.quantity <= decrease) {
            subtract_quantity(rules_, top.quantity, decrease);
            subtract_amount_pair(rules_, top.value, lifo_value_);
            lifo_.pop_back();
            continue;
        }
        // The same rounded value leaves both the piece and the total, so the total stays the sum
        // of the pieces.
        const AmountPair taken = calc_pair_times_quantity(rules_, decrease, top.unit_value);
        subtract_amount_pair(rules_, taken, lifo_value_);
        subtract_quantity(rules_, decrease, top.quantity);
        subtract_amount_pair(rules_, taken, top.value);
        decrease = Quantity();
    }
    // What the increases do not cover was never valued: a decrease below them takes the rest from nothing.
    if (lifo_.empty())
        lifo_value_ = AmountPair{};
}

void LayerValuation::keep_fifo_cover(const Quantity& stock) {
    // The oldest load goes once the newer ones cover the stock without it.
    while (!fifo_.empty()) {
        Quantity without = fifo_quantity_;
        subtract_quantity(rules_, fifo_.front().quantity, without);
        // Loads that exactly equal the stock cover it: with 10 and 5 loaded and a stock of 5, the
        // 10 goes.
        if (without < stock)
            break;
        subtract_amount_pair(rules_, fifo_.front().value, fifo_total_);
        fifo_quantity_ = without;
        fifo_.pop_front();
    }
}

AmountPair LayerValuation::fifo_value(const Quantity& stock) const {
    if (fifo_.empty())
        return {};
    // Of the oldest load kept, only what the newer ones leave uncovered.
    Quantity newer = fifo_quantity_;
    subtract_quantity(rules_, fifo_.front().quantity, newer);
    Quantity part = stock;
    subtract_quantity(rules_, newer, part);
    AmountPair value = fifo_total_;
    subtract_amount_pair(rules_, fifo_.front().value, value);
    // A stock above the loads kept is valued only up to them.
    if (part > fifo_.front().quantity)
        part = fifo_.front().quantity;
    add_amount_pair(rules_, calc_pair_times_quantity(rules_, part, fifo_.front().unit_value), value);
    return value;
}
