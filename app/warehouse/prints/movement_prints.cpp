#include "app/warehouse/prints/movement_prints.h"

#include "app/print/print_front.h"
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/prints/movement_lines.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/movement_prints.h"

#include <vector>

namespace {

using namespace movement_prints;

/// The print's end: a failure of the print has been told, and so has one of the job.
bool ended(ReportPrint& print, ErrorCode printed, FourCharCode report, bool page_footer = true) {
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report);
        return false;
    }
    const PrintOutcome outcome = page_footer ? print.finish() : print.finish_without_footer();
    return outcome == PrintOutcome::Completed;
}

} // namespace

bool print_movement_record(const DBMVRecord& head, std::span<const DBRMRow> rows, bool counterpart,
                           const std::string& tab_separated_file) {
    // The rows' lines take their articles' fields: without the articles' archive there is nothing to print them with.
    if (find_archive_desc(DBMGRecord::archive_code) == nullptr)
        return false;
    ReportPrint print({.report = "LIMV"_cc,
                       .total = std::max(1, static_cast<int>(rows.size())),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return false;
    print.header();
    ArticleReader articles;
    ErrorCode printed = print_movement_lines(print, head, rows, articles, true);
    if (counterpart && printed.succeeded())
        printed = print_counterpart_bands(print, head, rows, articles);
    return ended(print, printed, "LIMV"_cc);
}

bool print_movement_counterpart_record(const DBMVRecord& head, std::span<const DBRMRow> rows,
                                       const std::string& tab_separated_file) {
    ReportPrint print({.report = "PTMV"_cc,
                       .total = std::max(1, static_cast<int>(rows.size())),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return false;
    // The movement's number, date and causal head every page of its summary.
    print.header(
        bands::ptmv::Hdpm{.title = Text<60>("Movimento n. " + std::to_string(head.head.number.get()) + " del " +
                                            DTDateToText(head.date, DateText::FullYear | DateText::Separators) +
                                            " causale " + std::string(head.causal.trimmed()))});
    ArticleReader articles;
    // The summary printed alone has no page footer.
    return ended(print, print_counterpart_bands(print, head, rows, articles), "PTMV"_cc, false);
}

void print_movement(ArchiveDesc& movements, bool counterpart) {
    if (const DBMVRecord* head = movements.record_as<DBMVRecord>())
        (void)print_movement_record(*head, stored_movement_rows(movements), counterpart);
}

void print_movement_counterpart(ArchiveDesc& movements) {
    if (const DBMVRecord* head = movements.record_as<DBMVRecord>())
        (void)print_movement_counterpart_record(*head, stored_movement_rows(movements));
}
