/*
 * Values an article's year-end stock at average cost, last cost, LIFO and FIFO, and rolls the
 * oldest yearly rows out of the table. value_final_stock walks back from the valued row to the
 * start of its unbroken run of stock, then builds one layer a year from oldest to newest. That
 * order matters: FIFO reads the unit values of the earlier years, and LIFO starts from the
 * previous layer's result. shift_inventory_years changes the rows in place, so row indexes worked
 * out before it no longer fit afterwards.
 */
#include "records/rules/final_stock.h"

#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"

#include <algorithm>

namespace {

/// The average of the latest row from k down to row 1 that has one, else row 0's: a year bought nothing is valued at
/// what the stock cost before it. Rows before the run have none.
AmountPair latest_average(std::span<const AmountPair> averages, int k) {
    for (int j = k; j >= 1; --j)
        if (is_amount_pair_nonzero(averages[static_cast<std::size_t>(j)]))
            return averages[static_cast<std::size_t>(j)];
    // For a run that starts after row 0 this entry was never filled, so a run without any average
    // is valued at zero.
    return averages[0];
}

/// The latest last cost of the stored rows, whether or not they are in the run.
AmountPair latest_last_cost(std::span<const InventoryYear, inventory_year_count> years, int k) {
    for (int j = k; j >= 1; --j)
        if (is_amount_pair_nonzero(years[static_cast<std::size_t>(j)].last_cost))
            return years[static_cast<std::size_t>(j)].last_cost;
    return years[0].last_cost;
}

AmountPair times(const CompanyRules& rules, const Quantity& quantity, const AmountPair& price) {
    return calc_pair_times_quantity(rules, quantity, price);
}

/// FIFO: the stock is what the latest loads brought, back to where they cover it.
AmountPair fifo_value(const CompanyRules& rules, std::span<const InventoryYear, inventory_year_count> years,
                      std::span<const AmountPair> unit_values, int k, const AmountPair& at_average) {
    const Quantity& stock = years[static_cast<std::size_t>(k)].remaining;
    // Loads that equal or exceed the stock mean that all of it came in this year, so the value at
    // average already is the FIFO value.
    if (!(years[static_cast<std::size_t>(k)].loaded < stock))
        return at_average;
    AmountPair value;
    Quantity remaining = stock;
    // With a stock of 10, loads of 4 this year and 8 the year before, 4 are valued at this year's
    // unit value and 6 at the earlier one.
    for (int j = k; j >= 0 && !remaining.is_zero() && remaining.is_positive(); --j) {
        const Quantity& loaded = years[static_cast<std::size_t>(j)].loaded;
        // Negative loads must be passed over too: taking them would raise the remainder instead of
        // lowering it.
        if (!loaded.is_positive())
            continue;
        const Quantity taken = remaining < loaded ? remaining : loaded;
        add_amount_pair(rules, times(rules, taken, unit_values[static_cast<std::size_t>(j)]), value);
        subtract_quantity(rules, taken, remaining);
    }
    return value;
}

/// LIFO: an increase is a new layer at the year's value; a decrease is taken from the latest increases backwards.
AmountPair lifo_value(const CompanyRules& rules, std::span<const ValuationLayer> run, std::size_t k) {
    const ValuationLayer& layer = run[k];
    // Needs k of at least 1, since the value builds on the layer before; the caller values the
    // run's first year itself.
    AmountPair value = run[k - 1].lifo;
    if (!layer.increment.is_negative()) {
        add_amount_pair(rules, times(rules, layer.increment, layer.unit_value), value);
        return value;
    }
    // X is the part of the decrease still to be valued, Z the sum of the increments from year k
    // back to row j, capped at zero. Both start at the negative increment.
    Quantity taken_to = layer.increment; // X
    Quantity left = layer.increment;     // Z
    // With increments 10, 5, 3 and -6, the first pass brings Z to -3 and takes 3 at the third
    // year's value; the next caps Z at 0 and takes 3 at the second year's.
    for (std::size_t j = k; j-- > 0;) {
        add_quantity(rules, run[j].increment, left);
        if (left.is_positive())
            left = {};
        // An earlier decrease pushes Z below X, and nothing is taken until older increases make up
        // for it, as that part of them is already gone. With 10, 5, -2 and -1, the last year takes
        // its 1 from the layer of 5.
        if (taken_to < left) {
            Quantity taken = left;
            subtract_quantity(rules, taken_to, taken);
            subtract_amount_pair(rules, times(rules, taken, run[j].unit_value), value);
            taken_to = left;
        }
        // The whole decrease is valued. With a positive stock this comes at the run's first layer
        // at the latest, because the increments add up to the stock.
        if (left.is_zero())
            break;
    }
    return value;
}

AmountPair method_value(const ValuationLayer& layer, FinalStockMethod method) {
    switch (method) {
        case FinalStockMethod::Lifo: return layer.lifo;
        case FinalStockMethod::Fifo: return layer.fifo;
        case FinalStockMethod::AverageCost: return layer.at_average;
        case FinalStockMethod::LastCost: return layer.at_last_cost;
    }
    // Reached only by a number that is none of the enumerators.
    return layer.at_average;
}

} // namespace

int inventory_year_index(int year, int first_inventory_year) {
    // With 2015 as the first year, 2013 gives row 0, 2018 row 3 and 2030 row 9.
    return std::clamp(year - first_inventory_year, 0, inventory_year_count - 1);
}

int first_inventory_year(int stored, const CompanyRules& rules) {
    if (stored != 0)
        return stored;
    // A fiscal year goes by the calendar year of its last day; failing that, the year before the
    // one in which the current fiscal year begins.
    if (rules.previous_year.last.is_set())
        return calendar_date(rules.previous_year.last).year;
    return rules.current_year.first.is_set() ? calendar_date(rules.current_year.first).year - 1 : 0;
}

int year_to_value(int first_inventory_year, int last_valued_year) {
    // With 2015 as the first year, a last valued year of 2019 gives 2020, and one of 2012 gives
    // 2015.
    return last_valued_year == 0 || last_valued_year < first_inventory_year ? first_inventory_year
                                                                            : last_valued_year + 1;
}

AmountPair FinalStockValuation::value() const { return layers.empty() ? AmountPair() : layers.back().value; }
AmountPair FinalStockValuation::lifo() const { return layers.empty() ? AmountPair() : layers.back().lifo; }

FinalStockValuation value_final_stock(const CompanyRules& rules,
                                      std::span<const InventoryYear, inventory_year_count> years, int valued_index,
                                      FinalStockMethod method) {
    FinalStockValuation valuation;
    const int y = std::clamp(valued_index, 0, inventory_year_count - 1);
    if (years[static_cast<std::size_t>(y)].remaining.is_zero())
        return valuation;
    int s = y;
    // Stocks of 5, 0, 3 and 7 in rows 0 to 3, valued at row 3, start the run at row 2.
    while (s > 0 && !years[static_cast<std::size_t>(s - 1)].remaining.is_zero())
        --s;
    valuation.run_start = s;

    // The years before the run keep no average: the stock they held was sold before it.
    std::array<AmountPair, inventory_year_count> averages{};
    for (int k = s; k <= y; ++k)
        averages[static_cast<std::size_t>(k)] = years[static_cast<std::size_t>(k)].average_value;
    std::array<AmountPair, inventory_year_count> unit_values{};
    for (int k = s; k <= y; ++k) {
        const InventoryYear& year = years[static_cast<std::size_t>(k)];
        ValuationLayer layer;
        layer.index = k;
        layer.stock = year.remaining;
        layer.increment = year.remaining;
        if (k > s)
            subtract_quantity(rules, years[static_cast<std::size_t>(k - 1)].remaining, layer.increment);
        layer.unit_value = latest_average(averages, k);
        unit_values[static_cast<std::size_t>(k)] = layer.unit_value;
        layer.last_cost = latest_last_cost(years, k);
        layer.at_average = times(rules, layer.stock, layer.unit_value);
        layer.at_last_cost = times(rules, layer.stock, layer.last_cost);
        // The layer goes in before its LIFO value is worked out, because lifo_value reads it and
        // its predecessors from the vector. The reference below holds only until the next
        // push_back.
        valuation.layers.push_back(layer);
        ValuationLayer& placed = valuation.layers.back();
        // The first year has no earlier layer to build on, so LIFO and FIFO both start from its
        // value at average.
        if (k == s) {
            placed.lifo = placed.fifo = placed.at_average;
            placed.value = method == FinalStockMethod::LastCost ? placed.at_last_cost : placed.at_average;
            continue;
        }
        placed.fifo = fifo_value(rules, years, unit_values, k, placed.at_average);
        placed.lifo = lifo_value(rules, valuation.layers, valuation.layers.size() - 1);
        placed.value = method_value(placed, method);
    }
    return valuation;
}

void shift_inventory_years(const CompanyRules& rules, std::array<InventoryYear, inventory_year_count>& years, int k) {
    k = std::clamp(k, 0, inventory_year_count - 1);
    if (k == 0)
        return;
    // Copied before the move overwrites it. With k = 2, old rows 2 to 9 become rows 0 to 7, rows 8
    // and 9 are cleared, old row 1 is merged and old row 0 is lost.
    const InventoryYear dropped = years[static_cast<std::size_t>(k - 1)];
    std::copy(years.begin() + k, years.end(), years.begin());
    std::fill(years.end() - k, years.end(), InventoryYear{});
    InventoryYear& first = years[0];

    Quantity loads = dropped.loaded;
    add_quantity(rules, first.loaded, loads);
    if (!loads.is_zero()) {
        // Loads of 10 at 2.00 and 30 at 4.00 give 140.00 over 40, an average of 3.50.
        AmountPair value = times(rules, dropped.loaded, dropped.average_value);
        add_amount_pair(rules, times(rules, first.loaded, first.average_value), value);
        div_price_pair_by_qty(rules, loads, value);
        first.average_value = value;
    } else if (!is_amount_pair_nonzero(first.average_value)) {
        // Without loads there is nothing to weigh by: the year keeps the average that one of the two has.
        first.average_value = dropped.average_value;
    }
    // Set only now, since the weighting above needs the row's own loads. The year-end stock is not
    // merged: the later year's figure stands.
    first.loaded = loads;
    add_quantity(rules, dropped.unloaded, first.unloaded);
    if (!is_amount_pair_nonzero(first.second_value))
        first.second_value = dropped.second_value;
    if (!is_amount_pair_nonzero(first.last_cost))
        first.last_cost = dropped.last_cost;
}
