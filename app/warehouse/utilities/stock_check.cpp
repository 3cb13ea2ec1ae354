/*
 * Rebuilds the stock totals of the articles from their movement rows, compares them with the
 * stored ones and prints a line for each article that differs. `StockCheck::run` picks the
 * warehouses, `scan_stock_articles` walks the articles of one, and `check_article` rebuilds,
 * compares, prints and, in a definitive run, writes. Failures and the user's cancel travel back
 * the same way, as an ErrorCode that ends the scan. `find_stock_differences` uses the same scan,
 * rebuild and comparison without printing or writing.
 */
#include "app/warehouse/utilities/stock_check.h"

#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/reports/stock_cards.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "records/rules/stock.h"
#include "resources/warehouse/stock_utilities.h"

#include <algorithm>

namespace {

constexpr FourCharCode report_code = "VERG"_cc;

bool same(const StockTotal& a, const StockTotal& b) { return a.quantity == b.quantity && a.value == b.value; }

bool same_deposits(const ProgressiveBlock& a, const ProgressiveBlock& b) {
    // Compares the titles position by position with the equality of Quantity, not byte by byte.
    return std::ranges::equal(a.in_deposit, b.in_deposit, [](const Quantity& x, const Quantity& y) { return x == y; });
}

/// The totals by kind of movement and by deposit title, compared by value: 1,5 equals 1,50 and -0 equals 0.
bool same_totals(const ProgressiveBlock& a, const ProgressiveBlock& b) {
    // The deposits are part of this comparison, so a difference in a deposit alone also counts as
    // one of the totals; `StockDifference::any` relies on that, as it looks at `totals` and
    // nothing else.
    return same(a.opening_stock, b.opening_stock) && same(a.purchases, b.purchases) &&
           same(a.other_loads, b.other_loads) && same(a.sales, b.sales) && same(a.other_unloads, b.other_unloads) &&
           a.transferred_in == b.transferred_in && a.transferred_out == b.transferred_out && same_deposits(a, b);
}

bool same(const AmountPair& a, const AmountPair& b) { return a.first == b.first && a.second == b.second; }

/// The costs and days of the last purchases and unloads, which a deleted movement cannot take back, so that a
/// difference there alone does not list the article.
bool same_last_movements(const DBMGRecord& stored, const DBMGRecord& rebuilt) {
    // Index 0 is the current year and 1 the previous one, here as in the printed line.
    for (int year = 0; year < 2; ++year) {
        const ProgressiveBlock& a = stored.stock[year].latest;
        const ProgressiveBlock& b = rebuilt.stock[year].latest;
        if (!same(a.previous_cost, b.previous_cost) || !same(a.last_cost, b.last_cost) ||
            a.previous_purchase_date != b.previous_purchase_date || a.last_purchase_date != b.last_purchase_date ||
            a.last_unload_date != b.last_unload_date)
            return false;
    }
    return true;
}

/// Hands `check` each stock-keeping article of the warehouse in the order of the codes, a copy with its id; from
/// `only`, and that one alone, when it is given. `read`, when given, is told of every article read before kits and
/// associated articles are passed over; a failure of either ends the scan with it.
ErrorCode scan_stock_articles(const Text<2>& warehouse, const Text<16>* only, const std::function<ErrorCode()>& read,
                              const std::function<ErrorCode(const DBMGRecord& article, RecordId id)>& check) {
    db::Scan<DBMGRecord> articles(warehouse_from_code(warehouse.view()), ArticleKey::by_code);
    // The scan runs in code order, so starting at the wanted code makes the first article read
    // either that one or proof that it does not exist.
    if (only != nullptr)
        articles.from(ArticleKey::by_code(*only));
    while (const DBMGRecord* article = articles.next()) {
        // Told before the filters, so that the progress also moves over kits and associated
        // articles, which the total of the run includes.
        if (const ErrorCode told = read ? read() : ok; told.failed()) {
            (void)articles.status();
            // The scan's own status is asked for and dropped: the caller has to see why `read`
            // stopped.
            return told;
        }
        // Another code means that the warehouse has no such article; the scan then ends with its
        // own status, without a call of `check`.
        if (only != nullptr && article->code != *only)
            break;
        if (!keeps_stock(*article))
            continue;
        // `check` may write the same article, so it gets a copy that stays as it was read, for the
        // comparison and the printed line.
        const DBMGRecord stored = *article;
        if (const ErrorCode done = check(stored, articles.id()); done.failed()) {
            (void)articles.status();
            return done;
        }
        if (only != nullptr)
            break;
    }
    return articles.status();
}

// One object serves one run: the counters and the list of unwritten articles start empty and are
// not reset between warehouses.
class StockCheck {
public:
    StockCheck(bool definitive, std::string tab_separated_file)
        : definitive_(definitive), tab_separated_file_(std::move(tab_separated_file)) {}

    StockCheckResult run(const Text<16>* only);

private:
    ErrorCode check_warehouse(ReportPrint& print, const Text<2>& warehouse, const Text<16>* only);
    ErrorCode check_article(ReportPrint& print, const DBMGRecord& article, RecordId id, const Text<2>& warehouse);
    /// Reads the article again and writes it rebuilt, in one transaction, so that no posting of another
    /// workstation is lost in between; an article that another workstation holds is left for the end.
    ErrorCode write_rebuilt(RecordId id, const Text<2>& warehouse);

    bool definitive_;
    std::string tab_separated_file_;
    // Read once for the run, so that all articles are rebuilt and compared under the same rules.
    CompanyRules rules_ = company_rules();
    // Shared by all rebuilds of the run, including the second one that `write_rebuilt` makes.
    PostingLookups lookups_;
    // Articles read so far over all warehouses, kits included, as the total of the progress counts
    // them.
    std::int32_t counter_ = 0;
    // Counts an article once for each warehouse in which it differs, whether or not it could then
    // be written.
    int different_ = 0;
    // Codes of the articles whose write failed; the failure itself is not kept, and a code appears
    // twice if it failed in two warehouses.
    std::vector<std::string> not_written_;
};

// A null `only` means all warehouses and articles; otherwise that one article is checked in the
// reference warehouse.
StockCheckResult StockCheck::run(const Text<16>* only) {
    std::vector<Text<2>> warehouses;
    if (only != nullptr) {
        const ErrorOr<Warehouse> reference = db::reference_warehouse();
        if (reference.failed()) {
            report_error(reference.error(), report_code);
            return {.outcome = PrintOutcome::Failed};
        }
        warehouses.push_back(warehouse_code(reference.value()));
    } else if (const ErrorCode listed = card_warehouses({}, warehouses); listed.failed()) {
        report_error(listed, report_code);
        return {.outcome = PrintOutcome::Failed};
    }
    // The total never falls below 1. 500 articles in 3 warehouses give 1500; if the count fails,
    // the run goes on with 1, as the total serves the progress alone.
    std::int32_t total = 1;
    if (only == nullptr) {
        const ErrorCode articles = db::count(DBMGRecord::archive_code);
        if (articles.succeeded())
            total = std::max<std::int32_t>(1, static_cast<std::int32_t>(articles.value()) *
                                                  static_cast<std::int32_t>(warehouses.size()));
    }
    ReportPrint print(
        {.report = report_code, .layout = "LIVG"_cc, .total = total, .tab_separated_file = tab_separated_file_});
    // A print that did not start leaves before the first journal line, so the journal has no start
    // without an end.
    if (!print.started())
        return {.outcome = print.outcome()};
    const std::uint32_t kind = definitive_ ? journal_definitive : 0;
    QRMAdd2Journal(report_code, journal_start | kind, -1);
    print.header();
    ErrorCode checked = ok;
    for (const Text<2>& warehouse : warehouses) {
        checked = check_warehouse(print, warehouse, only);
        if (checked.failed())
            break;
    }
    // A cancel by the user is journalled with 0, like a completed run, since it is no failure;
    // other failures carry their code.
    QRMAdd2Journal(report_code, journal_end | kind, -1, different_,
                   checked.failed() && checked != ER_PRINT_CANCELLED ? checked.value() : 0);
    // On a failure the footer band is left out, but the print still has to be finished; the result
    // keeps the number found so far.
    if (checked.failed() && checked != ER_PRINT_CANCELLED) {
        report_error(checked, report_code);
        (void)print.finish_without_footer();
        return {.outcome = PrintOutcome::Failed, .different = different_};
    }
    // A cancelled run prints no count, which would pass for that of the whole archive.
    if (checked.succeeded()) {
        bands::livg::Fovg footer{};
        footer.different = different_;
        (void)print.band("FOVG"_cc, ConstRecordDescriptor(footer));
    }
    const PrintOutcome outcome = print.finish_without_footer();
    // Also reached after a cancel, since articles may have been tried before it.
    if (!not_written_.empty()) {
        std::string text = message_text(msg::stock_check_articles_not_written);
        // At most 20 codes are named, to keep the message readable: the first goes on a new line
        // and the others follow after commas.
        for (std::size_t i = 0; i < not_written_.size() && i < 20; ++i)
            text += (i == 0 ? "\r" : ", ") + not_written_[i];
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    // The cancel may have come from the scan, so it takes precedence over what the print answers.
    return {.outcome = checked == ER_PRINT_CANCELLED ? PrintOutcome::Cancelled : outcome, .different = different_};
}

// Joins the scan to the print: the first function moves the progress and turns a cancel into an
// ErrorCode, which is how the scan is stopped; the second checks the article.
ErrorCode StockCheck::check_warehouse(ReportPrint& print, const Text<2>& warehouse, const Text<16>* only) {
    return scan_stock_articles(
        warehouse, only,
        [&]() -> ErrorCode {
            print.progress(++counter_);
            return print.cancelled() ? ER_PRINT_CANCELLED : ok;
        },
        [&](const DBMGRecord& article, RecordId id) { return check_article(print, article, id, warehouse); });
}

ErrorCode StockCheck::check_article(ReportPrint& print, const DBMGRecord& article, RecordId id,
                                    const Text<2>& warehouse) {
    DBMGRecord rebuilt;
    // A failure here ends the whole run, unlike a failed write, which costs that article alone.
    TRY(rebuild_article_stock(rules_, article, warehouse, rebuilt, &lookups_));
    const StockDifference difference = compare_article_stock(rules_, article, rebuilt);
    if (!difference.any()) {
        // The definitive run still stores what it rebuilt of the last purchases and unloads.
        if (definitive_ && !same_last_movements(article, rebuilt) && write_rebuilt(id, warehouse).failed())
            not_written_.push_back(std::string(article.code.trimmed()));
        return ok;
    }
    // Counted before the band is printed, so an article whose line is refused is still in the
    // count.
    ++different_;
    bands::livg::Rovg line{};
    // The fields of equal code are copied first; those set below come afterwards and replace what
    // was copied.
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(line));
    line.description = Text<25>(article.description.view().substr(0, 25));
    line.category = Text<4>(article.category.view().substr(0, 4));
    line.warehouse = warehouse;
    // The stock is not read from a field but computed from the totals by the company's rules, in
    // the same way for both sides.
    line.stored_current = compute_stock_quantity(rules_, article.stock[0].latest);
    line.rebuilt_current = compute_stock_quantity(rules_, rebuilt.stock[0].latest);
    line.stored_previous = compute_stock_quantity(rules_, article.stock[1].latest);
    line.rebuilt_previous = compute_stock_quantity(rules_, rebuilt.stock[1].latest);
    // This mark concerns the current year alone: an article that differs just in the previous year
    // is listed without it.
    if (difference.stock)
        line.stock_mark = Text<10>("<DIFFGIAC>");
    if (difference.deposits)
        line.deposits_mark = Text<29>(program_text("WGTE"_cc));
    // A refused band is taken as a cancel. The write comes after the line, so an article is not
    // changed on account of a difference whose line was refused.
    if (!print.band("ROVG"_cc, ConstRecordDescriptor(line)))
        return ER_PRINT_CANCELLED;
    if (definitive_ && write_rebuilt(id, warehouse).failed())
        not_written_.push_back(std::string(article.code.trimmed()));
    return ok;
}

ErrorCode StockCheck::write_rebuilt(RecordId id, const Text<2>& warehouse) {
    // The lock is taken before the article is read again and held until the function returns; if
    // it is not obtained, nothing is read or written.
    const db::RecordLock lock(DBMGRecord::archive_code, id);
    TRY(lock.status());
    return db::modify<DBMGRecord>(
        id,
        [&](DBMGRecord& article) -> ErrorCode {
            DBMGRecord rebuilt;
            // Rebuilt from the record as it is now, not from the copy that was compared, since
            // rows may have been posted since. A failure leaves `article` unassigned.
            TRY(rebuild_article_stock(rules_, article, warehouse, rebuilt, &lookups_));
            // The whole record is replaced; its other fields survive because `rebuilt` began as a
            // copy of it.
            article = rebuilt;
            return ok;
        },
        warehouse_from_code(warehouse.view()));
}

} // namespace

bool keeps_stock(const DBMGRecord& article) {
    const ArticleType type = article.type.get();
    return type != ArticleType::Kit && type != ArticleType::Associated;
}

ErrorCode rebuild_article_stock(const CompanyRules& rules, const DBMGRecord& stored, const Text<2>& warehouse,
                                DBMGRecord& rebuilt, PostingLookups* lookups) {
    // `rebuilt` must not be the same object as `stored`: the loop overwrites the latest totals and
    // then takes the inventory's counts from `stored`.
    rebuilt = stored;
    std::array<YearPosting, 2> years;
    for (int year = 0; year < 2; ++year) {
        StockYear& stock = rebuilt.stock[year];
        // Restarting from the take-over is what makes the result independent of the stored totals.
        // With 100 purchased at the take-over and rows that purchase 30 more, the purchases become
        // 130, whatever was stored.
        stock.latest = stock.taken_over;
        // The physical inventory's counts are not movements: they stay as they were.
        stock.latest.counted_in_deposit = stored.stock[year].latest.counted_in_deposit;
        // The purchases without agreement start, as the totals do, from what the take-over folded.
        StockRecalculation& recalculation = rebuilt.recalculation[year];
        StockTotal& extra = recalculation.purchases_without_agreement;
        extra = recalculation.taken_over_without_agreement;
        // The posting writes through these pointers straight into `rebuilt`, so both years are set
        // up before the one call that fills them.
        years[year] = {.block = &stock.latest, .extra = &extra};
    }
    return _agg_mg_both_years(rules, stored.code, warehouse, years, lookups);
}

StockDifference compare_article_stock(const CompanyRules& rules, const DBMGRecord& stored, const DBMGRecord& rebuilt) {
    StockDifference difference;
    for (int year = 0; year < 2; ++year) {
        const ProgressiveBlock& before = stored.stock[year].latest;
        const ProgressiveBlock& after = rebuilt.stock[year].latest;
        // Gathered with "or", so that a difference in the current year is not lost when the
        // previous year agrees.
        difference.totals = difference.totals || !same_totals(before, after);
        difference.deposits = difference.deposits || !same_deposits(before, after);
    }
    // Totals can differ while the stock does not, when the differences offset each other; the
    // article is then listed without the stock mark.
    difference.stock =
        compute_stock_quantity(rules, stored.stock[0].latest) != compute_stock_quantity(rules, rebuilt.stock[0].latest);
    return difference;
}

// An article is told once for each warehouse in which it differs. A failure of a rebuild or a scan
// ends the search and is returned.
ErrorCode find_stock_differences(
    const std::function<bool(const DBMGRecord& stored, const DBMGRecord& rebuilt, const Text<2>& warehouse)>& differs) {
    std::vector<Text<2>> warehouses;
    TRY(card_warehouses({}, warehouses));
    const CompanyRules rules = company_rules();
    PostingLookups lookups;
    for (const Text<2>& warehouse : warehouses) {
        bool stopped = false;
        const ErrorCode scanned =
            scan_stock_articles(warehouse, nullptr, {}, [&](const DBMGRecord& stored, RecordId) -> ErrorCode {
                DBMGRecord rebuilt;
                TRY(rebuild_article_stock(rules, stored, warehouse, rebuilt, &lookups));
                // `differs` is called when the comparison finds something and not otherwise, so
                // its false is the one thing that sets the flag.
                stopped = compare_article_stock(rules, stored, rebuilt).any() && !differs(stored, rebuilt, warehouse);
                // Any failure ends the scan; the stop is told apart by its flag.
                return stopped ? ER_PRINT_CANCELLED : ok;
            });
        // Looked at before the scan's result, which holds the cancel code after a requested stop;
        // in the other order that stop would come out as a failure.
        if (stopped)
            return ok;
        TRY(scanned);
    }
    return ok;
}

StockCheckResult run_stock_check(bool definitive, const std::string& tab_separated_file) {
    return StockCheck(definitive, tab_separated_file).run(nullptr);
}

// The check is definitive, so a difference is both printed and written.
StockCheckResult check_article_stock(const Text<16>& article, const std::string& tab_separated_file) {
    return StockCheck(true, tab_separated_file).run(&article);
}
