// The procedure page "Bilancio di Chiusura-Apertura": its options, the days that a definitive run asks for, and
// "Accetta", which prints the closing balance and writes the entries.
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/procedures/year_closing.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/ledger/year_closing.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr std::uint32_t definitive_run = 2;
constexpr std::uint32_t up_to_a_day = 2;

void set_defaults(DialogObject& dialog) {
    YearClosingData& data = dialog.data<YearClosingData>();
    data.kind = 1;
    data.balances = 1;
    data.detail = 0;
}

/// The days of the entries are typed only for a definitive run, the day of the balances only for a provisional one
/// that asks for it.
void apply_field_rules(DialogObject& dialog) {
    const bool definitive = option_value(dialog, "TIEL"_cc) == static_cast<int>(definitive_run);
    const bool dated = option_value(dialog, "AGGI"_cc) == static_cast<int>(up_to_a_day);
    lock_form_field(dialog, "DTCH"_cc, !definitive);
    lock_form_field(dialog, "DTAP"_cc, !definitive);
    lock_form_field(dialog, "DATA"_cc, definitive || !dated);
}

} // namespace

void register_year_closing() {
    add_accounting_procedure({
        .code = "BILC"_cc,
        .member = members::bilc,
        .window = windows::year_closing,
        .defaults = set_defaults,
        .control_item = "TIEL"_cc,
        .control_list = 1511,
        .reactions = {{"TIEL"_cc, apply_field_rules}, {"AGGI"_cc, apply_field_rules}},
        .shown = apply_field_rules,
        .report =
            [](DialogObject& dialog, ByteView) {
                if (const auto* form = WMGetFormRecord<YearClosingDatesForm>(dialog, form_item))
                    run_closing_opening(dialog.data<YearClosingData>(), *form);
            },
        .closes_after_report = true,
    });
}
