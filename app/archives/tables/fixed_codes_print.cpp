// The print of a page of the fixed codes, as the record stands stored.
#include "app/archives/tables/fixed_codes.h"
#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_ref.h"
#include "framework/ui/forms/form_def.h"
#include "resources/tables/fixed_codes.h"

namespace {

/// The layout of each page, its header and the bands of its fields.
struct PageLayout {
    FourCharCode layout, header, row, more = FourCharCode::None;
};
constexpr PageLayout page_layouts[fixed_codes_page_count] = {
    {"OCFX"_cc, "OCXH"_cc, "OCXR"_cc, "RXC2"_cc},
    {"VCFX"_cc, "VCXH"_cc, "VCXR"_cc},
    {"AMFX"_cc, "AMXH"_cc, "AMXR"_cc},
    {"AFFX"_cc, "AFXH"_cc, "AFXR"_cc},
    {"FEFX"_cc, "FEXH"_cc, "FEXR"_cc},
    {"ECFX"_cc, "ECXH"_cc, "ECXR"_cc},
    {"QAFX"_cc, "QAXH"_cc, "QAXR"_cc},
    {"OPFX"_cc, "OPXH"_cc, "OPXR"_cc},
};

/// The pairs that a band holds under other codes: their halves would otherwise share a name with another pair's.
struct RenamedField {
    FourCharCode band, form;
};
constexpr RenamedField renamed_fields[] = {
    {"A1IM"_cc, "IMP1"_cc}, {"A2IM"_cc, "IMP2"_cc}, {"A3IM"_cc, "IMP3"_cc}, {"A4IM"_cc, "IMP4"_cc},
    {"B1SF"_cc, "SPT1"_cc}, {"B2SF"_cc, "SPT2"_cc}, {"B3SF"_cc, "SPT3"_cc}, {"B4SF"_cc, "SPT4"_cc},
    {"E1FA"_cc, "SEF1"_cc}, {"E2FA"_cc, "SEF2"_cc}, {"E3FA"_cc, "SEF3"_cc}, {"E4FA"_cc, "SEF4"_cc},
    {"E5FA"_cc, "SEF5"_cc}, {"E1SP"_cc, "SEI1"_cc}, {"E2SP"_cc, "SEI2"_cc}, {"E3SP"_cc, "SEI3"_cc},
    {"E4SP"_cc, "SEI4"_cc}, {"E5SP"_cc, "SEI5"_cc}, {"SRID"_cc, "SERI"_cc},
};

/// The band takes the page's fields by their codes, and the renamed ones from theirs.
bool print_band(ReportPrint& print, FourCharCode band, ConstRecordDescriptor fields) {
    print.fill(band, fields);
    const RecordDescriptor record = print.record(band);
    for (const RenamedField& renamed : renamed_fields) {
        FieldRef target;
        ConstFieldRef source;
        if (FVFieldRef(target, record, renamed.band).succeeded() &&
            FVFieldRef(source, fields, renamed.form).succeeded())
            (void)FVSetFieldBytes(source.bytes, target);
    }
    return print.print(band);
}

} // namespace

PrintOutcome print_company_config_page(FixedCodesPage page) {
    const PageLayout& bands = page_layouts[static_cast<int>(page) - 1];
    const FormDef* form = FMGetFormDef(fixed_codes_form(page));
    if (!form)
        return PrintOutcome::Failed;
    // The page's fields as its form shows them, so that each band takes them by their codes.
    CompanyFixedData fixed{};
    if (const ErrorCode read = QRMGetRecordFromRecID("TBXF"_cc, session().company_number(), writable_bytes_of(fixed));
        read.failed())
        report_error(read, "XFRE"_cc);
    (void)QRMUpdate_Local_Systatus(session().status);
    ByteVector image(static_cast<std::size_t>(form->record_size));
    const RecordDescriptor fields(form->fields, image);
    load_fixed_codes_page(page, fixed, session().status, fields);

    ReportPrint print({.report = "TBXF"_cc, .layout = bands.layout, .total = 1});
    if (!print.started())
        return print.outcome();
    print.header(bands.header, {});
    print.progress(1);
    if (print_band(print, bands.row, fields) && bands.more != FourCharCode::None)
        (void)print_band(print, bands.more, fields);
    return print.finish();
}
