// The window "Generazione Ordini Fornitori" and its window of the sales periods, "Selezione periodi".
#include "app/archives/layout_windows.h"
#include "app/orders/purchase_generation/purchase_generation.h"
#include "app/print/print_windows.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/ledger/journal.h"
#include "resources/tables/fixed_codes.h"

#include <algorithm>
#include <any>
#include <array>
#include <optional>

namespace {

constexpr FourCharCode window_code = "GENA"_cc;
constexpr FourCharCode form_item = "FM01"_cc;
constexpr int automatic_list = 11811;
constexpr int analysis_list = 11812;

/// What the periods window stored: the generation window keeps it for as long as it stays open.
struct GenaPeriodsStore {
    GenaPeriodsForm form{};
    // The first period alone is on by default, the same state that the periods window falls back
    // to at layout while nothing is stored.
    std::array<bool, 3> enabled{true, false, false};
    // True once a set of periods with at least one enabled has been accepted. Until then run
    // leaves the request's periods and stock days at their defaults.
    bool set = false;
};

/// The periods that the generation window keeps.
GenaPeriodsStore& periods_store(DialogObject& generation) {
    // The slot is a std::any owned by the window, and the pointer form of any_cast gives null
    // while it is empty or holds another type. The store is then created in place, so callers get
    // a usable reference on the first call too.
    std::any& kept = print_window_extra(generation);
    if (auto* store = std::any_cast<GenaPeriodsStore>(&kept))
        return *store;
    return kept.emplace<GenaPeriodsStore>();
}

/// Those of the generation window open, or none when it was closed under the periods window.
GenaPeriodsStore* open_periods_store() {
    // The window is looked up again at each call instead of being remembered, because it can close
    // while the periods window is still open and a kept pointer would then dangle.
    DialogObject* generation = SHMemberDialog(members::gena);
    return generation ? &periods_store(*generation) : nullptr;
}

void set_defaults(DialogObject& dialog) {
    PurchaseGenerationData& data = dialog.data<PurchaseGenerationData>();
    data.analysis = 1;
    data.deposit_choice = 1;
    data.automatic = 0;
    data.row_order = 1;
    data.only_supplier = 0;
    // Going back to the defaults also drops the stored periods: set becomes false again, so a
    // later run does not reuse them.
    periods_store(dialog) = {};
}

/// A supplier code that is not a supplier's, and a missing order date, are refused before the print dialog opens.
ErrorCode selection_fields(FieldCall& call) {
    auto* selection = call.form<GenaSelectionForm>();
    if (!selection)
        return ok;
    // A reformatted form receives today's order date, so the date check below does not refuse a
    // form that the user has not touched.
    if (call.n == field_event::reformatted) {
        selection->dord = DTToday();
        selection->aqtx = 1;
        return ok;
    }
    if (call.n != field_event::selection && call.n != field_event::leaving)
        return ok;
    // A blank supplier passes. Otherwise the first character alone decides: a code starting with F
    // is accepted, one starting with C is refused.
    if (!selection->forn.is_blank() && selection->forn[0] != 'F')
        return msg::not_a_supplier_code;
    if (!selection->dord.is_set())
        return msg::date_range_wrong;
    return ok;
}

// The automatic flag counts from 0 and its list from 1, hence the added one: 0 applies entry 1, 1
// applies entry 2. The analysis already counts from 1 and is clamped to the four entries.
void apply_lists(DialogObject& dialog) {
    const PurchaseGenerationData& data = dialog.data<PurchaseGenerationData>();
    WMApplyControlList(dialog, automatic_list, static_cast<int>(data.automatic.get()) + 1);
    WMApplyControlList(dialog, analysis_list, std::clamp<int>(data.analysis, 1, 4));
}

// Weighted periods replace the number and date ranges, so analysis 4 locks those four fields. The
// deposit field opens for one combination, analysis 3 with deposit choice 2; analysis 3 with
// choice 1, or analysis 2 with choice 2, keeps it locked.
void analysis_changed(DialogObject& dialog) {
    apply_lists(dialog);
    const PurchaseGenerationData& data = dialog.data<PurchaseGenerationData>();
    const bool periods = data.analysis == 4;
    for (const FourCharCode field : {"DNUM"_cc, "ANUM"_cc, "DDAT"_cc, "ADAT"_cc})
        lock_form_field(dialog, field, periods);
    lock_form_field(dialog, "DEPO"_cc, !(data.analysis == 3 && data.deposit_choice == 2));
}

// The reactions run on changes, so the locks must be brought into line with the data once when the
// window appears. The supplier field follows the same rule as the SOLF reaction.
void shown(DialogObject& dialog) {
    analysis_changed(dialog);
    lock_form_field(dialog, "FORN"_cc, dialog.data<PurchaseGenerationData>().only_supplier.get() == 0);
}

// Pairs each enabled flag, counted from 0, with the form fields numbered from 1. Both the check of
// the periods window and run build their periods here, so what is checked has the same shape as
// what is analysed.
SalesPeriods periods_of(const GenaPeriodsStore& store) {
    const GenaPeriodsForm& form = store.form;
    return {SalesPeriod{store.enabled[0], form.dda1, form.ada1, form.per1},
            SalesPeriod{store.enabled[1], form.dda2, form.ada2, form.per2},
            SalesPeriod{store.enabled[2], form.dda3, form.ada3, form.per3}};
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* selection = WMGetFormRecord<GenaSelectionForm>(dialog, form_item);
    if (!selection)
        return;
    const PurchaseGenerationData& data = dialog.data<PurchaseGenerationData>();
    const GenaPeriodsStore& store = periods_store(dialog);
    // The clamps keep the casts within the enumerators whatever the pop-ups hold: an analysis of 0
    // becomes 1 and a row order of 9 becomes 5.
    GenaRequest request{.analysis = static_cast<GenaAnalysis>(std::clamp<int>(data.analysis, 1, 4)),
                        .only_selected_deposit = data.deposit_choice == 2,
                        .automatic = data.automatic.get() != 0,
                        .row_order = static_cast<GenaRowOrder>(std::clamp<int>(data.row_order, 1, 5)),
                        .only_supplier = data.only_supplier.get() != 0,
                        .print_all = data.print_all.get() != 0,
                        .selection = *selection};
    if (store.set) {
        request.periods = periods_of(store);
        request.stock_days = store.form.stok;
    }
    (void)run_supplier_order_generation(request, conditions);
}

// ---- "Selezione periodi" ----

constexpr int cancel_button = 1;
constexpr int accept_button = 2;

/// The menus stay dimmed while the periods are being entered. The window works on a copy of the generation
/// window's periods, which it gives back on "Accetta".
struct GenaPeriodsWindow {
    // Filled when the window is set and reset when it closes; the dimming lasts as long as the
    // object it holds.
    std::optional<MenusDisabled> menus;
    GenaPeriodsStore store;
};

// The period counts from 0 and indexes the table unchecked, so it must be 0, 1 or 2.
void enable_period_fields(DialogObject& dialog, int period, bool enabled) {
    static constexpr std::array<std::array<FourCharCode, 3>, 3> fields{
        {{"DDA1"_cc, "ADA1"_cc, "PER1"_cc}, {"DDA2"_cc, "ADA2"_cc, "PER2"_cc}, {"DDA3"_cc, "ADA3"_cc, "PER3"_cc}}};
    for (const FourCharCode field : fields[static_cast<std::size_t>(period)])
        lock_form_field(dialog, field, !enabled);
}

ErrorCode check_gena_periods(FieldCall& call) {
    const auto* form = call.form<const GenaPeriodsForm>();
    if (!form || (call.n != field_event::selection && call.n != field_event::leaving))
        return ok;
    DialogObject* dialog = call.view.dialog();
    // The check works on a copy, with the form being edited and the current check boxes put in. A
    // refused value therefore leaves the window's own store as it was.
    GenaPeriodsStore candidate = dialog ? dialog->state<GenaPeriodsWindow>().store : GenaPeriodsStore{};
    candidate.form = *form;
    if (dialog) {
        const GenaPeriodsData& data = dialog->data<GenaPeriodsData>();
        candidate.enabled = {data.first.get() != 0, data.second.get() != 0, data.third.get() != 0};
    }
    return check_sales_periods(periods_of(candidate), form->stok);
}

void accept_periods(DialogObject& dialog) {
    // A positive result stops here: nothing is stored and the window stays open.
    if (WMGetSelection(dialog) > 0)
        return;
    GenaPeriodsStore& store = dialog.state<GenaPeriodsWindow>().store;
    if (const auto* form = WMGetFormRecord<GenaPeriodsForm>(dialog, form_item))
        store.form = *form;
    const GenaPeriodsData& data = dialog.data<GenaPeriodsData>();
    store.enabled = {data.first.get() != 0, data.second.get() != 0, data.third.get() != 0};
    // With all three periods switched off the store counts as not set, and copying it back also
    // clears the periods kept earlier by the generation window.
    store.set = store.enabled[0] || store.enabled[1] || store.enabled[2];
    // If the generation window has gone there is nowhere to keep the periods; they are dropped and
    // this window closes all the same.
    if (GenaPeriodsStore* kept = open_periods_store())
        *kept = store;
    dialog.request_close();
}

// Layout copies the stored periods in and sets the check boxes; setting the window then fills the
// form and its locks from that copy, so it relies on layout having run. Button presses and check
// box changes are handled after the switch, whatever the operation.
ErrorCode gena_periods_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    GenaPeriodsStore& store = dialog.state<GenaPeriodsWindow>().store;
    switch (event.operation) {
        case WLayout: {
            if (const GenaPeriodsStore* kept = open_periods_store())
                store = *kept;
            // Without stored periods the window starts again from the first one alone.
            if (!store.set)
                store.enabled = {true, false, false};
            GenaPeriodsData& data = dialog.data<GenaPeriodsData>();
            data.first = store.enabled[0] ? 1 : 0;
            data.second = store.enabled[1] ? 1 : 0;
            data.third = store.enabled[2] ? 1 : 0;
            WMSetFormFieldProc(dialog, form_item, check_gena_periods);
            break;
        }
        case WSet:
            if (!event.item) {
                dialog.state<GenaPeriodsWindow>().menus.emplace();
                // The form is overwritten only from accepted periods; otherwise it keeps the
                // contents it already has.
                if (store.set)
                    if (auto* form = WMGetFormRecord<GenaPeriodsForm>(dialog, form_item))
                        *form = store.form;
                for (int period = 0; period < 3; ++period)
                    enable_period_fields(dialog, period, store.enabled[static_cast<std::size_t>(period)]);
            }
            break;
        case WIdle: {
            // Nothing to store until a value has changed.
            const bool changed = WMGetModified(dialog) != Modified::None;
            Item(dialog, "buts"_cc).enable_only(mask_of(cancel_button) | (changed ? mask_of(accept_button) : 0u));
            break;
        }
        case WClose: dialog.state<GenaPeriodsWindow>().menus.reset(); break;
        default: break;
    }
    if (event.pressed("buts"_cc, accept_button)) {
        accept_periods(dialog);
    } else if (event.pressed("buts"_cc, cancel_button)) {
        dialog.request_close();
    } else {
        static constexpr std::array<FourCharCode, 3> items{"PER1"_cc, "PER2"_cc, "PER3"_cc};
        for (int period = 0; period < 3; ++period)
            if (event.changed(items[static_cast<std::size_t>(period)])) {
                // The current check boxes are read, not the store, whose flags change only on
                // acceptance. Only the fields of the period that changed are locked or released.
                const GenaPeriodsData& data = dialog.data<GenaPeriodsData>();
                const std::array<bool, 3> now{data.first.get() != 0, data.second.get() != 0, data.third.get() != 0};
                enable_period_fields(dialog, period, now[static_cast<std::size_t>(period)]);
            }
    }
    return ok;
}

} // namespace

// PERI opens the periods window by its member, and that window's behaviour comes from the
// procedure added in add_purchase_generation_procedures, so both registrations are needed. ACT2 is
// refreshed at idle, which lets it appear after periods are accepted in the other window.
void register_purchase_generation() {
    add_print_window({
        .code = window_code,
        .member = members::gena,
        .window = windows::purchase_generation,
        .defaults = set_defaults,
        .form_fields = selection_fields,
        .reactions = {{"GAUT"_cc, apply_lists},
                      {"TIAN"_cc, analysis_changed},
                      {"DEPO"_cc, analysis_changed},
                      {"SOLF"_cc,
                       [](DialogObject& dialog) {
                           lock_form_field(dialog, "FORN"_cc,
                                           dialog.data<PurchaseGenerationData>().only_supplier.get() == 0);
                       }},
                      {"PERI"_cc,
                       [](DialogObject&) { (void)open_layout_window(members::gepe, windows::gena_periods); }}},
        .shown = shown,
        .idle = [](DialogObject& dialog) { Item(dialog, "ACT2"_cc).show(periods_store(dialog).set); },
        .report = run,
    });
}

void add_purchase_generation_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::gepe, "gena_periods_window_proc", gena_periods_window_proc);
}
