// The LIFO and FIFO values of an article's stock after each of its movement rows. The stock left by the rows is made
// of their loads: FIFO values it at the most recent loads that add up to it, LIFO at the increases of the stock that
// later decreases have not yet taken, newest taken first. Each row costs the same however long the history.
#pragma once

#include "records/rules/company_rules.h"

#include <deque>
#include <vector>

/// The stock and its values after one row.
struct MovementLayer {
    Quantity loaded;
    Quantity unloaded;
    Quantity stock;
    Quantity increment; ///< the stock less that of the row before
    AmountPair unit_value;
    AmountPair lifo;
    AmountPair fifo;
};

class LayerValuation {
public:
    explicit LayerValuation(const CompanyRules& rules) : rules_(rules) {}

    /// A load at its unit value.
    const MovementLayer& load(const Quantity& quantity, const AmountPair& unit_value);
    /// An unload, at the unit value of the row before (zero for the first).
    const MovementLayer& unload(const Quantity& quantity);

    /// The layer of the last row; all zero before the first.
    const MovementLayer& last() const { return last_; }
    bool empty() const { return rows_ == 0; }

private:
    struct Piece {
        Quantity quantity;
        AmountPair unit_value;
        AmountPair value; ///< quantity times unit value, as each currency rounds it
    };

    const MovementLayer& add(const Quantity& loaded, const Quantity& unloaded, const AmountPair& unit_value);
    void take_from_lifo(Quantity decrease);
    void keep_fifo_cover(const Quantity& stock);
    AmountPair fifo_value(const Quantity& stock) const;

    const CompanyRules& rules_;
    MovementLayer last_;
    long rows_ = 0;
    /// The increases not yet taken, oldest first.
    std::vector<Piece> lifo_;
    AmountPair lifo_value_;
    /// The newest loads that cover the stock, oldest first, and their totals.
    std::deque<Piece> fifo_;
    Quantity fifo_quantity_;
    AmountPair fifo_total_;
};
