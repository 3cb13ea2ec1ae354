// The future stock of an article: how its available stock moves as the open rows of confirmed orders are delivered,
// supplier rows bringing goods in and customer rows taking them out, each on its delivery date.
#pragma once

#include "records/rules/causals.h"
#include "records/rules/company_rules.h"

#include <cstdint>
#include <span>
#include <vector>

/// The kind of an order. On one day the customers' rows come before the suppliers', so that the stock dips before it
/// recovers.
enum class ForecastSide : std::uint8_t { Customer = 1, Supplier = 2 };

/// An open order row as the collection keeps it, to be read again when it prints.
struct ForecastEntry {
    Text<16> article;
    DayNumber delivery;
    ForecastSide side = ForecastSide::Customer;
    std::int32_t order = 0;                       ///< internal number
    std::int16_t row = 0;                         ///< position in its order, from 1
    MovementClass movement = MovementClass::None; ///< of the order head's warehouse causal
};

/// By article, delivery date and kind. Entries equal in all three keep the order they were collected in, when sorted
/// with a stable sort.
bool forecast_entry_before(const ForecastEntry& a, const ForecastEntry& b);

/// How an open row moves the stock: as its causal's class, and by the kind of its order when the order has no causal
/// (a customer's unloads, a supplier's loads).
MovementClass forecast_movement(MovementClass causal, ForecastSide side);

/// One entry once read again: its open quantity, never below zero, and the class it moves the stock by.
struct ForecastRow {
    DayNumber delivery;
    ForecastSide side = ForecastSide::Customer;
    std::int32_t order = 0;
    MovementClass movement = MovementClass::None;
    Quantity open;
};

/// A printed line: one row, or in the summary every row of one day.
struct ForecastLine {
    std::size_t first = 0; ///< the first of its rows, as an index of the rows given
    std::size_t count = 0;
    bool several_orders = false; ///< its rows belong to more than one order
    Quantity quantity;           ///< signed: negative for rows that unload
    Quantity before;
    Quantity after;
    bool negative() const { return after.is_negative(); }
};

/// What an article prints: nothing when none of its rows falls within the dates; else its head with the stock that
/// the first line starts from, and its lines.
struct ArticleForecast {
    bool printed = false;
    Quantity start;
    std::vector<ForecastLine> lines;
};

struct ForecastDays {
    DayNumber from; ///< rows due before it print nothing but move the starting stock
    DayNumber to;   ///< rows due after it are left out
};

/// The forecast of one article from its available stock and its rows in the order of forecast_entry_before. A row due
/// before `from` moves the starting stock only when it loads or unloads; a transfer counts as a load on a line.
ArticleForecast forecast_article(const CompanyRules& rules, const Quantity& stock, std::span<const ForecastRow> rows,
                                 const ForecastDays& days, bool summary);
