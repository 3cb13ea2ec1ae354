/*
 * Covers windows in two ways: one test compares the data record generated for a window, byte for
 * byte in its layout, and the other looks for parts of the messages that faulty windows, control
 * lists and members cause. Both compile short texts held in the test itself.
 */
#include "tests/tools/rescomp/compile_text.h"

namespace {

const std::string window = "window 1 DEMO \"Prova\"\n";

TEST(Windows, ValuesFillTheRoomAroundPinnedOnes) {
    // `sort` takes byte 0 and `count` is pinned at 2, which leaves byte 1 reserved. `auto_` needs
    // four bytes and goes to 4, `first_code` fills 8 to 13, and ten reserved bytes from 14 reach
    // the requested size of 24. The `nodata` item gets no field, and `auto` gains an underscore
    // because it is a C++ keyword.
    const source::OutputFiles files = compile_texts({"window 1 DEMO \"Prova\" name=stock_check size=24\n"
                                                     "  popup SORT \"Per\" \"Codice\"\n"
                                                     "  check AUTO \"Automatico\"\n"
                                                     "  value count int16 @2\n"
                                                     "  radio SKIP \"Fuori\" nodata\n"
                                                     "  edit CODE \"Codice\" 6 padded as=first_code\n"});
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct StockCheckData {\n"
                        "    std::uint8_t sort{};\n"
                        "    std::array<std::uint8_t, 1> reserved_1{};\n"
                        "    Int16 count{};\n"
                        "    UInt32 auto_{};\n"
                        "    Text<6> first_code{};\n"
                        "    std::array<std::uint8_t, 10> reserved_14{};\n"
                        "};\n"
                        "static_assert(sizeof(StockCheckData) == 24);",
                        files.at("generated/a.h"));
}

TEST(Windows, RefusesFaultySources) {
    // Collects 33 captions, one more than a check may have.
    std::string crowd = "  check MANY";
    for (int i = 0; i < 33; ++i)
        crowd += " \"x\"";
    // Where two declarations clash, the expected text runs over a line break to check that the
    // earlier place is named as well. In the overlap case `one` fills bytes 0 to 3, so `two` at 3
    // collides with its last byte.
    expect_errors(compile_text,
                  {{window + "  slider VOL", "a.res:2: unknown keyword slider"},
                   {window + "  list LIST growing", "a.res:2: unknown keyword growing"},
                   {window + "  list ELENCO", "longer than four characters"},
                   {window + "window 1 MORE \"Altra\"", "a.res:2: window 1 is declared twice\na.res:1:"},
                   {window + "window 2 DEMO \"Altra\"", "name=demo is declared twice"},
                   {"window 1 DEMO \"" + std::string(64, 'x') + "\"", "longer than 63"},
                   {"window 1 DEMO \"Prova\" layout=7", "a.res:1: there is no layout 7"},
                   {window + "  check ONE \"a\" @0\n  popup TWO \"b\" @3", "overlaps two in the data record\na.res:3:"},
                   {"window 1 DEMO \"Prova\" size=2\n  check ONE \"a\"", "needs 4 bytes"},
                   {window + crowd, "from 1 to 32 buttons"},
                   {window + "  check ONE \"a\"\n    check TWO \"b\"", "a.res:3: only more captions may stand under"},
                   {window + "  buttons buts \"a\"/escape", "unknown shortcut escape"},
                   {window + "  image LOGO 5", "a.res:2: there is no picture 5"},
                   {window + "  popup SORT \"\" entries=5", "there is no entries 5"},
                   {window + "controls 1\n  1: show FM01", "a.res:3: window 1 has no item FM01"},
                   {window + "controls 2\n  1: show FM01", "there is no window 2"},
                   {"member 1 APPL\nmember 3 DEMO under MBAS", "a.res:2: there is no member MBAS"},
                   {"member 3 ONE under TWO\nmember 4 TWO under ONE", "in a circle"},
                   {"member 1001 DEMO under APPL", "not between 1 and 1000"}});
}

} // namespace
