/*
 * Works out how many times an article's average stock was unloaded over a period, and stores the
 * figure with its day in the article. compute_rotation_index fixes the period and the stock on the
 * eve of it, collect_days turns the movement rows into daily changes, and rotation_index_of does
 * the arithmetic on them. The days have to arrive in date order, because merging and weighting
 * look only at the day before. The range run goes on past an article that fails, while the
 * calculation for a single article, registered beside the window, answers its error.
 */
#include "app/warehouse/utilities/rotation.h"

#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_hooks.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/utilities/stock_check.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/rules/amounts.h"
#include "records/rules/stock.h"
#include "resources/warehouse/stock_utilities.h"

#include <algorithm>
#include <vector>

namespace {

constexpr FourCharCode window_code = "CIDR"_cc;

Quantity unloaded_in(const CompanyRules& rules, const ProgressiveBlock& block) {
    // Starts from a copy of the sales and adds the other unloads, so the block itself is not
    // altered.
    Quantity unloaded = block.sales.quantity;
    add_quantity(rules, block.other_unloads.quantity, unloaded);
    return unloaded;
}

/// The days of the article's rows of one year from `start` to `today` that move the warehouse's goods. The opening
/// stock that a year loads is left out when the days go on from the year before, which holds it already.
ErrorCode collect_days(const CompanyRules& rules, const Text<16>& article, FiscalYear year, DayNumber start,
                       DayNumber today, const Text<2>& warehouse, bool without_opening, CausalKinds& kinds,
                       std::vector<RotationDay>& days, const RotationRequest& request, DayNumber period_start) {
    using Key = StockMovementRowKey;
    const Stored<FiscalYear> stored_year = year;
    // Both ends of the range belong to the same article and year, and rows of the first and of the
    // last day are included.
    db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(article, stored_year, start),
                                                         Key::by_article(article, stored_year, today)});
    while (const DBRMRow* row = rows.next()) {
        // A fresh block for each row, so that after posting it holds the effect of that row alone
        // and not a running total.
        ProgressiveBlock moved{};
        const ErrorCode posted = add_dbmv_to_progressives(rules, *row, moved, warehouse, nullptr, &kinds);
        // A row whose posting finds no key is reported and left out, and the article is still
        // computed from the others; any other failure ends the collection.
        if (posted == ER_NO_KEY) {
            report_error(posted, window_code);
            continue;
        }
        if (posted.failed()) {
            (void)rows.status();
            return posted;
        }
        Quantity change = compute_stock_quantity(rules, moved);
        // If the old year closes with 40 and the new one loads 40 as its opening, the row's change
        // becomes 40 - 40 = 0 and the stock stays 40 instead of doubling to 80.
        if (without_opening)
            subtract_quantity(rules, moved.opening_stock.quantity, change);
        const Quantity unloaded = unloaded_in(rules, moved);
        // Rows of one day are merged: a load of 10 and a sale of 4 give one entry with a change of
        // 6 and 4 unloaded. Comparing with the last entry is enough because the rows come by date.
        if (!days.empty() && days.back().day == row->date) {
            add_quantity(rules, change, days.back().change);
            add_quantity(rules, unloaded, days.back().unloaded);
        } else {
            days.push_back({row->date, change, unloaded});
            // The days elapsed so far, at each change of day.
            if (request.step) {
                const int period = std::max(0, today - period_start);
                // A row dated before the period counts as 0 days elapsed, which can happen as the
                // second year is read from day zero.
                request.step(std::clamp(row->date - period_start, 0, period), period);
            }
        }
    }
    return rows.status();
}

} // namespace

ErrorCode rotation_index_of(const CompanyRules& rules, const Quantity& opening, DayNumber start, DayNumber today,
                            std::span<const RotationDay> days, Quantity& index) {
    // The index is zero, with no error, for an empty period, for an average stock that is not
    // positive and when nothing was unloaded.
    index = Quantity{};
    const int period = today - start;
    if (period <= 0)
        return ok;
    // The stock times the days it was held, in a wider number than a stock.
    Amount held;
    Amount running;
    TRY(DNResize(opening, running));
    Quantity unloaded;
    DayNumber previous = start;
    // Adds the stock held from the previous day up to the given one. A day before the start has a
    // span of 0 and does not move the previous day back, though its change still enters the
    // running stock.
    const auto hold_until = [&](DayNumber day) -> ErrorCode {
        const int span = std::max(0, std::min<int>(day - previous, today - previous));
        Amount part = running;
        TRY(DNMultiply(ScaleRule::Accumulator, Rounding::Cut, Amount::from_units(span, 0), part));
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, part, held));
        previous = std::max(previous, day);
        return ok;
    };
    for (const RotationDay& day : days) {
        if (day.day > today)
            break;
        // The stretch before the day must be weighted with the old stock, so this precedes the
        // day's change. Opening 10, a period of 10 days and 5 unloaded on day 4 give 10 x 4 = 40
        // here, and 5 x 6 = 30 after the loop.
        TRY(hold_until(day.day));
        Amount change;
        TRY(DNResize(day.change, change));
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, change, running));
        add_quantity(rules, day.unloaded, unloaded);
    }
    // The stock left by the last movement is held until today; without this an article with no
    // movements would have no average at all.
    TRY(hold_until(today));
    if (!held.is_positive() || !unloaded.is_positive())
        return ok;
    // unloads / (held / period), rounded half up at the price decimals.
    const int decimals = std::max(rules.second.prices, 2);
    Amount ratio;
    TRY(DNResize(unloaded, ratio));
    // Multiplying by the period first avoids rounding the average stock: in the example above 5 x
    // 10 = 50 is divided by the 70 held.
    TRY(DNMultiply(ScaleRule::Accumulator, Rounding::Cut, Amount::from_units(period, 0), ratio));
    TRY(DNRound(decimals + 1, Rounding::Cut, ratio));
    // The division is cut with one decimal to spare, and that digit decides the final rounding: 50
    // / 70 gives 0.714, then 0.71 at two decimals.
    TRY(DNDivide(decimals + 1, Rounding::Cut, held, ratio));
    TRY(DNRound(decimals, Rounding::HalfUp, ratio));
    return DNResize(ratio, index);
}

ErrorCode compute_rotation_index(const CompanyRules& rules, DBMGRecord& article, RecordId id, const Text<2>& warehouse,
                                 const RotationRequest& request, RotationIndex& result) {
    const DayNumber today = request.today;
    const DayRange current = rules.dates_of(FiscalYear::Current);
    const DayRange selected = rules.dates_of(request.year);
    const int analysis_days = article.rotation_days.get();
    // An article with its own number of days looks back from today: 90 days start at today - 90.
    // Without one the period starts with the first day of the requested year.
    const DayNumber start = analysis_days > 0 ? today - analysis_days : selected.first;
    const int period = std::max(0, today - start);
    // The period reaches back into the previous year when that year is still open.
    const bool both_years = request.year == FiscalYear::Current && start < current.first &&
                            has(session().status.flags.get(), StatusFlags::TwoYearsOpen);
    // When the period spans two years, the opening stock and the first rows come from the previous
    // year, and the current year is added afterwards.
    const FiscalYear first_year = both_years ? FiscalYear::Previous : request.year;
    if (request.step)
        request.step(0, period);

    // The rows are posted on a copy, since the caller's record must keep its totals.
    DBMGRecord opening_copy = article;
    // Posting stops on the eve of the start because collect_days begins with the start day itself;
    // a movement of that day would otherwise count twice.
    TRY(post_article_rows_until(rules, opening_copy, start - 1, first_year, warehouse));
    const Quantity opening = compute_stock_quantity(rules, taken_over_block(opening_copy, first_year));

    CausalKinds kinds;
    std::vector<RotationDay> days;
    TRY(collect_days(rules, article.code, first_year, start, today, warehouse, false, kinds, days, request, start));
    // The second pass appends to the same days, so it must follow the previous year's. It drops
    // the opening loads, whose goods are already in the running stock.
    if (both_years)
        TRY(collect_days(rules, article.code, FiscalYear::Current, DayNumber(0), today, warehouse, true, kinds, days,
                         request, start));
    Quantity index;
    TRY(rotation_index_of(rules, opening, start, today, days, index));
    result = {today, index};
    // Slot 1 holds the previous year's index, slot 0 that of any other request.
    const int slot = request.year == FiscalYear::Previous ? 1 : 0;
    article.rotation[slot] = result;
    // Only the one slot is written into the stored record, so the article copy, read earlier, does
    // not overwrite its other fields.
    TRY(db::modify<DBMGRecord>(
        id, [&](DBMGRecord& stored) { stored.rotation[slot] = result; }, warehouse_from_code(warehouse.view())));
    if (request.step)
        request.step(period, period);
    return ok;
}

ErrorCode run_rotation_index(const RotationRange& range) {
    const CompanyRules rules = company_rules();
    const Warehouse reference = TRY_VALUE(db::reference_warehouse());
    const Text<2> warehouse = warehouse_code(reference);
    // The count serves the bar alone: if it fails the total is 1 and the run goes on.
    const ErrorCode articles = db::count(DBMGRecord::archive_code);
    ProgressBox progress(program_text(window_code), std::max(1, articles.succeeded() ? int(articles.value()) : 1),
                         ProgressBox::Cancel::ByEscape);
    // Today is read once, so all the articles of a run are measured to the same day even past
    // midnight.
    const RotationRequest request{.year = session().fiscal_year, .today = DTToday()};
    std::vector<std::string> not_written;
    db::Scan<DBMGRecord> scan(reference, ArticleKey::by_code);
    if (!range.from_code.is_blank())
        scan.from(ArticleKey::by_code(range.from_code));
    int counter = 0;
    while (const DBMGRecord* found = scan.next()) {
        // Every article read is counted, including those skipped below. A cancellation takes
        // effect before the article is computed, and the indexes already written remain.
        progress.step(++counter);
        if (progress.is_cancelled())
            break;
        // The scan goes by code, so the first code beyond the range ends it; categories follow no
        // order there, so theirs only skip the article. A blank bound does not narrow.
        if (!range.to_code.is_blank() && found->code.view() > range.to_code.view())
            break;
        if (found->type.get() == ArticleType::Kit || found->type.get() == ArticleType::Associated)
            continue;
        if (!range.from_category.is_blank() && found->category.view() < range.from_category.view())
            continue;
        if (!range.to_category.is_blank() && found->category.view() > range.to_category.view())
            continue;
        // The calculation writes the index into the record it is given, and the scan's own record
        // is read-only.
        DBMGRecord article = *found;
        RotationIndex result;
        // The code is noted and the run continues, so one article that cannot be computed or
        // written does not hold back the rest.
        if (compute_rotation_index(rules, article, scan.id(), warehouse, request, result).failed())
            not_written.push_back(std::string(article.code.trimmed()));
    }
    TRY(scan.status());
    if (!not_written.empty()) {
        std::string text = message_text(msg::stock_check_articles_not_written);
        for (std::size_t i = 0; i < not_written.size() && i < 20; ++i)
            text += (i == 0 ? "\r" : ", ") + not_written[i];
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    return ok;
}

void register_rotation_index() {
    add_print_window({
        .code = window_code,
        .member = members::cidr,
        .window = windows::rotation_index,
        .report =
            [](DialogObject& dialog, ByteView) {
                const auto* form = WMGetFormRecord<RotationIndexRangeForm>(dialog, "FM01"_cc);
                if (!form)
                    return;
                if (const ErrorCode run = run_rotation_index({.from_code = form->dcod,
                                                              .to_code = form->acod,
                                                              .from_category = form->dcat,
                                                              .to_category = form->acat});
                    run.failed())
                    report_error(run, window_code);
            },
    });
    set_rotation_index_calculation([](const Text<16>& code, FiscalYear year, const std::function<void(int, int)>& step,
                                      RotationIndex& result) -> ErrorCode {
        const Warehouse reference = TRY_VALUE(db::reference_warehouse());
        DBMGRecord article;
        const RecordId id = TRY_VALUE(db::find(article, reference, ArticleKey::by_code, code));
        // An id of 0 means that no article has this code in the reference warehouse; it is turned
        // into an error so that the caller does not take an empty result for an index.
        if (id == 0)
            return ER_NO_KEY;
        RotationRequest request{.year = year, .today = DTToday()};
        // The wrapper is always set, so the test for an empty callback has to be made inside it.
        // Holding the callback by reference is enough, as the request ends with this call.
        request.step = [&step](int done, int total) {
            if (step)
                step(done, total);
        };
        return compute_rotation_index(company_rules(), article, id, warehouse_code(reference), request, result);
    });
}
