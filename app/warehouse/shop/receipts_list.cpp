/*
 * Prints till receipts from one walk over the receipt archive, either in full with totals under
 * each receipt or as one line for each run of receipts of the same day. Both entry points go
 * through run, which opens the print, hands it to a body and turns the body's error code into an
 * outcome. The body pulls receipts with their rows from ReceiptWalk and sums the effect of each
 * row, passing the row before it so that a void can be undone. A null receipt may mean the end, a
 * cancel or a failed read, so the body asks the walk for its status afterwards.
 */
#include "app/warehouse/shop/receipts_list.h"

#include "app/archives/articles.h"
#include "app/print/print_front.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"
#include "resources/warehouse/shop_prints.h"

#include <algorithm>
#include <functional>

namespace {

// In run each code both selects the report and goes with any error shown for it.
constexpr FourCharCode list_report = "SSCO"_cc;
constexpr FourCharCode summary_report = "RIIN"_cc;

/// How a row of each operation counts in the receipt's totals.
struct Counting {
    int quantity; ///< 1 added, -1 subtracted, 0 not counted
    int amount;
};

// Discounts and surcharges move the amount alone: a row discount of 5.00 gives quantity 0 and
// amount -5.00. VoidLastRow falls to the default here, because its effect depends on the row
// before it and receipt_row_effect works that out.
Counting counting_of(TillOperation operation) {
    switch (operation) {
        case TillOperation::Sale: return {1, 1};
        case TillOperation::CancelArticle: return {-1, -1};
        case TillOperation::Return:
        case TillOperation::RowPercentDiscount:
        case TillOperation::RowDiscount:
        case TillOperation::SubtotalPercentDiscount:
        case TillOperation::SubtotalDiscount: return {0, -1};
        case TillOperation::RowSurcharge:
        case TillOperation::SubtotalSurcharge: return {0, 1};
        default: return {0, 0};
    }
}

template <std::size_t N>
Decimal<N> signed_value(const Decimal<N>& value, int sign) {
    // Zero drops the value altogether; for any other number only the sign matters, not its size.
    if (sign == 0)
        return {};
    return sign > 0 ? value : -value;
}

ReceiptRowEffect counted(const DBRSRow& row, Counting counting) {
    // Both amounts of the pair take the same sign, so the two totals move together.
    return {.quantity = signed_value(row.quantity, counting.quantity),
            .amount = {signed_value(row.amount_with_vat.first, counting.amount),
                       signed_value(row.amount_with_vat.second, counting.amount)}};
}

/// ER_RANGE when a total would overflow.
ErrorCode add_effect(const ReceiptRowEffect& effect, Quantity* quantity, AmountPair& amount) {
    // A null quantity skips that total: the daily summary keeps none. The sums are made in place
    // one after the other, so a failure can leave the earlier ones already changed, and the
    // callers abandon the print then.
    if (quantity)
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, effect.quantity, *quantity));
    TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, effect.amount.first, amount.first));
    return DNAdd(ScaleRule::Larger, Rounding::Cut, effect.amount.second, amount.second);
}

/// The receipts that the selection and the conditions take, in number order or, with a from-day, in date order.
class ReceiptWalk {
public:
    ReceiptWalk(const ReceiptSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions),
          scan_(by_date() ? db::Scan<DBSNRecord>(ReceiptKey::by_date) : db::Scan<DBSNRecord>(ReceiptKey::by_number)) {
        // A from-day decides the order even when a from-number is given too. With both, the scan
        // starts at the day, and taken() drops the receipts of a lower number one by one.
        if (by_date())
            scan_.from(ReceiptKey::by_date(selection.from_day));
        else if (selection.from_number > 0)
            scan_.from(ReceiptKey::by_number(selection.from_number));
    }

    /// The next receipt taken with its rows; null at the end or after a failure, which status() then gives.
    const DBSNRecord* next(ReportPrint& print, std::vector<DBRSRow>& rows) {
        while (const DBSNRecord* receipt = scan_.next()) {
            print.progress(++counter_);
            if (print.cancelled())
                return nullptr;
            // This ends the walk instead of skipping: the scan ascends by the key that
            // past_the_end tests, so the receipts that follow are past the bound as well.
            if (past_the_end(*receipt))
                return nullptr;
            if (!taken(*receipt))
                continue;
            rows.clear();
            // The rows are read only for a receipt that is taken, into the caller's vector,
            // cleared first so that none of the receipt before remain.
            if (const ErrorCode read = db::read_rows(rows, scan_.id()); read.failed()) {
                // Kept because the null returned next cannot tell a failed read from the end.
                failure_ = read;
                return nullptr;
            }
            return receipt;
        }
        return nullptr;
    }

    // A failure to read rows wins over the scan's own status, which is asked for in both cases.
    ErrorCode status() {
        const ErrorCode scanned = scan_.status();
        return failure_.failed() ? failure_ : scanned;
    }

private:
    bool by_date() const { return selection_.from_day.is_set(); }

    // Only the upper bound of the key in use may stop the walk. In date order a number above
    // to_number can be followed by a lower one, so that bound is left to taken().
    bool past_the_end(const DBSNRecord& receipt) const {
        if (by_date())
            return selection_.to_day.is_set() && receipt.date > selection_.to_day;
        return selection_.to_number > 0 && receipt.head.number.get() > selection_.to_number;
    }

    /// Every bound in either order: the scan's start only skips what cannot be taken.
    bool taken(const DBSNRecord& receipt) const {
        const std::int32_t number = receipt.head.number.get();
        if (selection_.from_number > 0 && number < selection_.from_number)
            return false;
        if (selection_.to_number > 0 && number > selection_.to_number)
            return false;
        if (selection_.from_day.is_set() && receipt.date < selection_.from_day)
            return false;
        if (selection_.to_day.is_set() && receipt.date > selection_.to_day)
            return false;
        // Till 0 stands for every till.
        if (selection_.till != 0 && receipt.till.get() != selection_.till)
            return false;
        return match_record_filter(DBSNRecord::archive_code, bytes_of(receipt), conditions_);
    }

    // Must stay declared before scan_, whose initializer calls by_date() and so reads this member.
    ReceiptSelection selection_;
    ByteView conditions_;
    db::Scan<DBSNRecord> scan_;
    ErrorCode failure_ = ok;
    std::int32_t counter_ = 0;
};

// Takes no selection, so the total is the same for any range, while the walk's counter also
// advances on receipts it skips.
std::int32_t receipt_total() { return db::progress_total(DBSNRecord::archive_code); }

/// ok at the end, ER_PRINT_CANCELLED, or the failure of a read or of a total.
ErrorCode print_each_receipt(ReportPrint& print, const ReceiptSelection& selection, ByteView conditions) {
    ReceiptWalk walk(selection, conditions);
    std::vector<DBRSRow> rows;
    while (const DBSNRecord* receipt = walk.next(print, rows)) {
        if (!print.band("HDSN"_cc, ConstRecordDescriptor(*receipt)))
            break;
        // The footer and the previous row start afresh with each receipt: totals do not carry
        // over, and a void in the first row finds nothing to undo.
        bands::ssco::Fosn footer{};
        const DBRSRow* previous = nullptr;
        for (const DBRSRow& row : rows) {
            bands::ssco::Rosn line{};
            line.operation = static_cast<std::uint8_t>(row.operation.get());
            line.article = row.article;
            line.quantity = row.quantity;
            line.vat_rate = row.vat_rate;
            // The line shows quantity and amount as the row holds them; the sign of the operation
            // is applied only in the footer's totals.
            line.amount = row.amount_with_vat;
            // The lookup works on a copy, so the printed line keeps the code as the row has it.
            // With a blank or unknown code the description stays blank.
            Text<16> code = row.article;
            DBMGRecord article{};
            if (!code.is_blank() && find_dbmg_by_any_code(code, article))
                line.description = Text<30>(article.description.view().substr(0, 30));
            if (!print.band("ROSN"_cc, ConstRecordDescriptor(line))) {
                (void)walk.status();
                return ER_PRINT_CANCELLED;
            }
            if (const ErrorCode added = add_effect(receipt_row_effect(row, previous), &footer.quantity, footer.amount);
                added.failed()) {
                (void)walk.status();
                return added;
            }
            // Points into rows, which stays unchanged until the next call of walk.next.
            previous = &row;
        }
        if (!print.band("FOSN"_cc, ConstRecordDescriptor(footer)))
            break;
    }
    // A failure of the walk takes precedence over a cancel.
    TRY(walk.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

// Gathers receipts into one open line and prints it when the day changes. Days A, A, B print A
// with 2 receipts when B arrives, and B after the loop; in number order A, B, A gives three lines.
ErrorCode print_each_day(ReportPrint& print, const ReceiptSelection& selection, ByteView conditions) {
    const bands::riin::Hrin heading{.from_number = selection.from_number,
                                    .to_number = selection.to_number,
                                    .from_day = selection.from_day,
                                    .to_day = selection.to_day,
                                    .till = selection.till};
    if (!print.band("HRIN"_cc, ConstRecordDescriptor(heading)))
        return ER_PRINT_CANCELLED;
    ReceiptWalk walk(selection, conditions);
    std::vector<DBRSRow> rows;
    bands::riin::Rrin day{};
    bool open = false;
    while (const DBSNRecord* receipt = walk.next(print, rows)) {
        // In number order a day comes back after another: each change of day is a line of its own.
        if (open && receipt->date != day.date) {
            if (!print.band("RRIN"_cc, ConstRecordDescriptor(day))) {
                (void)walk.status();
                return ER_PRINT_CANCELLED;
            }
            day = {};
        }
        day.date = receipt->date;
        const DBRSRow* previous = nullptr;
        for (const DBRSRow& row : rows) {
            // The day's line has no quantity, hence the null.
            if (const ErrorCode added = add_effect(receipt_row_effect(row, previous), nullptr, day.amount);
                added.failed()) {
                (void)walk.status();
                return added;
            }
            previous = &row;
        }
        day.receipts = day.receipts.get() + 1;
        // Set only after a receipt has been added; without it the first receipt would be compared
        // with an empty day and print a line of nothing before its own.
        open = true;
    }
    TRY(walk.status());
    if (print.cancelled())
        return ER_PRINT_CANCELLED;
    // The last day is still unprinted when the loop ends, as a line goes out only when another day
    // follows it. The same call gives the empty line when no receipt was taken.
    return print.band("RRIN"_cc, ConstRecordDescriptor(day)) ? ok : ER_PRINT_CANCELLED;
}

PrintOutcome run(FourCharCode report, const std::string& tab_separated_file,
                 const std::function<ErrorCode(ReportPrint&)>& body) {
    ReportPrint print({.report = report, .total = receipt_total(), .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    print.header();
    const ErrorCode printed = body(print);
    // A cancel is not told as an error: it goes on to finish(), which gives the outcome.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

} // namespace

ReceiptRowEffect receipt_row_effect(const DBRSRow& row, const DBRSRow* previous) {
    if (row.operation.get() != TillOperation::VoidLastRow)
        return counted(row, counting_of(row.operation.get()));
    if (!previous)
        return {};
    // The signs of the row before are turned round and applied to that row's own figures. After a
    // sale of 2 for 10.00 the void gives -2 and -10.00; after a row discount of 1.00 it gives
    // quantity 0 and +1.00. A second void in a row finds a void before it, which counts nothing,
    // and so undoes nothing.
    const Counting undone = counting_of(previous->operation.get());
    return counted(*previous, {-undone.quantity, -undone.amount});
}

PrintOutcome print_receipts(const ReceiptSelection& selection, ByteView conditions,
                            const std::string& tab_separated_file) {
    return run(list_report, tab_separated_file,
               [&](ReportPrint& print) { return print_each_receipt(print, selection, conditions); });
}

PrintOutcome print_receipts_summary(const ReceiptSelection& selection, ByteView conditions,
                                    const std::string& tab_separated_file) {
    return run(summary_report, tab_separated_file,
               [&](ReportPrint& print) { return print_each_day(print, selection, conditions); });
}
