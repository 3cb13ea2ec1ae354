// What the record window's commands do: new, save, cancel, moving in the list, taking a record for editing, the
// notes and element list, the currency, the record type, templates and duplicates.
#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/notes_window.h"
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

namespace record_steps {

namespace {

constexpr int table_lookup_member = 184, table_lookup_window = 1005;
constexpr int archive_lookup_member = 185, archive_lookup_window = 1006;

/// Archives whose stored record is found again by its number after it is inserted.
bool is_document_archive(FourCharCode code) {
    return code == "DBDF"_cc || code == "DBOR"_cc || code == "DBAQ"_cc || code == "DBOF"_cc;
}

} // namespace

Shown record_window_of(const ArchiveDesc& archive) {
    const Member* member = SHMemberEntry(archive.record_window);
    if (!member || !member->dialog || member->dialog->closed)
        return {WindowId::None, nullptr};
    return {member->window, member->dialog.get()};
}

void run_command(WindowId window, DialogObject& dialog, ArchiveDesc& archive, RecordCommand command, RecordId id) {
    if (command == RecordCommand::NewFromTemplate && !may(archive, Right::Run))
        return;
    if (confirm_discard_changes(window, dialog, archive, "ULMO"_cc) == 0 ||
        archive.window.edit_state != EditState::None)
        return;
    if (command == RecordCommand::NewFromTemplate)
        enter_template_title(archive, window);
    apply_user_field_settings(archive, dialog);
    if (has(archive.flags, ArchiveFlags::PagedRows))
        init_rows_range(archive, 0, archive.window.page_rows_allocated);
    (void)archive.handler(archive, ArchiveEvent::Reset, {}, {});
    archive.window.current_page = 0;
    archive.flags = archive.flags &
                    ~(ArchiveFlags::ChangedBySubDialog | ArchiveFlags::UnsavedDuplicate | ArchiveFlags::NotesChanged);
    if (command == RecordCommand::ShowListRow)
        id = get_current_list_record_id(archive);
    if (command == RecordCommand::ShowListRow || command == RecordCommand::ShowRecord) {
        if (id == 0)
            command = RecordCommand::New;
        else
            (void)show_record_with_rows(window, dialog, archive, id);
    }
    if (command == RecordCommand::New || command == RecordCommand::NewFromTemplate)
        show_new_record(dialog, archive);
    clear_record_modified(dialog);
    show_rows_page_label(archive, window, dialog);
    begin_record_edit(window, dialog, archive);
    if (command == RecordCommand::NewFromTemplate) {
        archive.window.template_mode = true;
        apply_record_template(archive, window, dialog);
    }
}

/// What is shown after a save: a fresh record after an insert, else the record saved, found by its id.
void show_after_save(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool inserted) {
    const bool find_again = has(archive.flags, ArchiveFlags::FindAfterSave);
    if (inserted && !find_again) {
        // The position after the last row is a new record.
        archive.list.list_position = archive.list.list_count + 1;
        return run_command(window, dialog, archive, RecordCommand::New, 0);
    }
    // A record inserted is found by the number that the database gave it, which documents also file under key 1.
    RecordId id = inserted ? archive.window.head.number.get() : archive.window.record_id;
    if (is_document_archive(archive.code)) {
        const Int32 number = archive.window.head.number;
        const ErrorCode found = QRMKey2RecID(archive.code, 1, bytes_of(number));
        id = found.value() > 0 ? found.value() : 0;
    }
    run_command(window, dialog, archive, id > 0 ? RecordCommand::ShowRecord : RecordCommand::New, id);
}

/// The rules that some tables add before a save; false when the user stops it.
bool confirm_table_save(ArchiveDesc& archive, bool is_new) {
    if (is_new && archive.code == "TBMA"_cc && confirm_by_code("OKMA"_cc, archive.code) != 0)
        return false;
    const bool causal = archive.code == "TBCC"_cc || archive.code == "TBCM"_cc;
    if (!is_new && causal) {
        const FourCharCode users = archive.code == "TBCC"_cc ? "DBPN"_cc : "DBMV"_cc;
        if (get_catalog_record_count(users) > 0 &&
            show_message_box(program_text("MDTB"_cc), 1, ButtonSet::Warning) != 0)
            return false;
    }
    return true;
}

/// Notes and record are stored together: a new record's notes wait for its insert, which takes them by its head's
/// mark. The notes stay marked as changed unless both are stored.
ErrorCode store_record_and_notes(ArchiveDesc& archive, bool is_new, FourCharCode& step) {
    const bool notes_changed = has(archive.flags, ArchiveFlags::NotesChanged);
    db::Transaction transaction;
    if (notes_changed) {
        step = "PUNO"_cc;
        TRY(write_record_notes(archive));
        step = "PUTR"_cc;
        const HeadFlags flags = archive.window.head.flags.get();
        archive.window.head.flags =
            archive.window.notes.empty() ? flags & ~HeadFlags::HasNotes : flags | HeadFlags::HasNotes;
        std::memcpy(archive.window.record.data(), &archive.window.head,
                    std::min(sizeof archive.window.head, archive.window.record.size()));
    }
    TRY(save_archive_record(archive, is_new));
    return transaction.commit();
}

ErrorCode save_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (archive.window.template_mode) {
        if (store_record_template(archive, window, dialog, false).succeeded())
            dialog.request_close();
        return ok;
    }
    if (archive.window.edit_state == EditState::None)
        return ok;
    ItemSelection refusal;
    if (const std::int32_t refused = WMGetSelection(dialog, &refusal); refused > 0) {
        // The user corrects what was refused where it is: the form that refused takes the focus back from the
        // buttons, at the field it reopened, the one it names, or its first one.
        (void)WMSetFocusItem(dialog, refusal.item, refusal.field > 0 ? Arg(refusal.field) : Arg(1));
        return -refused;
    }
    // A stored record is written only under its lock.
    if (archive.window.edit_state == EditState::ReadOnly) {
        lock_record_for_edit(window, dialog, archive, true);
        if (archive.window.edit_state != EditState::Editing)
            return -1;
    }
    const bool is_new = archive.window.edit_state == EditState::New;
    if (!confirm_table_save(archive, is_new))
        return -1;

    const HeadFlags head_flags = archive.window.head.flags.get();
    const ArchiveFlags flags = archive.flags;
    ErrorCode saved;
    FourCharCode step = "PUTR"_cc;
    {
        const CursorScope busy(Cursor::Wait);
        (void)archive.handler(archive, ArchiveEvent::BeforeSave, {}, {});
        if (has(archive.flags, ArchiveFlags::PagedRows))
            store_rows_page(archive, dialog);
        // A record that its handler refuses to complete is not written: what it holds would be half of what is shown.
        saved = collect_record_form(archive, window, dialog);
        if (saved.succeeded()) {
            if (is_new && archive.list.selection)
                clear_list_selection(archive);
            saved = store_record_and_notes(archive, is_new, step);
        }
    }
    if (saved.failed()) {
        // What was typed stays, and so does the lock: the user corrects it and saves again.
        archive.flags = flags;
        archive.window.head.flags = head_flags;
        if (saved != ER_CANCELLED)
            show_save_failure(saved, step);
        return saved;
    }
    archive.flags = archive.flags & ~ArchiveFlags::NotesChanged;
    (void)archive.handler(archive, ArchiveEvent::Saved, is_new ? 1 : 0, {});
    if (archive.window.edit_state == EditState::Editing)
        (void)QRMUnlock(archive.code, archive.window.record_id);
    archive.window.edit_state = EditState::None;
    show_list_counters(archive);
    clear_record_modified(dialog);
    if (archive.list.selection) {
        drop_selection_records(archive);
        show_selection_counts(archive, archive.list.list_count, 1);
    }
    show_after_save(window, dialog, archive, is_new);
    return ok;
}

void cancel_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool from_key) {
    if (archive.window.template_mode && !from_key) {
        (void)store_record_template(archive, window, dialog, true);
        dialog.request_close();
        return;
    }
    const bool was_locked = archive.window.edit_state == EditState::Editing;
    if (confirm_discard_changes(window, dialog, archive, "ULMO"_cc) == 0)
        return;
    if (was_locked)
        run_command(window, dialog, archive, RecordCommand::ShowRecord, archive.window.record_id);
    else
        dialog.request_close();
}

void move_in_list(WindowId window, DialogObject& dialog, ArchiveDesc& archive, int step) {
    const int target = archive.list.list_position + step;
    if (target < 1)
        return;
    if (!may(archive, target > archive.list.list_count ? Right::Run : Right::View))
        return;
    if (confirm_discard_changes(window, dialog, archive, "ULMO"_cc) == 0)
        return;
    archive.list.list_position = target;
    if (target <= archive.list.list_count)
        select_list_row(archive, target);
    run_command(window, dialog, archive, RecordCommand::ShowListRow, 0);
}

void modify_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (!may(archive, Right::Modify))
        return;
    lock_record_for_edit(window, dialog, archive, true);
    // The edit starts on the first page of rows, which the rows page must then show: what it holds is stored back
    // into the page that the label names.
    archive.window.current_page = 0;
    if (has(archive.flags, ArchiveFlags::PagedRows))
        load_rows_page(archive, window, dialog, true);
    show_rows_page_label(archive, window, dialog);
}

void open_element_list(ArchiveDesc& archive) {
    SearchListRequest& request = archive_windows().search_list;
    request = SearchListRequest{};
    request.archives[0] = archive.code;
    request.count = 1;
    request.mode = LookupMode::Browse;
    if (has(archive.flags, ArchiveFlags::TableList))
        (void)open_layout_window(table_lookup_member, table_lookup_window);
    else
        (void)open_layout_window(archive_lookup_member, archive_lookup_window);
}

void open_notes(ArchiveDesc& archive) {
    if (archive.window.record_id != 0)
        if (const ErrorCode read = read_record_notes(archive); read.failed())
            report_error(read, "FILE"_cc);
    (void)open_notes_window(archive);
}

void toggle_currency(DialogObject& dialog, ArchiveDesc& archive) {
    const bool second = !has(archive.flags, ArchiveFlags::SecondCurrency);
    archive.flags =
        second ? archive.flags | ArchiveFlags::SecondCurrency : archive.flags & ~ArchiveFlags::SecondCurrency;
    set_shows_second_currency(second);
    Item(dialog, "VALU"_cc).set_picture(second ? second_currency_picture : first_currency_picture);
    redraw_pages(dialog, archive);
    (void)archive.handler(archive, ArchiveEvent::CurrencyToggled, second ? 1 : 0, {});
}

void change_record_type(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    const int type = archive.handler(archive, ArchiveEvent::RecordType, 0, dialog.data_record).value();
    if (type <= 0 || type == archive.record_type)
        return;
    if (confirm_discard_changes(window, dialog, archive, "CHRE"_cc) == 0) {
        (void)archive.handler(archive, ArchiveEvent::TypeChanged, archive.record_type, {});
        return;
    }
    (void)archive.handler(archive, ArchiveEvent::TypeChanged, type, {});
    archive.record_type = type;
    change_record_pages(window, dialog, archive);
    if (has(archive.flags, ArchiveFlags::PagedRows))
        init_rows_range(archive, 0, archive.window.page_rows_allocated);
    preset_pages(dialog, archive);
    begin_record_edit(window, dialog, archive);
    free_record_template(archive);
    load_record_template(archive);
    if (archive.window.template_mode)
        apply_record_template(archive, window, dialog);
}

void apply_template_button(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (may(archive, Right::Run))
        apply_record_template(archive, window, dialog);
}

void duplicate_shown_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (is_fixed_table(archive.code)) {
        (void)show_message_by_code(msg::record_not_duplicable);
        return;
    }
    if (!may(archive, Right::Run))
        return;
    if (confirm_discard_changes(window, dialog, archive, "ULMO"_cc) == 0)
        return;
    (void)collect_record_form(archive, window, dialog);
    run_command(window, dialog, archive, RecordCommand::New, 0);
    duplicate_record(archive, window, dialog);
}

} // namespace record_steps
