// The headings of the numbered sheets of the fiscal registers: a page for each number, with the firm and the year.
#include "app/fiscal/registers/register_prints.h"
#include "app/fiscal/registers/registers.h"
#include "app/print/print_front.h"
#include "framework/runtime/fields/field_value.h"
#include "resources/fiscal/registers.h"

PrintOutcome print_register_headings(int year, std::int32_t first, std::int32_t last,
                                     const std::string& tab_separated_file) {
    ReportPrint print(
        {.report = "INTE"_cc, .total = std::max(1, last - first + 1), .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    for (std::int32_t page = first; page <= last; ++page) {
        if (page != first && !print.new_page())
            break;
        print.progress(page - first + 1);
        print.fill("ROIN"_cc, bands::inte::Roin{.page = Int32(page)});
        const RecordDescriptor band = print.record("ROIN"_cc);
        prn_fill_firm_fields(band);
        fill_register_heading(band, {});
        // The year of the sheets, which the user may have set to another than the selected one.
        set_value_by_code(band, "RGAN"_cc, Int16(static_cast<std::int16_t>(year)));
        if (!print.print("ROIN"_cc))
            break;
    }
    return print.finish_without_footer();
}
