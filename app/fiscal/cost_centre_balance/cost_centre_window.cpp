// The window of the cost-centre balance: which centres, at which depth, up to which day; and the print its kind runs.
#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_windows.h"
#include "app/shell/archive_desc.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/fiscal/cost_centre_balance.h"
#include "resources/ledger/journal.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode dates_item = "UPDT"_cc;

// The choice is read from the dialog item each time, so the locks, the check on leaving and the
// print all follow what is on screen. A value outside the enumeration counts as LastEntry.
CostCentreBalanceDates dates_of(DialogObject& dialog) {
    const int value = option_value(dialog, dates_item);
    return value >= to_underlying(CostCentreBalanceDates::LastEntry) &&
                   value <= to_underlying(CostCentreBalanceDates::Between)
               ? static_cast<CostCentreBalanceDates>(value)
               : CostCentreBalanceDates::LastEntry;
}

void set_defaults(DialogObject& dialog) {
    CostCentreBalanceData& data = dialog.data<CostCentreBalanceData>();
    data.kind = static_cast<std::uint8_t>(CostCentreBalanceKind::CentreSummary);
    data.style = static_cast<std::uint8_t>(CostCentreBalanceStyle::Full);
    data.updated = static_cast<std::uint8_t>(CostCentreBalanceDates::LastEntry);
    data.unmoved = 0;
    data.journal_only = 0;
}

/// A date can be typed only where the kind of dates reads it.
void open_dates(DialogObject& dialog) {
    const CostCentreBalanceDates dates = dates_of(dialog);
    // The from date is open only for Between, the to date for UpTo and Between. A date that stays
    // in a locked field is still passed on by run(), and read_setting then ignores it.
    lock_form_field(dialog, "DDAT"_cc, dates != CostCentreBalanceDates::Between);
    lock_form_field(dialog, "ADAT"_cc, dates == CostCentreBalanceDates::LastEntry);
}

/// Leaving the form: the dates that the kind reads need a to date, not before the from date.
ErrorCode selection_fields(FieldCall& call) {
    const auto* selection = call.form<const CostCentreSelectionForm>();
    // Other field events pass unchecked, so a half-filled form raises no message until the user
    // leaves it.
    if (call.n != field_event::leaving || !selection || call.view.dialog() == nullptr)
        return ok;
    const CostCentreSelectionForm& form = *selection;
    switch (dates_of(*call.view.dialog())) {
        case CostCentreBalanceDates::LastEntry: return ok;
        case CostCentreBalanceDates::UpTo: return form.adat.is_set() ? ErrorCode(ok) : msg::date_range_wrong;
        case CostCentreBalanceDates::Between:
            return form.adat.is_set() ? check_date_range(form.ddat, form.adat) : msg::date_range_wrong;
    }
    return ok;
}

void run(DialogObject& dialog) {
    const auto* form = WMGetFormRecord<CostCentreSelectionForm>(dialog, form_item);
    if (form == nullptr)
        return;
    const CostCentreBalanceData& data = dialog.data<CostCentreBalanceData>();
    // Stored choices start at 1, and anything out of range falls back to 1: with six kinds, both 0
    // and 7 become 1. This keeps the casts below within the enumerations.
    const auto choice = [](std::uint8_t value, int last) { return value >= 1 && value <= last ? value : 1; };
    (void)print_cost_centre_report({
        .kind = static_cast<CostCentreBalanceKind>(choice(data.kind, 6)),
        .style = static_cast<CostCentreBalanceStyle>(choice(data.style, 4)),
        .dates = dates_of(dialog),
        .prints_unmoved = data.unmoved.get() != 0,
        .only_from_journal = data.journal_only.get() != 0,
        .code = form->code,
        .to_code = form->acod,
        .from = form->ddat,
        .to = form->adat,
    });
}

} // namespace

PrintOutcome print_cost_centre_report(const CostCentreBalanceOptions& options) {
    // Starts without a value, which the summary reads as "no list" and so selects centres by the
    // form's range of codes.
    CostCentreList list;
    // AggregationSummary is not expanded here because it walks a range of aggregations and expands
    // each one as it reaches it.
    if (options.kind == CostCentreBalanceKind::AggregationBrief || options.kind == CostCentreBalanceKind::Aggregation) {
        // An aggregation that is unknown, or has no members, selects no centre at all.
        list.emplace();
        if (const ErrorCode expanded = expand_cost_centre_aggregation(Text<10>(options.code.view()), *list);
            expanded.failed()) {
            report_error(expanded, "BICR"_cc);
            return PrintOutcome::Failed;
        }
    }
    switch (options.kind) {
        case CostCentreBalanceKind::CentreSummary:
        // Both kinds print one line for each centre; what tells them apart is the list.
        // AggregationBrief always brings one, so its centres come from the members and their
        // shares and not from the code range.
        case CostCentreBalanceKind::AggregationBrief: return print_cost_centre_summary(options, list);
        case CostCentreBalanceKind::AggregationSummary: return print_aggregation_summary(options);
        case CostCentreBalanceKind::AllCentres:
        case CostCentreBalanceKind::OneCentre:
        case CostCentreBalanceKind::Aggregation: return print_cost_centre_balance(options, list);
    }
    // Reached only by a kind outside the enumeration; run() cannot pass one, but another caller
    // could.
    return PrintOutcome::Refused;
}

void register_cost_centre_balance() {
    // Both archives need a handler, otherwise the print window is not added at all.
    if (get_archive_handler("DBMC"_cc) == nullptr || get_archive_handler("DBCA"_cc) == nullptr)
        return;
    // open_dates is given twice: as the reaction to a change of the dates item, and for when the
    // window is shown, so that the locks already match the default choice before the user touches
    // anything.
    add_print_window({
        .code = "BICR"_cc,
        .member = members::bicr,
        .window = windows::cost_centre_balance,
        .defaults = set_defaults,
        .form_fields = selection_fields,
        .reactions = {{dates_item, open_dates}},
        .shown = open_dates,
        .report = [](DialogObject& dialog, ByteView) { run(dialog); },
    });
}
