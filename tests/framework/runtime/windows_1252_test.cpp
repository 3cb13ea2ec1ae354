/*
 * Checks the conversion between Windows-1252 and UTF-8, at compile time and at run time.
 */
#include "framework/runtime/windows_1252.h"
#include "tests/support/testing.h"

static_assert("Società €"_w == "Societ\xE0 \x80");

TEST(Windows1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    // Includes bytes such as 0x81, to which Windows-1252 assigns no character.
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(from_utf8(to_utf8(all)), all);
    EXPECT_EQ(to_utf8("perch\xE9 \x80"), "perché €");
}

TEST(Windows1252, ForeignAndMalformedTextIsRefusedOrSubstituted) {
    // C0 AF are two bytes and give one question mark, as do the four bytes of the emoji.
    const struct {
        std::string_view utf8, substituted;
    } cases[] = {{"Łódź", "?\xF3"
                          "d?"},
                 {"a😀b", "a?b"},
                 {"cut \xC3", "cut ?"},
                 {"\xE8 raw", "? raw"},
                 {"overlong \xC0\xAF", "overlong ?"}};
    for (const auto& [utf8, substituted] : cases) {
        EXPECT_EQ(from_utf8(utf8), std::nullopt) << utf8;
        EXPECT_EQ(from_utf8_lossy(utf8), substituted);
    }
}
