// The window of the period whose deferred VAT is unlinked from the journal, and that of the annual VAT settlement.
#include "app/fiscal/date_range.h"
#include "app/fiscal/vat_year/annual_settlement.h"
#include "app/fiscal/vat_year/vat_year.h"
#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "framework/platform/input.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/fiscal/vat_year.h"

namespace {

/// A missing or reversed period is refused before anything is asked.
ErrorCode check_period(DayNumber from, DayNumber to) {
    if (!from.is_set() || !to.is_set())
        return msg::date_range_wrong;
    return check_date_range(from, to);
}

ErrorCode period_fields(FieldCall& call) {
    const auto* period = call.form<DeferredVatUnlinkPeriodForm>();
    if (period == nullptr || call.n != field_event::leaving)
        return ok;
    return check_period(period->ddat, period->adat);
}

void unlink_period(DialogObject& dialog) {
    const auto* period = WMGetFormRecord<DeferredVatUnlinkPeriodForm>(dialog, "FM01"_cc);
    if (period == nullptr)
        return;
    if (const ErrorCode refused = check_period(period->ddat, period->adat); refused.failed()) {
        show_message_by_code(refused);
        return;
    }
    if (!confirm_unlink_deferred_vat(period->ddat, period->adat))
        return;
    DeferredVatUnlinking outcome;
    {
        ProgressBox progress(program_text("SIDF"_cc), 100);
        outcome = unlink_deferred_vat(period->ddat, period->adat, &progress);
    }
    // The server's log alone would leave the user believing that every item was unlinked.
    if (outcome.failed > 0)
        (void)show_message_box(TXFormat(program_text("SIDE"_cc), outcome.failed), 1, ButtonSet::Error);
}

// The annual settlement

/// The kind of print (`TIST`).
enum class AnnualPrintKind : std::uint8_t {
    Provisional = 1, ///< "Provvisoria"
    Definitive,      ///< "Definitiva"
};

/// The first register is proposed; the print needs one.
ErrorCode annual_fields(FieldCall& call) {
    auto* options = call.form<AnnualSettlementOptionsForm>();
    if (options == nullptr)
        return ok;
    if (call.n == field_event::leaving)
        return options->whrg.get() < 1 ? ErrorCode(msg::vat_year_register_missing) : ErrorCode(ok);
    if (call.n == field_event::reformatted && options->whrg.get() < 1) {
        options->whrg = 1;
        (void)call.view.update_field("WHRG"_cc);
    }
    return ok;
}

void run_annual_settlement(DialogObject& dialog, ByteView) {
    const auto* options = WMGetFormRecord<AnnualSettlementOptionsForm>(dialog, "FM01"_cc);
    if (options == nullptr)
        return;
    if (options->whrg.get() < 1) {
        show_message_by_code(msg::vat_year_register_missing);
        return;
    }
    // Control held on "Accetta" offers the registers' running summaries as the source.
    const bool from_progressives = has(WMGetModifiers(), ModifierKeys::Control) &&
                                   show_message_box(program_text("LAN3"_cc), 1, ButtonSet::NoYes) == 0;
    (void)print_annual_settlement({.definitive = dialog.data<AnnualSettlementData>().kind.get() ==
                                                 static_cast<std::uint32_t>(AnnualPrintKind::Definitive),
                                   .comment = options->comm,
                                   .numbering_register = options->whrg.get(),
                                   .from_progressives = from_progressives});
}

} // namespace

void register_vat_year() {
    add_print_window({
        .code = "LIAN"_cc,
        .member = members::lian,
        .window = windows::annual_settlement,
        .defaults =
            [](DialogObject& dialog) {
                dialog.data<AnnualSettlementData>().kind = static_cast<std::uint32_t>(AnnualPrintKind::Provisional);
            },
        .form_fields = annual_fields,
        .report = run_annual_settlement,
    });
    add_print_window({
        .code = "UIVD"_cc,
        .member = members::uivd,
        .window = windows::deferred_vat_unlink,
        .form_fields = period_fields,
        .report = [](DialogObject& dialog, ByteView) { unlink_period(dialog); },
        .closes_after_report = true,
    });
}
