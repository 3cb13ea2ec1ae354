// The print window of the open-item reports and the table of their routines.
#include "app/fiscal/date_range.h"
#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/print/print_windows.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"

#include <array>
#include <bit>

namespace {

constexpr std::size_t report_kinds = open_items_report_count;

std::array<OpenItemsRoutine, report_kinds>& routines() {
    static std::array<OpenItemsRoutine, report_kinds> table;
    return table;
}

std::size_t slot_of(OpenItemsReport kind) { return static_cast<std::size_t>(kind) - 1; }

/// The first kind that prints, and the mask of all that do, for the pop-up.
std::uint32_t offered_kinds() {
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < report_kinds; ++k)
        if (routines()[k])
            mask |= 1u << k;
    return mask;
}

void set_defaults(DialogObject& dialog) {
    OpenItemsPrintData& data = dialog.data<OpenItemsPrintData>();
    const std::uint32_t offered = offered_kinds();
    data.kind = static_cast<std::uint8_t>(offered == 0 ? 1 : std::countr_zero(offered) + 1);
    data.style = static_cast<std::uint8_t>(ScheduleStyle::Standard);
    data.options = 0;
}

/// A to date before the from date selects nothing: the form says so before the print starts.
ErrorCode range_fields(FieldCall& call) {
    const auto* block = call.form<const OpenItemsSelectionForm>();
    if (call.n != field_event::leaving || !block)
        return ok;
    return check_date_range(block->ddat, block->adat);
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* block = WMGetFormRecord<OpenItemsSelectionForm>(dialog, "FM01"_cc);
    if (block == nullptr)
        return;
    print_open_items(read_open_items_selection(dialog.data<OpenItemsPrintData>(), *block, conditions));
}

} // namespace

void add_open_items_report(OpenItemsReport kind, OpenItemsRoutine routine) {
    routines().at(slot_of(kind)) = std::move(routine);
}

void print_open_items(const OpenItemsSelection& selection) {
    if (const OpenItemsRoutine& routine = routines().at(slot_of(selection.kind)))
        routine(selection);
}

void register_open_item_prints() {
    add_print_window({
        .code = "LIPA"_cc,
        .member = members::lipa,
        .window = windows::open_items_print,
        .defaults = set_defaults,
        .form_fields = range_fields,
        .shown = [](DialogObject& dialog) { Item(dialog, "TIPO"_cc).enable_only(offered_kinds()); },
        .report = run,
    });
}
