// The behaviour that the windows of the company's own records share; each window gives its pages and its record.
#include "app/archives/tables/company_record_window.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/utilities.h"
#include "app/shell/coded_fields.h"
#include "app/shell/rights.h"
#include "app/shell/window_positions.h"
#include "database/qrm.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"

namespace {

// Runs the events of a window over a record that the company has one of, and calls the window's
// own functions through the `CompanyRecordWindow` it is given. Events enter at
// `company_record_window_proc`, which passes them to the handlers here. Showing stored values,
// whether at opening, after a page change or after a cancelled edit, goes through
// `load_company_page`. The handlers share the edit state, record number and currency flag kept in
// the `ArchiveDesc`, and `Editing` is the state in which a lock is taken to be held.
constexpr FourCharCode page_item = "FM01"_cc;

/// The buttons of `buts`, by number.
enum Button : int { Accept = 1, Cancel = 2, Modify = 3, Print = 4 };

/// "Annulla", Esc or Ctrl-W: a record being changed shows the stored values again; otherwise the window closes.
void cancel(const CompanyRecordWindow& kind, WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    // Noted before the question, so that the choice between reloading and closing rests on the
    // state the user cancelled from.
    const bool was_taken = archive.window.edit_state == EditState::Editing;
    if (confirm_discard_changes(window, dialog, archive, "ULMO"_cc) == 0)
        return;
    if (was_taken)
        (void)load_company_page(kind, window, dialog, archive);
    else
        dialog.request_close();
}

void modify(const CompanyRecordWindow& kind, WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    // The right is checked before `take_record`, so a refused user never locks the record. The
    // window can still decline by itself, as the archive status does when another user holds the
    // lock.
    if (require_window_right(archive.code, Right::Modify) == 0)
        return;
    kind.take_record(window, dialog, archive);
}

void toggle_currency(const CompanyRecordWindow& kind, DialogObject& dialog, ArchiveDesc& archive) {
    const bool second = !has(archive.flags, ArchiveFlags::SecondCurrency);
    set_second_currency(archive, second);
    kind.show_currency(dialog, second);
    // Only the drawing changes: the record is not read again, so amounts typed but not yet stored
    // stay on the page.
    WMItemOp(dialog, page_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

/// A changed page is left only once the user gives up the changes; otherwise the choice goes back to it.
void change_page(const CompanyRecordWindow& kind, WindowId window, DialogObject& dialog, ArchiveDesc& archive,
                 int chosen) {
    const int current = kind.current_page(dialog);
    // With 17 pages, a choice of 0 or 18 is ignored. Choosing the page already shown asks nothing
    // and reloads nothing.
    if (chosen == current || chosen < 1 || chosen > kind.page_count)
        return;
    if (confirm_discard_changes(window, dialog, archive, kind.page_question) == 0) {
        kind.show_page_choice(dialog, current);
        return;
    }
    // The page goes in before the load, because the load fills whichever form is in place and may
    // depend on the page number: the archive status computes its residual credit only on page 3.
    kind.install_page(window, dialog, archive, chosen);
    (void)load_company_page(kind, window, dialog, archive);
}

void shown(const CompanyRecordWindow& kind, WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    // Comes first because the window may set its starting currency here, and the caption below is
    // taken from that flag.
    kind.shown(window, dialog, archive);
    Item(dialog, "HELP"_cc).set("");
    set_form_colors(window, dialog, page_item);
    kind.show_currency(dialog, has(archive.flags, ArchiveFlags::SecondCurrency));
    (void)load_company_page(kind, window, dialog, archive);
}

void activated(ArchiveDesc& archive, bool active) {
    archive_windows().active_archive = active ? archive.code : FourCharCode::None;
    restore_cursor_on_activate(active ? 1 : 0);
    // The flag belongs to each archive but the amount fields' setting to the whole program, so the
    // window puts its own currency back when it becomes active.
    if (active)
        set_second_currency(archive, has(archive.flags, ArchiveFlags::SecondCurrency));
}

void key_typed(const CompanyRecordWindow& kind, const DialogEvent& event, ArchiveDesc& archive) {
    // Cancel keys stop here; the window's own key function never sees them.
    if (is_cancel_key(static_cast<std::uint32_t>(event.b.integer())))
        cancel(kind, event.window, event.dialog, archive);
    else if (kind.key)
        kind.key(event, archive);
}

void item_event(const CompanyRecordWindow& kind, const DialogEvent& event, ArchiveDesc& archive) {
    const WindowId window = event.window;
    DialogObject& dialog = event.dialog;
    // Every event of `buts` ends in this branch, even with an unknown number, so none reaches
    // `kind.item`.
    if (event.changed("buts"_cc)) {
        switch (event.b.integer()) {
            case Accept: kind.accept(window, dialog, archive); return;
            case Cancel: cancel(kind, window, dialog, archive); return;
            case Modify: modify(kind, window, dialog, archive); return;
            case Print: kind.print(dialog, archive); return;
            default: return;
        }
    }
    if (event.pressed("VALU"_cc, 1))
        toggle_currency(kind, dialog, archive);
    else if (event.changed("TIPO"_cc))
        change_page(kind, window, dialog, archive, event.b.integer());
    else if (kind.item)
        kind.item(event, archive);
}

void closed(const CompanyRecordWindow& kind, WindowId window, ArchiveDesc& archive) {
    save_window_rect(kind.window_layout, window);
    // The unlock depends on the edit state, so it has to come before the state is reset below.
    if (archive.window.edit_state == EditState::Editing)
        (void)QRMUnlock(archive.code, archive.window.record_id);
    archive.window.edit_state = EditState::None;
    // Cleared only while it still names this archive; another window may have become the active
    // one already.
    if (archive_windows().active_archive == archive.code)
        archive_windows().active_archive = FourCharCode::None;
}

} // namespace

void set_config_buttons(DialogObject& dialog, const ArchiveDesc& archive) {
    std::uint32_t mask = mask_of(Cancel) | mask_of(Print);
    if (archive.window.edit_state == EditState::Editing && is_record_modified(dialog, archive))
        mask |= mask_of(Accept);
    if (archive.window.edit_state != EditState::Editing)
        mask |= mask_of(Modify);
    Item(dialog, "buts"_cc).enable_only(mask);
}

void set_second_currency(ArchiveDesc& archive, bool second) {
    archive.flags =
        second ? archive.flags | ArchiveFlags::SecondCurrency : archive.flags & ~ArchiveFlags::SecondCurrency;
    set_shows_second_currency(second);
}

ErrorCode load_company_page(const CompanyRecordWindow& kind, WindowId window, DialogObject& dialog,
                            ArchiveDesc& archive) {
    const ErrorCode read = kind.show_stored(window, dialog, archive);
    if (read.failed()) {
        // What the page showed before, typed or read, is not what is stored.
        FVClearRecord(page_image(dialog, page_item));
        WMItemOp(dialog, page_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    // Done after a failed read too, so the emptied page does not count as a change to be stored.
    clear_record_modified(dialog);
    begin_record_edit(window, dialog, archive);
    return read;
}

ErrorCode company_record_window_proc(const CompanyRecordWindow& kind, const DialogEvent& event, ArchiveDesc& archive) {
    switch (event.operation) {
        case WLayout:
            if (!event.item)
                kind.created(event.dialog, archive);
            return ok;
        case WSet:
            if (!event.item)
                shown(kind, event.window, event.dialog, archive);
            return ok;
        case WKey:
        case WAutoKey: key_typed(kind, event, archive); return ok;
        case WActivate: activated(archive, static_cast<bool>(event.b)); return ok;
        // The buttons follow the edit state at idle time, so the handlers that change it need not
        // update them.
        case WIdle: set_config_buttons(event.dialog, archive); return ok;
        case WCloseRequest:
        // Answers 1 when the user keeps the changes and 0 when closing may go on.
        case WMayClose: return confirm_discard_changes(event.window, event.dialog, archive, "ULMO"_cc) == 0 ? 1 : 0;
        case WClose:
            if (!event.item)
                closed(kind, event.window, archive);
            return ok;
        case WTextChanged: item_event(kind, event, archive); return ok;
        default: return ok;
    }
}
