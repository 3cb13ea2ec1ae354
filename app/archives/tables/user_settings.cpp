// The settings a user's record carries: the access to each field and the company the user starts in.
#include "app/archives/tables/users_rights.h"
#include "app/archives/tables/users_table.h"
#include "app/shell/session_area.h"

using namespace users_rights;

// The first entry matching both archive and field decides. A field without an entry has Standard
// access, which is why Standard need not be stored.
std::uint32_t get_field_access_setting(std::span<const UserSetting> settings, FourCharCode archive,
                                       FourCharCode field) {
    for (const UserSetting& entry : settings)
        if (entry.code.get() == archive && entry.sub_code.get() == field)
            return entry.value.get();
    return static_cast<std::uint32_t>(FieldAccess::Standard);
}

// The entry is recognised by company_setting standing in both its code and its sub code; 0 means
// the user has no such entry.
int get_default_company_setting(std::span<const UserSetting> settings) {
    for (const UserSetting& entry : settings)
        if (entry.code.get() == company_setting && entry.sub_code.get() == company_setting)
            return static_cast<int>(entry.value.get());
    return 0;
}

// An entry is identified by code, flags and sub code together. Every match takes the new value,
// and the entry is appended only when there was none, so repeated calls do not lengthen the list.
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
