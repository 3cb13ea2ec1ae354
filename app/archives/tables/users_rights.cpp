// The rights lists of the users' record window: which archives, commands and fields a user may reach, as the window
// shows and edits them and as the user's record and settings store them.
#include "app/archives/tables/users_rights.h"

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

namespace users_rights {

// Copied settings replace the window's notes once: they are moved in and the optional is reset, so
// later calls return the notes as edited since. The reference points into the archive's window.
ByteVector& settings_notes(ArchiveDesc& archive, UsersWindow& window) {
    if (window.copied_settings) {
        archive.window.notes = std::move(*window.copied_settings);
        window.copied_settings.reset();
    }
    return archive.window.notes;
}

// The optional is kept as window state of the users' archive; callers test it before use, as it
// can be empty.
std::optional<UsersWindow>& users_window() {
    return window_state<std::optional<UsersWindow>>(described_archive("TBPU"_cc));
}

DialogObject* users_dialog() { return table_window_slot("TBPU"_cc).dialog; }

// Gives the entry the settings_form flags, which are part of what put_user_setting matches on.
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

// WGet has to come first: it makes the item put its present value into the data record that is
// read next. Any list other than ACTL is answered from the field list.
int selected_row(DialogObject& dialog, FourCharCode list) {
    WMItemOp(dialog, list, WGet);
    const UsersRecordData& data = window_data(dialog);
    return (list == "ACTL"_cc ? data.actl : data.fiel).selected_row.get();
}

// An item without a slot in value_slot gives 0, the same as an item whose value is 0.
std::uint32_t item_value(DialogObject& dialog, FourCharCode item) {
    WMItemOp(dialog, item, WGet);
    const UInt32* slot = value_slot(dialog, item);
    return slot ? slot->get() : 0;
}

// Writes the data record first and then has the item load from it; the opposite order would show
// the old value.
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

// Rebuilds the rows from the dictionary's action list, numbered from 1. The field rows go too, as
// they belong to a row of the old list.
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
        // A line without an id of its own takes the code of the line above, so a selection there
        // leads to the same archive or command. A first line without one gets None.
        row.code = TXListRefGetId(actions, number, id).succeeded()
                       ? right_code(FourCharCode(static_cast<std::uint32_t>(id.value())))
                       : previous;
        previous = row.code;
        window.actions.push_back(std::move(row));
    }
}

ListRowProc action_rows() {
    // The window state is looked up on each call instead of being captured, so the procedure draws
    // no text once the state is gone. List rows count from 1 and the vector from 0.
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
            // Access values index the marks: 0 and 1 add nothing, 2 adds the read-only mark, and 3
            // or more the hidden one, since the index is capped at 3.
            call.text = row.name + marks[std::min<std::uint32_t>(row.access, 3)];
        }
        return ListAnswer::DrawText;
    };
}

void show_rows(DialogObject& dialog, FourCharCode list, std::size_t count, int selected) {
    Item(dialog, list).set(static_cast<std::int32_t>(count));
    // Keeps the selection within the rows: with a count of 0 it becomes 0, and a selection of 9
    // among 4 rows becomes 4.
    Item(dialog, list).select(std::clamp(selected, 0, static_cast<int>(count)));
    Item(dialog, list).redraw();
}

// Replaces all entries of the current archive with what its field rows now say. It must run before
// window.current changes or the rows are refilled, or the edits would be lost or stored under
// another archive.
void store_field_access_settings(UsersWindow& window, std::vector<UserSetting>& settings) {
    // After a command is selected the rows of the last archive remain in window.fields; the
    // current code is then no archive, so they are not stored again.
    if (window.current == FourCharCode::None || !find_archive_desc(window.current))
        return;
    std::erase_if(settings, [&](const UserSetting& entry) { return entry.code.get() == window.current; });
    // Standard is left out because get_field_access_setting answers it for a missing entry.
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

// Lists the archive's dictionary fields with the access found in the settings. The old rows are
// cleared first, so an archive whose layout cannot be loaded shows an empty list.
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
            // Only items found disabled are remembered, so those already enabled are not dimmed at
            // the end.
            dimmed.push_back(code);
            Item(dialog, code).enable();
        }
    WMApplyControlList(dialog, rights_group_controls, group);
    for (const FourCharCode code : dimmed)
        Item(dialog, code).disable();
}

// Moves the window from one action row to another: the field accesses of the row being left go
// into the settings, then the new row's rights are shown. A command shows one switch, an archive
// its operations and its fields.
void show_action_access(DialogObject& dialog, UsersWindow& window, std::vector<UserSetting>& settings) {
    const int row = selected_row(dialog, "ACTL"_cc);
    if (row < 1 || row > static_cast<int>(window.actions.size()))
        return;
    // Comes before current is changed, and before the fields are read back below. Selecting the
    // same archive again therefore shows the accesses just edited.
    store_field_access_settings(window, settings);
    const ActionRow& action = window.actions[static_cast<std::size_t>(row - 1)];
    window.current = action.code;
    if (!find_archive_desc(action.code)) {
        show_rights_group(dialog, command_rights);
        // A command has a single right, bit 1 of its mask: 15 & 1 shows it as enabled.
        set_item_value(dialog, "BOPT"_cc, static_cast<std::uint32_t>(action.mask & 1));
        return;
    }
    show_rights_group(dialog, archive_rights);
    set_item_value(dialog, "AOPT"_cc, static_cast<std::uint32_t>(action.mask));
    fill_field_rows(window, action.code, settings);
    // Selects the first field when there is one, so that show_field_access has a row to show; with
    // no fields it returns without touching the item.
    show_rows(dialog, "FIEL"_cc, window.fields.size(), window.fields.empty() ? 0 : 1);
    show_field_access(dialog, window);
}

void show_action_access(ArchiveDesc& archive) {
    DialogObject* dialog = users_dialog();
    auto& window = users_window();
    if (!dialog || !window)
        return;
    // The notes are unpacked into a list, edited there and packed again below. Going through
    // settings_notes means that settings copied from another user are taken up here if still
    // waiting.
    std::vector<UserSetting> settings = user_settings_from_notes(settings_notes(archive, *window));
    show_action_access(*dialog, *window, settings);
    archive.window.notes = notes_from_user_settings(settings);
}

// Every row starts with full rights, and only codes stored in the user's record change that; an
// absent code therefore means all allowed.
void load_action_masks(UsersWindow& window, const TBPURecord& user) {
    for (ActionRow& row : window.actions)
        row.mask = all_rights;
    std::vector<bool> taken(window.actions.size());
    for (int i = 0; i < rights_slots; ++i) {
        const FourCharCode code = user.right_codes[i].get();
        // The stored rights end at the first empty code, so entries after a gap would not be read.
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

// Returns a copy, so changing it leaves the window's record alone; bytes missing from a short
// record stay zero.
TBPURecord user_of(const ArchiveDesc& archive) {
    TBPURecord user{};
    std::memcpy(&user, archive.window.record.data(), std::min(sizeof user, archive.window.record.size()));
    return user;
}

void enable_rights(ArchiveDesc& archive, DialogObject& dialog, const UsersWindow& window) {
    // The first user's name is the one the administrator logs in with.
    const bool first_user = archive.window.record_id != 0 && user_of(archive).head.number.get() == 1;
    set_field_options(dialog, "FM01"_cc, "PUUT"_cc, SlotFlags::Protected, first_user);
    // Taking another user's rights would edit those of a user whose rights nobody edits.
    set_field_options(dialog, "FM01"_cc, "COPY"_cc, SlotFlags::Protected, window.special_user);
    if (!window.special_user) {
        WMApplyControlList(dialog, rights_editing_controls, rights_offered);
        return;
    }
    WMApplyControlList(dialog, rights_editing_controls, rights_dimmed);
    // Comes after the control list, so that this button ends up enabled whatever the list did to
    // it.
    Item(dialog, "xbut"_cc).enable();
}

} // namespace users_rights
