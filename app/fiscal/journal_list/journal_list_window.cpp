// The window of the journal list, and the print of one entry offered to the journal window.
#include "app/fiscal/account_movements.h"
#include "app/fiscal/date_range.h"
#include "app/fiscal/journal_list/journal_list.h"
#include "app/ledger/journal/journal_print.h"
#include "app/print/print_windows.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/fiscal/journal_list.h"
#include "resources/ledger/journal.h"

namespace {

// The item whose form record holds the number, date and causal ranges; `run` looks the record up
// by this code.
constexpr FourCharCode form_item = "FM01"_cc;

void set_defaults(DialogObject& dialog) {
    JournalListPrintData& data = dialog.data<JournalListPrintData>();
    data.order = static_cast<std::uint8_t>(JournalListOrder::ByNumber);
    // 0x3F sets bits 0 to 5, one for each type from 1 to 6. Bit 31 stays clear, so entries whose
    // causal is missing are left out by default.
    data.types = all_causal_types;
}

/// A to date before the from date selects nothing: the form says so before the print starts.
ErrorCode range_fields(FieldCall& call) {
    const auto* range = call.form<const JournalListRangeForm>();
    // Other events, and a call without this form's record, pass as ok, so the two dates are
    // compared only when a field is left.
    if (call.n != field_event::leaving || !range)
        return ok;
    return check_date_range(range->ddat, range->adat);
}

// Joins two sources: order and causal types come from the dialog, the ranges from its form. Any
// "SORT" value other than 2, even 0, gives the order by number.
JournalListSelection read_selection(DialogObject& dialog, const JournalListRangeForm& range) {
    const JournalListPrintData& data = dialog.data<JournalListPrintData>();
    return {
        .order = option_value(dialog, "SORT"_cc) == to_underlying(JournalListOrder::ByDate)
                     ? JournalListOrder::ByDate
                     : JournalListOrder::ByNumber,
        .causal_types = data.types.get(),
        .from_number = range.dnum.get(),
        .to_number = range.anum.get(),
        .from_date = range.ddat,
        .to_date = range.adat,
        .causal = range.caus,
    };
}

void run(DialogObject& dialog, ByteView conditions) {
    // Without the form record nothing is printed.
    if (const auto* range = WMGetFormRecord<JournalListRangeForm>(dialog, form_item))
        (void)print_journal_list(read_selection(dialog, *range), conditions);
}

} // namespace

void register_journal_list() {
    // The filter goes in as the address of the shared flag, not as a copy of its value at
    // registration.
    add_print_window({
        .code = "LIPN"_cc,
        .member = members::lipn,
        .window = windows::journal_list_print,
        .defaults = set_defaults,
        .form_fields = range_fields,
        .report = run,
        .special_filter = &ledger_print_filters().only_flagged_entries,
    });
    set_journal_entry_print([](RecordId entry) { (void)print_journal_registration(entry); });
}
