/*
 * Lists the stocked articles whose year-end stock is missing from their inventory data or differs
 * from it, and in a definitive run also fills the missing rows. run() refreshes the system status,
 * picks the inventory row from it and walks the articles by code. For each one article_step() sums
 * the year over the warehouses, compares the sum with the stored row and prints a line. Each row
 * is stored in a transaction of its own, so what was written before a cancellation or an error
 * stays. Codes that could not be stored are collected and shown after the print.
 */
#include "app/print/print_front.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_cards.h"
#include "app/warehouse/reports/warehouse_journal.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "records/rules/amounts.h"
#include "records/rules/final_stock.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbin.h"
#include "resources/warehouse/stock_reports.h"

#include <algorithm>

namespace {

constexpr FourCharCode report_code = "UTIN"_cc;

// Both halves must be zero: a value in either one counts as a value.
bool is_zero(const AmountPair& pair) { return pair.first.is_zero() && pair.second.is_zero(); }

/// An article's year summed over the warehouses: the quantities added, the unit values of the first warehouse that
/// has them.
struct ArticleYear {
    Quantity loaded, unloaded, stock;
    AmountPair average, last_cost;
};

ErrorCode sum_warehouses(const CompanyRules& rules, RecordId id, std::span<const Text<2>> warehouses, FiscalYear year,
                         ArticleYear& sum) {
    sum = {};
    for (const Text<2>& warehouse : warehouses) {
        DBMGRecord article;
        // The same record id is read once per warehouse, as each warehouse has its own stock
        // blocks for the article.
        TRY(db::read(article, id, warehouse_from_code(warehouse.view())));
        const ProgressiveBlock& block = article.stock[year == FiscalYear::Previous ? 1 : 0].latest;
        add_quantity(rules, block.purchases.quantity, sum.loaded);
        add_quantity(rules, block.other_loads.quantity, sum.loaded);
        add_quantity(rules, block.sales.quantity, sum.unloaded);
        add_quantity(rules, block.other_unloads.quantity, sum.unloaded);
        add_quantity(rules, compute_stock_quantity(rules, block), sum.stock);
        // With averages of 0, 5 and 7 in three warehouses the result is 5: unit values are neither
        // added nor averaged again across warehouses.
        if (is_zero(sum.average))
            sum.average = compute_average_cost(rules, block, AverageCostOptions::WithOtherLoads);
        if (is_zero(sum.last_cost))
            sum.last_cost = block.last_cost;
    }
    return ok;
}

/// Writes the year into the empty row of the article's inventory data, or a new record for an article that has
/// none; the record is read again inside the transaction, so that only that row changes.
ErrorCode store_year(const DBMGRecord& article, int row, const ArticleYear& year) {
    // Opened before the search, so that finding, loading and writing the record all fall within
    // one transaction. The early returns leave it uncommitted, having changed nothing.
    db::Transaction transaction;
    db::Request<DBINRecord> data;
    DBINRecord found{};
    const RecordId id = TRY_VALUE(db::find(found, InventoryDataKey::by_code, article.code));
    if (id != 0) {
        TRY(data.load(id));
        // Filled meanwhile: what is there stays.
        if (!data.record.years[row].remaining.is_zero())
            return ok;
    } else {
        data.record.code = article.code;
        data.record.description = article.description;
        data.record.category = article.category;
    }
    InventoryYear& entry = data.record.years[row];
    entry.loaded = year.loaded;
    entry.unloaded = year.unloaded;
    entry.remaining = year.stock;
    entry.average_value = year.average;
    entry.last_cost = year.last_cost;
    // A zero id from the search means that the article had no inventory data, so the record is
    // inserted.
    TRY(id != 0 ? data.update() : data.insert());
    return transaction.commit();
}

class InventoryUtility {
public:
    explicit InventoryUtility(bool definitive) : definitive_(definitive) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    ErrorCode print_articles(ReportPrint& print);
    /// The article's line when its inventory row is empty or differs; false once cancelled.
    ErrorCode article_step(ReportPrint& print, const DBMGRecord& article, RecordId id);

    // Decides only whether empty rows are stored; the printed lines are chosen the same way in
    // both cases.
    bool definitive_;
    CompanyRules rules_ = company_rules();
    FiscalYear year_ = session().fiscal_year;
    // The index into the years of the inventory data; run() sets it before any article is handled.
    int row_ = 0;
    std::vector<Text<2>> warehouses_;
    // Filled by article_step() when storing fails, shown by run() once the print has ended.
    std::vector<std::string> not_written_;
};

PrintOutcome InventoryUtility::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    SessionArea& area = session();
    // The row to fill is worked out from the status, so the session's copy is refreshed first.
    if (const ErrorCode status = QRMUpdate_Local_Systatus(area.status); status.failed()) {
        report_error(status, report_code);
        return PrintOutcome::Failed;
    }
    row_ = inventory_row_to_fill(area.status);
    print.header();
    const ErrorCode printed = print_articles(print);
    // A cancelled print is no error: it goes on to finish(), which gives the outcome, and to the
    // message about codes not written.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    const PrintOutcome outcome = print.finish();
    if (!not_written_.empty()) {
        std::string text = message_text(msg::inventory_data_not_written);
        // At most twenty codes are named, to keep the message box readable; the first begins a new
        // line.
        for (std::size_t i = 0; i < not_written_.size() && i < 20; ++i)
            text += (i == 0 ? "\r" : ", ") + not_written_[i];
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    return outcome;
}

ErrorCode InventoryUtility::print_articles(ReportPrint& print) {
    // An empty selection asks for every warehouse in the table, or the reference one when the
    // table is empty.
    TRY(card_warehouses({}, warehouses_));
    db::Scan<DBMGRecord> articles(ArticleKey::by_code);
    std::int32_t counter = 0;
    while (const DBMGRecord* article = articles.next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        if (article->is_stocked.get() != YesNo::Yes)
            continue;
        // The step gets a copy, because it reads the same archive again for each warehouse while
        // this scan is still open.
        const DBMGRecord copy = *article;
        if (const ErrorCode done = article_step(print, copy, articles.id()); done.failed()) {
            (void)articles.status();
            return done;
        }
    }
    TRY(articles.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

ErrorCode InventoryUtility::article_step(ReportPrint& print, const DBMGRecord& article, RecordId id) {
    ArticleYear year;
    TRY(sum_warehouses(rules_, id, warehouses_, year_, year));
    // An article with no stock left is neither listed nor stored; a stored zero could not be told
    // from an empty row.
    if (year.stock.is_zero())
        return ok;
    bands::utin::Roui line{};
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
    // Set after the copy of matching fields, so that the line shows the sum over the warehouses.
    line.stock = year.stock;
    DBINRecord data{};
    const ErrorOr<RecordId> found = db::find(data, InventoryDataKey::by_code, article.code);
    // Inventory data that cannot be read is neither written nor marked; the article is still listed.
    if (found.succeeded()) {
        // A remaining quantity of zero marks the row as empty, also where the record exists for
        // other years.
        const Quantity& filled = data.years[row_].remaining;
        if (found.value() != 0 && !filled.is_zero()) {
            // With a computed stock of 12, a stored 12 prints nothing and a stored 10 prints the
            // line with "**" and stays as it is, even in a definitive run. An empty row prints the
            // line unmarked and is filled if the run is definitive.
            if (filled == year.stock)
                return ok;
            line.mark = Text<2>("**");
        } else if (definitive_ && store_year(article, row_, year).failed()) {
            not_written_.push_back(std::string(article.code.trimmed()));
        }
    }
    return print.band("ROUI"_cc, ConstRecordDescriptor(line)) ? ok : ER_PRINT_CANCELLED;
}

} // namespace

// A first year of zero means that the status holds none, and the first row is used. Otherwise the
// index is counted from that first year.
int inventory_row_to_fill(const SystemStatus& status) {
    const int first = status.first_inventory_year.get();
    if (first == 0)
        return 0;
    return inventory_year_index(year_to_value(first, status.last_inventory_year.get()), first);
}

PrintOutcome run_inventory_utility(bool definitive, const std::string& tab_separated_file) {
    return InventoryUtility(definitive).run(tab_separated_file);
}
