/*
 * Prints the stock movements that pass the window's selection, reading them in number or date
 * order. The scan starts at the lower limit of the chosen order and stops at the first movement
 * beyond its upper limit; every movement in between goes through the remaining tests, and the rows
 * are read only for those that pass. The lines themselves come from the shared movement printer,
 * with one article reader kept for the whole list. Read failures are reported here, while a
 * cancelled print is left to the print's own ending.
 */
#include "app/warehouse/prints/movement_list.h"

#include "app/fiscal/date_range.h"
#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "app/warehouse/prints/movement_lines.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <map>
#include <optional>

namespace {

using namespace movement_prints;

constexpr FourCharCode report_code = "LIMV"_cc;

/// Whether the movement takes the goods from the code or puts them there; a blank code admits every movement.
bool touches(const Text<2>& exit, const Text<2>& entry, const Text<2>& wanted) {
    return wanted.is_blank() || exit == wanted || entry == wanted;
}

/// Whether the causals admit their movements, each causal read from the table once a print.
class CausalFilter {
public:
    explicit CausalFilter(const MovementListSelection& selection) : selection_(selection) {}

    bool operator()(const Text<4>& code) {
        // The true put in first is only a placeholder, replaced at once when the code is new;
        // later movements with the same causal take the stored answer without touching the table.
        const auto [place, added] = known_.try_emplace(std::string(code.view()), true);
        if (added)
            place->second = admits(code);
        return place->second;
    }

private:
    bool admits(const Text<4>& code) const {
        TBCMRecord causal{};
        // A causal that has been deleted leaves its movements in the list, whatever the boxes say.
        if (code.is_blank() || db::value_or_reported(db::find(causal, StockCausalKey::by_code, code)) == 0)
            return true;
        const CausalGoods goods = causal.goods.get();
        // The two tests reject only the opposite kind of goods, so with both kinds asked for
        // neither applies, and a causal marked as neither own nor third-party passes whichever is
        // chosen.
        if (selection_.goods == MovementGoods::Own && goods == CausalGoods::ThirdParty)
            return false;
        if (selection_.goods == MovementGoods::ThirdParty && goods == CausalGoods::Own)
            return false;
        const int kind = static_cast<int>(causal.type.get());
        // Guards the table index below. Kind 4, for example, reads element 3, which is 0x002, and
        // passes only if that bit is set in the selection.
        if (kind < 1 || kind > 12)
            return true;
        return (causal_kind_bits[kind - 1] & selection_.causal_kinds) != 0;
    }

    // Held by reference, as in MovementList, so the caller's selection must outlive the print.
    const MovementListSelection& selection_;
    std::map<std::string, bool> known_;
};

class MovementList {
public:
    MovementList(const MovementListSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), causals_(selection),
          previous_year_(session().fiscal_year == FiscalYear::Previous) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// ok at the end of the movements, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode print_movements(ReportPrint& print);
    bool past_the_end(const DBMVRecord& movement) const;
    bool selected(const DBMVRecord& movement);

    const MovementListSelection& selection_;
    ByteView conditions_;
    CausalFilter causals_;
    ArticleReader articles_;
    bool previous_year_;
};

PrintOutcome MovementList::run(const std::string& tab_separated_file) {
    // Without the archives' handlers the program is incomplete: a fault of the program, not of the user's choices.
    if (find_archive_desc(DBMVRecord::archive_code) == nullptr ||
        find_archive_desc(DBMGRecord::archive_code) == nullptr) {
        report_error(ER_NOT_FOUND, "AAIP"_cc);
        return PrintOutcome::Failed;
    }
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBMVRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    print.header();
    const ErrorCode printed = print_movements(print);
    // A cancellation is not reported as an error: it falls through to the finish, which gives the
    // outcome.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

ErrorCode MovementList::print_movements(ReportPrint& print) {
    const bool by_number = selection_.order == MovementListOrder::ByNumber;
    std::optional<db::Scan<DBMVRecord>> scan;
    if (by_number) {
        scan.emplace(StockMovementKey::by_number);
        // Zero means no lower limit, so the scan is left to begin at the start of the key.
        if (selection_.from_number > 0)
            scan->from(StockMovementKey::by_number(Int32(selection_.from_number)));
    } else {
        scan.emplace(StockMovementKey::by_date);
        if (selection_.from_date.is_set())
            scan->from(StockMovementKey::by_date(selection_.from_date));
    }
    std::int32_t counter = 0;
    while (const DBMVRecord* movement = scan->next()) {
        // Counts every movement read, selected or not, because the bar's total is taken from the
        // whole archive and not from the selection.
        print.progress(++counter);
        if (print.cancelled() || past_the_end(*movement))
            break;
        if (!selected(*movement))
            continue;
        std::vector<DBRMRow> rows;
        // Reads by the id of the scan's current movement, so it has to come before the next step
        // of the scan.
        const ErrorCode read = db::read_rows(rows, scan->id());
        if (read.failed()) {
            (void)scan->status();
            return read;
        }
        // The only failure the line printer returns is a cancellation, so leaving the loop is
        // enough and the result is settled after it.
        if (print_movement_lines(print, *movement, rows, articles_).failed())
            break;
    }
    // Checked after every way out of the loop, since a null movement can mean a failed read as
    // well as the end; such a failure takes precedence over a cancellation.
    TRY(scan->status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

// Only the limit of the scan's own order may end it. By number up to 50, movement 51 stops the
// list; by date, the same movement is merely skipped, as later dates can still hold lower numbers.
bool MovementList::past_the_end(const DBMVRecord& movement) const {
    if (selection_.order == MovementListOrder::ByNumber)
        return selection_.to_number != 0 && movement.head.number.get() > selection_.to_number;
    return selection_.to_date.is_set() && movement.date > selection_.to_date;
}

bool MovementList::selected(const DBMVRecord& movement) {
    // The movement's year mark must equal the session's: working in the previous year admits only
    // marked movements, and otherwise only unmarked ones.
    if (has(movement.flags.get(), MovementFlags::PreviousYear) != previous_year_)
        return false;
    // Both ranges are tested whatever the order, because the scan has applied just one of them.
    if (!within(movement.head.number.get(), selection_.from_number, selection_.to_number) ||
        !within(movement.date, selection_.from_date, selection_.to_date))
        return false;
    if (!touches(movement.exit_warehouse, movement.entry_warehouse, selection_.warehouse) ||
        !touches(movement.exit_deposit, movement.entry_deposit, selection_.deposit))
        return false;
    // Comes after the tests on the movement's own fields, so a causal is looked up only for
    // movements that have passed them.
    if (!causals_(movement.causal))
        return false;
    return match_record_filter(DBMVRecord::archive_code, bytes_of(movement), conditions_);
}

} // namespace

PrintOutcome print_movement_list(const MovementListSelection& selection, ByteView conditions,
                                 const std::string& tab_separated_file) {
    return MovementList(selection, conditions).run(tab_separated_file);
}
