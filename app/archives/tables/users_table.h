// The users table: a user's rights on each command and archive, the fields of an archive the user may only see or
// not see at all, the company the user is bound to, and the password.
#pragma once

#include "app/archives/tables_handler.h"

#include <cstdint>
#include <span>
#include <vector>

struct UserSetting;

/// The access to one field: as the form has it, view only, or hidden.
enum class FieldAccess : std::uint32_t { Standard = 1, ViewOnly = 2, Hidden = 3 };

/// The value stored for the field of an archive, Standard when the list has none.
std::uint32_t get_field_access_setting(std::span<const UserSetting> settings, FourCharCode archive, FourCharCode field);
/// The company the user is bound to; 0 for none.
int get_default_company_setting(std::span<const UserSetting> settings);
/// Gives every entry with the same archive, form and field the entry's value, or appends it.
void put_user_setting(std::vector<UserSetting>& settings, const UserSetting& entry);

ErrorCode users_field_proc(FieldCall& call);

class ReportPrint;
struct ConstRecordDescriptor;
/// Prints the user's row band, then a line for each right; false when the user has cancelled.
bool print_user_rights(ReportPrint& print, FourCharCode row_band, ConstRecordDescriptor record);
/// The print of the users table, as the list window's "Stampa" makes it.
void register_users_print();
/// The field procedure, the record moves and the window's own events of the users table.
void register_users_table();
