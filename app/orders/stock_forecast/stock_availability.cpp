/*
 * Prints the stock availability report by walking the article archive once in the chosen order and
 * giving each article that passes the selection one line. A run opens the print, loads the deposit
 * classes, writes the header and then scans. For each record, judge decides whether to print it,
 * pass over it or end the walk, and print_article works out the quantities. The deposit classes
 * must be loaded before the first line, because the available quantity is summed from them.
 * Cancellation and scan failures come back as error codes, which run turns into the print's
 * outcome.
 */
#include "app/archives/articles.h"
#include "app/orders/stock_forecast/stock_forecast.h"
#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/stock_forecast.h"

#include <algorithm>

namespace {

constexpr FourCharCode report_code = "DIMG"_cc;
constexpr FourCharCode article_band = "RODM"_cc;

bool by_category(ArticleOrder order) {
    return order == ArticleOrder::ByCategoryAndCode || order == ArticleOrder::ByCategoryAndDescription;
}

/// Whether the code begins with the one asked for; a blank one asks for nothing.
template <std::size_t N>
bool begins_with(const Text<N>& code, const Text<N>& wanted) {
    // The match is on the beginning only: "AB" takes "AB12" as well as "AB", but not "A1".
    return wanted.is_blank() || code.view().starts_with(wanted.trimmed());
}

class StockAvailability {
public:
    // The selection is kept by reference and the conditions as a view, so both must outlive the
    // run. The fiscal year is read once here and becomes the index into each article's stock: 1
    // for the previous year, 0 otherwise.
    StockAvailability(const AvailabilitySelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), rules_(company_rules()),
          year_(session().fiscal_year == FiscalYear::Previous ? 1 : 0) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    // End is given only when the order of the walk proves that no later article can match; Skip
    // says nothing about the articles that follow.
    enum class Verdict { Take, Skip, End };
    Verdict judge(const DBMGRecord& article) const;
    /// ok at the end of the articles, ER_PRINT_CANCELLED, or the failure of the scan.
    ErrorCode print_articles(ReportPrint& print);
    bool print_article(ReportPrint& print, const DBMGRecord& article);

    const AvailabilitySelection& selection_;
    ByteView conditions_;
    CompanyRules rules_;
    int year_;
    DepositClasses classes_;
};

PrintOutcome StockAvailability::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    DepositTitleTable titles{};
    load_deposit_titles(titles);
    classes_ = classes_of(titles);
    print.header();
    const ErrorCode printed = print_articles(print);
    // A cancelled print is not reported as an error: it goes on to finish, like a complete one.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

ErrorCode StockAvailability::print_articles(ReportPrint& print) {
    const ArticleOrder order = selection_.order;
    db::ByteScan scan(DBMGRecord::archive_code, static_cast<int>(order));
    // The walk by code starts at the first code asked for, the walks by category at the category; the others read
    // every article.
    const std::string_view category = selection_.category.trimmed();
    if (order == ArticleOrder::ByCode && !selection_.from_code.is_blank())
        scan.from(bytes_of(selection_.from_code));
    else if (by_category(order) && !category.empty())
        scan.from(bytes_of(category));
    DBMGRecord article{};
    std::int32_t counter = 0;
    while (scan.next(writable_bytes_of(article))) {
        // Articles passed over are counted too, since the total is that of the archive and not of
        // the lines printed.
        print.progress(++counter);
        if (print.cancelled())
            break;
        const Verdict verdict = judge(article);
        if (verdict == Verdict::End)
            break;
        if (verdict == Verdict::Skip)
            continue;
        if (!print_article(print, article))
            break;
    }
    // The scan stops in the same way at its end and on a failure, and only its status tells them
    // apart. A line that could not be printed also leaves the loop, but gives ok here unless the
    // print was cancelled; finish then gives the outcome.
    TRY(scan.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

StockAvailability::Verdict StockAvailability::judge(const DBMGRecord& article) const {
    const ArticleOrder order = selection_.order;
    const bool below = !selection_.from_code.is_blank() && article.code.view() < selection_.from_code.view();
    // The comparison is by characters, so with an upper limit of "B2" the code "B20" is already
    // above it.
    const bool above = !selection_.to_code.is_blank() && article.code.view() > selection_.to_code.view();
    if (order == ArticleOrder::ByCode && above)
        return Verdict::End;
    if (below || above)
        return Verdict::Skip;
    // The walks by category start at the category asked for, so the first article in the code
    // range that does not match lies past it. In the other orders matching articles may still
    // follow.
    if (!begins_with(article.category, selection_.category))
        return by_category(order) ? Verdict::End : Verdict::Skip;
    if (!begins_with(current_supplier(article).code, selection_.supplier))
        return Verdict::Skip;
    if (article.type.get() == ArticleType::Kit || article.is_stocked.get() != YesNo::Yes)
        return Verdict::Skip;
    if (!match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_))
        return Verdict::Skip;
    return Verdict::Take;
}

bool StockAvailability::print_article(ReportPrint& print, const DBMGRecord& article) {
    const ProgressiveBlock& block = article.stock[year_].latest;
    bands::dimg::Rodm line{};
    // Copied before the quantities are computed, so that a field of the same name cannot overwrite
    // a computed one.
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
    line.stock = compute_stock_quantity(rules_, block);
    line.available = sum_qty_by_deposit_class(rules_, classes_, block.in_deposit, 1, 30)[1];
    // Starts from the available quantity, not from the whole stock. With 10 available, 4 ordered
    // by customers and 6 ordered from suppliers, the availability is 6 and the future quantity 12.
    line.availability = line.available;
    subtract_quantity(rules_, article.ordered_by_customers, line.availability);
    line.future = line.availability;
    add_quantity(rules_, article.ordered_from_suppliers, line.future);
    // Tests the quantities the line starts from, not its results: 5 available and 5 ordered by
    // customers give an availability of zero, yet the line is printed.
    const bool nothing = line.stock.is_zero() && line.available.is_zero() && article.ordered_by_customers.is_zero() &&
                         article.ordered_from_suppliers.is_zero();
    if (nothing && !selection_.with_zero)
        return true;
    return print.band(article_band, ConstRecordDescriptor(line));
}

} // namespace

PrintOutcome print_stock_availability(const AvailabilitySelection& selection, ByteView conditions,
                                      const std::string& tab_separated_file) {
    return StockAvailability(selection, conditions).run(tab_separated_file);
}
