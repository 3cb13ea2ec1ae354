// The label printers' languages: the built-in labels of EZ-4 and Compact, the templates that replace them, and what
// a value of the article can and cannot do to the command text.
#include "app/warehouse/prints/label_printers.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <fstream>
#include <map>

namespace {

// The tests vary the size, the type of bar code and the count. The code carries three trailing
// blanks, to show where they are cut, and the first 20 characters of the description end in
// blanks, so that its second half begins exactly at "lungo".
BuiltInLabel pipe_label(int size, bool code39 = false, int count = 2) {
    return {.size = size,
            .code39 = code39,
            .code = "8012345670420   ",
            .description = Text<40>("Tubo 1/2\" zincato   lungo 3 m"),
            .price = "          12,50",
            .vat_code = Text<4>("22"),
            .count = count};
}

TEST(LabelPrinters, TheBuiltInLabelsOfBothLanguagesLineByLine) {
    // An EAN-13 bar code gets the 13 digits alone, while Code 39 gets all 16 characters, blanks
    // included. The 40 characters of the description go on two lines of 20, and a count of 2
    // becomes ^C2 in EZ-4 and P2 in Compact.
    const struct {
        const char* what;
        LabelLanguage language;
        BuiltInLabel label;
        std::string text;
    } cases[] = {
        {"EZ-4 small: the set-up, the bar code and the end", LabelLanguage::Ez4, pipe_label(1),
         "^Q25,2\r^W50\r^H10\r^S2\r^P1\r^C2\r^O0\r^L\rBE,5,5,2,5,65,0,1,8012345670420\rE\r"},
        {"EZ-4 medium: the description in two halves and the price", LabelLanguage::Ez4, pipe_label(2),
         "^Q25,2\r^W50\r^H10\r^S2\r^P1\r^C2\r^O0\r^L\rBE,5,5,2,5,65,0,1,8012345670420\r"
         "AB,15,95,1,1,1,0,Tubo 1/2\" zincato   \rAB,15,120,1,1,1,0,lungo 3 m           \r"
         "AC,15,150,1,1,1,0,          12,50\rE\r"},
        {"EZ-4 large and Code 39: a longer label, all 16 characters, the VAT code", LabelLanguage::Ez4,
         pipe_label(3, true, 4),
         "^Q50,2\r^W50\r^H10\r^S2\r^P1\r^C4\r^O0\r^L\rBA,5,5,2,5,60,0,1,8012345670420   \r"
         "AB,15,95,1,1,1,0,Tubo 1/2\" zincato   \rAB,15,120,1,1,1,0,lungo 3 m           \r"
         "AC,15,150,1,1,1,0,          12,50\rAC,15,180,1,1,1,0,22  \rE\r"},
        {"Compact small", LabelLanguage::Compact, pipe_label(1), "N\rB250,50,0,E30,3,3,80,B,\"8012345670420\"\rP2\r"},
        {"Compact large: a double quote of the description cannot close its quotes", LabelLanguage::Compact,
         pipe_label(3, true),
         "N\rB250,50,0,3,3,3,80,B,\"8012345670420   \"\rA250,80,0,3,1,1,N,\"Tubo 1/2' zincato   \"\r"
         "A250,110,0,3,1,1,N,\"lungo 3 m           \"\rA250,140,0,3,1,1,N,\"          12,50\"\r"
         "A250,180,0,3,1,1,N,\"22  \"\rP2\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(built_in_label(c.language, c.label), c.text) << c.what;

    // A control character of the article's text would end the line and start a command of its own.
    BuiltInLabel sneaky = pipe_label(2);
    // The CR and the LF become blanks, so ^C99 stays inside the description's line and cannot act
    // as a count.
    sneaky.description = Text<40>("Vite\r^C99\nE");
    EXPECT_THAT(built_in_label(LabelLanguage::Ez4, sneaky), testing::HasSubstr("AB,15,95,1,1,1,0,Vite ^C99 E"));
}

/// An article, a movement and an order for the templates' references.
struct TemplateFixture {
    TemplateFixture() {
        article.code = Text<16>("TUBO12");
        article.description = Text<40>("Tubo 1/2\"");
        article.vat_code = Text<4>("22");
        movement.causal = Text<4>("CF");
        order.head.number = 57;
    }

    // A job without a movement or an order still passes that record's layout, with no data behind
    // it: the reference is known and expands to nothing, where a name that no layout has is a
    // fault.
    TemplateRecords records(bool with_movement, bool with_order) const {
        return {.article = ConstRecordDescriptor(article),
                .movement =
                    with_movement ? ConstRecordDescriptor(movement) : ConstRecordDescriptor(DBMVRecord::layout(), {}),
                .order = with_order ? ConstRecordDescriptor(order) : ConstRecordDescriptor(DBORRecord::layout(), {}),
                .quantity = Quantity::from_units(3, 0)};
    }

    DBMGRecord article{};
    DBMVRecord movement{};
    DBORRecord order{};
};

// A width of /005 takes the first five characters of the value, "Tubo" and a blank: EZ-4 then
// drops the blank and Compact keeps it. Without a width Compact gives all 40 characters of the
// description, here nine and 31 blanks. A doubled "!" gives a single one.
TEST(LabelPrinters, TemplatesReplaceTheirReferencesAndCopyEverythingElse) {
    const TemplateFixture fixture;
    const struct {
        const char* what;
        LabelLanguage language;
        std::string source;
        std::string text;
    } cases[] = {
        {"a comment line sends nothing; line ends are copied as they are", LabelLanguage::Ez4,
         "; the pipes\r\n^L\r\nA !<MGCD> !!\r\nE\r\n", "^L\r\nA TUBO12 !\r\nE\r\n"},
        {"EZ-4 cuts a value's trailing blanks; a width of five", LabelLanguage::Ez4, "[!/005<MGDE>]", "[Tubo]"},
        {"Compact keeps the full width, and a quote becomes a single one", LabelLanguage::Compact, "\"!<MGDE>\"",
         "\"Tubo 1/2'" + std::string(31, ' ') + "\""},
        {"Compact, five characters exactly", LabelLanguage::Compact, "[!/005<MGDE>]", "[Tubo ]"},
        {"the quantity of the job", LabelLanguage::Ez4, "^C!<_CON>", "^C3"},
        {"the movement's field", LabelLanguage::Ez4, "!<MVCS>|", "CF|"},
        {"options in any order before the name; % is read and does nothing", LabelLanguage::Ez4, "!-*%123/002<MGCI>",
         "22"},
    };
    for (const auto& c : cases) {
        const TemplateText expanded = expand_label_template(c.language, c.source, fixture.records(true, true));
        EXPECT_EQ(expanded.fault, TemplateFault::None) << c.what;
        EXPECT_EQ(expanded.text, c.text) << c.what;
    }
    // Without the movement or the order of the job, their references give nothing.
    EXPECT_EQ(expand_label_template(LabelLanguage::Ez4, "<!<MVCS>!<ORNI>>", fixture.records(false, false)).text, "<>");
}

TEST(LabelPrinters, ATemplateThatCannotBeReadGivesItsLineAndNoText) {
    const TemplateFixture fixture;
    const struct {
        const char* what;
        LabelLanguage language;
        std::string source;
        TemplateFault fault;
        int line;
        std::string name;
    } cases[] = {
        {"an unknown field", LabelLanguage::Ez4, "^L\r\nA!<MGZZ>\r\n", TemplateFault::UnknownField, 2, "MGZZ"},
        {"a name of another length", LabelLanguage::Ez4, "; x\n\n!<MGDESC>", TemplateFault::UnknownField, 3, "MGDESC"},
        {"the order is EZ-4's alone", LabelLanguage::Compact, "!<ORNI>", TemplateFault::UnknownField, 1, "ORNI"},
        {"an unclosed reference", LabelLanguage::Ez4, "A\rB\r!<MGCD\rE\r", TemplateFault::UnclosedReference, 3, ""},
        {"a '!' followed by no reference", LabelLanguage::Ez4, "!x", TemplateFault::UnclosedReference, 1, ""},
        {"a width of fewer than three digits", LabelLanguage::Ez4, "!/5<MGCD>", TemplateFault::UnclosedReference, 1,
         ""},
        {"a '!' at the end", LabelLanguage::Compact, "N\nP1\n!", TemplateFault::BangAtEnd, 3, ""},
    };
    for (const auto& c : cases) {
        const TemplateText expanded = expand_label_template(c.language, c.source, fixture.records(true, true));
        EXPECT_EQ(expanded.fault, c.fault) << c.what;
        EXPECT_EQ(expanded.line, c.line) << c.what;
        EXPECT_EQ(expanded.name, c.name) << c.what;
        EXPECT_TRUE(expanded.text.empty()) << c.what;
    }
}

TEST(LabelPrinters, TheSampleTemplatesOfTheUserDocumentationAreReadWithoutFault) {
    // Each sample is the indented block under its heading, its lines ending in CR as the printer wants them.
    std::ifstream documentation(source_path("docs/labels.md"));
    std::map<std::string, std::string> samples;
    std::string current;
    for (std::string line; std::getline(documentation, line);) {
        if (line.starts_with("### `")) {
            // The name lies between two backquotes: the opening one is at 4, so the name starts at
            // 5, and for compact200 the closing one is found at 15, which gives 10 characters.
            current = line.substr(5, line.find('`', 5) - 5);
            // The bare index makes the entry even when no block follows, so a heading without its
            // sample still counts and then fails below on its empty text.
            samples[current];
        } else if (!current.empty() && line.starts_with("    ")) {
            samples[current] += line.substr(4) + "\r";
        } else if (!current.empty() && !line.empty()) {
            // The first line of ordinary text ends the block. Blank lines do not, but they are not
            // copied into the sample either.
            current.clear();
        }
    }
    // If the documentation cannot be opened the map is empty, and without this check the loop
    // below would pass having tested nothing.
    ASSERT_EQ(samples.size(), 3u);
    const TemplateFixture fixture;
    for (const auto& [name, sample] : samples) {
        // The heading decides the language: a Compact sample under another name would be read as
        // EZ-4.
        const LabelLanguage language = name == "compact200" ? LabelLanguage::Compact : LabelLanguage::Ez4;
        const TemplateText expanded = expand_label_template(language, sample, fixture.records(true, true));
        EXPECT_EQ(expanded.fault, TemplateFault::None) << name << " at line " << expanded.line << " " << expanded.name;
        EXPECT_THAT(expanded.text, testing::HasSubstr("Tubo 1/2")) << name;
        EXPECT_LE(expanded.text.size(), label_command_limit) << name;
    }
}

// The check digit brings the sum of the digits, weighted 1 and 3 in turn, to a multiple of ten:
// 801234567042 gives 28 + 3 x 14 = 70, so it needs a 0, and the same digits ending in 1 are
// refused. A code without its check digit, with a blank inside or made of letters is refused too.
TEST(LabelPrinters, OnlyThirteenDigitsWithTheirCheckDigitAreAnEan13) {
    const std::pair<std::string_view, bool> cases[] = {
        {"8012345670420", true}, {"8001234567897", true},  {"8012345670421", false},
        {"801234567042", false}, {"80123456704 0", false}, {"ABCDEFGHIJKLM", false},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(is_ean13(code), valid) << code;
}

} // namespace
