/*
 * Holds the single session object, converts user settings to and from their stored bytes, and
 * builds the company's rules from the session's current fields.
 */
#include "app/shell/session_area.h"

#include "database/posting/company.h"

#include <cstring>

std::vector<UserSetting> user_settings_from_notes(ByteView notes) {
    // The division drops an incomplete end: 40 bytes give two settings of 16, and the last 8 are
    // ignored.
    std::vector<UserSetting> settings(notes.size() / sizeof(UserSetting));
    if (!settings.empty())
        std::memcpy(settings.data(), notes.data(), settings.size() * sizeof(UserSetting));
    return settings;
}

ByteVector notes_from_user_settings(std::span<const UserSetting> settings) {
    ByteVector notes(settings.size() * sizeof(UserSetting));
    if (!notes.empty())
        std::memcpy(notes.data(), settings.data(), notes.size());
    return notes;
}

SessionArea& session() {
    static SessionArea area;
    return area;
}

CompanyRules company_rules() {
    const SessionArea& area = session();
    CompanyRules rules(area.status, area.company, area.fiscal_year);
    rules.exchange_rate = area.exchange_rate;
    rules.find_discount = db::find_discount;
    rules.set_charges(area.fixed_data);
    return rules;
}
