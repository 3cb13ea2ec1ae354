/*
 * Runs a small print job whose output goes to a spool file. zone_list() builds a layout of one
 * band, set_text() writes into that band's record inside the job, and save_zone_print() fills and
 * prints the band once for each row. The layout must be attached before the first set_text(),
 * which finds the record through the job. A step wrapped in TRY ends the function with its error.
 */
#include "tests/scenarios/verbs/spool_prints.h"

#include "app/print/spool.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/resources/report_layout_builder.h"

#include <cstring>

namespace {

constexpr FourCharCode zone_band = "ZONE"_cc;

LayoutHandle zone_list() {
    BandBuilder rows(zone_band, BandFlag::Floating, {0, 0, 0, 12});
    const int code = rows.field("ZOCD"_cc, FieldType::Text, 2);
    const int name = rows.field("ZODE"_cc, FieldType::Text, 30);
    // The code is the part that can be clicked, through its link to TBZO; the name beside it is
    // plain text.
    rows.field_item({0, 0, 60, 12}, code, FieldFormat(2).word(), ItemFlag::HotSpot,
                    {.extras = FieldExtra::Link, .link = {"TBZO"_cc, 1}});
    rows.field_item({70, 0, 300, 12}, name, FieldFormat(30).word());
    LayoutHandle layout = PMNewLayout("ZONE"_cc, 1, "Zone");
    (void)PMAppendBand(*layout, rows.bytes());
    return layout;
}

ErrorCode set_text(PrintContext& job, FourCharCode field, std::string_view text) {
    BandReference reference;
    TRY(PMGetBandRecord(job, zone_band, reference));
    FieldRef ref;
    TRY(FVFieldRef(ref, reference.record, field));
    // The record is used again for each row, so the blanks wipe what a longer text left there.
    // Text longer than the field is cut.
    std::memset(ref.bytes.data(), ' ', ref.bytes.size());
    std::memcpy(ref.bytes.data(), text.data(), std::min(text.size(), ref.bytes.size()));
    return ok;
}

} // namespace

ErrorCode save_zone_print(const std::string& path, int rows) {
    const LayoutHandle layout = zone_list();
    PrintContext job;
    PMInitJob(job, "Elenco zone");
    PMSetPageRects(job, Rect{0, 0, 595, 840}, Rect{5, 5, 590, 835});
    const std::unique_ptr<OutputDriver> spool = make_spool_driver();
    const OutputRecord output{
        .creator = "MOXS"_cc, .flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd, .path = path};
    TRY(PMStartJob(job, *spool, true, &output));
    TRY(PMAttachLayout(job, *layout));
    TRY(PMNewPage(job));
    for (int row = 1; row <= rows; ++row) {
        // The codes keep to the field's two characters: row 2 gives 12, row 89 gives 99, row 90
        // gives 10. They repeat after 90 rows.
        TRY(set_text(job, "ZOCD"_cc, row == 1 ? "NO" : std::to_string(10 + row % 90)));
        TRY(set_text(job, "ZODE"_cc, "Zona " + std::to_string(row)));
        (void)PMPrintBand(job, zone_band);
    }
    (void)PMEndPage(job);
    return PMEndJob(job);
}
