/*
 * Puts open order rows in order and runs an article's stock through them. forecast_article relies
 * on the order that forecast_entry_before sets: it carries one running stock from row to row and,
 * in the summary, merges neighbouring rows only. Rows before the period shift that stock, rows
 * inside it make lines, and rows after it are dropped.
 */
#include "records/rules/stock_forecast.h"

#include "records/rules/amounts.h"

bool forecast_entry_before(const ForecastEntry& a, const ForecastEntry& b) {
    if (const auto article = a.article.view() <=> b.article.view(); article != 0)
        return article < 0;
    if (a.delivery != b.delivery)
        return a.delivery < b.delivery;
    return a.side < b.side;
}

MovementClass forecast_movement(MovementClass causal, ForecastSide side) {
    if (causal != MovementClass::None)
        return causal;
    return side == ForecastSide::Customer ? MovementClass::Unload : MovementClass::Load;
}

namespace {

bool before_days(const ForecastDays& days, DayNumber delivery) { return days.from.is_set() && delivery < days.from; }
bool after_days(const ForecastDays& days, DayNumber delivery) { return days.to.is_set() && delivery > days.to; }

} // namespace

ArticleForecast forecast_article(const CompanyRules& rules, const Quantity& stock, std::span<const ForecastRow> rows,
                                 const ForecastDays& days, bool summary) {
    ArticleForecast forecast;
    Quantity running = stock;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ForecastRow& row = rows[index];
        if (after_days(days, row.delivery))
            continue;
        if (before_days(days, row.delivery)) {
            if (row.movement == MovementClass::Unload)
                subtract_quantity(rules, row.open, running);
            else if (row.movement == MovementClass::Load)
                add_quantity(rules, row.open, running);
            continue;
        }
        // Taken at the first row inside the dates, once the earlier rows have moved the stock.
        if (!forecast.printed) {
            forecast.printed = true;
            forecast.start = running;
        }
        // From a stock of 10, an unload of 4 counts as -4 and leaves 6; a load of 6 then leaves
        // 12.
        const Quantity moved = row.movement == MovementClass::Unload ? -row.open : row.open;
        ForecastLine* line = nullptr;
        if (summary && !forecast.lines.empty()) {
            ForecastLine& last = forecast.lines.back();
            // In date order the rows inside the period are contiguous, so this index is the last
            // row merged.
            const ForecastRow& previous = rows[last.first + last.count - 1];
            if (previous.delivery == row.delivery) {
                line = &last;
                // Comparing neighbours is enough, since a line with two orders has a pair that
                // differs somewhere. Equal numbers of different kinds count as two orders.
                if (previous.side != row.side || previous.order != row.order)
                    line->several_orders = true;
            }
        }
        if (line == nullptr)
            line = &forecast.lines.emplace_back(ForecastLine{.first = index, .before = running, .after = running});
        ++line->count;
        add_quantity(rules, moved, line->quantity);
        add_quantity(rules, moved, line->after);
        running = line->after;
    }
    return forecast;
}
