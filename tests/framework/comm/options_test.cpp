/*
 * Checks how option texts are split into items, how keywords are matched and how a port
 * specification is read. The parser hands its items to a callback, which here writes them into one
 * string for comparison.
 */
#include "framework/comm/options.h"
#include "tests/support/testing.h"

namespace {

// Writes an item as [name|value], with its line number in front unless that is 0, as in
// 4[Delay|5]. The callback keeps a reference, so the string must outlive the parsing.
OptionProc list_into(std::string& items) {
    return [&items](OptionPhase phase, OptionParser&, const OptionItem& item) {
        if (phase == OptionPhase::Item)
            items += (item.line ? std::to_string(item.line) : "") + "[" + item.name +
                     (item.value ? "|" + *item.value : "") + "]";
        return ok;
    };
}

TEST(Options, ATextIsSplitIntoItems) {
    const struct {
        std::string_view text, items;
        ErrorCode result = ok;
    } cases[] = {
        {"Comm:S,A,9600,7,P,1;Model=G600", "[Comm:S,A,9600,7,P,1][Model|G600]"},
        {" ; a;;b = 2 ", "[a][b|2]"},
        {"x\\;y=1", "[x;y|1]"},
        {"Model=\"G 600\";a\"; \"b", "[Model|G 600][a; b]"},
        {"Delay=5 ! Model=X", "[Delay|5]"},
        {"a\xFFz;b", "[a\xFFz][b]"},
        {"a;=1", "[a]", ER_OPTION_NO_NAME},
        {"a=", "", ER_OPTION_BAD_VALUE},
        {"a=1 2", "", ER_OPTION_BAD_VALUE},
        {"a b", "", ER_OPTION_AFTER_NAME},
        {"a=\"1", "", ER_OPTION_TEXT_CUT},
        {"a\\", "", ER_OPTION_TEXT_CUT},
    };
    // Items before an error have already been delivered: "a;=1" gives [a] and then fails, while
    // "a=" fails before its item is passed on.
    for (const auto& [text, expected, result] : cases) {
        std::string items;
        EXPECT_EQ(TXOptParseText(text, list_into(items)), result) << text;
        EXPECT_EQ(items, expected);
    }
}

TEST(Options, AFileIsReadLineByLine) {
    write_file("till.cnf", "Model=G600\r\n\r\n! a remark\r\nDelay=5;Charwait");
    std::string items;
    EXPECT_OK(TXOptParseFile(spec_from_native_path("till.cnf"), list_into(items)));
    EXPECT_EQ(items, "1[Model|G600]4[Delay|5]4[Charwait]");
}

TEST(Options, TheCommItemGivesItsPort) {
    std::string_view rest;
    // The result is the keyword's place counted from 1, or 0 for no match; "mod" is accepted as a
    // short form of Model.
    EXPECT_EQ(TXMatchKeyword("mod", nullptr, {.ignore_case = true}, {"Comm", "Model"}), 2);
    EXPECT_EQ(TXMatchKeyword("mod", nullptr, {}, {"Comm", "Model"}), 0);
    EXPECT_EQ(TXMatchKeyword("Comm:S,A,9600,7,P,1", &rest, {.separator = ':'}, {"Comm", "Model", "Delay"}), 1);

    PortSpec port;
    EXPECT_OK(TXParsePortSpec(rest, port));
    // Stop bits are held in tenths: 1 becomes 10, and 3 below becomes 15.
    EXPECT_EQ(port, (PortSpec{'S', 'A', 9600, 7, 'P', 10}));
    EXPECT_EQ(TXParsePortSpec("S,A,9600,9", port), -106);
    EXPECT_OK(TXParsePortSpec("x,b,,,,3", port, [](PortSpec&, int, std::string_view) { return ok; }));
    // The port letter is raised to upper case, and the empty fields end with the defaults of
    // PortSpec.
    EXPECT_EQ(port, (PortSpec{.port_letter = 'B', .stop_bits_tenths = 15}));
}

} // namespace
