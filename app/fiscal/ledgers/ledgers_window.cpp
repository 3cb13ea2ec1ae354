// The window "Stampa dei Partitari", and the ledger print of the customers' and account cards' windows.
#include "app/fiscal/date_range.h"
#include "app/fiscal/ledgers/account_ledgers.h"
#include "app/ledger/accounts/account_reports.h"
#include "app/print/print_windows.h"
#include "framework/ui/dialogs/form_item.h"

namespace {

/// The kind of print (`TIPO`).
enum class LedgerPrintKind : std::uint8_t {
    Provisional = 1, ///< "Provvisoria"
    Definitive,      ///< "Definitiva"
};

/// A to date before the from date is refused; either may stay empty.
ErrorCode range_fields(FieldCall& call) {
    const auto* range = call.form<const AccountLedgerSelectionForm>();
    if (call.n != field_event::leaving || !range)
        return ok;
    return check_date_range(range->ddat, range->adat);
}

void set_defaults(DialogObject& dialog) {
    AccountLedgersPrintData& data = dialog.data<AccountLedgersPrintData>();
    data.kind = static_cast<std::uint8_t>(LedgerPrintKind::Provisional);
    data.continuous = 0;
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<AccountLedgerSelectionForm>(dialog, "FM01"_cc);
    if (range == nullptr)
        return;
    const AccountLedgersPrintData& data = dialog.data<AccountLedgersPrintData>();
    print_account_ledgers({.definitive = data.kind == static_cast<std::uint8_t>(LedgerPrintKind::Definitive),
                           .continuous = data.continuous.get() != 0,
                           .range = *range},
                          conditions);
}

} // namespace

void register_account_ledgers() {
    add_print_window({
        .code = "PART"_cc,
        .member = members::part,
        .window = windows::account_ledgers_print,
        .defaults = set_defaults,
        .form_fields = range_fields,
        .report = run,
    });
    set_account_ledger_print(print_single_account_ledger);
}
