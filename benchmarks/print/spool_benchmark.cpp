// Spooling a long report, against one a tenth as long: the spool keeps one page in memory, so the time grows with the
// rows and no faster. And going to a far page of a spool file, against going to the second one: the page index gives
// the page's place, so no page before it is read.
#include "app/print/spool.h"
#include "benchmarks/harness/comparison.h"
#include "framework/platform/application.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/resources/report_layout_builder.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr int short_report = 20'000;
constexpr int far_page = 2'000;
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

/// Prints `rows` rows through the spool driver into a file of that name.
void spool_rows(const std::string& path, int rows) {
    // Bands measure their fonts, though nothing is drawn.
    static const platform::Application application{platform::Application::Display::None};
    LayoutHandle layout = row_layout();
    PrintContext job;
    PMInitJob(job, "Prova");
    PMSetPageRects(job, Rect{0, 0, 595, 840}, Rect{5, 5, 590, 835});
    const std::unique_ptr<OutputDriver> driver = make_spool_driver();
    OutputRecord output{.flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd, .path = path};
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

void spool_side(benchmark::State& state, int rows) {
    for (auto _ : state)
        spool_rows("report.PMSP", rows);
}

/// A report of more than `far_page` pages, made once for the run.
const std::string& long_report() {
    static const std::string path = [] {
        const std::string made = (std::filesystem::temp_directory_path() / "moxal-benchmark-report.PMSP").string();
        spool_rows(made, 70 * (far_page + 1));
        return made;
    }();
    return path;
}

void go_to_page(benchmark::State& state, int page) {
    OutputDriver driver;
    Spool spool;
    must(PMOpenSpoolFile(spool, long_report(), driver, SpoolFlag::None));
    for (auto _ : state) {
        must(PMSpoolGotoPage(spool, false, 1));
        must(PMSpoolGotoPage(spool, false, page));
    }
}

const Comparison spooling(
    "print.spool_ten_times_the_rows", 12.0, [](benchmark::State& state) { spool_side(state, 10 * short_report); },
    [](benchmark::State& state) { spool_side(state, short_report); });

const Comparison far_pages(
    "print.spool_far_page", 1.5, [](benchmark::State& state) { go_to_page(state, far_page); },
    [](benchmark::State& state) { go_to_page(state, 2); });

} // namespace
