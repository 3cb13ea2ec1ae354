// The window "Stampa della Liquidazione Periodica": the stored settlements, the newest chosen, with the period of the
// one chosen, what the print holds, its kind and the VAT register whose page numbering it continues.
#include "app/fiscal/settlement/settlement_print.h"
#include "app/print/print_windows.h"
#include "app/shell/messages.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/pop_up_item.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/settlement_print.h"

namespace {

// Codes of the form and the two pop-ups that more than one function here addresses, so that
// filling, loading and reading go to the same item.
constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode settlement_item = "QILQ"_cc;
constexpr FourCharCode numbering_item = "WHRG"_cc;
// Starting positions in the pop-ups, counted from 1. They must agree with how run reads them:
// content 1 falls to Complete, and a kind other than 2 is not definitive.
constexpr std::uint32_t complete = 1;
constexpr std::uint32_t provisional = 1;

// A failed read is reported here and what was gathered until then is returned, possibly nothing,
// so callers have no error to handle and must cope with an empty list.
std::vector<TBLQRecord> settlements_now() {
    std::vector<TBLQRecord> settlements;
    if (const ErrorCode read = stored_settlements(settlements); read.failed())
        report_error(read, "STLP"_cc);
    return settlements;
}

/// The chosen settlement, when there is one.
std::optional<TBLQRecord> chosen_settlement(DialogObject& dialog) {
    // The settlements are read again at each call and the pop-up holds just a position, so this
    // list must keep the order in which list_settlements filled the entries.
    const std::vector<TBLQRecord> settlements = settlements_now();
    const int position = option_value(dialog, settlement_item);
    // With nothing stored the pop-up still shows its "-" entry at position 1, while the list has
    // size 0, so the test gives no settlement. Position 3 of five settlements gives index 2.
    if (position < 1 || static_cast<std::size_t>(position) > settlements.size())
        return std::nullopt;
    return settlements[static_cast<std::size_t>(position) - 1];
}

/// The form shows the period of the chosen settlement.
void show_chosen(DialogObject& dialog) {
    FormView* view = WMGetFormView(dialog, form_item);
    SettlementPrintForm* form = view ? view->form<SettlementPrintForm>() : nullptr;
    if (!form)
        return;
    // Without a chosen settlement the three fields are blanked, so the period of an earlier choice
    // does not stay on the form.
    const std::optional<TBLQRecord> chosen = chosen_settlement(dialog);
    form->peri = chosen ? chosen->description : Text<30>();
    form->ddat = chosen ? chosen->first_day : DayNumber();
    form->adat = chosen ? chosen->last_day : DayNumber();
    for (const FourCharCode field : {"PERI"_cc, "DDAT"_cc, "ADAT"_cc})
        (void)view->update_field(field);
}

/// The list of the settlements as they are stored now, the newest first and chosen.
void list_settlements(DialogObject& dialog) {
    std::vector<std::string> entries;
    for (const TBLQRecord& settlement : settlements_now())
        entries.push_back(TXFormat("%d  %s  %D - %D", settlement.head.number.get(),
                                   std::string(settlement.description.trimmed()), settlement.first_day,
                                   settlement.last_day));
    // The placeholder keeps the pop-up from being empty. It stands for no settlement, and
    // chosen_settlement tells it apart by the size of the list.
    if (entries.empty())
        entries.emplace_back("-");
    WMSetPopUpEntries(dialog, settlement_item, entries);
    // The order matters: the entries are in place, the position goes into the dialog's data, load
    // brings it to the item, and then show_chosen reads the item to fill the period.
    dialog.data<SettlementPrintData>().settlement = 1;
    Item(dialog, settlement_item).load();
    show_chosen(dialog);
}

/// The VAT registers in the order of their codes, the first chosen.
void list_registers(DialogObject& dialog) {
    std::vector<std::string> entries;
    // The scan must go by code, because the position chosen here is passed on as
    // numbering_register, which counts the registers in that order.
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& record : registers)
        entries.push_back(std::string(record.code.view()) + "  " + std::string(record.description.trimmed()));
    // The loop gives no sign of a read that failed, so the status is asked after it. The registers
    // reached until then are still offered.
    if (const ErrorCode read = registers.status(); read.failed())
        report_error(read, "STLP"_cc);
    if (entries.empty())
        entries.emplace_back("-");
    WMSetPopUpEntries(dialog, numbering_item, entries);
    dialog.data<SettlementPrintData>().numbering = 1;
    Item(dialog, numbering_item).load();
}

void show_lists(DialogObject& dialog) {
    list_registers(dialog);
    list_settlements(dialog);
}

void run(DialogObject& dialog, ByteView) {
    const std::optional<TBLQRecord> chosen = chosen_settlement(dialog);
    if (!chosen) {
        (void)show_message_by_code(msg::settlement_print_none_stored);
        return;
    }
    // The pop-up counts 1, 2, 3 while the enum's values are 1, 2, 4, so the position is mapped and
    // not cast: position 3 becomes SummaryOnly, whose value is 4.
    const int content = option_value(dialog, "ASOC"_cc);
    (void)print_periodic_settlement({
        .settlement = chosen->head.number.get(),
        .content = content == 2   ? SettlementPrintContent::StatementOnly
                   : content == 3 ? SettlementPrintContent::SummaryOnly
                                  : SettlementPrintContent::Complete,
        .definitive = option_value(dialog, "TIST"_cc) == 2,
        .numbering_register = option_value(dialog, numbering_item),
    });
    // What a definitive print marked shows in the list.
    list_settlements(dialog);
}

} // namespace

void register_settlement_print() {
    add_print_window({
        .code = "STLP"_cc,
        .member = members::stlp,
        .window = windows::settlement_print,
        .defaults =
            [](DialogObject& dialog) {
                // The two starting choices are set here. The pop-ups of settlements and registers
                // get theirs in show_lists, once their entries have been read.
                SettlementPrintData& data = dialog.data<SettlementPrintData>();
                data.sections = complete;
                data.kind = provisional;
            },
        .reactions = {{.item = settlement_item, .react = show_chosen}},
        .shown = show_lists,
        .report = run,
    });
}
