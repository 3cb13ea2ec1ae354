// What the users' record window works with beside the user's form: the lists of rights on the archives, the commands
// and the fields, and the window's items that show and edit them.
#pragma once

#include "app/archives/tables/users_table.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/controls/list_control.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/core/tbpu.h"

#include <optional>
#include <string>
#include <vector>

namespace users_rights {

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
ByteVector& settings_notes(ArchiveDesc& archive, UsersWindow& window);

/// Made when the record window opens and gone when it closes, with the window's other state.
std::optional<UsersWindow>& users_window();

DialogObject* users_dialog();
UserSetting make_setting(FourCharCode code, FourCharCode field, std::uint32_t value);
int selected_row(DialogObject& dialog, FourCharCode list);
std::uint32_t item_value(DialogObject& dialog, FourCharCode item);
void set_item_value(DialogObject& dialog, FourCharCode item, std::uint32_t value);
void build_action_list(UsersWindow& window);
ListRowProc action_rows();
ListRowProc field_rows();
void show_rows(DialogObject& dialog, FourCharCode list, std::size_t count, int selected);

/// The field values shown for the current archive take the place of its entries in the list.
void store_field_access_settings(UsersWindow& window, std::vector<UserSetting>& settings);

void show_field_access(DialogObject& dialog, UsersWindow& window);
void show_action_access(DialogObject& dialog, UsersWindow& window, std::vector<UserSetting>& settings);
void show_action_access(ArchiveDesc& archive);
void load_action_masks(UsersWindow& window, const TBPURecord& user);
TBPURecord user_of(const ArchiveDesc& archive);
void enable_rights(ArchiveDesc& archive, DialogObject& dialog, const UsersWindow& window);

} // namespace users_rights
