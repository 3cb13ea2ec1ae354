#include "app/archives/tables/users_table.h"

#include "app/archives/archive_commands.h"
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/column_chooser.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables/users_rights.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/shell/user_login.h"
#include "database/qrm.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/ui/controls/list_control.h"
#include "framework/ui/dialogs/data_record.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/members/member_defs.h"
#include "records/core/cmmn.h"
#include "records/core/tbpu.h"
#include "resources/tables/users.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

using namespace users_rights;

namespace {

ErrorCode reset_users(ArchiveDesc&) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return ok;
    for (ActionRow& row : window->actions)
        row.mask = all_rights;
    window->current = FourCharCode::None;
    window->remove_password = false;
    window->copied_settings.reset();
    show_rows(*dialog, "ACTL"_cc, window->actions.size(), window->actions.empty() ? 0 : 1);
    WMApplyControlList(*dialog, rights_editing_controls, rights_dimmed);
    return ok;
}

ErrorCode load_user(ArchiveDesc& archive, ArchiveEvent event) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return ok;
    const TBPURecord user = user_of(archive);
    window->special_user = user.name.view().starts_with(special_user_mark);
    load_action_masks(*window, user);
    if (event == ArchiveEvent::Duplicated)
        archive.window.notes = std::move(window->previous_settings);
    else if (event == ArchiveEvent::Load && !has(archive.flags, ArchiveFlags::NotesChanged)) {
        GrowBuffer notes(0);
        if (read_notes_by_number("TBPU"_cc, static_cast<std::int32_t>(user.head.number.get()), notes).succeeded())
            archive.window.notes.assign(std::as_const(notes).bytes().begin(), std::as_const(notes).bytes().end());
        else
            archive.window.notes.clear();
    }
    window->default_company = get_default_company_setting(user_settings_from_notes(archive.window.notes));
    WMItemOp(*dialog, "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "AZIE"_cc,
             static_cast<std::int16_t>(window->default_company));
    show_action_access(archive);
    return ok;
}

ErrorCode collect_user(ArchiveDesc& archive) {
    auto& window = users_window();
    if (!window || archive.window.record.size() < sizeof(TBPURecord))
        return ok;
    TBPURecord user = user_of(archive);
    const std::size_t rows = std::min<std::size_t>(window->actions.size(), rights_slots);
    for (std::size_t i = 0; i < rows; ++i) {
        user.right_codes[i] = window->actions[i].code;
        user.right_masks[i] = static_cast<UserRights>(window->actions[i].mask);
    }
    for (std::size_t i = rows; i < rights_slots; ++i) {
        user.right_codes[i] = FourCharCode::None;
        user.right_masks[i] = static_cast<UserRights>(0);
    }
    user.head.flags = user.head.flags.get() & ~TBPURecord::enciphered_password;
    std::memcpy(archive.window.record.data(), &user, sizeof user);
    // A password typed after an empty one was asked for is the one the user wants.
    if (!user.password.is_blank())
        window->remove_password = false;
    return ok;
}

ErrorCode check_before_save(ArchiveDesc& archive) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return ok;
    std::vector<UserSetting> settings = user_settings_from_notes(settings_notes(archive, *window));
    store_field_access_settings(*window, settings);
    put_user_setting(
        settings, make_setting(company_setting, company_setting, static_cast<std::uint32_t>(window->default_company)));
    archive.window.notes = notes_from_user_settings(settings);
    archive.flags = archive.flags | ArchiveFlags::NotesChanged;
    return ok;
}

void set_action_mask(ArchiveDesc& archive, DialogObject& dialog, UsersWindow& window, int mask) {
    const int row = selected_row(dialog, "ACTL"_cc);
    if (row >= 1 && row <= static_cast<int>(window.actions.size()))
        window.actions[static_cast<std::size_t>(row - 1)].mask = mask & all_rights;
    archive.flags = archive.flags | ArchiveFlags::NotesChanged;
}

int access_of_choice(std::uint32_t mask) {
    for (int value = 1; value <= 3; ++value)
        if (mask == mask_of(value))
            return value;
    return 1;
}

/// "Cambia Parola Chiave...": the new password goes into the field, an empty one takes the stored one away at the
/// save.
void change_user_password(ArchiveDesc& archive, DialogObject& dialog, UsersWindow& window) {
    Item(dialog, "FM01"_cc).end_accept();
    std::string typed;
    if (run_new_password_form(typed) == 0) {
        Text<16> password(typed);
        WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "PUKW"_cc, password);
        window.remove_password = typed.empty();
        archive.flags = archive.flags | ArchiveFlags::ChangedBySubDialog;
        std::fill(typed.begin(), typed.end(), '\0');
    }
    Item(dialog, "FM01"_cc).accept(1);
}

ErrorCode item_event(ArchiveDesc& archive, int value, FourCharCode item) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return ok;
    switch (item) {
        case "FIEL"_cc: show_field_access(*dialog, *window); break;
        case "ACTL"_cc: show_action_access(archive); break;
        case "AOPT"_cc:
            set_action_mask(archive, *dialog, *window, static_cast<int>(item_value(*dialog, "AOPT"_cc)));
            break;
        case "BOPT"_cc:
            set_action_mask(archive, *dialog, *window, static_cast<int>(item_value(*dialog, "BOPT"_cc) & 1));
            break;
        case "FOPT"_cc: {
            const int row = selected_row(*dialog, "FIEL"_cc);
            if (row >= 1 && row <= static_cast<int>(window->fields.size())) {
                window->fields[static_cast<std::size_t>(row - 1)].access =
                    static_cast<std::uint32_t>(access_of_choice(item_value(*dialog, "FOPT"_cc)));
                Item(*dialog, "FIEL"_cc).redraw();
            }
            archive.flags = archive.flags | ArchiveFlags::NotesChanged;
            break;
        }
        case "xbu1"_cc: {
            const int mask = value == 1 ? all_rights : 0;
            for (ActionRow& row : window->actions)
                row.mask = mask;
            set_item_value(*dialog, "AOPT"_cc, static_cast<std::uint32_t>(mask));
            set_item_value(*dialog, "BOPT"_cc, static_cast<std::uint32_t>(mask & 1));
            archive.flags = archive.flags | ArchiveFlags::NotesChanged;
            break;
        }
        case "xbut"_cc: change_user_password(archive, *dialog, *window); break;
        default: break;
    }
    return ok;
}

/// The first user, who administers the others, and the one at the keyboard stay.
ErrorCode check_before_delete(RecordId id) {
    if (id == session().user_id)
        return msg::user_not_deletable;
    TBPURecord user{};
    if (QRMGetRecordFromRecID("TBPU"_cc, id, writable_bytes_of(user)).failed())
        return ok;
    if (user.head.number.get() == 1 || user.head.number.get() == session().user.head.number.get())
        return msg::user_not_deletable;
    return ok;
}

ErrorCode user_saved(ArchiveDesc& archive, bool is_new) {
    auto& window = users_window();
    if (!window || !window->remove_password)
        return ok;
    window->remove_password = false;
    // A user just added has no stored password to take away.
    if (is_new)
        return ok;
    // The record is stored already; the user must learn that the old password still opens it.
    const ErrorCode removed = set_password(archive.window.record_id, {});
    if (removed.failed())
        report_error(removed, "PUKW"_cc);
    return removed;
}

/// A copy is a new user with the rights, hidden fields and company of the user it was made from, and no password
/// until one is given.
void start_copy(ArchiveDesc& archive) {
    if (auto& window = users_window()) {
        window->remove_password = false;
        window->copied_settings = archive.window.notes;
    }
}

class UsersEvents : public ArchiveSelectors {
public:
    ErrorCode window_created(ArchiveDesc&, ByteSpan) override {
        users_window().emplace();
        build_action_list(*users_window());
        if (DialogObject* dialog = users_dialog()) {
            WMSetListRowProc(*dialog, "ACTL"_cc, action_rows());
            WMSetListRowProc(*dialog, "FIEL"_cc, field_rows());
        }
        return ok;
    }
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        if (DialogObject* dialog = users_dialog(); dialog && users_window()) {
            users_window()->special_user = false;
            users_window()->default_company = 0;
            // A new user has no settings of its own yet; a copy takes back those of the user it copies.
            users_window()->previous_settings = std::move(archive.window.notes);
            archive.window.notes.clear();
            set_field_options(*dialog, "FM01"_cc, "COPY"_cc, SlotFlags::Protected, false);
            WMApplyControlList(*dialog, rights_editing_controls, rights_offered);
            show_action_access(archive);
        }
        return ok;
    }
    ErrorCode reset(ArchiveDesc& archive) override { return reset_users(archive); }
    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        return item_event(archive, value, item);
    }
    ErrorCode window_closing(ArchiveDesc&) override {
        users_window().reset();
        return ok;
    }
    ErrorCode edit_started(ArchiveDesc& archive) override {
        if (DialogObject* dialog = users_dialog(); dialog && users_window())
            enable_rights(archive, *dialog, *users_window());
        return ok;
    }
    ErrorCode before_save(ArchiveDesc& archive) override { return check_before_save(archive); }
    ErrorCode before_delete(ArchiveDesc&, RecordId id) override { return check_before_delete(id); }
    ErrorCode saved(ArchiveDesc& archive, bool inserted) override { return user_saved(archive, inserted); }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        start_copy(archive);
        return ok;
    }
};

/// The rights of user n, and the field values of the archive shown, as they are stored for that user.
void copy_rights_of(FieldCall& call, std::int32_t number) {
    TBPURecord model{};
    RecordId id = 0;
    if (QRMGetRecDataFromKey("TBPU"_cc, 1, bytes_of(number), writable_bytes_of(model), id).failed())
        return;
    ArchiveDesc* archive = find_archive_desc("TBPU"_cc);
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!archive || !dialog || !window)
        return;
    load_action_masks(*window, model);
    GrowBuffer notes(0);
    (void)read_notes_by_number("TBPU"_cc, number, notes);
    // The field settings of the model replace the user's own, with its company.
    archive->window.notes = ByteVector(std::as_const(notes).bytes().begin(), std::as_const(notes).bytes().end());
    window->current = FourCharCode::None;
    window->default_company = get_default_company_setting(user_settings_from_notes(archive->window.notes));
    (void)FMSetFieldAndUpdate(call.view, "AZIE"_cc, static_cast<std::int16_t>(window->default_company));
    archive->flags = archive->flags | ArchiveFlags::NotesChanged;
    show_action_access(*archive);
}

std::int32_t typed_number(FieldCall& call, FourCharCode field) {
    std::int32_t value = 0;
    (void)call.view.get_field(field, writable_bytes_of(value));
    return value;
}

void refresh_user_form(FieldCall& call) {
    auto& window = users_window();
    if (get_record_state("TBPU"_cc) != record_state::stored) {
        CommonData common{};
        if (QRMUpdate_Local_CmmnData(common).succeeded())
            (void)FMSetFieldAndUpdate(call.view, "PUNI"_cc, static_cast<std::int32_t>(common.last_user.get() + 1));
    }
    const std::int32_t number = typed_number(call, "PUNI"_cc);
    (void)call.view.set_field_options("PUUT"_cc, SlotFlags::Protected, number == 1);
    (void)call.view.update_field("PUUT"_cc);
    if (window)
        (void)FMSetFieldAndUpdate(call.view, "AZIE"_cc, static_cast<std::int16_t>(window->default_company));
}

} // namespace

ErrorCode users_field_proc(FieldCall& call) {
    switch (call.n) {
        case field_event::reformatted: refresh_user_form(call); return ok;
        case field_event::leaving:
        case field_event::selection: return save_table_form("TBPU"_cc);
        default: break;
    }
    if (call.code == "AZIE"_cc) {
        if (auto& window = users_window())
            window->default_company = typed_number(call, "AZIE"_cc);
    } else if (call.code == "COPY"_cc) {
        const auto& window = users_window();
        if (const std::int32_t number = typed_number(call, "COPY"_cc); number > 0 && window && !window->special_user)
            copy_rights_of(call, number);
    }
    return ok;
}

void register_users_table() {
    // The record window shows the rights beside the user's form: its items are those of layouts::users_record.
    declare_archive(table_declaration("TBPU"_cc));
    register_table_field_proc("TBPU"_cc, 0, users_field_proc);
    register_table_record_moves("TBPU"_cc, {.load = load_user, .collect = collect_user});
    register_table_events("TBPU"_cc, std::make_shared<UsersEvents>());
    register_users_print();
}
