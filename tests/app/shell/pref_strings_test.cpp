// A named text of the preferences file is read back as written, and a missing one is told apart.
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/resources/resource_file.h"
#include "tests/support/testing.h"

namespace {

TEST(PrefStrings, AreKeptByNameWithTheirEnd) {
    ResFile prefs;
    ASSERT_OK(open_prefs_file(prefs));
    std::string text = "prima";
    // Reading a missing text fails and leaves the caller's string as it was, so a default put
    // there beforehand survives.
    EXPECT_TRUE(get_pref_string(prefs, pref_string::bar_code_font, text).failed());
    EXPECT_EQ(text, "prima");

    ASSERT_OK(put_pref_string(prefs, pref_string::bar_code_font, "Code 39"));
    ASSERT_OK(put_pref_string(prefs, pref_string::data_path, "/srv/dati"));
    // The resource takes 256 bytes although the text has 7 characters.
    EXPECT_EQ(RFResourceSize(prefs, "CSTR"_cc, pref_string::bar_code_font).value(), 256);
    // A shorter text replaces a longer one: nothing of "Code 39" may show after "EAN".
    ASSERT_OK(put_pref_string(prefs, pref_string::bar_code_font, "EAN"));
    ASSERT_OK(RFCloseFile(prefs));

    // The file is closed and opened again, so what is read comes from the file.
    ASSERT_OK(open_prefs_file(prefs));
    ASSERT_OK(get_pref_string(prefs, pref_string::bar_code_font, text));
    EXPECT_EQ(text, "EAN");
    ASSERT_OK(get_pref_string(prefs, pref_string::data_path, text));
    EXPECT_EQ(text, "/srv/dati");
    ASSERT_OK(RFCloseFile(prefs));
}

} // namespace
