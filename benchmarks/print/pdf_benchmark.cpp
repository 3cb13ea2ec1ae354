// A long report to PDF, against one a tenth as long: each page is written out when it ends and nothing of it is kept,
// so the time grows with the rows and no faster.
#include "app/print/output_drivers.h"
#include "benchmarks/harness/comparison.h"
#include "framework/platform/application.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/resources/report_layout_builder.h"

#include <cstring>

namespace {

constexpr int short_report = 5'000;
constexpr FourCharCode row_band = "ROWS"_cc;

LayoutHandle row_layout() {
    BandBuilder rows(row_band, BandFlag::Floating, {0, 0, 0, 12});
    const int code = rows.field("CFCO"_cc, FieldType::Text, 8);
    const int name = rows.field("CFRS"_cc, FieldType::Text, 30);
    rows.field_item({0, 0, 60, 12}, code, FieldFormat(8).word());
    rows.field_item({70, 0, 300, 12}, name, FieldFormat(30).word());
    LayoutHandle layout = PMNewLayout("BNCH"_cc, 1, "Prova");
    (void)PMAppendBand(*layout, rows.bytes());
    return layout;
}

void must(ErrorCode code) {
    if (code.failed())
        std::abort();
}

/// Prints `rows` rows through the PDF driver into a file of that name.
void pdf_rows(const std::string& path, int rows) {
    // The PDF's fonts need the toolkit, though no window opens.
    static const platform::Application application{platform::Application::Display::None};
    LayoutHandle layout = row_layout();
    PrintContext job;
    PMInitJob(job, "Prova");
    PMSetPageRects(job, Rect{0, 0, 595, 840}, Rect{5, 5, 590, 835});
    const std::unique_ptr<OutputDriver> driver = prn_pdf_driver();
    OutputRecord output{.flags = OutputFileFlag::WriteFile, .path = path};
    must(PMStartJob(job, *driver, true, &output));
    must(PMAttachLayout(job, *layout));
    must(PMNewPage(job));
    BandReference reference;
    must(PMGetBandRecord(job, row_band, reference));
    for (int row = 0; row < rows; ++row) {
        const std::string text = "C" + std::to_string(row) + "        Cliente " + std::to_string(row);
        std::memcpy(reference.record.record.data(), text.data(), std::min(text.size(), reference.record.record.size()));
        must(PMPrintBand(job, row_band));
    }
    must(PMEndPage(job));
    must(PMEndJob(job));
}

void pdf_side(benchmark::State& state, int rows) {
    for (auto _ : state)
        pdf_rows("report.pdf", rows);
}

const Comparison to_pdf(
    "print.pdf_ten_times_the_rows", 12.0, [](benchmark::State& state) { pdf_side(state, 10 * short_report); },
    [](benchmark::State& state) { pdf_side(state, short_report); });

} // namespace
