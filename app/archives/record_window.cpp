#include "app/archives/record_window.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/record_forms.h"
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
constexpr std::int32_t last_refusal = -3899;

void show_save_failure(ErrorCode failure, FourCharCode step) {
    if (failure.value() <= first_refusal && failure.value() >= last_refusal)
        (void)show_message_by_code(failure);
    else
        report_error(failure, step);
}

bool is_fixed_table(FourCharCode code) { return code == "TBUT"_cc || code == "TBDE"_cc; }

void for_each_page(const ArchiveDesc& archive, const std::function<void(FourCharCode)>& visit) {
    for (const RecordPage& page : record_pages)
        if (has(archive.flags, page.flag))
            visit(page.item);
}

namespace {

constexpr int notes_member = 191, notes_window = 1099;
constexpr int table_lookup_member = 184, table_lookup_window = 1005;
constexpr int archive_lookup_member = 185, archive_lookup_window = 1006;

constexpr int no_notes_picture = 2599;

/// The option of the preferences that brings the list forward when its record window closes.
constexpr std::uint16_t list_to_front = 0x2;
constexpr int first_currency_picture = 1104, second_currency_picture = 1103;

/// Archives whose stored record is found again by its number after it is inserted.
bool is_document_archive(FourCharCode code) {
    return code == "DBDF"_cc || code == "DBOR"_cc || code == "DBAQ"_cc || code == "DBOF"_cc;
}

FourCharCode member_code(const ArchiveDesc& archive) {
    const Member* member = SHMemberEntry(archive.record_window);
    return member ? member->code : archive.code;
}

bool may(const ArchiveDesc& archive, Right right) { return require_window_right(member_code(archive), right) != 0; }

DialogObject* list_dialog(const ArchiveDesc& archive) {
    return archive.list_window > 0 ? SHMemberDialog(archive.list_window) : nullptr;
}

/// The form that each page shows for the current record type; page 1 falls back on the window's own number.
int page_form(const ArchiveDesc& archive, int page) {
    const int form = archive.page_forms[page];
    return form == 0 && page == 0 ? archive.record_layout_id : form;
}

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
    set_page_forms(dialog, archive);
    color_pages(window, dialog, archive);
}

void clear_head_marks(ArchiveDesc& archive) {
    archive.window.head.flags = archive.window.head.flags.get() & ~(HeadFlags::HasNotes | HeadFlags::MarkedForDeletion);
}

void show_new_record(DialogObject& dialog, ArchiveDesc& archive) {
    archive.window.head = RecordHead{};
    archive.window.record_id = 0;
    preset_pages(dialog, archive);
    const Item notes(dialog, "NOTE"_cc);
    notes.set_picture(no_notes_picture);
    notes.disable();
    (void)archive.handler(archive, ArchiveEvent::NewRecord, {}, dialog.data_record);
    archive.list.list_position = archive.list.list_count + 1;
    if (DialogObject* list = list_dialog(archive))
        WMItemOp(*list, "INDX"_cc, WSelect, 1, -1);
    redraw_pages(dialog, archive);
}

struct Shown {
    WindowId window;
    DialogObject* dialog;
};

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
        // buttons, at the field it reopened or at its first one.
        (void)WMSetFocusItem(dialog, refusal.item);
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
        (void)collect_record_form(archive, window, dialog);
        if (is_new && archive.list.selection)
            clear_list_selection(archive);
        saved = store_record_and_notes(archive, is_new, step);
    }
    if (saved.failed()) {
        // What was typed stays, and so does the lock: the user corrects it and saves again.
        archive.flags = flags;
        archive.window.head.flags = head_flags;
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
    archive_windows().notes_archive = &archive;
    if (archive.window.record_id != 0)
        if (const ErrorCode read = read_record_notes(archive); read.failed())
            report_error(read, "FILE"_cc);
    (void)open_layout_window(notes_member, notes_window);
}

void toggle_currency(DialogObject& dialog, ArchiveDesc& archive) {
    const bool second = !has(archive.flags, ArchiveFlags::SecondCurrency);
    archive.flags =
        second ? archive.flags | ArchiveFlags::SecondCurrency : archive.flags & ~ArchiveFlags::SecondCurrency;
    archive_windows().second_currency = second;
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
        if (!rows || FMCommitField(*rows, 0).value() <= 0)
            change_rows_page(archive, window, dialog, static_cast<RowsPageCommand>(event.b.integer()));
    } else if (event.code == "TIPO"_cc)
        change_record_type(window, dialog, archive);
    else
        return archive.handler(archive, ArchiveEvent::Item, event.b, event.code);
    return ok;
}

void key_event(const DialogEvent& event, ArchiveDesc& archive) {
    const std::int32_t key = event.b.integer();
    if (is_cancel_key(static_cast<std::uint32_t>(key)))
        cancel_record(event.window, event.dialog, archive, true);
    else if (is_ctrl_key(static_cast<std::uint32_t>(key), '=') && archive.window.edit_state == EditState::New &&
             !archive.window.template_mode)
        apply_template_button(event.window, event.dialog, archive);
    (void)archive.handler(archive, ArchiveEvent::Key, event.a, key);
}

void idle_event(const DialogEvent& event, ArchiveDesc& archive) {
    set_record_buttons(event.window, event.dialog, archive);
    const auto mask = static_cast<std::uint32_t>(to_underlying(WMGetModifiers()));
    if (mask != archive.window.modifier_mask) {
        (void)archive.handler(archive, ArchiveEvent::ModifiersChanged, {}, mask);
        archive.window.modifier_mask = mask;
    }
}

/// A row list and the scroll bar beside it, which follow each other.
struct RowList {
    FourCharCode bar;
    FourCharCode form;
    ArchiveFlags flag;
};
constexpr RowList row_lists[] = {{"VSFM"_cc, "FM02"_cc, ArchiveFlags::RowList},
                                 {"VSF2"_cc, "FM03"_cc, ArchiveFlags::SecondRowList}};

/// The standard windows hold what any archive may need: the pages of rows, their scroll bars and their page buttons
/// show only for an archive whose flags call for them.
void show_items_for_flags(DialogObject& dialog, const ArchiveDesc& archive) {
    for (const RecordPage& page : std::span(record_pages).subspan(1))
        if (!has(archive.flags, page.flag))
            Item(dialog, page.item).hide();
    for (const RowList& list : row_lists)
        Item(dialog, list.bar).show(has(archive.flags, list.flag));
    const bool paged = has(archive.flags, ArchiveFlags::PagedRows);
    Item(dialog, "SCBT"_cc).show(paged);
    Item(dialog, "PAGS"_cc).show(paged);
}

void create_window(const DialogEvent& event, ArchiveDesc& archive) {
    // Nothing that a procedure kept after the last window closed reaches this one.
    archive.window.states.clear();
    const bool second = get_selected_year_currency() == AccountCurrency::Euro;
    archive.flags =
        second ? archive.flags | ArchiveFlags::SecondCurrency : archive.flags & ~ArchiveFlags::SecondCurrency;
    archive_windows().second_currency = second;
    set_shows_second_currency(second);
    if (has(archive.flags, ArchiveFlags::PagedRows)) {
        archive.window.page_rows_allocated = 0;
        archive.window.page_count = 1;
        archive.window.current_page = 0;
        archive.window.page_rows.assign(
            static_cast<std::size_t>(rows_per_page) * std::max(archive.page_row_stride, archive.page_row_width), 0);
        archive.window.page_rows_allocated = rows_per_page;
    }
    (void)archive.handler(archive, ArchiveEvent::WindowCreated, {}, event.dialog.data_record);
    (void)archive.handler(archive, ArchiveEvent::SetPages, {}, {});
    set_page_forms(event.dialog, archive);
    show_items_for_flags(event.dialog, archive);
    archive.window.template_mode = false;
    load_record_template(archive);
}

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
    if (archive.window.edit_state == EditState::Editing)
        (void)QRMUnlock(archive.code, archive.window.record_id);
    archive.window.edit_state = EditState::None;
    archive.window.page_rows.clear();
    archive.window.page_rows_allocated = 0;
    archive.window.page_count = 1;
    archive.window.current_page = 0;
    archive.window.template_mode = false;
    archive.window.saved_title.clear();
    free_record_template(archive);
    if (archive_windows().active_archive == archive.code)
        archive_windows().active_archive = FourCharCode::None;
    if ((program_prefs().window_options.get() & list_to_front) != 0 && archive.list_window > 0)
        (void)SHMemberSend(archive.list_window, MemberMessage::ToFront);
    archive.window.states.clear();
}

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
    if (command < to_underlying(RecordCommand::New) || command > to_underlying(RecordCommand::NewFromTemplate))
        return SHMemberCallClassProc(member, message, a, b);
    ArchiveDesc* archive = b.get_if<ArchiveDesc>();
    if (!archive)
        for (const std::shared_ptr<ArchiveDesc>& candidate : session().archives)
            if (candidate && candidate->record_window == member)
                archive = candidate.get();
    if (archive)
        run_record_command(*archive, static_cast<RecordCommand>(command), a.is_integer() ? a.integer() : 0);
    return 1;
}

void choose_record_type(ArchiveDesc& archive, int type) {
    const Shown shown = record_window_of(archive);
    if (!shown.dialog)
        return;
    WMItemOp(*shown.dialog, "TIPO"_cc, WSet, {}, type);
    change_record_type(shown.window, *shown.dialog, archive);
}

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
    if (type > 0 && type != archive.record_type) {
        (void)archive.handler(archive, ArchiveEvent::TypeChanged, type, {});
        archive.record_type = type;
        change_record_pages(window, dialog, archive);
    }
    preset_pages(dialog, archive);
    if (has(archive.flags, ArchiveFlags::PagedRows)) {
        archive.window.page_count = (archive.window.rows_in_use - 1) / rows_per_page + 1;
        if (archive.window.page_count < 1)
            archive.window.page_count = 1;
        if (!prepare_page_rows(archive, archive.window.page_count))
            return ER_NO_MEMORY;
        if (archive.window.rows_allocated < archive.window.page_rows_allocated) {
            archive.window.rows.resize(static_cast<std::size_t>(archive.window.page_rows_allocated) *
                                       std::max(archive.row_sizes[0], 1));
            archive.window.rows_allocated = archive.window.page_rows_allocated;
        }
    }
    const ErrorCode shown = show_record_form(archive, window, dialog);
    if (has(archive.flags, ArchiveFlags::PagedRows))
        load_rows_page(archive, window, dialog, true);
    ArchiveWindowsState& state = archive_windows();
    state.shown_record_id = archive.window.record_id;
    state.shown_rows_read = archive.window.rows_in_use;
    state.shown_rows_declared = archive.window.head.row_count.get();
    state.shown_archive = archive.code;
    return shown;
}

ErrorCode save_archive_form(WindowId window, DialogObject& dialog, FourCharCode code,
                            std::vector<ErrorCode>* warnings) {
    ArchiveDesc* archive = find_archive_desc(code);
    if (!archive)
        return ER_NO_ARCHIVE_DESC;
    TRY(collect_record_form(*archive, window, dialog));
    return write_archive_record(*archive, archive->window.record_id == 0, archive->window.record_id,
                                WriteMode::Procedure, NumberChoice::Next, warnings);
}

void duplicate_record(ArchiveDesc& archive, WindowId window, DialogObject& dialog) {
    (void)end_record_edit(window, dialog, archive, true);
    copy_record_to_form(archive, dialog);
    archive.window.record_id = 0;
    (void)archive.handler(archive, ArchiveEvent::Duplicated, {}, {});
    archive.flags = archive.flags | ArchiveFlags::ChangedBySubDialog | ArchiveFlags::UnsavedDuplicate;
    archive.flags = archive.flags & ~ArchiveFlags::NotesChanged;
    archive.window.notes.clear();
    redraw_pages(dialog, archive);
    clear_head_marks(archive);
    begin_record_edit(window, dialog, archive);
}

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
                archive_windows().second_currency = has(archive.flags, ArchiveFlags::SecondCurrency);
                set_shows_second_currency(archive_windows().second_currency);
            }
            return ok;
        case WIdle: idle_event(event, archive); return ok;
        case WCloseRequest:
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
    procedures.add_member_proc(9, "run_record_command", [](int member, MemberMessage message, Arg a, Arg b) {
        return run_record_command(member, message, a, b);
    });
    procedures.add_window_proc(41, "archive_window_proc", archive_window_proc);
}
