// The print windows' one procedure and its table.
#include "app/print/print_windows.h"

#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/utilities.h"
#include "app/print/print_state.h"
#include "app/print/selection_conditions.h"
#include "app/shell/coded_fields.h"
#include "app/shell/commands.h"
#include "app/shell/field_options.h"
#include "app/shell/session_area.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/program_state.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "records/rules/amounts.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <variant>

namespace {

constexpr int acc_prints_slot = 24;
constexpr int sales_prints_slot = 26;
// These numbers are matched against the buttons of the `buts` item in print_windows_proc.
enum Button { cancel_button = 1, accept_button = 2, update_button = 3 };
constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode currency_item = "VALU"_cc;

using PrintWindows = std::vector<PrintWindow>;

PrintWindows& print_windows() { return program_registry().part<PrintWindows>(); }

/// Whether the window's report is running, whether the window was asked to close meanwhile, and the display of
/// amount pairs to put back at its close.
struct PrintWindowState {
    // Set by run only while the action executes; close_requested reads it to decide whether the
    // window may close at once.
    bool running = false;
    // Set by close_requested and consumed by run, which asks for the close again once the action
    // is over.
    bool close_pending = false;
    // Empty until show_currency_toggle first switches the display; closed restores the setting
    // only when a value was kept.
    std::optional<bool> shown_second_currency;
    std::any extra;
};

/// The print window that is active; none while no print window is.
struct ActivePrintWindow {
    FourCharCode code = FourCharCode::None;
};

// Also called by closed with false, so a window that goes away does not stay named as the active
// one. If B is activated before A hears of its deactivation, the code is already B's, differs from
// A's, and is kept.
void activated(DialogObject& dialog, bool active) {
    FourCharCode& code = program_state().part<ActivePrintWindow>().code;
    // Another print window may have become active before this one heard that it no longer is.
    if (active)
        code = dialog.code();
    else if (code == dialog.code())
        code = FourCharCode::None;
    restore_cursor_on_activate(active ? 1 : 0);
}

/// The page of the window's form that is in use: the first form that shows, `FM01` when none does.
FourCharCode page_in_use(DialogObject& dialog) {
    for (const DialogItem& item : dialog.items)
        if (std::holds_alternative<FormItemDef>(item.def.properties) && !item.is_hidden())
            return item.code;
    return form_item;
}

// The value of the control item is the number of the block to apply: with the third radio button
// on, option_value gives 3 and block 3 is applied. A value of 0, for an absent item or no choice,
// applies nothing.
void apply_control_list(DialogObject& dialog, const PrintWindow& window) {
    if (window.control_list == 0)
        return;
    if (const int block = option_value(dialog, window.control_item); block > 0)
        WMApplyControlList(dialog, window.control_list, block);
}

void show_currency(DialogObject& dialog) {
    Item(dialog, currency_item).set_caption(1, shows_second_currency() ? "Importi in Euro" : "Importi in Lire");
}

// The setting belongs to the program, not to the window. It is flipped first because show_currency
// picks the caption from it.
void toggle_currency(DialogObject& dialog) {
    set_shows_second_currency(!shows_second_currency());
    show_currency(dialog);
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

// A window without a query item, or whose item holds no value, gets 0.
std::uint32_t query_second(DialogObject& dialog, const PrintWindow& window) {
    return window.query_item == FourCharCode::None
               ? 0
               : static_cast<std::uint32_t>(option_value(dialog, window.query_item));
}

// The item's value is handed over when the query is created, so a change of the item replaces the
// query instead of altering it.
void restart_query(DialogObject& dialog, const PrintWindow& window) {
    (void)sel_delete_query(dialog.code());
    (void)sel_create_query(dialog.code(), query_second(dialog, window));
}

// The flag lives outside the dialog and is reached through a pointer, null for windows that have
// no such filter. Closing the window does not reset it.
void show_special_filter(DialogObject& dialog, const PrintWindow& window) {
    if (window.special_filter != nullptr)
        Item(dialog, "SPEC"_cc).show(*window.special_filter);
}

void key_pressed(const DialogEvent& event, const PrintWindow& window) {
    if (window.special_filter == nullptr || !is_ctrl_key(event.b.mask(), '*'))
        return;
    *window.special_filter = !*window.special_filter;
    show_special_filter(event.dialog, window);
}

void window_shown(DialogObject& dialog, const PrintWindow& window) {
    show_special_filter(dialog, window);
    if (Item(dialog, currency_item).exists())
        show_currency_toggle(dialog);
    WMItemOp(dialog, form_item, WPreset);
    apply_control_list(dialog, window);
    if (window.shown)
        window.shown(dialog);
    // Comes last because the window's own `shown` hook may hide or show forms, and the page is the
    // first form still visible.
    Item(dialog, page_in_use(dialog)).accept();
}

using WindowAction = std::function<void(DialogObject& dialog, ByteView conditions)>;

/// Runs the action once the form has committed its input; a window asked to close meanwhile closes after it.
void run(DialogObject& dialog, const WindowAction& action, bool closes) {
    // A positive result leaves everything as it was: the action does not run and the window stays
    // open, even when `closes` is true.
    if (WMGetSelection(dialog) > 0)
        return;
    PrintWindowState& state = dialog.state<PrintWindowState>();
    // Must be set before the action, since a close request can arrive while it executes.
    // close_requested then defers the close, so the dialog and this state reference outlast the
    // action.
    state.running = true;
    if (action) {
        ByteVector buffer;
        // The view is used together with `buffer`, so the buffer is released only after the action
        // has returned.
        const ByteView conditions = sel_pack_conditions(dialog.code(), buffer);
        action(dialog, conditions);
        sel_free_packed(buffer);
    }
    // Cleared before request_close below; otherwise close_requested would take the report as still
    // printing and defer the close again.
    state.running = false;
    Item(dialog, page_in_use(dialog)).accept();
    if (closes || state.close_pending) {
        state.close_pending = false;
        dialog.request_close();
    }
}

/// "Altre Opzioni presenti" shows while the window's selection holds conditions.
void show_other_options(DialogObject& dialog) {
    if (!Item(dialog, "ACTI"_cc).exists())
        return;
    SelectionQuery query;
    // The query is examined only when one was found. This runs at each idle event, so the item
    // follows the changes made to the conditions.
    Item(dialog, "ACTI"_cc).show(sel_find_query(dialog.code(), query) >= 0 && query.has_conditions());
}

/// A window asked to close while its report prints cancels the print and closes once the report returns.
ErrorCode close_requested(DialogObject& dialog) {
    // While the action runs, the answer 1 holds the window open and the pending flag makes run
    // close it later. The flag is set whether or not there was a print to cancel, so an action
    // that is not printing also ends with the close.
    PrintWindowState& state = dialog.state<PrintWindowState>();
    if (!state.running)
        return ok;
    (void)cancel_running_print(dialog.code());
    state.close_pending = true;
    return 1;
}

void closed(DialogObject& dialog) {
    activated(dialog, false);
    (void)sel_delete_query(dialog.code());
    // Puts back the setting found at the first switch, so toggles made in this window do not
    // outlast it.
    if (const std::optional<bool> shown = dialog.state<PrintWindowState>().shown_second_currency)
        set_shows_second_currency(*shown);
}

ErrorCode print_windows_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    // Looked up by the dialog's code at every event; a dialog that is not in the table is left
    // alone with ok.
    const PrintWindow* window = find_print_window(dialog.code());
    if (window == nullptr)
        return ok;
    switch (event.operation) {
        case WLayout:
            if (window->form_fields)
                WMSetFormFieldProc(dialog, form_item, window->form_fields);
            // The defaults run before the query is created, because query_second reads the query
            // item's value from the dialog's record, which they may fill.
            if (window->defaults)
                window->defaults(dialog);
            (void)sel_create_query(dialog.code(), query_second(dialog, *window));
            return ok;
        case WSet:
            if (!event.item)
                window_shown(dialog, *window);
            return ok;
        case WActivate: activated(dialog, event.b.integer() != 0); return ok;
        case WCloseRequest: return close_requested(dialog);
        case WIdle:
            show_other_options(dialog);
            if (window->idle)
                window->idle(dialog);
            return ok;
        case WKey:
        case WAutoKey: key_pressed(event, *window); return ok;
        case WClose: closed(dialog); return ok;
        default: break;
    }
    if (event.changed("otbt"_cc)) {
        (void)sel_open_editor(dialog.code());
    } else if (event.pressed("buts"_cc, cancel_button)) {
        dialog.request_close();
    } else if (event.pressed("buts"_cc, accept_button)) {
        run(dialog, window->report, window->closes_after_report);
    } else if (event.pressed("buts"_cc, update_button) && window->update) {
        // Passing false keeps the window open after an update, unless a close was requested while
        // it ran.
        run(dialog, window->update, false);
    } else if (event.changed(currency_item)) {
        toggle_currency(dialog);
    } else {
        // These checks do not exclude each other: one changed item can apply a control list,
        // restart the query and then set off every reaction listed for it, in the table's order.
        if (window->control_list != 0 && event.changed(window->control_item))
            apply_control_list(dialog, *window);
        if (window->query_item != FourCharCode::None && event.changed(window->query_item))
            restart_query(dialog, *window);
        for (const PrintWindowReaction& reaction : window->reactions)
            if (event.changed(reaction.item))
                reaction.react(dialog);
    }
    return ok;
}

} // namespace

std::any& print_window_extra(DialogObject& dialog) { return dialog.state<PrintWindowState>().extra; }

FourCharCode active_print_window() { return program_state().part<ActivePrintWindow>().code; }

void lock_form_field(DialogObject& dialog, FourCharCode field, bool locked) {
    set_field_options(dialog, form_item, field, SlotFlags::Protected, locked);
}

// Reads the item's value straight from the dialog's data record. An unknown item, one without data
// or one whose data ends beyond the record gives 0, which callers treat as no choice.
int option_value(DialogObject& dialog, FourCharCode item) {
    const DialogItem* found = dialog.find(item);
    if (found == nullptr)
        return 0;
    const DataPlace place = found->def.data;
    const auto offset = static_cast<std::size_t>(place.offset), size = static_cast<std::size_t>(place.size);
    if (size == 0 || offset + size > dialog.data_record.size())
        return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(dialog.data_record.data()) + offset;
    // Assembled with the lowest byte first and from at most four bytes: 2C 01 gives 300.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 4); ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    const auto* buttons = std::get_if<ButtonGroupDef>(&found->def.properties);
    // A radio group keeps its choice as a bit, turned here into a button number from 1: value 4
    // has two trailing zeros and gives 3. Other items return the value as it is.
    if (buttons != nullptr && buttons->type == ButtonType::Radio)
        return value == 0 ? 0 : std::countr_zero(value) + 1;
    return static_cast<int>(value);
}

void show_currency_toggle(DialogObject& dialog) {
    PrintWindowState& state = dialog.state<PrintWindowState>();
    // Only the first call saves the setting and switches to the currency of the selected year;
    // later calls refresh the caption and leave the user's toggle alone.
    if (!state.shown_second_currency) {
        state.shown_second_currency = shows_second_currency();
        set_shows_second_currency(get_selected_year_currency(company_rules()) == AccountCurrency::Euro);
    }
    show_currency(dialog);
}

void add_print_window(PrintWindow window) {
    const FourCharCode code = window.code;
    // Copied out because `window` is moved into the table, while the command's lambda outlives
    // this call. A window added again replaces its entry, but a command already registered keeps
    // the numbers it captured.
    const int member = window.member, number = window.window;
    // Added again, as at a second start, a window keeps one entry.
    PrintWindows& table = program_registry().to_fill<PrintWindows>("the print window " + code_to_text(code));
    const auto same = std::ranges::find(table, code, &PrintWindow::code);
    if (same != table.end())
        *same = std::move(window);
    else
        table.push_back(std::move(window));
    if (!is_command_registered(code))
        register_command(code, [member, number](FourCharCode) { (void)open_layout_window(member, number); });
}

// The pointer leads into the table's vector, so it must not be kept across a later
// add_print_window, which may move the entries.
const PrintWindow* find_print_window(FourCharCode code) {
    const std::vector<PrintWindow>& table = print_windows();
    const auto found = std::ranges::find(table, code, &PrintWindow::code);
    return found == table.end() ? nullptr : &*found;
}

// Both procedures share one behaviour; what differs between windows comes from their table
// entries.
ErrorCode acc_prints_proc(const DialogEvent& event) { return print_windows_proc(event); }
ErrorCode sales_prints_proc(const DialogEvent& event) { return print_windows_proc(event); }

void add_print_windows_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(acc_prints_slot, "acc_prints_proc", acc_prints_proc);
    procedures.add_window_proc(sales_prints_slot, "sales_prints_proc", sales_prints_proc);
}
