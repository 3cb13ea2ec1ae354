/*
 * Prints the warehouse journal by walking the movements in date order, reading the rows of each
 * and printing one band per row, except for rows whose article is found and is not stock-managed.
 * print_warehouse_journal opens the print and its header, leaves the loop to print_movements and
 * turns its answer into the outcome. Cancelling travels as ER_PRINT_CANCELLED and is not reported
 * as an error.
 */
#include "app/warehouse/reports/warehouse_journal.h"

#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "app/warehouse/prints/movement_lines.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "records/warehouse/dbmv.h"
#include "resources/warehouse/stock_reports.h"

namespace {

constexpr FourCharCode report_code = "GIOM"_cc;

// A type other than Load, Unload and None passes both tests, so its quantity shows in both
// columns.
bool loads(MovementType type) { return type != MovementType::Unload && type != MovementType::None; }
bool unloads(MovementType type) { return type != MovementType::Load && type != MovementType::None; }

/// ok at the end, ER_PRINT_CANCELLED, or the failure of a read.
ErrorCode print_movements(ReportPrint& print, const WarehouseJournalSelection& selection) {
    db::Scan<DBMVRecord> movements(StockMovementKey::by_date);
    if (selection.from_day.is_set())
        movements.from(StockMovementKey::by_date(selection.from_day));
    movement_prints::ArticleReader articles;
    std::int32_t counter = 0;
    while (const DBMVRecord* head = movements.next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        // The scan runs by date, so the first movement past the to-day ends the walk; one dated on
        // the to-day itself is still printed.
        if (selection.to_day.is_set() && head->date > selection.to_day)
            break;
        std::vector<DBRMRow> rows;
        // On failure the scan's own status is taken and dropped, so that the caller gets the error
        // of the row read.
        if (const ErrorCode read = db::read_rows(rows, movements.id()); read.failed()) {
            (void)movements.status();
            return read;
        }
        const MovementType type = head->type.get();
        for (const DBRMRow& row : rows) {
            bands::giom::Rogm line{};
            FVCopyMatchingFields(ConstRecordDescriptor(*head), RecordDescriptor(line));
            line.article = row.article;
            // A row whose article is gone shows its own code with no description.
            if (const DBMGRecord* article = articles(row.article)) {
                if (article->is_stocked.get() != YesNo::Yes)
                    continue;
                line.description = Text<27>(article->description.view().substr(0, 27));
                line.unit = article->unit;
            }
            if (loads(type))
                line.loaded = row.fiscal_quantity;
            if (unloads(type))
                line.unloaded = row.fiscal_quantity;
            if (!print.band("ROGM"_cc, ConstRecordDescriptor(line))) {
                (void)movements.status();
                return ER_PRINT_CANCELLED;
            }
        }
    }
    // A failed scan also ends the loop, so its status is asked first; otherwise a journal cut
    // short would pass for complete.
    TRY(movements.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

} // namespace

PrintOutcome print_warehouse_journal(const WarehouseJournalSelection& selection,
                                     const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBMVRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    print.header();
    const ErrorCode printed = print_movements(print, selection);
    // A cancelled print goes on to finish, which gives the outcome; another failure is reported
    // and returns at once.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    // As a fiscal book: the empty rest of the last page is struck out.
    return print.finish(FooterFlag::ZLine);
}
