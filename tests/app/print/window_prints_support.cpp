#include "tests/app/print/window_prints_support.h"

#include "app/print/print_front.h"
#include "app/print/window_prints.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "tests/app/print/print_support.h"

#include <cstring>

/// A copy of the import outcome layout in the user's print modules, whose header has room for a count of 32 bits and
/// whose row bands each print their own word and the line's code, so that the band chosen shows.
void write_marked_outcome_layout() {
    BandBuilder header("HDRP"_cc, BandFlag::None, {0, 0, 585, 14});
    const int imported = header.field("RPIM"_cc, FieldType::Integer, 4);
    header.text({0, 0, 60, 12}, "Importati");
    header.field_item({60, 0, 200, 12}, imported, FieldFormat(10).word());
    header.image(joined(
        {image_text("Importati "), image_field(static_cast<std::uint16_t>(imported), FieldFormat(10).word()), {13}}));
    LayoutBuilder layout("REPO"_cc, 1, "Esito");
    layout.page_header("HDRP"_cc).add(std::move(header));
    const std::pair<FourCharCode, const char*> rows[] = {
        {"ROR+"_cc, "PIU"}, {"ROR-"_cc, "MENO"}, {"RORP"_cc, "PARI"}, {"ROR3"_cc, "RIGA"}};
    for (const auto& [code, word] : rows) {
        BandBuilder row(code, BandFlag::Floating, {0, 0, 585, 14});
        const int field = row.field("RPCD"_cc, FieldType::Text, 16);
        row.text({0, 0, 60, 12}, word);
        row.field_item({60, 0, 200, 12}, field, FieldFormat(16).word());
        row.image(joined({image_text(std::string(word) + std::string(7 - std::strlen(word), ' ')),
                          image_field(static_cast<std::uint16_t>(field), FieldFormat(16).word()),
                          {13}}));
        layout.add(std::move(row));
    }
    write_layout_modules(layout);
}

void register_zone_print_variant(int& asked, const bool& go_on) {
    // Added to the program that the test has started.
    program_registry().amend([&] {
        register_table_print_variant(
            "TBZO"_cc, {.prepare = [&](ArchiveDesc&) { return ++asked, go_on; },
                        .row =
                            [](TableRowContext& row) {
                                ConstFieldRef code;
                                if (FVFieldRef(code, row.record, "ZOCD"_cc).succeeded() && text_of(code.bytes) == "SU")
                                    return true;
                                return row.print.print(row.bands.row) && row.print.print(row.bands.extra);
                            }});
    });
}
