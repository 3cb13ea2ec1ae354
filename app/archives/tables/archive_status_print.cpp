// The print of the archive status: every page of the status record as it is stored, under the company's header.
#include "app/archives/tables/archive_status.h"
#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "resources/tables/archive_status.h"

namespace {

/// The bands print one amount of each pair, in the print's currency, in a field of their own: a band cannot hold two
/// pairs whose codes begin alike.
struct PrintedPair {
    FourCharCode band_field;
    FourCharCode status_field; ///< None for the residual credit, which is computed
};
constexpr PrintedPair printed_pairs[] = {
    {"SA01"_cc, "IVVM"_cc}, {"SA02"_cc, "IVCP"_cc}, {"SA03"_cc, "IVCA"_cc}, {"SA04"_cc, "ICAS"_cc},
    {"SA05"_cc, "IVAD"_cc}, {"SA06"_cc, "IVDA"_cc}, {"SA07"_cc, "IVDS"_cc}, {"SA08"_cc, "IADA"_cc},
    {"SA09"_cc, "IADS"_cc}, {"SA10"_cc, "IDCT"_cc}, {"SA11"_cc, "IUCT"_cc}, {"SA12"_cc, "IUCL"_cc},
    {"SA13"_cc, "IVDP"_cc}, {"SA14"_cc, "IVEP"_cc}, {"SA15"_cc, "IADP"_cc}, {"SA16"_cc, "IAEP"_cc},
    {"SA17"_cc, "CVAN"_cc}, {"SA18"_cc, "CVAS"_cc}, {"SA19"_cc, "CVIV"_cc}, {"SA20"_cc, FourCharCode::None},
};

AmountPair pair_of(const SystemStatus& status, FourCharCode field) {
    if (field == FourCharCode::None)
        return status_residual_credit(status.credit_for_offsetting, status.credit_used_in_offsetting,
                                      status.credit_used_in_settlements);
    AmountPair pair{};
    ConstFieldRef value;
    if (FVFieldRef(value, ConstRecordDescriptor(SystemStatus::layout(), bytes_of(status)), field).succeeded() &&
        value.bytes.size() == sizeof pair)
        std::memcpy(&pair, value.bytes.data(), sizeof pair);
    return pair;
}

void fill_amounts(RecordDescriptor band, const SystemStatus& status, bool second_currency) {
    for (const PrintedPair& printed : printed_pairs) {
        const AmountPair pair = pair_of(status, printed.status_field);
        const Amount& amount = second_currency ? pair.second : pair.first;
        const FormField entry{printed.band_field, FieldType::Decimal, sizeof(Amount), 0};
        FVCopyMatchingFields(ConstRecordDescriptor(FieldTable(&entry, 1), bytes_of(amount)), band);
    }
}

bool print_rows(ReportPrint& print, FourCharCode band, const SystemStatus& status, bool second_currency) {
    print.fill(band, status);
    fill_amounts(print.record(band), status, second_currency);
    return print.print(band);
}

} // namespace

PrintOutcome print_program_config(ArchiveDesc& archive) {
    ReportPrint print({.report = archive.code, .layout = "STAR"_cc, .total = 2});
    if (!print.started())
        return print.outcome();
    SystemStatus status{};
    // A record that cannot be read prints empty, once the user has been told.
    if (const ErrorCode read =
            QRMGetRecordFromRecID(SystemStatus::archive_code, session().company_number(), writable_bytes_of(status));
        read.failed())
        report_error(read, "SARE"_cc);
    print.header("HDSA"_cc, {});
    const bool second_currency = has(print_state().flags, PrintFlag::SecondCurrency);
    print.progress(1);
    if (print_rows(print, "ROSA"_cc, status, second_currency)) {
        print.progress(2);
        (void)print_rows(print, "ROS2"_cc, status, second_currency);
    }
    return print.finish();
}
