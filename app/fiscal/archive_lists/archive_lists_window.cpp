// The window "Archivi di Contabilità": the archive to list, its order and its range, for print_archive_lists.
#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/print/print_windows.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/fiscal/archive_lists.h"

namespace {

// Registers the print window for archive lists and turns what its dialog holds into the options of
// the print. When the window is shown, its archive control is limited to the kinds on offer; at
// print time values_of reads the dialog's data record and the four range forms, and the result
// goes to print_archive_lists with the conditions. The four forms are read whatever kind is
// chosen, so a filled range says nothing about the kind.
constexpr std::uint8_t all_cards = 1, group_cards = 2;
/// The control list that follows the archive listed.
constexpr int archive_controls = 1008;

/// Every kind but the agents', which is offered once their archive has a handler.
std::uint32_t offered_kinds() {
    // Kind n has bit n - 1, so the mask starts as 0x1FF for kinds 1 to 9.
    std::uint32_t mask = (1u << 9) - 1;
    if (find_archive_desc("DBAG"_cc) == nullptr)
        mask &= ~(1u << (static_cast<int>(AccountingArchiveKind::Agents) - 1));
    return mask;
}

void set_defaults(DialogObject& dialog) {
    ArchiveListsData& data = dialog.data<ArchiveListsData>();
    data.kind = static_cast<std::uint8_t>(AccountingArchiveKind::Accounts);
    data.sort = 1;
    data.which = all_cards;
    data.columns = 1;
    data.summary = 0;
    data.only_moved = 0;
}

template <class Form, class Range>
void take_range(DialogObject& dialog, FourCharCode item, Range& range) {
    // Without a record for the form, the range keeps the values it came with. The decltype casts
    // turn both ends into the range's own types, so one template serves the four forms.
    if (const Form* form = WMGetFormRecord<Form>(dialog, item)) {
        range.from = decltype(range.from)(form->dcod.view());
        range.to = decltype(range.to)(form->acod.view());
    }
}

template <class Form, class Group>
void take_group(DialogObject& dialog, FourCharCode item, Group& group) {
    if (const Form* form = WMGetFormRecord<Form>(dialog, item))
        group = Group(form->grup.view());
}

AccountingArchiveListValues values_of(DialogObject& dialog) {
    const ArchiveListsData& data = dialog.data<ArchiveListsData>();
    AccountingArchiveListValues values;
    values.kind = static_cast<AccountingArchiveKind>(data.kind);
    values.sort = data.sort;
    // Any stored value other than 2 counts as all cards.
    values.only_group = data.which == group_cards;
    values.label_columns = data.columns;
    values.summary = data.summary != 0;
    values.only_moved = data.only_moved != 0;
    take_range<AccountListRangeForm>(dialog, "FM01"_cc, values.accounts);
    take_group<AccountListRangeForm>(dialog, "FM01"_cc, values.account_grouping);
    take_range<PartyListRangeForm>(dialog, "FM02"_cc, values.parties);
    take_group<PartyListRangeForm>(dialog, "FM02"_cc, values.party_group);
    take_range<BankListRangeForm>(dialog, "FM03"_cc, values.banks);
    take_group<BankListRangeForm>(dialog, "FM03"_cc, values.bank_grouping);
    // The agents' form gives a range only; no group is read from it.
    take_range<AgentListRangeForm>(dialog, "FM04"_cc, values.agents);
    return values;
}

} // namespace

void register_archive_lists() {
    add_print_window({
        .code = "ARCO"_cc,
        .member = members::arco,
        .window = windows::archive_lists,
        .defaults = set_defaults,
        .control_item = "ARCH"_cc,
        .control_list = archive_controls,
        .shown = [](DialogObject& dialog) { Item(dialog, "ARCH"_cc).enable_only(offered_kinds()); },
        .report = [](DialogObject& dialog, ByteView conditions) { print_archive_lists(values_of(dialog), conditions); },
        .query_item = "ARCH"_cc,
    });
}
