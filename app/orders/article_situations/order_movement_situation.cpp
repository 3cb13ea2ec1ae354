// The stock movement rows that name one order, under the order's head: what has been delivered or received of it.
#include "app/orders/article_situations/article_situations.h"
#include "app/orders/article_situations/situation_sides.h"
#include "app/print/print_front.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "records/warehouse/dbmv.h"

#include <optional>

namespace {

constexpr FourCharCode report_code = "SITU"_cc;
constexpr FourCharCode row_band = "SITR"_cc;
/// The heading of a supplier's order, in place of the customer's one.
constexpr FourCharCode supplier_heading = "AQSH"_cc;
constexpr FourCharCode order_row_field = "RIGA"_cc;
/// What the bar counts to: the rows of one order are few.
constexpr std::int32_t bar_total = 200;

/// ok at the end of the rows, ER_PRINT_CANCELLED, or the failure of a read.
ErrorCode print_movement_rows(ReportPrint& print, std::int32_t reference) {
    db::Scan<DBRMRow> rows(StockMovementRowKey::by_order, Int32(reference));
    std::optional<DBMVRecord> movement;
    std::int32_t counter = 0;
    while (const DBRMRow* row = rows.next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        if (!movement || movement->head.number.get() != row->head.master.get()) {
            movement.emplace();
            const ErrorOr<RecordId> found = db::find(*movement, StockMovementKey::by_number, row->head.master);
            if (found.failed()) {
                (void)rows.status();
                return found.error();
            }
            // A row whose movement is gone shows alone, with its number.
            if (found.value() == 0) {
                *movement = DBMVRecord{};
                movement->head.number = row->head.master;
            }
        }
        print.fill(row_band, *row);
        const RecordDescriptor band = print.record(row_band);
        FVCopyMatchingFields(*movement, band);
        set_value_by_code(band, order_row_field, std::int32_t{row->order_row.get()});
        if (!print.print(row_band))
            break;
    }
    TRY(rows.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

template <class Side>
PrintOutcome print_movements(const typename Side::Head& order, const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = bar_total,
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    FourCharCode heading = page_header_band;
    if (Side::kind.is_supplier) {
        heading = supplier_heading;
        PMSetLayoutBands(print.layout(), heading, keep_band, keep_band, -1);
    }
    print.header(heading, order);
    set_value_by_code(print.record(heading), Side::order_number_field, Side::number(order));
    const std::int32_t reference = order.head.number.get() | Side::kind.link_bit;
    if (const ErrorCode printed = print_movement_rows(print, reference);
        printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

} // namespace

PrintOutcome print_order_movement_situation(const DBORRecord& order, const std::string& tab_separated_file) {
    return print_movements<CustomerSituationSide>(order, tab_separated_file);
}

PrintOutcome print_order_movement_situation(const DBAQRecord& order, const std::string& tab_separated_file) {
    return print_movements<SupplierSituationSide>(order, tab_separated_file);
}
