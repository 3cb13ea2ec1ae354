/*
 * Makes lists of user settings in memory and checks how a setting is looked up, replaced and
 * carried through notes as bytes. One helper builds each entry, and the later tests use the
 * lookups that the first one pins down to read back what was put or stored. A failure there can
 * therefore come from either side.
 */
#include "app/archives/tables/users_table.h"
#include "app/shell/session_area.h"

#include <gtest/gtest.h>

namespace {

UserSetting setting(FourCharCode code, FourCharCode field, std::uint32_t value) {
    UserSetting entry{};
    entry.code = code;
    entry.flags = static_cast<std::uint32_t>("FM01"_cc);
    entry.sub_code = field;
    entry.value = value;
    return entry;
}

TEST(UserSettings, TheFirstEntryOfAFieldCountsAndAStandardFieldHasNone) {
    const std::vector<UserSetting> settings = {setting("TBVE"_cc, "VEPI"_cc, 3), setting("TBVE"_cc, "VEPI"_cc, 2),
                                               setting("AZIE"_cc, "AZIE"_cc, 4)};
    // Both entries match, and the 3 of the first hides the 2 of the second.
    EXPECT_EQ(get_field_access_setting(settings, "TBVE"_cc, "VEPI"_cc), 3u);
    // Code and field must both match; a pair without an entry answers 1, not 0.
    EXPECT_EQ(get_field_access_setting(settings, "TBVE"_cc, "VECF"_cc), 1u);
    EXPECT_EQ(get_field_access_setting(settings, "DBCF"_cc, "VEPI"_cc), 1u);
    EXPECT_EQ(get_default_company_setting(settings), 4);
    EXPECT_EQ(get_default_company_setting({}), 0);
}

TEST(UserSettings, PuttingASettingChangesEveryEntryOfItOrAddsOne) {
    std::vector<UserSetting> settings = {setting("AZIE"_cc, "AZIE"_cc, 1), setting("TBVE"_cc, "VEPI"_cc, 3),
                                         setting("AZIE"_cc, "AZIE"_cc, 1)};
    // Entries 0 and 2 both take the new value, so no stale duplicate is left for a lookup to find.
    put_user_setting(settings, setting("AZIE"_cc, "AZIE"_cc, 2));
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].value.get(), 2u);
    EXPECT_EQ(settings[1].value.get(), 3u);
    EXPECT_EQ(settings[2].value.get(), 2u);
    put_user_setting(settings, setting("TBVE"_cc, "VECF"_cc, 2));
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_EQ(get_field_access_setting(settings, "TBVE"_cc, "VECF"_cc), 2u);
}

TEST(UserSettings, TheNotesHoldWholeSettingsOneAfterTheOther) {
    const std::vector<UserSetting> settings = {setting("AZIE"_cc, "AZIE"_cc, 4), setting("TBVE"_cc, "VEPI"_cc, 3)};
    ByteVector notes = notes_from_user_settings(settings);
    ASSERT_EQ(notes.size(), 2 * sizeof(UserSetting));
    // A piece at the end that is not a whole setting is no setting.
    notes.resize(notes.size() + sizeof(UserSetting) / 2, 0xFF);
    const std::vector<UserSetting> read = user_settings_from_notes(notes);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(get_default_company_setting(read), 4);
    EXPECT_EQ(get_field_access_setting(read, "TBVE"_cc, "VEPI"_cc), 3u);
    EXPECT_TRUE(user_settings_from_notes({}).empty());
}

} // namespace
