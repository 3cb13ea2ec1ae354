/*
 * Runs the record window that archives share, from creation to closing. Dialog events enter
 * through archive_window_proc, which finds the archive from the dialog's user value and hands each
 * event on; commands enter through run_record_command, by member number. Both work on the same
 * ArchiveDesc, whose window part holds the record number, edit state, page store and template
 * mode. The archive's handler is called at set points, so the order around those calls matters:
 * flags and page store are ready before it hears of a new window, and the state is emptied only
 * after it hears of the closing.
 */
#include "app/archives/record_window.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_templates.h"
#include "app/archives/record_window_parts.h"
#include "app/archives/row_pages.h"
#include "app/archives/utilities.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/window_positions.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/archives/record_window.h"
#include "resources/database/messages.h"

#include <cstring>
#include <span>

/// The refusals of the archives' checks and rules: each has a text that tells the user what to do.
constexpr std::int32_t first_refusal = -2001;
// The codes are negative and count downwards, so the "last" bound is the smaller number and both
// bounds belong to the range.
constexpr std::int32_t last_refusal = -3899;

void show_save_failure(ErrorCode failure, FourCharCode step) {
    // For example -2500 satisfies both tests and is shown as a message, while -2000 and -3900 each
    // fail one and go to report_error with the step.
    if (failure.value() <= first_refusal && failure.value() >= last_refusal)
        (void)show_message_by_code(failure);
    else
        report_error(failure, step);
}

bool is_fixed_table(FourCharCode code) { return code == "TBUT"_cc || code == "TBDE"_cc; }

// Visits in the order of record_pages and passes the page's item code. A page whose flag the
// archive lacks is skipped, so helpers built on this send nothing to it.
void for_each_page(const ArchiveDesc& archive, const std::function<void(FourCharCode)>& visit) {
    for (const RecordPage& page : record_pages)
        if (has(archive.flags, page.flag))
            visit(page.item);
}

namespace record_steps {

constexpr int no_notes_picture = 2599;

/// The option of the preferences that brings the list forward when its record window closes.
constexpr std::uint16_t list_to_front = 0x2;

// Falls back on the archive's own code when the record window has no member entry, so the rights
// check in may() has a code to ask about in either case.
FourCharCode member_code(const ArchiveDesc& archive) {
    const Member* member = SHMemberEntry(archive.record_window);
    return member ? member->code : archive.code;
}

bool may(const ArchiveDesc& archive, Right right) { return require_window_right(member_code(archive), right) != 0; }

// A list window number of 0 or less means that there is no list, and the result is then null:
// callers must test it, as show_new_record does.
DialogObject* list_dialog(const ArchiveDesc& archive) {
    return archive.list_window > 0 ? SHMemberDialog(archive.list_window) : nullptr;
}

/// The form that each page shows for the current record type; page 1 falls back on the window's own number.
int page_form(const ArchiveDesc& archive, int page) {
    // Only index 0 has a fallback. With page_forms {0, 0} and a layout number of 500, page 0 gives
    // 500 and page 1 gives 0, which set_page_forms takes as "leave this page alone".
    const int form = archive.page_forms[page];
    return form == 0 && page == 0 ? archive.record_layout_id : form;
}

// The index runs over record_pages and archive.page_forms together, so the two must keep the same
// order of pages. A page gets a new form only if the archive uses it, its number is positive and a
// definition of that form exists; otherwise it keeps the form it has.
void set_page_forms(DialogObject& dialog, const ArchiveDesc& archive) {
    for (int page = 0; page < static_cast<int>(std::size(record_pages)); ++page)
        if (has(archive.flags, record_pages[page].flag) && page_form(archive, page) > 0 &&
            FMGetFormDef(page_form(archive, page)))
            WMSetFormNumber(dialog, record_pages[page].item, page_form(archive, page));
}

void color_pages(WindowId window, DialogObject& dialog, const ArchiveDesc& archive) {
    for_each_page(archive, [&](FourCharCode page) { set_form_colors(window, dialog, page); });
}

void redraw_pages(DialogObject& dialog, const ArchiveDesc& archive) {
    for_each_page(archive, [&](FourCharCode page) { WMItemOp(dialog, page, WMFORM_MSG_UPDATE_FIELD, 0); });
}

void preset_pages(DialogObject& dialog, const ArchiveDesc& archive) {
    for_each_page(archive, [&](FourCharCode page) { WMItemOp(dialog, page, WPreset); });
}

/// The pages are made again with the forms of the current record type.
void change_record_pages(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    (void)archive.handler(archive, ArchiveEvent::SetPages, {}, {});
    // The form numbers are read after the handler's SetPages call, so what it writes into
    // page_forms counts at once. Colouring comes last because it must work on the forms just set.
    set_page_forms(dialog, archive);
    color_pages(window, dialog, archive);
}

// Only these two bits are cleared; the other flags of the head stay as they are.
void clear_head_marks(ArchiveDesc& archive) {
    archive.window.head.flags = archive.window.head.flags.get() & ~(HeadFlags::HasNotes | HeadFlags::MarkedForDeletion);
}

// Turns the window to a record that is not stored yet. Head and number are emptied first, then the
// pages are preset, and only then does the handler get the data record, so its starting values are
// not wiped by the preset.
void show_new_record(DialogObject& dialog, ArchiveDesc& archive) {
    archive.window.head = RecordHead{};
    // Number 0 stands for "not stored yet": save_archive_form takes it as a new record.
    archive.window.record_id = 0;
    preset_pages(dialog, archive);
    const Item notes(dialog, "NOTE"_cc);
    notes.set_picture(no_notes_picture);
    notes.disable();
    (void)archive.handler(archive, ArchiveEvent::NewRecord, {}, dialog.data_record);
    // One past the end, so the position names no stored row: with 12 records in the list it
    // becomes 13.
    archive.list.list_position = archive.list.list_count + 1;
    if (DialogObject* list = list_dialog(archive))
        WMItemOp(*list, "INDX"_cc, WSelect, 1, -1);
    // Drawn last, so that the pages show what the handler has put into the record.
    redraw_pages(dialog, archive);
}

} // namespace record_steps

using namespace record_steps;

namespace {

// Serves the items common to record windows and passes an item it does not know to the archive's
// handler, whose result is returned. Apart from that, only Save reports its outcome; the other
// branches return ok whatever happened. An unknown value of "buts" ends here too and does not
// reach the handler.
ErrorCode item_event(const DialogEvent& event, ArchiveDesc& archive) {
    const WindowId window = event.window;
    DialogObject& dialog = event.dialog;
    if (event.code == "buts"_cc) {
        switch (event.b.integer()) {
            case Save: return save_record(window, dialog, archive);
            case Cancel: cancel_record(window, dialog, archive, false); return ok;
            case Previous: move_in_list(window, dialog, archive, -1); return ok;
            case Next: move_in_list(window, dialog, archive, 1); return ok;
            case Modify: modify_record(window, dialog, archive); return ok;
            case ElementList: open_element_list(archive); return ok;
            case New:
                // Without the Run right the command is not carried out, yet the event still counts
                // as handled.
                if (may(archive, Right::Run))
                    run_command(window, dialog, archive, RecordCommand::New, 0);
                return ok;
            default: return ok;
        }
    }
    if (event.code == "VALU"_cc)
        toggle_currency(dialog, archive);
    else if (event.code == "TMPL"_cc)
        apply_template_button(window, dialog, archive);
    else if (event.code == "NOTE"_cc)
        open_notes(archive);
    else if (event.code == "SCBT"_cc) {
        // What is being typed belongs to the page shown: it is handed over before another page takes the rows.
        FormView* rows = WMGetFormView(dialog, "FM02"_cc);
        // A positive result of the commit keeps the current page of rows in place; zero or a
        // negative one lets the page change. Without a rows form there is nothing to hand over,
        // and the change goes ahead.
        if (!rows || FMCommitField(*rows, 0).value() <= 0)
            change_rows_page(archive, window, dialog, static_cast<RowsPageCommand>(event.b.integer()));
    } else if (event.code == "TIPO"_cc)
        change_record_type(window, dialog, archive);
    else
        return archive.handler(archive, ArchiveEvent::Item, event.b, event.code);
    return ok;
}

// The handler gets the key in every case, also after a cancel or a template, so it must cope with
// a record that this function has just changed or left.
void key_event(const DialogEvent& event, ArchiveDesc& archive) {
    const std::int32_t key = event.b.integer();
    if (is_cancel_key(static_cast<std::uint32_t>(key)))
        cancel_record(event.window, event.dialog, archive, true);
    else if (is_ctrl_key(static_cast<std::uint32_t>(key), '=') && archive.window.edit_state == EditState::New &&
             !archive.window.template_mode)
        apply_template_button(event.window, event.dialog, archive);
    (void)archive.handler(archive, ArchiveEvent::Key, event.a, key);
}

// Refreshes the buttons on every idle event, so other code can change the edit state without
// updating them itself.
void idle_event(const DialogEvent& event, ArchiveDesc& archive) {
    set_record_buttons(event.window, event.dialog, archive);
    const auto mask = static_cast<std::uint32_t>(to_underlying(WMGetModifiers()));
    if (mask != archive.window.modifier_mask) {
        (void)archive.handler(archive, ArchiveEvent::ModifiersChanged, {}, mask);
        // Stored after the call, so during ModifiersChanged the handler can compare the new mask
        // it receives with the old one still in the window. Without this line the event would be
        // sent again on every idle.
        archive.window.modifier_mask = mask;
    }
}

/// A row list and the scroll bar beside it, which follow each other.
struct RowList {
    FourCharCode bar;
    FourCharCode form;
    ArchiveFlags flag;
};
// Both show_items_for_flags and row_list_event walk this table, so a further list with its bar
// needs only an entry here.
constexpr RowList row_lists[] = {{"VSFM"_cc, "FM02"_cc, ArchiveFlags::RowList},
                                 {"VSF2"_cc, "FM03"_cc, ArchiveFlags::SecondRowList}};

/// The standard windows hold what any archive may need: the pages of rows, their scroll bars and their page buttons
/// show only for an archive whose flags call for them.
void show_items_for_flags(DialogObject& dialog, const ArchiveDesc& archive) {
    // The first page is left out of the loop and therefore stays visible whatever the flags say.
    for (const RecordPage& page : std::span(record_pages).subspan(1))
        if (!has(archive.flags, page.flag))
            Item(dialog, page.item).hide();
    for (const RowList& list : row_lists)
        Item(dialog, list.bar).show(has(archive.flags, list.flag));
    const bool paged = has(archive.flags, ArchiveFlags::PagedRows);
    Item(dialog, "SCBT"_cc).show(paged);
    Item(dialog, "PAGS"_cc).show(paged);
}

// Prepares the descriptor before the window is shown. The currency flag and the page store come
// before the handler's WindowCreated, which may rely on them; forms follow SetPages, and the
// template is loaded last.
void create_window(const DialogEvent& event, ArchiveDesc& archive) {
    // Nothing that a procedure kept after the last window closed reaches this one.
    archive.window.states.clear();
    // The selected year decides the currency each time a window is created, so the flag is cleared
    // as well as set. The same answer goes to the archive, to the shared window state and to the
    // display setting, which must agree.
    const bool second = get_selected_year_currency() == AccountCurrency::Euro;
    archive.flags =
        second ? archive.flags | ArchiveFlags::SecondCurrency : archive.flags & ~ArchiveFlags::SecondCurrency;
    archive_windows().second_currency = second;
    set_shows_second_currency(second);
    if (has(archive.flags, ArchiveFlags::PagedRows)) {
        archive.window.page_rows_allocated = 0;
        archive.window.page_count = 1;
        archive.window.current_page = 0;
        // Each row gets the larger of stride and width, so either way of stepping through rows
        // stays inside the store. With a stride of 40 and a width of 48, it holds 48 zero bytes
        // for each of the rows_per_page rows.
        archive.window.page_rows.assign(
            static_cast<std::size_t>(rows_per_page) * std::max(archive.page_row_stride, archive.page_row_width), 0);
        // Set only once the store exists; until then the count of 0 keeps it from promising rows
        // that are not there.
        archive.window.page_rows_allocated = rows_per_page;
    }
    (void)archive.handler(archive, ArchiveEvent::WindowCreated, {}, event.dialog.data_record);
    (void)archive.handler(archive, ArchiveEvent::SetPages, {}, {});
    set_page_forms(event.dialog, archive);
    show_items_for_flags(event.dialog, archive);
    archive.window.template_mode = false;
    load_record_template(archive);
}

// Relies on create_window having run: the picture of the currency button follows the flag that was
// set there.
void window_shown(const DialogEvent& event, ArchiveDesc& archive) {
    Item(event.dialog, "HELP"_cc).set("");
    set_list_window_title(event.window, archive);
    color_pages(event.window, event.dialog, archive);
    Item(event.dialog, "VALU"_cc)
        .set_picture(has(archive.flags, ArchiveFlags::SecondCurrency) ? second_currency_picture
                                                                      : first_currency_picture);
}

/// Nothing of the window outlives it: its lock, its page store and its template go with it.
void close_window(WindowId window, ArchiveDesc& archive) {
    (void)archive.handler(archive, ArchiveEvent::WindowClosing, {}, {});
    // The window opens again where the user leaves it.
    save_window_rect(archive.record_layout_id, window);
    // Only a stored record being edited holds a lock; a new one has no number to unlock. This must
    // precede the reset of edit_state below, or the lock would stay behind.
    if (archive.window.edit_state == EditState::Editing)
        (void)QRMUnlock(archive.code, archive.window.record_id);
    // The handler's WindowClosing call is already over, so it saw the edit state, rows and page
    // numbers before they are emptied from here on.
    archive.window.edit_state = EditState::None;
    archive.window.page_rows.clear();
    archive.window.page_rows_allocated = 0;
    archive.window.page_count = 1;
    archive.window.current_page = 0;
    archive.window.template_mode = false;
    archive.window.saved_title.clear();
    free_record_template(archive);
    // Cleared only when it still names this archive: another archive's window may have become
    // active in the meantime, and its mark must survive.
    if (archive_windows().active_archive == archive.code)
        archive_windows().active_archive = FourCharCode::None;
    if ((program_prefs().window_options.get() & list_to_front) != 0 && archive.list_window > 0)
        (void)SHMemberSend(archive.list_window, MemberMessage::ToFront);
    archive.window.states.clear();
}

// Keeps a list and its bar in step in both directions. An event of a list moves its bar, an event
// of a bar moves its list, and a pair whose flag the archive lacks is passed over.
void row_list_event(const DialogEvent& event, const ArchiveDesc& archive) {
    for (const RowList& list : row_lists) {
        if (!has(archive.flags, list.flag))
            continue;
        if (event.code == list.form && event.operation == WRowHit) {
            // The bar shows the row of the list, and says nothing back.
            WMItemOp(event.dialog, list.bar, WSelect, 0, event.a.integer());
            return;
        }
        if (event.code != list.bar)
            continue;
        switch (event.operation) {
            case WRowHit:
                // The list moves by a difference, not to a position: with 8 in a and 3 in b it
                // moves by 5, with the two exchanged by -5.
                WMItemOp(event.dialog, list.form, WMFORM_MSG_VMOVE, event.a.integer() - event.b.integer(), 1);
                break;
            // While the bar is dragged the list does not copy its record into its view at every step.
            case WScrollBegin: WMItemOp(event.dialog, list.form, WMFORM_MSG_AUTO_B2V, 0, 0); break;
            case WScrollEnd: WMItemOp(event.dialog, list.form, WMFORM_MSG_AUTO_B2V, 1, 1); break;
            default: break;
        }
        return;
    }
}

} // namespace

// Matches the dialog's user value, a member number, against the archives of the session. The
// session owns the descriptor that is returned.
ArchiveDesc* archive_of_record_dialog(const DialogObject& dialog) {
    if (!dialog.user_value.is_integer())
        return nullptr;
    const int member = dialog.user_value.integer();
    for (const std::shared_ptr<ArchiveDesc>& archive : session().archives)
        if (archive && archive->record_window == member && member != 0)
            return archive.get();
    return nullptr;
}

void run_record_command(ArchiveDesc& archive, RecordCommand command, RecordId id) {
    const Shown shown = record_window_of(archive);
    if (shown.dialog)
        run_command(shown.window, *shown.dialog, archive, command, id);
}

ErrorCode run_record_command(int member, MemberMessage message, Arg a, Arg b) {
    const auto command = static_cast<int>(to_underlying(message));
    // The test needs the commands from New to NewFromTemplate to have consecutive values. A
    // command added outside these bounds would go to the member class's procedure instead.
    if (command < to_underlying(RecordCommand::New) || command > to_underlying(RecordCommand::NewFromTemplate))
        return SHMemberCallClassProc(member, message, a, b);
    // The sender may pass the archive itself in b; if not, it is looked up by the member number of
    // its record window.
    ArchiveDesc* archive = b.get_if<ArchiveDesc>();
    if (!archive)
        for (const std::shared_ptr<ArchiveDesc>& candidate : session().archives)
            if (candidate && candidate->record_window == member)
                archive = candidate.get();
    // An argument that is not an integer gives record number 0, the same as a command without a
    // record.
    if (archive)
        run_record_command(*archive, static_cast<RecordCommand>(command), a.is_integer() ? a.integer() : 0);
    // The answer is 1 for every command in the range, even when no archive was found, so it does
    // not tell whether the command was carried out.
    return 1;
}

void choose_record_type(ArchiveDesc& archive, int type) {
    const Shown shown = record_window_of(archive);
    if (!shown.dialog)
        return;
    // change_record_type is given no type as an argument, so the choice has to be in the item
    // before the call.
    WMItemOp(*shown.dialog, "TIPO"_cc, WSet, {}, type);
    change_record_type(shown.window, *shown.dialog, archive);
}

// Reads a record, then fits the window to it: type and forms first, then empty pages, then room
// for the rows, and last the values. A failed read returns before any page is touched, so the
// window keeps what it showed.
ErrorCode show_record_with_rows(WindowId window, DialogObject& dialog, ArchiveDesc& archive, RecordId id) {
    if (const ErrorCode read = read_archive_record(archive, id); read.failed()) {
        // Another workstation has deleted it: the list shows what is left.
        if (read == ER_RECORD_VANISHED || read == ER_NOT_FOUND || read == ER_NO_KEY) {
            (void)show_message_by_code(msg::record_vanished);
            show_list_counters(archive);
        } else
            report_error(read, "FILE"_cc);
        return read;
    }
    const int type = archive.handler(archive, ArchiveEvent::RecordType, 1, {}).value();
    // A type of 0 or less, or the one already shown, leaves the forms alone and spares the window
    // a rebuild.
    if (type > 0 && type != archive.record_type) {
        (void)archive.handler(archive, ArchiveEvent::TypeChanged, type, {});
        // Changed only after TypeChanged, so the handler still finds the old type in the
        // descriptor, but before the pages are made again for the new one.
        archive.record_type = type;
        change_record_pages(window, dialog, archive);
    }
    preset_pages(dialog, archive);
    if (has(archive.flags, ArchiveFlags::PagedRows)) {
        // Rounds up to whole pages: if a page held 10 rows, 20 rows would give 19 / 10 + 1 = 2
        // pages and 21 rows 3.
        archive.window.page_count = (archive.window.rows_in_use - 1) / rows_per_page + 1;
        // An archive without rows still gets one page, on which the user can type the first.
        if (archive.window.page_count < 1)
            archive.window.page_count = 1;
        if (!prepare_page_rows(archive, archive.window.page_count))
            return ER_NO_MEMORY;
        // The record's own rows must have at least the room of the pages. The store only grows
        // here, and rows already read keep their contents; a row size of 0 counts as 1 byte.
        if (archive.window.rows_allocated < archive.window.page_rows_allocated) {
            archive.window.rows.resize(static_cast<std::size_t>(archive.window.page_rows_allocated) *
                                       std::max(archive.row_sizes[0], 1));
            archive.window.rows_allocated = archive.window.page_rows_allocated;
        }
    }
    const ErrorCode shown = show_record_form(archive, window, dialog);
    // The rows are loaded even when showing the form has failed; the function still returns the
    // form's result.
    if (has(archive.flags, ArchiveFlags::PagedRows))
        load_rows_page(archive, window, dialog, true);
    // Notes which record is on show, with the rows actually read beside the number its head
    // declares, so that the two can be compared later.
    ArchiveWindowsState& state = archive_windows();
    state.shown_record_id = archive.window.record_id;
    state.shown_rows_read = archive.window.rows_in_use;
    state.shown_rows_declared = archive.window.head.row_count.get();
    state.shown_archive = archive.code;
    return shown;
}

// Collects the pages into the record and then writes it. If a page refuses, TRY returns its error
// and nothing is written. A record number of 0 makes it a new record; any other number overwrites
// that one.
ErrorCode save_archive_form(WindowId window, DialogObject& dialog, FourCharCode code,
                            std::vector<ErrorCode>* warnings) {
    ArchiveDesc* archive = find_archive_desc(code);
    if (!archive)
        return ER_NO_ARCHIVE_DESC;
    TRY(collect_record_form(*archive, window, dialog));
    return write_archive_record(*archive, archive->window.record_id == 0, archive->window.record_id,
                                WriteMode::Procedure, NumberChoice::Next, warnings);
}

// Makes an unsaved copy of the record on show. The running edit is ended first, then the contents
// are copied and the number is dropped: a copy of record 57 has number 0, so saving adds a record
// and leaves 57 unchanged.
void duplicate_record(ArchiveDesc& archive, WindowId window, DialogObject& dialog) {
    (void)end_record_edit(window, dialog, archive, true);
    copy_record_to_form(archive, dialog);
    archive.window.record_id = 0;
    (void)archive.handler(archive, ArchiveEvent::Duplicated, {}, {});
    // These flags mark the copy as changed although nobody has typed in it yet.
    archive.flags = archive.flags | ArchiveFlags::ChangedBySubDialog | ArchiveFlags::UnsavedDuplicate;
    // Notes do not follow the copy: both their text and their changed mark are dropped, and
    // clear_head_marks removes the sign that the record has any.
    archive.flags = archive.flags & ~ArchiveFlags::NotesChanged;
    archive.window.notes.clear();
    redraw_pages(dialog, archive);
    clear_head_marks(archive);
    // Comes last, when the number is already 0, so that editing begins on the copy and not on the
    // stored record.
    begin_record_edit(window, dialog, archive);
}

// A dialog that belongs to no archive gets ok and nothing else. Layout, set and close events also
// arrive for single items; only those without an item concern the whole window, hence the tests of
// event.item.
ErrorCode archive_window_proc(const DialogEvent& event) {
    ArchiveDesc* found = archive_of_record_dialog(event.dialog);
    if (!found)
        return ok;
    ArchiveDesc& archive = *found;
    switch (event.operation) {
        case WLayout:
            if (!event.item)
                create_window(event, archive);
            return ok;
        case WSet:
            if (!event.item)
                window_shown(event, archive);
            return ok;
        case WKey:
        case WAutoKey: key_event(event, archive); return ok;
        case WActivate:
            archive_windows().active_archive = event.b ? archive.code : FourCharCode::None;
            restore_cursor_on_activate(event.b ? 1 : 0);
            if (event.b) {
                // Windows of different currencies can be open together, so the shared setting is
                // taken again from the flag of the window that comes to the front.
                archive_windows().second_currency = has(archive.flags, ArchiveFlags::SecondCurrency);
                set_shows_second_currency(archive_windows().second_currency);
            }
            return ok;
        case WIdle: idle_event(event, archive); return ok;
        case WCloseRequest:
        // The answer is turned round: 0 from confirm_discard_changes becomes 1, and any other
        // result becomes 0.
        case WMayClose: return confirm_discard_changes(event.window, event.dialog, archive, "ULMO"_cc) == 0 ? 1 : 0;
        case WClose:
            if (!event.item)
                close_window(event.window, archive);
            return ok;
        case WDuplicate: duplicate_shown_record(event.window, event.dialog, archive); return ok;
        case WRowHit:
        case WScrollBegin:
        case WScrollEnd: row_list_event(event, archive); return ok;
        case WTextChanged: return item_event(event, archive);
        default: return ok;
    }
}

void add_record_window_procedures(ProcedureTable& procedures) {
    // The lambda picks the overload by its parameters, because the bare name run_record_command
    // stands for two functions.
    procedures.add_member_proc(9, "run_record_command", [](int member, MemberMessage message, Arg a, Arg b) {
        return run_record_command(member, message, a, b);
    });
    procedures.add_window_proc(41, "archive_window_proc", archive_window_proc);
}
