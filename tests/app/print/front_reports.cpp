#include "tests/app/print/front_reports.h"

#include "app/print/print_front.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "framework/runtime/resources/small_db.h"
#include "tests/support/testing.h"

void write_layout_file(const std::string& path, std::uint32_t version, bool landscape, std::string_view row_text) {
    // Each band both ways: items for the page, a character image for text files.
    BandBuilder header("INTE"_cc, BandFlag::None, {0, 0, 585, 20}, 1, 1);
    const int archive = header.field("ARCH"_cc, FieldType::Text, 10);
    header.text({0, 0, 300, 16}, "Elenco di prova");
    header.field_item({300, 0, 400, 16}, archive, FieldFormat(10).word());
    const std::string_view title = "Elenco di prova ";
    ByteVector image(title.begin(), title.end());
    const std::uint32_t format = FieldFormat(10).word();
    image.insert(image.end(), {image_escape, static_cast<std::uint8_t>(ImageCommand::Field),
                               static_cast<std::uint8_t>(format), static_cast<std::uint8_t>(format >> 8),
                               static_cast<std::uint8_t>(format >> 16), static_cast<std::uint8_t>(format >> 24),
                               static_cast<std::uint8_t>(archive >> 8), static_cast<std::uint8_t>(archive)});
    header.image(image);
    BandBuilder row("RIGA"_cc, BandFlag::Floating, {0, 0, 585, 14}, 0, 1);
    row.text({0, 0, 300, 12}, row_text);
    row.image(bytes_of(row_text));
    LayoutBuilder layout("PROV"_cc, version, "Prova");
    layout.flags(landscape ? LayoutFlag::Landscape : LayoutFlag::None);
    layout.page_header("INTE"_cc).add(std::move(header)).add(std::move(row));

    const FileSpec spec = spec_from_native_path(path);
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

void write_modules(std::uint32_t version, bool landscape) {
    std::string path;
    ASSERT_OK(native_path(program_folder().with_name("QuenMod.edic"), path));
    write_layout_file(path, version, landscape, "Riga stampata");
}

/// A report of that many rows, as the business subsystems print theirs.
PrintOutcome print_rows(int rows, FourCharCode layout, FourCharCode band, bool leaves_early) {
    ReportPrint print({.report = "PROV"_cc, .layout = layout, .total = rows});
    if (!print.started())
        return print.outcome();
    print.header();
    for (int n = 1; n <= rows; ++n) {
        print.progress(n);
        if (!print.print(band))
            break;
    }
    if (leaves_early)
        return print.outcome();
    return print.finish();
}

PrintOutcome print_documents(int documents) {
    ReportPrint print({.report = "PROV"_cc, .layout = "PROV"_cc, .total = documents});
    if (!print.started())
        return print.outcome();
    print.header();
    for (int n = 1; n <= documents; ++n) {
        print.progress(n);
        if ((n > 1 && !print.new_page()) || !print.print("RIGA"_cc))
            break;
    }
    return print.finish();
}

PrintOutcome print_counted_late(int rows) {
    ReportPrint print({.report = "PROV"_cc, .layout = "PROV"_cc});
    print.set_total(rows);
    print.progress(rows);
    if (!print.started())
        return print.outcome();
    return print.finish();
}
