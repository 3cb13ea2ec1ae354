/*
 * Prints a list of numbered zones through the print engine, either into a spool file or into the
 * preview. The whole prints start the job, print the rows and end it in one call, while
 * LiveZonePrint keeps the job open between its calls so that a test can act in the middle. Both
 * take the same steps, in the order start_zones, print_rows, end_zones. The run state, the preview
 * window and the report's default name live in the one shared print state.
 */
#include "tests/app/print/zone_prints.h"

#include "app/print/preview.h"
#include "app/print/print_front.h"
#include "app/print/spool.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/resources/report_layout_builder.h"

#include <cstring>

namespace {

constexpr FourCharCode zone_band = "ZONE"_cc;
constexpr Rect a4_page{0, 0, 595, 840};
constexpr Rect a4_printable{5, 5, 590, 835};
constexpr Rect a4_landscape{0, 0, 840, 595};
/// On a landscape page the name lies where a portrait page ends.
constexpr int landscape_name_left = 640;

/// Rows of zones, whose code opens the zone it names.
LayoutHandle zone_list(int name_left = 70) {
    BandBuilder rows(zone_band, BandFlag::Floating, {0, 0, 0, row_height});
    const int code = rows.field("ZOCD"_cc, FieldType::Text, 2);
    const int name = rows.field("ZODE"_cc, FieldType::Text, 30);
    rows.field_item({0, 0, code_width, row_height}, code, FieldFormat(2).word(), ItemFlag::HotSpot,
                    {.extras = FieldExtra::Link, .link = {"TBZO"_cc, 1}});
    // The name is 190 wide. From 640 it ends at 830, which with the printable margin of 5 is 835,
    // just the right edge of the landscape page's printable area.
    rows.field_item({name_left, 0, name_left + 190, row_height}, name, FieldFormat(30).word());
    LayoutHandle layout = PMNewLayout("ZONE"_cc, 1, "Zone");
    (void)PMAppendBand(*layout, rows.bytes());
    return layout;
}

// Writes into the record of the attached layout's band, so the layout must be attached first. The
// record is reused from row to row: the blanks clear what the previous row left, and a text longer
// than the field is cut to it.
ErrorCode set_text(PrintContext& job, FourCharCode field, std::string_view text) {
    BandReference reference;
    TRY(PMGetBandRecord(job, zone_band, reference));
    FieldRef ref;
    TRY(FVFieldRef(ref, reference.record, field));
    std::memset(ref.bytes.data(), ' ', ref.bytes.size());
    std::memcpy(ref.bytes.data(), text.data(), std::min(text.size(), ref.bytes.size()));
    return ok;
}

} // namespace

// The code has two characters, as its field does: row 2 gives "12" and row 89 gives "99". From row
// 90, which gives "10", the numbers start over, so row 92 is "12" again and codes are not unique
// in a long print.
std::string zone_code(int row) { return row == 1 ? "NO" : std::to_string(10 + row % 90); }

// The job is given references to the driver and the layout. Being declared last it is destroyed
// first, while both still exist.
struct LiveZonePrint::Job {
    std::unique_ptr<OutputDriver> driver;
    LayoutHandle layout = zone_list();
    PrintContext job;
};

LiveZonePrint::LiveZonePrint() : job_(std::make_unique<Job>()) {}
// Defined here, where Job is complete, because unique_ptr needs the full type to delete it.
LiveZonePrint::~LiveZonePrint() = default;

namespace {

ErrorCode start_zones(PrintContext& job, OutputDriver& driver, PrintLayout& layout, const OutputRecord* output,
                      bool landscape = false) {
    // The page rectangles are set between the job's initialization and its start; the layout is
    // attached before the first page opens.
    PMInitJob(job, "Elenco zone");
    if (landscape)
        PMSetPageRects(job, a4_landscape, a4_landscape.inset(5, 5));
    else
        PMSetPageRects(job, a4_page, a4_printable);
    TRY(PMStartJob(job, driver, true, output));
    TRY(PMAttachLayout(job, layout));
    return PMNewPage(job);
}

ErrorCode print_rows(PrintContext& job, int first, int rows) {
    for (int row = first; row < first + rows; ++row) {
        TRY(set_text(job, "ZOCD"_cc, zone_code(row)));
        TRY(set_text(job, "ZODE"_cc, "Zona " + std::to_string(row)));
        (void)PMPrintBand(job, zone_band);
        // The result of printing the band is dropped; the job's own error is what stops the loop.
        TRY(PMGetLastError(job, false));
    }
    return ok;
}

ErrorCode end_zones(PrintContext& job) {
    (void)PMEndPage(job);
    return PMEndJob(job);
}

ErrorCode print_zones(OutputDriver& driver, const OutputRecord* output, int rows, bool landscape = false) {
    LayoutHandle layout = zone_list(landscape ? landscape_name_left : 70);
    PrintContext job;
    TRY(start_zones(job, driver, *layout, output, landscape));
    const ErrorCode printed = print_rows(job, 1, rows);
    // The job is ended even after a row has failed, and the row's error, being the earlier one, is
    // the one returned.
    const ErrorCode ended = end_zones(job);
    return printed.failed() ? printed : ended;
}

} // namespace

ErrorCode save_zone_print(const std::string& path, int rows) {
    const std::unique_ptr<OutputDriver> spool = make_spool_driver();
    const OutputRecord output{
        .creator = "MOXS"_cc, .flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd, .path = path};
    return print_zones(*spool, &output, rows);
}

ErrorCode preview_zone_print(int rows, bool landscape, const std::string& report_name) {
    print_state().default_name = report_name;
    // The temporary driver lives until the whole return expression is done, and so through the
    // entire print.
    return print_zones(*make_preview_driver(), nullptr, rows, landscape);
}

ErrorCode LiveZonePrint::start() {
    print_state().default_name = "Elenco zone";
    job_->driver = make_preview_driver();
    return start_zones(job_->job, *job_->driver, *job_->layout, nullptr);
}

ErrorCode LiveZonePrint::print(int rows) {
    const ErrorCode printed = print_rows(job_->job, printed_ + 1, rows);
    // Advances even when a row failed, so the next call goes on after the requested rows:
    // print(10) and then print(5) cover rows 1 to 10 and 11 to 15.
    printed_ += rows;
    return printed;
}

ErrorCode LiveZonePrint::end() { return end_zones(job_->job); }

void set_print_running() { print_state().run_state = RunState::Running; }
bool is_print_cancelled() { return print_state().run_state == RunState::Cancelled; }
bool is_print_running() { return print_state().run_state == RunState::Running; }
WindowId print_preview_window() { return print_state().preview; }
