/*
 * Prints the articles' counted quantities with their book stock and, when asked, turns the
 * differences into load and unload movements. The question about adjustments goes to the print as
 * its preparation step, the article scan then feeds the bands, and a printed difference is put
 * into one of two lists. Those lists are written only after the print has completed, in one
 * transaction. A single flag carries the user's decision from the question through the collecting
 * to the writing.
 */
#include "app/warehouse/inventory/physical_inventory.h"

#include "app/archives/business_tables.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/inventory/generated_movements.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/stock.h"
#include "records/tables/tbcm.h"
#include "resources/warehouse/inventory.h"

#include <vector>

namespace {

constexpr FourCharCode report_code = "INFI"_cc;

// The quantity has lost its sign: the list that holds the entry, loads_ or unloads_, says which
// way the goods go.
struct Adjustment {
    Text<16> article;
    Quantity quantity; ///< positive
};

/// The deposit title that the adjustments move: the one chosen, or the first of the goods counted, which an
/// adjustment of third parties' goods needs for its causal to fit.
Text<2> adjustment_deposit(const PhysicalInventorySelection& selection) {
    if (!selection.titles.all)
        return selection.deposit;
    return Text<2>(selection.titles.third_party ? "50" : "01");
}

/// A causal that moves no goods, goods the other way, or goods of the other kind than the title's.
bool causal_fits(const Text<4>& code, MovementClass wanted, const Text<2>& deposit) {
    TBCMRecord causal;
    const int kind = get_tbcm_kind(code, &causal);
    // Kind 0 is refused first, so the classification and the deposit check, which reads the record
    // filled by the lookup, run only for a causal that has a kind.
    return kind != 0 && classify_movement_kind(kind) == wanted &&
           check_causal_deposit_group(deposit, causal).succeeded();
}

// One run of the report. The selection is held by reference and the conditions as a view, so the
// caller's objects must outlive the run. The row number and the lists grow and are not reset, so
// an object serves a single run.
class PhysicalInventory {
public:
    PhysicalInventory(const PhysicalInventorySelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), rules_(company_rules()) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// False when the user chose to stop.
    bool ask_about_adjustments();
    ErrorCode print_articles(ReportPrint& print);
    // False when a band could not be printed, which ends the scan. An article left out because it
    // has no difference gives true.
    bool print_article(ReportPrint& print, const DBMGRecord& article, const ArticleCount& count);
    void write_adjustments();
    ErrorCode store_adjustments(const std::vector<Adjustment>& list, GeneratedMovements& movements);
    AmountPair unit_value(const DBMGRecord& article) const;

    const PhysicalInventorySelection& selection_;
    ByteView conditions_;
    CompanyRules rules_;
    // Set by ask_about_adjustments, which clears it again when the user goes on past a warning.
    bool adjusts_ = false;
    // Number of the last row printed; 0 after the print means that there is nothing to adjust.
    std::int32_t row_ = 0;
    std::vector<Adjustment> loads_;
    std::vector<Adjustment> unloads_;
};

bool PhysicalInventory::ask_about_adjustments() {
    // The counting sheet makes no adjustments, even when the selection asks for them.
    adjusts_ = selection_.differences && selection_.adjustments;
    if (!adjusts_)
        return true;
    const CompanyFixedData& fixed = session().fixed_data;
    const Text<2> deposit = adjustment_deposit(selection_);
    const DayNumber closed = session().status.last_closed_stock_day;
    // "Correggi" stops the report; "Prosegui" prints without adjustments.
    const auto warn = [this](ErrorCode warning) {
        if (show_message_by_code(warning) > 0)
            return false;
        adjusts_ = false;
        return true;
    };
    // The closed day itself is refused too: with stock closed up to the 31st, an adjustment of the
    // 31st warns and one of the following day passes.
    if ((!selection_.adjustment_date.is_set() || selection_.adjustment_date <= closed) &&
        !warn(msg::adjustment_date_closed))
        return false;
    // The flag is tested again because going on past the first warning has already given up the
    // adjustments, and their causals no longer matter.
    if (adjusts_ && (!causal_fits(fixed.adjustment_load_causal, MovementClass::Load, deposit) ||
                     !causal_fits(fixed.adjustment_unload_causal, MovementClass::Unload, deposit)))
        return warn(msg::adjustment_causal_unsuitable);
    return true;
}

PrintOutcome PhysicalInventory::run(const std::string& tab_separated_file) {
    (void)QRMUpdate_Local_Systatus(session().status);
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file,
                       .prepare = [this] { return ask_about_adjustments(); }});
    if (!print.started())
        return print.outcome();
    const std::string title =
        selection_.titles.all
            ? program_text("TDPS"_cc) + program_text(selection_.titles.third_party ? "INMT"_cc : "INMP"_cc)
            : program_text("PDNR"_cc) + std::string(selection_.deposit.view());
    if (selection_.differences) {
        PMSetLayoutBands(print.layout(), "IDDH"_cc, keep_band, "IDOR"_cc, -1);
        bands::infi::Iddh header{};
        header.title = Text<60>(title);
        print.header("IDDH"_cc, header);
    } else {
        bands::infi::Fidh header{};
        header.title = Text<60>(title);
        print.header(header);
    }
    const ErrorCode printed = print_articles(print);
    // A cancelled print is not reported as an error: it goes on to finish, which gives the
    // outcome.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    const PrintOutcome outcome = print.finish();
    // Only a print that reached its destination whole says what the adjustments make good.
    if (outcome == PrintOutcome::Completed && adjusts_ && row_ > 0)
        write_adjustments();
    return outcome;
}

ErrorCode PhysicalInventory::print_articles(ReportPrint& print) {
    std::optional<db::Scan<DBMGRecord>> scan;
    open_inventory_scan(selection_.ranges, scan);
    std::int32_t read = 0;
    while (const DBMGRecord* found = scan->next()) {
        // Counts the articles read, also those skipped below, because the total given to the print
        // is that of the whole archive.
        print.progress(++read);
        if (print.cancelled())
            break;
        const DBMGRecord& article = *found;
        // End stops the scan, while Skip passes over one article only. Both are looked at before
        // the record filter, which therefore runs just for articles within the ranges.
        const RangeMatch match = match_inventory_ranges(selection_.ranges, article);
        if (match == RangeMatch::End)
            break;
        if (match == RangeMatch::Skip || !match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_))
            continue;
        if (!print_article(print, article, article_count(article, selection_.titles)))
            break;
    }
    // The end of the loop does not tell a finished scan from a failed one, so the scan's status is
    // asked. A read error goes before a cancellation.
    TRY(scan->status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool PhysicalInventory::print_article(ReportPrint& print, const DBMGRecord& article, const ArticleCount& count) {
    // Counted less book: 8 counted against 10 in the books gives -2, printed with its sign and
    // later kept as 2 in unloads_; 12 counted gives 2 in loads_.
    Quantity difference = count.counted;
    subtract_quantity(rules_, count.book, difference);
    // Returning before the row number is raised keeps the printed numbering without gaps.
    if (selection_.differences && difference.is_zero())
        return true;
    ++row_;
    // Generic because the two bands are different types that share these fields; the difference
    // belongs to one of them and is set apart.
    const auto fill = [&](auto& line) {
        line.row = row_;
        line.code = article.code;
        line.description = article.description;
        line.unit = article.unit;
        line.book = count.book;
        line.counted = count.counted;
    };
    if (selection_.differences) {
        bands::infi::Idor line{};
        fill(line);
        line.difference = difference;
        if (!print.band("IDOR"_cc, line))
            return false;
    } else {
        bands::infi::Fior line{};
        fill(line);
        if (!print.band("FIOR"_cc, line))
            return false;
    }
    // Reached only once the band has been printed, so an article whose row failed is not adjusted.
    if (adjusts_ && !difference.is_zero()) {
        if (difference.is_positive())
            loads_.push_back({article.code, difference});
        else
            unloads_.push_back({article.code, -difference});
    }
    return true;
}

/// The average cost of the year's purchases and opening stock; without one, what the current supplier asks.
AmountPair PhysicalInventory::unit_value(const DBMGRecord& article) const {
    const AmountPair average =
        compute_average_cost(rules_, running_block(article), AverageCostOptions::WithOpeningStock);
    if (is_amount_pair_nonzero(average))
        return average;
    const int active = article.active_supplier.get();
    // The active supplier counts from 1: 2 takes index 1, while a value outside 1 to 3, such as 0,
    // falls back to the first supplier.
    return article.suppliers[active >= 1 && active <= 3 ? static_cast<std::size_t>(active - 1) : 0].price;
}

// Runs inside the transaction opened by write_adjustments. The first error leaves at once and the
// caller then does not commit. The flush comes after the last row, and also for an empty list.
ErrorCode PhysicalInventory::store_adjustments(const std::vector<Adjustment>& list, GeneratedMovements& movements) {
    for (const Adjustment& adjustment : list) {
        DBMGRecord article;
        // An article deleted since it was printed has nothing left to adjust.
        if (TRY_VALUE(db::find(article, ArticleKey::by_code, adjustment.article)) == 0)
            continue;
        // The quantity is the one printed, but the value comes from the article as it has just
        // been read again.
        TRY(movements.add(generated_row(rules_, article, adjustment.quantity, unit_value(article))));
    }
    return movements.flush();
}

void PhysicalInventory::write_adjustments() {
    const CompanyFixedData& fixed = session().fixed_data;
    const Text<2> deposit = adjustment_deposit(selection_);
    DBMVRecord head{};
    head.date = selection_.adjustment_date;
    if (session().fiscal_year == FiscalYear::Previous)
        head.flags = MovementFlags::PreviousYear;
    // Both heads start from the same date and year flag. They differ in type, causal and side: the
    // load has only an entry deposit, the unload only an exit deposit.
    DBMVRecord load_head = head;
    load_head.type = MovementType::Load;
    load_head.causal = fixed.adjustment_load_causal;
    load_head.entry_deposit = deposit;
    DBMVRecord unload_head = head;
    unload_head.type = MovementType::Unload;
    unload_head.causal = fixed.adjustment_unload_causal;
    unload_head.exit_deposit = deposit;
    // Declared outside the transaction's block because their refusals are still asked for after it
    // has ended.
    GeneratedMovements loads(load_head);
    GeneratedMovements unloads(unload_head);
    ErrorCode result = ok;
    {
        // The adjustments make the book stock agree with the count only together: all of them, or none.
        db::Transaction transaction;
        result = store_adjustments(loads_, loads);
        if (result.succeeded())
            result = store_adjustments(unloads_, unloads);
        // Commits only when both lists were stored. Otherwise the block ends without a commit, and
        // the messages below are shown after the transaction is over.
        result = result.succeeded() ? transaction.commit() : result;
    }
    if (result.succeeded())
        return;
    // A refusal by the movements has a message of its own, the loads' before the unloads'; another
    // failure is reported as an error. In both cases the last message says that no adjustment was
    // written.
    const ErrorCode refusal = loads.refusal().failed() ? loads.refusal() : unloads.refusal();
    if (refusal.failed())
        (void)show_message_by_code(refusal);
    else
        report_error(result, report_code);
    (void)show_message_by_code(msg::adjustments_not_written);
}

} // namespace

PrintOutcome print_physical_inventory(const PhysicalInventorySelection& selection, ByteView conditions,
                                      const std::string& tab_separated_file) {
    return PhysicalInventory(selection, conditions).run(tab_separated_file);
}
