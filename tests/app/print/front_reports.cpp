/*
 * Builds a small layout with a page header and a row band, and runs reports on it through
 * ReportPrint. The layout goes to any path, or to the user's modules file that the print front end
 * looks in. The report routines share one course: construct the print, ask whether it started,
 * print the header, then for each row move the progress and print a band, and finish. Some of them
 * depart from that course on purpose, so that tests can see how ReportPrint copes.
 */
#include "tests/app/print/front_reports.h"

#include "app/print/print_front.h"
#include "framework/runtime/fields/field_format.h"
#include "tests/app/print/print_support.h"

void write_layout_file(const std::string& path, std::uint32_t version, bool landscape, std::string_view row_text) {
    // Each band both ways: items for the page, a character image for text files.
    BandBuilder header("INTE"_cc, BandFlag::None, {0, 0, 585, 20}, 1, 1);
    // The index that field() returns ties both forms of the header to the same record field: the
    // page item and the image field below.
    const int archive = header.field("ARCH"_cc, FieldType::Text, 10);
    header.text({0, 0, 300, 16}, "Elenco di prova");
    header.field_item({300, 0, 400, 16}, archive, FieldFormat(10).word());
    header.image(joined(
        {image_text("Elenco di prova "), image_field(static_cast<std::uint16_t>(archive), FieldFormat(10).word())}));
    BandBuilder row("RIGA"_cc, BandFlag::Floating, {0, 0, 585, 14}, 0, 1);
    row.text({0, 0, 300, 12}, row_text);
    row.image(bytes_of(row_text));
    LayoutBuilder layout("PROV"_cc, version, "Prova");
    layout.flags(landscape ? LayoutFlag::Landscape : LayoutFlag::None);
    layout.page_header("INTE"_cc).add(std::move(header)).add(std::move(row));

    write_layout_modules(layout, spec_from_native_path(path));
}

void write_modules(std::uint32_t version, bool landscape) {
    std::string path;
    ASSERT_OK(native_path(user_modules_file(), path));
    write_layout_file(path, version, landscape, "Riga stampata");
}

/// A report of that many rows, as the business subsystems print theirs.
PrintOutcome print_rows(int rows, FourCharCode layout, FourCharCode band, bool leaves_early) {
    // The constructor is where the print starts or is refused; the outcome is ready at once when
    // started() is false.
    ReportPrint print({.report = "PROV"_cc, .layout = layout, .total = rows});
    if (!print.started())
        return print.outcome();
    print.header();
    for (int n = 1; n <= rows; ++n) {
        print.progress(n);
        // A false answer means that the print cannot go on. The loop ends, and finish() still
        // gives the outcome.
        if (!print.print(band))
            break;
    }
    // finish() is skipped here, so closing the print is left to the destructor of `print`.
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
        // The first document uses the page already open after header(). For three documents
        // new_page() is called twice, at 2 and 3.
        if ((n > 1 && !print.new_page()) || !print.print("RIGA"_cc))
            break;
    }
    return print.finish();
}

PrintOutcome print_counted_late(int rows) {
    ReportPrint print({.report = "PROV"_cc, .layout = "PROV"_cc});
    // Both calls come before started() is asked, so on a refused print they must not touch the
    // state of the print that is running.
    print.set_total(rows);
    print.progress(rows);
    if (!print.started())
        return print.outcome();
    return print.finish();
}

PrintOutcome print_finished_unstarted() {
    ReportPrint print({.report = "PROV"_cc, .layout = "PROV"_cc});
    return print.finish();
}
