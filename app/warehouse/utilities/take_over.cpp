/*
 * Closes the stock movements up to a day: their quantities go into the articles' taken-over totals
 * and the movements are deleted. `run_stock_takeover` checks the day, writes the journal and calls
 * `take_over`, which folds, deletes and updates the system status in one transaction. The folding
 * comes first because it needs the rows that the deletion takes away. Before a movement linked to
 * orders goes, what it delivered is added to the order rows.
 */
#include "app/warehouse/utilities/take_over.h"

#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/warehouse/reports/stock_at_date.h"
#include "app/warehouse/reports/stock_cards.h"
#include "app/warehouse/utilities/stock_check.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/amounts.h"
#include "records/rules/movement_orders.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/stock_utilities.h"

#include <cstring>

namespace {

constexpr FourCharCode window_code = "RIPG"_cc;

/// Keeps what the movement row delivered on the order row that it delivered, as the movements count it: the row that
/// it names when that holds its article, else the order's first row of the article. A link that found no row of its
/// article delivered nothing, and an order deleted since leaves nothing to keep.
template <class Row, class Key>
ErrorCode add_to_order_row(Key key, std::int32_t order, const DBRMRow& link) {
    // 0 stands for no row found yet; the scan has a block of its own, so that it is closed before
    // the row is modified.
    RecordId id = 0;
    {
        db::Scan<Row> rows(key, order);
        for (const Row& row : rows) {
            if (row.article != link.article)
                continue;
            // With rows 1 and 3 of the article and row 2 of another, a link to row 3 first takes
            // row 1 and then replaces it with row 3. A link to row 2 stays with row 1, since row 2
            // is passed over.
            if (id == 0 || row.head.number.get() == link.order_row.get())
                id = rows.id();
            if (row.head.number.get() == link.order_row.get())
                break;
        }
        TRY(rows.status());
    }
    if (id == 0)
        return ok;
    return db::modify<Row>(id, [&](Row& stored) {
        // Adds to what earlier take-overs left: 4 kept and 2,5 delivered give 6,5. The sum is made
        // in a copy, so a failed addition leaves the field as it was.
        Quantity sum = stored.delivered_elsewhere;
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, link.quantity, sum));
        stored.delivered_elsewhere = sum;
        return ErrorCode(ok);
    });
}

/// Folds the article's rows of the year up to the day into its taken-over totals in every warehouse.
ErrorCode fold_articles(const CompanyRules& rules, DayNumber day, FiscalYear year, const std::function<void()>& step) {
    std::vector<Text<2>> warehouses;
    TRY(card_warehouses({}, warehouses));
    PostingLookups lookups;
    for (const Text<2>& warehouse : warehouses) {
        const Warehouse place = warehouse_from_code(warehouse.view());
        // The changed articles wait here until the scan of the warehouse is closed, so that no
        // record is written under a running scan.
        std::vector<std::pair<RecordId, DBMGRecord>> folded;
        {
            db::Scan<DBMGRecord> articles(place, ArticleKey::by_code);
            while (const DBMGRecord* article = articles.next()) {
                if (step)
                    step();
                // Passed over after the step, so kits still move the progress.
                if (!keeps_stock(*article))
                    continue;
                DBMGRecord copy = *article;
                const ErrorCode posted = post_article_rows_until(rules, copy, day, year, warehouse, &lookups);
                if (posted.failed()) {
                    (void)articles.status();
                    return posted;
                }
                // Compared byte by byte with the record read, so articles that the posting left
                // alone are not written again.
                if (std::memcmp(&copy, article, sizeof copy) != 0)
                    folded.emplace_back(articles.id(), copy);
            }
            TRY(articles.status());
        }
        for (const auto& [id, article] : folded)
            TRY(db::put(article, id, place));
    }
    return ok;
}

ErrorCode delete_movements(DayNumber day, FiscalYear year, const std::function<void()>& step) {
    // Id of each movement to delete, with whether it is linked to orders; gathered first, so that
    // the deletion does not disturb the scan.
    std::vector<std::pair<RecordId, bool>> taken;
    {
        db::Scan<DBMVRecord> movements(StockMovementKey::by_date);
        while (const DBMVRecord* head = movements.next()) {
            // The scan runs by date, so the first later movement ends it; a movement of the day
            // itself is still taken.
            if (head->date > day)
                break;
            const bool previous = has(head->flags.get(), MovementFlags::PreviousYear);
            // A movement of the other fiscal year stays even if its date is within the day,
            // because its rows were not folded.
            if (previous == (year == FiscalYear::Previous))
                taken.emplace_back(movements.id(), has(head->flags.get(), MovementFlags::OrderLinked));
        }
        TRY(movements.status());
    }
    for (const auto& [id, fulfils] : taken) {
        if (step)
            step();
        // Must come before the removal, as the rows are read through the movement's id.
        if (fulfils)
            TRY(add_takeover_qty_to_order_rows(id));
        TRY(db::remove<DBMVRecord>(id));
    }
    return ok;
}

} // namespace

// Answers ok or the message that says why the day is refused; it is asked when the field is left,
// at the confirmation and again by the run.
ErrorCode check_takeover_day(DayNumber day) {
    if (!day.is_set())
        return msg::takeover_day_missing;
    SessionArea& area = session();
    // The status is refreshed before its last closed day is used, since another workstation may
    // have moved it.
    TRY(QRMUpdate_Local_Systatus(area.status));
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_date);
    // The first document by date is enough to decide: one dated the 10th refuses the 10th and
    // accepts the 9th.
    if (const DBDFRecord* first = documents.next(); first && first->date.is_set() && first->date <= day) {
        (void)documents.status();
        return msg::takeover_not_before_documents;
    }
    TRY(documents.status());
    // The last closed day itself is accepted.
    if (day > area.status.last_closed_stock_day)
        return msg::takeover_after_closed_cards;
    return ok;
}

ErrorCode add_takeover_qty_to_order_rows(RecordId movement) {
    std::vector<DBRMRow> rows;
    TRY(db::read_rows(rows, movement));
    for (const DBRMRow& row : rows) {
        // A link of 0 means that the row delivers no order.
        const std::int32_t link = row.order.get();
        if (link == 0)
            continue;
        // One bit of the link tells supplier orders from customer orders and has to be taken off
        // to get the order's number.
        if ((link & supplier_order_bit) != 0)
            TRY(add_to_order_row<DBRARow>(SupplierOrderRowKey::by_master, link & ~supplier_order_bit, row));
        else
            TRY(add_to_order_row<DBRORow>(CustomerOrderRowKey::by_master, link, row));
    }
    return ok;
}

static ErrorCode take_over(DayNumber day, const std::function<void()>& step) {
    SessionArea& area = session();
    const FiscalYear year = area.fiscal_year;
    const CompanyRules rules = company_rules();
    // The flag is set inside the transaction, so that a run that fails or is killed leaves it as it was.
    db::Transaction transaction;
    // Set first and cleared just before the commit, so the flag covers the folding, the deletion
    // and the status.
    TRY(QRMSetCommonFlag(db::stock_take_over_flag));
    TRY(fold_articles(rules, day, year, step));
    TRY(delete_movements(day, year, step));
    SystemStatus& status = area.status;
    // Read again just before it is changed, so that the write carries the current values of the
    // other fields.
    TRY(QRMUpdate_Local_Systatus(status));
    (year == FiscalYear::Previous ? status.stock_taken_over_previous_year : status.stock_taken_over) = day;
    TRY(QRMWrite_Systatus(status));
    TRY(QRMClearCommonFlag(db::stock_take_over_flag));
    // Any TRY above that fails leaves without this commit, and the folded totals, deletions and
    // order rows are undone together.
    return transaction.commit();
}

ErrorCode run_stock_takeover(DayNumber day, const std::function<void()>& step) {
    // Checked before the journal, so a refused day leaves no line there.
    TRY(check_takeover_day(day));
    QRMAdd2Journal(window_code, journal_start, day.value());
    const ErrorCode done = take_over(day, step);
    // Written after the transaction has ended, so a run that was undone still leaves its end line,
    // with the failure's code.
    QRMAdd2Journal(window_code, journal_end, day.value(), 0, done.failed() ? done.value() : 0);
    return done;
}

void register_stock_takeover() {
    add_print_window({
        .code = window_code,
        .member = members::ripg,
        .window = windows::stock_takeover,
        .form_fields = [](FieldCall& call) -> ErrorCode {
            const auto* form = call.form<const StockTakeoverForm>();
            // Other events of the field pass without a check, so a day half typed is not refused.
            if (!form || call.n != field_event::leaving)
                return ok;
            return check_takeover_day(form->data);
        },
        .report =
            [](DialogObject& dialog, ByteView) {
                const auto* form = WMGetFormRecord<StockTakeoverForm>(dialog, "FM01"_cc);
                if (!form)
                    return;
                // The day is checked again because the status or the documents may have changed
                // since the field was left.
                if (const ErrorCode refused = check_takeover_day(form->data); refused.failed()) {
                    (void)show_message_by_code(refused);
                    return;
                }
                if (declare_client_state(window_code).failed())
                    return;
                int total = 0;
                // The total is made of the articles and the movements, the two things that the
                // steps pass over; an archive that cannot be counted adds 0.
                for (const FourCharCode archive : {DBMGRecord::archive_code, DBMVRecord::archive_code}) {
                    const ErrorCode count = db::count(archive);
                    total += count.succeeded() ? static_cast<int>(count.value()) : 0;
                }
                ErrorCode run = ok;
                {
                    // The block closes the progress box before an error is shown, and the total is
                    // at least 1.
                    ProgressBox progress(program_text(window_code), std::max(1, total));
                    int done = 0;
                    run = run_stock_takeover(form->data, [&] { progress.step(++done); });
                }
                // Cleared before the result is looked at, so that a failed run does not leave the
                // state declared.
                clear_client_state();
                if (run.failed()) {
                    report_error(run, window_code);
                    (void)show_message_by_code(msg::takeover_undone);
                }
            },
    });
}
