#include "tests/app/print/front_reports.h"

#include "app/print/print_front.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "framework/runtime/resources/small_db.h"
#include "tests/support/testing.h"

/// The user's print modules in the program folder, holding one layout: a page header and a row band.
void write_modules(std::uint32_t version) {
    BandBuilder header("INTE"_cc, BandFlag::None, {0, 0, 585, 20});
    header.field("ARCH"_cc, FieldType::Text, 10);
    header.text({0, 0, 300, 16}, "Elenco di prova");
    BandBuilder row("RIGA"_cc, BandFlag::Floating, {0, 0, 585, 14});
    row.text({0, 0, 300, 12}, "Riga stampata");
    LayoutBuilder layout("PROV"_cc, version, "Prova");
    layout.page_header("INTE"_cc).add(std::move(header)).add(std::move(row));

    const FileSpec spec = program_folder().with_name("QuenMod.edic");
    ASSERT_OK(RFCreate(spec, ResCreate::Replace));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, spec, ResOpen::ReadWrite));
    ASSERT_OK(RFPutResource(file, layout_resource_type, "PROV"_cc, layout.layout_resource(1000)));
    for (const auto& [id, bytes] : layout.band_resources(1000))
        ASSERT_OK(RFPutResource(file, band_resource_type, id, bytes));
    SDTree pictures;
    ASSERT_OK(SDOpenRoot(pictures));
    ASSERT_OK(SDSaveToResFile(pictures, file, SDSave::Compact));
    SDCloseRoot(pictures);
    ASSERT_OK(RFCloseFile(file));
}

/// A report of that many rows, as the business subsystems print theirs.
PrintOutcome print_rows(int rows, FourCharCode layout) {
    ReportPrint print({.report = "PROV"_cc, .layout = layout, .total = rows});
    if (!print.started())
        return print.outcome();
    print.header();
    for (int n = 1; n <= rows; ++n) {
        print.progress(n);
        if (!print.print("RIGA"_cc))
            break;
    }
    return print.finish();
}
