// The dialog "Scadenze Preimpostate": the due dates of a document typed by hand, accepted only once they add up to
// its total.
#include "app/ledger/open_items/preset_due_dates.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/open_items/open_item_figures.h"
#include "app/ledger/open_items/open_items.h"
#include "app/shell/coded_fields.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/menus/menu_bar.h"
#include "records/rules/amounts.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/open_items.h"

#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace {

/// The dialog's form shows a block field by field: the amounts, a date and an amount for each instalment, and what
/// the instalments leave unbalanced.
constexpr std::array<std::pair<DayNumber PresetDueDatesForm::*, AmountPair PresetDueDatesForm::*>, 12>
    instalment_fields{{
        {&PresetDueDatesForm::sc01, &PresetDueDatesForm::im01},
        {&PresetDueDatesForm::sc02, &PresetDueDatesForm::im02},
        {&PresetDueDatesForm::sc03, &PresetDueDatesForm::im03},
        {&PresetDueDatesForm::sc04, &PresetDueDatesForm::im04},
        {&PresetDueDatesForm::sc05, &PresetDueDatesForm::im05},
        {&PresetDueDatesForm::sc06, &PresetDueDatesForm::im06},
        {&PresetDueDatesForm::sc07, &PresetDueDatesForm::im07},
        {&PresetDueDatesForm::sc08, &PresetDueDatesForm::im08},
        {&PresetDueDatesForm::sc09, &PresetDueDatesForm::im09},
        {&PresetDueDatesForm::sc10, &PresetDueDatesForm::im10},
        {&PresetDueDatesForm::sc11, &PresetDueDatesForm::im11},
        {&PresetDueDatesForm::sc12, &PresetDueDatesForm::im12},
    }};

// Gathers the form's separate fields into one block, so that the calculations can go through the
// instalments by index: entry 0 comes from SC01 and IM01, entry 11 from SC12 and IM12.
PresetDueDates block_of(const PresetDueDatesForm& form) {
    PresetDueDates block{.taxable = form.paii, .vat = form.paiv, .total = form.paim, .imbalance = form.pasb};
    for (std::size_t n = 0; n < instalment_fields.size(); ++n)
        block.instalments[n] = {.due = form.*instalment_fields[n].first, .amount = form.*instalment_fields[n].second};
    return block;
}

// The reverse of block_of. It changes the form's record only; callers ask for the redraw
// themselves.
void show_block(const PresetDueDates& block, PresetDueDatesForm& form) {
    form.paii = block.taxable;
    form.paiv = block.vat;
    form.paim = block.total;
    form.pasb = block.imbalance;
    for (std::size_t n = 0; n < instalment_fields.size(); ++n) {
        form.*instalment_fields[n].first = block.instalments[n].due;
        form.*instalment_fields[n].second = block.instalments[n].amount;
    }
}

constexpr int window_slot = 91;

/// Who opened the dialog and the block it works on, which its opener's window keeps.
struct PresetDueDatesOpener {
    // The opener's archive is held weakly, so the dialog does not keep it alive, while the block
    // is shared and lasts as long as either side holds it.
    std::weak_ptr<ArchiveDesc> owner;
    std::shared_ptr<PresetDueDates> block;
};

// One channel serves all openings; it is created at first use and carries the opener across to the
// window being made.
DialogHandOver<PresetDueDatesOpener>& hand_over() {
    static DialogHandOver<PresetDueDatesOpener> channel;
    return channel;
}

struct PresetDueDatesWindow {
    // The menus stay disabled for as long as this holds a value: showing the dialog fills it and
    // closing empties it.
    std::optional<MenusDisabled> menus;
    // The currency setting found on opening, which is shared with the rest of the program and put
    // back on closing.
    bool shown_second_currency = false;
    std::optional<PresetDueDatesOpener> opener;
    /// The block is copied into the form once, when the form first shows its record; later redraws keep what the
    /// user typed.
    bool copied = false;
};

// Every access also tries to collect what the opener handed over, so it does not matter whether
// the form's procedure or the window's is the first to ask.
PresetDueDatesWindow& window_of(DialogObject& dialog) {
    PresetDueDatesWindow& window = dialog.state<PresetDueDatesWindow>();
    hand_over().take(window.opener);
    return window;
}

bool take_opener_block(PresetDueDatesWindow& window, PresetDueDates& form) {
    // True at most once for a window. While there is no block yet the flag stays unset, so a later
    // call can still copy it.
    if (window.copied || !window.opener || !window.opener->block)
        return false;
    window.copied = true;
    form = *window.opener->block;
    return true;
}

void show_currency(DialogObject& dialog) {
    Item(dialog, "VALU"_cc).set_caption(1, shows_second_currency() ? "Importi in Euro" : "Importi in Lire");
}

void compute_due_dates_totals(FormView& view, PresetDueDatesForm& form, PresetDueDates& block) {
    // The document's total as its open item has it.
    block.total = compute_open_item_balance(company_rules(), block.taxable, block.vat, {}).total;
    block.imbalance = compute_preset_imbalance(company_rules(), block.total, block.instalments);
    // The whole block goes back into the form, but only the two computed fields are redrawn.
    show_block(block, form);
    (void)view.update_field("PAIM"_cc);
    (void)view.update_field("PASB"_cc);
}

/// The changed field's new value into the block, before the totals are worked out from it.
void take_changed_value(FieldCall& call, PresetDueDates& block) {
    const FourCharCode code = call.code;
    if (code == "PAII"_cc) {
        block.taxable = committed(call, block.taxable);
        return;
    }
    if (code == "PAIV"_cc) {
        block.vat = committed(call, block.vat);
        return;
    }
    // SC01..SC12 and IM01..IM12 follow the three amounts, two to an instalment.
    const int instalment = (call.n - 4) / 2;
    if (instalment < 0 || instalment >= static_cast<int>(block.instalments.size()))
        return;
    InstalmentEntry& entry = block.instalments[instalment];
    if ((call.n - 4) % 2 == 0)
        entry.due = committed(call, entry.due);
    else
        entry.amount = committed(call, entry.amount);
}

void show_dialog(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    PresetDueDatesWindow& window = window_of(dialog);
    window.menus.emplace();
    // The setting is saved before the next line replaces it with the currency of the selected
    // year.
    window.shown_second_currency = shows_second_currency();
    set_shows_second_currency(get_selected_year_currency() == AccountCurrency::Euro);
    show_currency(dialog);
    set_form_colors(event.window, dialog, "FM01"_cc);
    WMItemOp(dialog, "FM01"_cc, WPreset);
    if (PresetDueDatesForm* form = WMGetFormRecord<PresetDueDatesForm>(dialog, "FM01"_cc)) {
        PresetDueDates block = block_of(*form);
        // The block may already have been copied by the form's reformatted event; whichever comes
        // first does it, and the other leaves the form alone.
        if (take_opener_block(window, block)) {
            show_block(block, *form);
            WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
        }
    }
    Item(dialog, "FM01"_cc).accept();
}

void toggle_currency(DialogObject& dialog) {
    // Only the way amounts are shown changes; the form's record is left as it is and drawn again.
    set_shows_second_currency(!shows_second_currency());
    show_currency(dialog);
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
}

/// The due dates go to the owner; an undated instalment keeps no amount.
bool accept(DialogObject& dialog) {
    const PresetDueDatesForm* form = WMGetFormRecord<PresetDueDatesForm>(dialog, "FM01"_cc);
    // Without a form record nothing is written back and the confirmation is refused.
    if (!form)
        return false;
    const PresetDueDatesWindow& window = window_of(dialog);
    if (window.opener && window.opener->block) {
        PresetDueDates& given = *window.opener->block;
        // The opener sees the change at once, as this is the very block it shares. An instalment
        // of 100 without a date reaches it with an empty amount, while the form keeps what was
        // typed.
        given = block_of(*form);
        for (InstalmentEntry& instalment : given.instalments)
            if (!instalment.due.is_set())
                instalment.amount = AmountPair{};
    }
    return true;
}

} // namespace

// Each call rebuilds the block from the form, changes it and writes it back, so the form's record
// is the only copy of the typed values between events.
ErrorCode preset_due_dates_field_proc(FieldCall& call) {
    PresetDueDatesForm* form = call.form<PresetDueDatesForm>();
    if (!form)
        return ok;
    PresetDueDates block = block_of(*form);
    // The imbalance tested is the one last written to the form, which holds because each accepted
    // change works it out again.
    if (call.n == field_event::leaving || call.n == field_event::selection)
        return adds_up(company_rules(), block.imbalance) ? ok : msg::instalments_do_not_add_up;
    if (call.n == field_event::reformatted) {
        // The copied flag lives with the dialog, so a view without one skips the copy and only has
        // its totals worked out.
        if (call.view.dialog() && take_opener_block(window_of(*call.view.dialog()), block)) {
            show_block(block, *form);
            (void)call.view.update_field(0);
        }
        compute_due_dates_totals(call.view, *form, block);
        return ok;
    }
    // Other events are not value changes, and the total and the imbalance are results, so neither
    // is taken as input.
    if (call.n <= 0 || call.code == "PAIM"_cc || call.code == "PASB"_cc)
        return ok;
    take_changed_value(call, block);
    compute_due_dates_totals(call.view, *form, block);
    return ok;
}

ErrorCode preset_due_dates_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    switch (event.operation) {
        case WLayout: WMSetFormFieldProc(dialog, "FM01"_cc, preset_due_dates_field_proc); break;
        case WSet:
            // The dialog is set up only when the event is for the window as a whole, not for one
            // of its items.
            if (!event.item)
                show_dialog(event);
            break;
        case WClose: {
            // Closing undoes both changes that reach beyond the dialog: the menus come back and
            // the earlier currency setting returns.
            PresetDueDatesWindow& window = window_of(dialog);
            window.menus.reset();
            set_shows_second_currency(window.shown_second_currency);
            break;
        }
        default: break;
    }
    const PresetDueDatesWindow& window = window_of(dialog);
    // A dialog without an opener passes an empty owner, and the buttons are still handled.
    const std::weak_ptr<ArchiveDesc> owner = window.opener ? window.opener->owner : std::weak_ptr<ArchiveDesc>();
    sub_dialog_buttons(event, owner, "SCAD"_cc, [&] { return accept(dialog); });
    if (event.changed("VALU"_cc))
        toggle_currency(dialog);
    return ok;
}

ErrorCode open_preset_due_dates(std::shared_ptr<PresetDueDates> block, ArchiveDesc& opener) {
    // The caller's reference is turned into a handle that the dialog can hold weakly; the block's
    // share is moved, not copied.
    PresetDueDatesOpener handed{.owner = keep_archive_desc(&opener), .block = std::move(block)};
    // The opener is handed over around the opening itself, because the new window's procedures may
    // ask for it before this call returns. A result of 0 means that no window opened.
    const int opened = hand_over().hand(std::move(handed),
                                        [] { return open_layout_window(members::scpr, windows::preset_due_dates); });
    return opened != 0 ? ok : ER_NOT_FOUND;
}

void add_open_items_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(window_slot, "preset_due_dates_window_proc", preset_due_dates_window_proc);
}
