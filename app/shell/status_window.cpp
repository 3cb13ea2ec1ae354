/*
 * Keeps a small window in step with the session, and takes the user's switches of company and
 * warehouse back to it. A field change goes through status_field_proc to the session, while
 * update_main_status_window and show_fiscal_year bring the session's state to the form. The window
 * procedure attaches the field procedure at layout and fills the window when it is set.
 * StatusWindowHidden objects share one counter, which decides when the window goes and comes back.
 */
#include "app/shell/status_window.h"

#include "app/archives/layout_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/windows/windows.h"
#include "resources/shell/status.h"

namespace {

constexpr int desk_margin = 8;
// Counts the live StatusWindowHidden objects: with two nested it goes 0, 1, 2, 1, 0, and the
// window changes at the first and last step only.
int hidden_depth = 0;

DialogObject* status_dialog() { return SHMemberDialog(main_member); }

FormView* form_of(DialogObject& dialog) { return WMGetFormView(dialog, "FM01"_cc); }

/// The position of the reference warehouse in the warehouses' key, from 1.
int warehouse_position() {
    // Ends at the first position without a warehouse. With the reference warehouse third in the
    // key the answer is 3; when it is not found, 1.
    for (int position = 1;; ++position) {
        const std::optional<int> reference = find_warehouse_ref(position);
        if (!reference)
            return 1;
        if (static_cast<Warehouse>(*reference) == session().reference_warehouse)
            return position;
    }
}

void show_session(DialogObject& dialog, FormView& view) {
    const SessionArea& area = session();
    // A company record with a blank name falls back on the name that the session keeps.
    const std::string name(area.company.name.trimmed());
    Item(dialog, "PJNM"_cc).set(name.empty() ? area.company_name : name);
    build_popup_lists();
    (void)view.set_field("AZIE"_cc, static_cast<std::int32_t>(area.company_number()));
    (void)view.set_field("MAGA"_cc, static_cast<std::int32_t>(warehouse_position()));
    show_fiscal_year(dialog);
}

/// Puts the window at the bottom right of the desk, where it covers the least.
void place_window(WindowId window) {
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const Rect client = WMGetClientRectInParent(window);
    // A desk ending at 1280 and a client 300 wide give a left edge of 1280 - 300 - 8 = 972.
    WMMoveWindow(window, desk.right - client.width() - desk_margin, desk.bottom - client.height() - desk_margin,
                 default_coordinate, default_coordinate, MoveFlags::KeepSize | MoveFlags::Repaint);
}

ErrorCode status_field_proc(FieldCall& call) {
    if (call.n <= 0 || call.value.empty())
        return ok;
    std::int32_t chosen = 0;
    // The value arrives as bytes, lowest first, and bytes past the fourth are ignored: 2, 1 gives
    // 2 + 256 = 258.
    for (std::size_t i = 0; i < std::min<std::size_t>(call.value.size(), 4); ++i)
        chosen |= static_cast<std::int32_t>(call.value[i]) << (8 * i);
    if (call.code == "AZIE"_cc) {
        const ErrorCode switched = switch_company(chosen);
        // A failed switch answers restore, so that the field does not keep a company that the
        // session has not taken.
        return switched.failed() ? field_answer::restore : ErrorCode(ok);
    }
    if (call.code == "MAGA"_cc) {
        const ErrorCode switched = switch_warehouse(chosen);
        return switched.failed() ? field_answer::restore : ErrorCode(ok);
    }
    return ok;
}

ErrorCode main_status_window_proc(const DialogEvent& event) {
    if (event.operation == WLayout)
        WMSetFormFieldProc(event.dialog, "FM01"_cc, status_field_proc);
    if (event.operation == WSet) {
        // The form looks like the record pages, and starts from its preset values before the session fills it.
        set_form_colors(event.window, event.dialog, "FM01"_cc);
        WMItemOp(event.dialog, "FM01"_cc, WPreset);
        update_main_status_window();
        place_window(event.window);
    }
    return ok;
}

} // namespace

void show_fiscal_year(DialogObject& dialog) {
    FormView* view = form_of(dialog);
    if (!view)
        return;
    const SessionArea& area = session();
    const bool previous = area.fiscal_year == FiscalYear::Previous;
    (void)view->set_field("ESER"_cc, Text<12>(program_text(previous ? "PREC"_cc : "CORR"_cc)));
    const TBUTRecord& company = area.company;
    (void)view->set_field("DINI"_cc, previous ? company.previous_year_start : company.current_year_start);
    (void)view->set_field("DFIN"_cc, previous ? company.previous_year_end : company.current_year_end);
    // Through the window, so that what changed is drawn while it is in the back too.
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
}

void open_main_status_window() {
    (void)SHMemberSend(main_member, MemberMessage::Open, OpenFlags::Direct, windows::mbas);
}

void update_main_status_window() {
    DialogObject* dialog = status_dialog();
    if (!dialog)
        return;
    FormView* view = form_of(*dialog);
    // Without an open menu state or without the form there is nothing to fill, so CLOS takes the
    // place of FM01.
    if (shell_state().menu_state != MenuState::Open || !view) {
        Item(*dialog, "PJNM"_cc).set(program_text("NESS"_cc));
        Item(*dialog, "FM01"_cc).hide();
        Item(*dialog, "CLOS"_cc).show();
        return;
    }
    const CursorScope waiting(Cursor::Wait);
    // The form is filled before it is shown, so the values of an earlier session do not appear
    // first.
    show_session(*dialog, *view);
    Item(*dialog, "CLOS"_cc).hide();
    Item(*dialog, "FM01"_cc).show();
}

StatusWindowHidden::StatusWindowHidden() {
    // Counted even when there is no dialog, so that the destructor's decrement still matches.
    if (hidden_depth++ == 0)
        if (const DialogObject* dialog = status_dialog())
            WMShowWindow(dialog->window, false);
}

StatusWindowHidden::~StatusWindowHidden() {
    // The dialog is looked up again, since it may have been closed or removed while it was hidden.
    if (--hidden_depth == 0)
        if (const DialogObject* dialog = status_dialog(); dialog && !dialog->closed)
            WMShowWindow(dialog->window, true);
}

void add_status_window_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(16, "main_status_window_proc", main_status_window_proc);
}
