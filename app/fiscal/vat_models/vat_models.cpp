/*
 * Prints one VAT return, found by its number, as a single band. Both public functions hand their
 * report, layout and band codes to the same helper, which looks the record up before it opens the
 * print, so a number without a return ends in an error report and Refused.
 */
#include "app/fiscal/vat_models/vat_models.h"

#include "app/print/print_front.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/tables/tbdp.h"

namespace {

/// One page: the return's band under the layout's title.
PrintOutcome print_vat_model(std::int32_t number, FourCharCode report, FourCharCode layout, FourCharCode band,
                             const std::string& tab_separated_file) {
    TBDPRecord model;
    const ErrorOr<RecordId> found = db::find(model, VatReturnKey::by_number, Int32(number));
    // A search that succeeds with record id 0 has found no return and is reported as ER_NO_KEY; a
    // failed search keeps its own error.
    if (found.failed() || found.value() == 0) {
        report_error(found.failed() ? found.error() : ErrorCode(ER_NO_KEY), report);
        return PrintOutcome::Refused;
    }
    ReportPrint print({.report = report, .layout = layout, .total = 1, .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    print.header();
    print.progress(1);
    (void)print.band(band, model);
    return print.finish();
}

} // namespace

PrintOutcome print_vat_settlements_communication(std::int32_t number, const std::string& tab_separated_file) {
    return print_vat_model(number, "LIPE"_cc, "LIDI"_cc, "RODI"_cc, tab_separated_file);
}

PrintOutcome print_vat_communication(std::int32_t number, const std::string& tab_separated_file) {
    return print_vat_model(number, "COIV"_cc, "COIV"_cc, "ROCO"_cc, tab_separated_file);
}
