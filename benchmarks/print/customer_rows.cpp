/*
 * Builds a one-band report layout in memory and drives one print job from start to end through
 * whichever driver the caller passes. Nothing here opens the output: it goes to the job at its
 * start, together with the driver. The steps depend on each other: the layout is attached before
 * the first page, and the band's record is fetched before any row can fill it.
 */
#include "benchmarks/print/customer_rows.h"

#include "app/print/print_layout.h"
#include "framework/platform/application.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/resources/report_layout_builder.h"

#include <cstdlib>
#include <cstring>

namespace {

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

} // namespace

void must(ErrorCode code) {
    if (code.failed())
        std::abort();
}

void print_customer_rows(OutputDriver& driver, const OutputRecord& output, int rows) {
    // Bands measure their fonts, and a PDF embeds them, which takes the toolkit though no window opens.
    static const platform::Application application{platform::Application::Display::None};
    LayoutHandle layout = row_layout();
    PrintContext job;
    PMInitJob(job, "Prova");
    PMSetPageRects(job, Rect{0, 0, 595, 840}, Rect{5, 5, 590, 835});
    must(PMStartJob(job, driver, true, &output));
    must(PMAttachLayout(job, *layout));
    must(PMNewPage(job));
    BandReference reference;
    // Fetched once for the whole job: each turn overwrites this record in place, and PMPrintBand
    // needs just the band's code.
    must(PMGetBandRecord(job, row_band, reference));
    for (int row = 0; row < rows; ++row) {
        const std::string text = "C" + std::to_string(row) + "        Cliente " + std::to_string(row);
        // The row number only grows, so a text is never shorter than the one before and no old
        // bytes show behind it.
        std::memcpy(reference.record.record.data(), text.data(), std::min(text.size(), reference.record.record.size()));
        must(PMPrintBand(job, row_band));
    }
    must(PMEndPage(job));
    must(PMEndJob(job));
}
