#include "app/archives/tables/users_table.h"

#include "app/archives/archive_commands.h"
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/column_chooser.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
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

namespace {

constexpr int all_rights = 15;
constexpr int rights_slots = 256;
constexpr FourCharCode settings_form = "FM01"_cc;
constexpr FourCharCode company_setting = "AZIE"_cc;
/// A name that begins so belongs to a user whose rights nobody edits; the password still changes.
constexpr char special_user_mark = '*';

/// The control lists of the users' window: the rights shown for the archives' or the commands' row, and the rights
/// offered or dimmed until the record is taken for editing.
constexpr int rights_group_controls = 12300;
constexpr int rights_editing_controls = 12301;
enum RightsGroup { archive_rights = 1, command_rights = 2 };
enum RightsEditing { rights_dimmed = 1, rights_offered = 2 };

struct ActionRow {
    std::string text;
    FourCharCode code = FourCharCode::None;
    int mask = all_rights;
};

struct FieldRow {
    std::string name;
    FourCharCode code = FourCharCode::None;
    std::uint32_t access = static_cast<std::uint32_t>(FieldAccess::Standard);
};

/// What the open record window of the users works with, from its creation to its closing.
struct UsersWindow {
    std::vector<ActionRow> actions;
    std::vector<FieldRow> fields;
    FourCharCode current = FourCharCode::None;
    int default_company = 0;
    bool special_user = false;
    /// "Cambia Parola Chiave..." was given an empty password: the stored one goes with the save.
    bool remove_password = false;
    /// The settings of the user shown before a new one, which only a copy of that user takes.
    ByteVector previous_settings;
    /// The settings of the user a copy was made from: the record window drops a copy's notes, which for a user are
    /// the hidden fields and the company, so they come back before anything reads them.
    std::optional<ByteVector> copied_settings;
};

/// The settings list of the record shown, as the notes hold it.
ByteVector& settings_notes(ArchiveDesc& archive, UsersWindow& window) {
    if (window.copied_settings) {
        archive.notes = std::move(*window.copied_settings);
        window.copied_settings.reset();
    }
    return archive.notes;
}

std::optional<UsersWindow>& users_window() {
    static std::optional<UsersWindow> window;
    return window;
}

DialogObject* users_dialog() { return table_window_slot("TBPU"_cc).dialog; }

UserSetting make_setting(FourCharCode code, FourCharCode field, std::uint32_t value) {
    UserSetting setting{};
    setting.code = code;
    setting.flags = static_cast<std::uint32_t>(settings_form);
    setting.sub_code = field;
    setting.value = value;
    return setting;
}

UsersRecordData& window_data(DialogObject& dialog) { return dialog.data<UsersRecordData>(); }

/// The item's value, as the window's data record holds it once the item has put it there.
UInt32* value_slot(DialogObject& dialog, FourCharCode item) {
    UsersRecordData& data = window_data(dialog);
    switch (item) {
        case "AOPT"_cc: return &data.aopt;
        case "BOPT"_cc: return &data.bopt;
        case "FOPT"_cc: return &data.fopt;
        default: return nullptr;
    }
}

int selected_row(DialogObject& dialog, FourCharCode list) {
    WMItemOp(dialog, list, WGet);
    const UsersRecordData& data = window_data(dialog);
    return (list == "ACTL"_cc ? data.actl : data.fiel).selected_row.get();
}

std::uint32_t item_value(DialogObject& dialog, FourCharCode item) {
    WMItemOp(dialog, item, WGet);
    const UInt32* slot = value_slot(dialog, item);
    return slot ? slot->get() : 0;
}

void set_item_value(DialogObject& dialog, FourCharCode item, std::uint32_t value) {
    if (UInt32* slot = value_slot(dialog, item)) {
        *slot = value;
        Item(dialog, item).load();
    }
}

/// The code a row's right is checked under: the archive a table's command opens, else the command.
FourCharCode right_code(FourCharCode command) {
    const std::optional<ArchiveCommand> opens = find_archive_command(command);
    return opens ? opens->archive : command;
}

void build_action_list(UsersWindow& window) {
    window.actions.clear();
    window.fields.clear();
    const ListRef& actions = data_dictionary().actions;
    if (actions.block.empty())
        return;
    const int count = TXListRefCount(actions).value();
    FourCharCode previous = FourCharCode::None;
    for (int number = 1; number <= count; ++number) {
        ActionRow row;
        ResourceId id{};
        if (TXListRefGetText(actions, number, row.text).failed())
            break;
        row.code = TXListRefGetId(actions, number, id).succeeded()
                       ? right_code(FourCharCode(static_cast<std::uint32_t>(id.value())))
                       : previous;
        previous = row.code;
        window.actions.push_back(std::move(row));
    }
}

ListRowProc action_rows() {
    return [](ListCall& call) {
        const auto& window = users_window();
        if (window && call.selector == ListSelector::Row && call.row >= 1 &&
            call.row <= static_cast<int>(window->actions.size()))
            call.text = window->actions[static_cast<std::size_t>(call.row - 1)].text;
        return ListAnswer::DrawText;
    };
}

ListRowProc field_rows() {
    return [](ListCall& call) {
        const auto& window = users_window();
        if (window && call.selector == ListSelector::Row && call.row >= 1 &&
            call.row <= static_cast<int>(window->fields.size())) {
            const FieldRow& row = window->fields[static_cast<std::size_t>(call.row - 1)];
            static constexpr const char* marks[] = {"", "", " (solo consultazione)", " (nascosto)"};
            call.text = row.name + marks[std::min<std::uint32_t>(row.access, 3)];
        }
        return ListAnswer::DrawText;
    };
}

void show_rows(DialogObject& dialog, FourCharCode list, std::size_t count, int selected) {
    Item(dialog, list).set(static_cast<std::int32_t>(count));
    Item(dialog, list).select(std::clamp(selected, 0, static_cast<int>(count)));
    Item(dialog, list).redraw();
}

/// The field values shown for the current archive take the place of its entries in the list.
void store_field_access_settings(UsersWindow& window, std::vector<UserSetting>& settings) {
    if (window.current == FourCharCode::None || !find_archive_desc(window.current))
        return;
    std::erase_if(settings, [&](const UserSetting& entry) { return entry.code.get() == window.current; });
    for (const FieldRow& row : window.fields)
        if (row.access != static_cast<std::uint32_t>(FieldAccess::Standard))
            settings.push_back(make_setting(window.current, row.code, row.access));
}

void show_field_access(DialogObject& dialog, UsersWindow& window) {
    const int row = selected_row(dialog, "FIEL"_cc);
    if (row < 1 || row > static_cast<int>(window.fields.size()))
        return;
    set_item_value(dialog, "FOPT"_cc,
                   mask_of(static_cast<int>(window.fields[static_cast<std::size_t>(row - 1)].access)));
}

void fill_field_rows(UsersWindow& window, FourCharCode archive, std::span<const UserSetting> settings) {
    window.fields.clear();
    const std::optional<ArchiveLayout> layout = load_archive_layout(archive);
    if (!layout)
        return;
    (void)walk_dictionary_fields(
        layout->layout(), [&](const FormField& entry, const DictionaryPath&, FieldFormat, std::string_view title) {
            const FourCharCode code = entry.id.get();
            window.fields.push_back({std::string(title), code, get_field_access_setting(settings, archive, code)});
            return 1;
        });
}

/// A disabled item stays hidden when its group is shown, so the rights are shown while enabled and dimmed again after:
/// those of a user not yet taken for editing are seen all the same.
void show_rights_group(DialogObject& dialog, RightsGroup group) {
    constexpr FourCharCode rights[] = {"AOPT"_cc, "FOPT"_cc, "BOPT"_cc};
    std::vector<FourCharCode> dimmed;
    for (const FourCharCode code : rights)
        if (const DialogItem* item = dialog.find(code); item && item->is_disabled()) {
            dimmed.push_back(code);
            Item(dialog, code).enable();
        }
    WMApplyControlList(dialog, rights_group_controls, group);
    for (const FourCharCode code : dimmed)
        Item(dialog, code).disable();
}

void show_action_access(DialogObject& dialog, UsersWindow& window, std::vector<UserSetting>& settings) {
    const int row = selected_row(dialog, "ACTL"_cc);
    if (row < 1 || row > static_cast<int>(window.actions.size()))
        return;
    store_field_access_settings(window, settings);
    const ActionRow& action = window.actions[static_cast<std::size_t>(row - 1)];
    window.current = action.code;
    if (!find_archive_desc(action.code)) {
        show_rights_group(dialog, command_rights);
        set_item_value(dialog, "BOPT"_cc, static_cast<std::uint32_t>(action.mask & 1));
        return;
    }
    show_rights_group(dialog, archive_rights);
    set_item_value(dialog, "AOPT"_cc, static_cast<std::uint32_t>(action.mask));
    fill_field_rows(window, action.code, settings);
    show_rows(dialog, "FIEL"_cc, window.fields.size(), window.fields.empty() ? 0 : 1);
    show_field_access(dialog, window);
}

void show_action_access(ArchiveDesc& archive) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return;
    std::vector<UserSetting> settings = user_settings_from_notes(settings_notes(archive, *window));
    show_action_access(*dialog, *window, settings);
    archive.notes = notes_from_user_settings(settings);
}

void load_action_masks(UsersWindow& window, const TBPURecord& user) {
    for (ActionRow& row : window.actions)
        row.mask = all_rights;
    std::vector<bool> taken(window.actions.size());
    for (int i = 0; i < rights_slots; ++i) {
        const FourCharCode code = user.right_codes[i].get();
        if (code == FourCharCode::None)
            break;
        for (std::size_t row = 0; row < window.actions.size(); ++row)
            if (window.actions[row].code == code) {
                // The first entry of a code is the one that counts.
                if (!taken[row])
                    window.actions[row].mask = static_cast<int>(user.right_masks[i].get()) & all_rights;
                taken[row] = true;
                break;
            }
    }
}

TBPURecord user_of(const ArchiveDesc& archive) {
    TBPURecord user{};
    std::memcpy(&user, archive.record.data(), std::min(sizeof user, archive.record.size()));
    return user;
}

void enable_rights(ArchiveDesc& archive, DialogObject& dialog, const UsersWindow& window) {
    // The first user's name is the one the administrator logs in with.
    const bool first_user = archive.record_id != 0 && user_of(archive).head.number.get() == 1;
    set_field_options(dialog, "FM01"_cc, "PUUT"_cc, SlotFlags::Protected, first_user);
    // Taking another user's rights would edit those of a user whose rights nobody edits.
    set_field_options(dialog, "FM01"_cc, "COPY"_cc, SlotFlags::Protected, window.special_user);
    if (!window.special_user) {
        WMApplyControlList(dialog, rights_editing_controls, rights_offered);
        return;
    }
    WMApplyControlList(dialog, rights_editing_controls, rights_dimmed);
    Item(dialog, "xbut"_cc).enable();
}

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
        archive.notes = std::move(window->previous_settings);
    else if (event == ArchiveEvent::Load && !has(archive.flags, ArchiveFlags::NotesChanged)) {
        GrowBuffer notes(0);
        if (read_notes_by_number("TBPU"_cc, static_cast<std::int32_t>(user.head.number.get()), notes).succeeded())
            archive.notes.assign(std::as_const(notes).bytes().begin(), std::as_const(notes).bytes().end());
        else
            archive.notes.clear();
    }
    window->default_company = get_default_company_setting(user_settings_from_notes(archive.notes));
    WMItemOp(*dialog, "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "AZIE"_cc,
             static_cast<std::int16_t>(window->default_company));
    show_action_access(archive);
    return ok;
}

ErrorCode collect_user(ArchiveDesc& archive) {
    auto& window = users_window();
    if (!window || archive.record.size() < sizeof(TBPURecord))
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
    std::memcpy(archive.record.data(), &user, sizeof user);
    // A password typed after an empty one was asked for is the one the user wants.
    if (!user.password.is_blank())
        window->remove_password = false;
    return ok;
}

ErrorCode before_save(ArchiveDesc& archive) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return ok;
    std::vector<UserSetting> settings = user_settings_from_notes(settings_notes(archive, *window));
    store_field_access_settings(*window, settings);
    put_user_setting(
        settings, make_setting(company_setting, company_setting, static_cast<std::uint32_t>(window->default_company)));
    archive.notes = notes_from_user_settings(settings);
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

ErrorCode item_event(ArchiveDesc& archive, Arg value, FourCharCode item) {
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
            const int mask = value.integer() == 1 ? all_rights : 0;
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
ErrorCode before_delete(ArchiveDesc&, RecordId id) {
    if (id == session().user_id)
        return msg::user_not_deletable;
    TBPURecord user{};
    if (QRMGetRecordFromRecID("TBPU"_cc, id, writable_bytes_of(user)).failed())
        return ok;
    if (user.head.number.get() == 1 || user.head.number.get() == session().user.head.number.get())
        return msg::user_not_deletable;
    return ok;
}

ErrorCode saved(ArchiveDesc& archive, bool is_new) {
    auto& window = users_window();
    if (!window || !window->remove_password)
        return ok;
    window->remove_password = false;
    // A user just added has no stored password to take away.
    if (is_new)
        return ok;
    // The record is stored already; the user must learn that the old password still opens it.
    const ErrorCode removed = set_password(archive.record_id, {});
    if (removed.failed())
        report_error(removed, "PUKW"_cc);
    return removed;
}

/// A copy is a new user with the rights, hidden fields and company of the user it was made from, and no password
/// until one is given.
void start_copy(ArchiveDesc& archive) {
    if (auto& window = users_window()) {
        window->remove_password = false;
        window->copied_settings = archive.notes;
    }
}

ErrorCode users_events(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    switch (event) {
        case ArchiveEvent::WindowCreated: {
            users_window().emplace();
            build_action_list(*users_window());
            if (DialogObject* dialog = users_dialog()) {
                WMSetListRowProc(*dialog, "ACTL"_cc, action_rows());
                WMSetListRowProc(*dialog, "FIEL"_cc, field_rows());
            }
            return ok;
        }
        case ArchiveEvent::NewRecord:
            if (DialogObject* dialog = users_dialog(); dialog && users_window()) {
                users_window()->special_user = false;
                users_window()->default_company = 0;
                // A new user has no settings of its own yet; a copy takes back those of the user it copies.
                users_window()->previous_settings = std::move(archive.notes);
                archive.notes.clear();
                set_field_options(*dialog, "FM01"_cc, "COPY"_cc, SlotFlags::Protected, false);
                WMApplyControlList(*dialog, rights_editing_controls, rights_offered);
                show_action_access(archive);
            }
            return ok;
        case ArchiveEvent::Reset: return reset_users(archive);
        case ArchiveEvent::Item: return item_event(archive, first, second.code());
        case ArchiveEvent::WindowClosing: users_window().reset(); return ok;
        case ArchiveEvent::EditStarted:
            if (DialogObject* dialog = users_dialog(); dialog && users_window())
                enable_rights(archive, *dialog, *users_window());
            return ok;
        case ArchiveEvent::BeforeSave: return before_save(archive);
        case ArchiveEvent::BeforeDelete: return before_delete(archive, second.as<RecordId>());
        case ArchiveEvent::Saved: return saved(archive, first.integer() == 1);
        case ArchiveEvent::Duplicated: start_copy(archive); return ok;
        default: return ok;
    }
}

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
    archive->notes = ByteVector(std::as_const(notes).bytes().begin(), std::as_const(notes).bytes().end());
    window->current = FourCharCode::None;
    window->default_company = get_default_company_setting(user_settings_from_notes(archive->notes));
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

std::uint32_t get_field_access_setting(std::span<const UserSetting> settings, FourCharCode archive,
                                       FourCharCode field) {
    for (const UserSetting& entry : settings)
        if (entry.code.get() == archive && entry.sub_code.get() == field)
            return entry.value.get();
    return static_cast<std::uint32_t>(FieldAccess::Standard);
}

int get_default_company_setting(std::span<const UserSetting> settings) {
    for (const UserSetting& entry : settings)
        if (entry.code.get() == company_setting && entry.sub_code.get() == company_setting)
            return static_cast<int>(entry.value.get());
    return 0;
}

void put_user_setting(std::vector<UserSetting>& settings, const UserSetting& entry) {
    bool matched = false;
    for (UserSetting& other : settings)
        if (other.code.get() == entry.code.get() && other.flags.get() == entry.flags.get() &&
            other.sub_code.get() == entry.sub_code.get()) {
            other.value = entry.value.get();
            matched = true;
        }
    if (!matched)
        settings.push_back(entry);
}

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
    register_table_events("TBPU"_cc, users_events);
    register_users_print();
}
