/*
 * Compiles form and selection texts in memory and searches the generated header and program for
 * exact pieces of C++, then checks the errors for faulty texts. The pieces are compared literally,
 * so a change of spacing or member order in the generator breaks a test even where the generated
 * code means the same. Tests that need a declared record pass `customers` as the records text.
 */
#include "tests/tools/rescomp/compile_text.h"

namespace {

// Offsets are written out, so they must fit the sizes: code takes bytes 26 to 31 and since begins
// at 32. CFXX, used by tests below, must stay undeclared here.
const std::string customers = "record DBCF Customer \"Clienti\" size=40\n"
                              "  key 1 by_code \"Codice\" code unique\n"
                              "  26 code       CFCO text 6  \"Codice\" upper\n"
                              "  32 since      CFDT date    \"Cliente dal\"\n";

TEST(Forms, TheOrderOfTheLinesIsThatOfTheRecord) {
    // The fields are packed in the order written: 4 + 2 + 4 + 1 = 11 bytes a row. The @6 on RATE
    // states the offset it must get, after 4 bytes of CODE and 2 of DAYS.
    const source::OutputFiles files = compile_texts(
        {"form 40 Terms rows=10 visible=4\n"
         "  CODE \"Codice\" text 4 ; DAYS \"Giorni\" int 3 ; RATE \"Sconto\" percent @6 ; DONE checkbox size=1\n"});
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct TermsRow {\n"
                        "    Text<4> code{};\n"
                        "    Int16 days{};\n"
                        "    Decimal<4> rate{};\n"
                        "    Text<1> done{};\n"
                        "};\n"
                        "static_assert(sizeof(TermsRow) == 11);",
                        files.at("generated/a.h"));
    // Ten rows of 11 bytes; visible=4 has no part in the size.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "static_assert(sizeof(TermsForm) == 110);", files.at("generated/a.h"));
    // The struct of the whole record names its form, which the form's definition carries too.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct TermsForm {\n"
                        "    static constexpr int form_number = 40;\n"
                        "    std::array<TermsRow, 10> rows;",
                        files.at("generated/a.h"));
    // The two programs are joined so that the test does not depend on which of them holds the
    // definition. Both must exist, since at() throws for a missing key.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "FormDef{.number = 40, .name = \"Terms\"",
                        files.at("generated/demo/resources.cpp") + files.at("generated/a.cpp"));
    // Fields are numbered from 1 in the order of the line: CODE, DAYS, RATE.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "inline constexpr int rate = 3;", files.at("generated/a.h"));
    EXPECT_PRED_FORMAT2(testing::IsSubstring, ".row_size = 11",
                        files.at("generated/demo/resources.cpp") + files.at("generated/a.cpp"));
}

TEST(Forms, AFormOfARecordTakesTypesFromIt) {
    const source::OutputFiles files =
        compile_texts({"form 41 Customer record DBCF\n  CFCO ; CFDT \"Dal\"\n"}, customers);
    const std::string& program = files.at("generated/a.cpp");
    // The form packs its own data from 0, whatever the offsets in the record: CFCO has 6 bytes at
    // 0 and CFDT 2 bytes at 6, though the record keeps them at 26 and 32.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "{\"CFCO\"_cc, FieldType{0}, 6, 0, 1}", program);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "{\"CFDT\"_cc, FieldType{5}, 2, 6, 1}", program);
    // The form line gives CFCO no label, so the title of the record is used; CFDT brings its own.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, ".label = \"Codice\"", program);
    EXPECT_EQ(program.find(".colors"), std::string::npos) << "the default entries";
    EXPECT_PRED_FORMAT2(testing::IsSubstring, ".colors = 0xB5",
                        compile_texts({"form 43 Painted\n  CODE text 4 colors=0xB5\n"}).at("generated/a.cpp"));
}

TEST(Forms, ASelectionFormHasATextForEachDeclaredFieldOfItsList) {
    // The struct keeps the order of the list, over both of its lines, and gives the date a
    // Text<50> as well. DBPN is left undeclared to show the other case.
    const source::OutputFiles files =
        compile_texts({"selection 10000 DBCF\n  CFCO CFXX DTCR\n  CFDT\nselection 10003 DBPN\n  MOPN\n"}, customers);
    const std::string& header = files.at("generated/a.h");
    // What the record does not declare is left out; the stamps of the head are in.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "struct SelectionDbcfForm {\n"
                        "    static constexpr int form_number = 10000;\n"
                        "    Text<50> cfco{};\n"
                        "    Text<50> dtcr{};\n"
                        "    Text<50> cfdt{};\n"
                        "};",
                        header);
    const std::string& program = files.at("generated/a.cpp");
    EXPECT_PRED_FORMAT2(testing::IsSubstring, ".label = \"Data creazione\"", program);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, ".label = \"Cliente dal\"", program);
    // An archive that is not declared yet says so.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "namespace forms { inline constexpr int selection_dbpn = 10003; }",
                        header);
    // For the undeclared DBPN there is a form number and a placeholder text, but no struct, as
    // there are no field types to build it from.
    EXPECT_EQ(header.find("SelectionDbpnForm"), std::string::npos);
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "Nessun campo", program);
    // An undeclared field is dropped quietly, but a repeated one is refused, even when the
    // repetition is not adjacent.
    expect_errors([](const std::string& text) { compile_texts({text}, customers); },
                  {{"selection 1 DBCF\n  CFCO CFDT CFCO", "a.res:2: the list has the field CFCO twice"}});
}

TEST(Forms, RefusesFaultySources) {
    // 41 fields in 100 rows make 4100, just past the limit; 40 fields would make 4000 and pass.
    std::string crowd = "form 42 Crowd rows=100\n ";
    for (int field = 0; field < 41; ++field)
        crowd += " F" + std::to_string(field) + " text 1 ;";
    // Drops the last semicolon, so that the number of fields is the one fault in the text.
    crowd.pop_back();
    // Each text has one fault, and the numbers are chosen to show it: 2000 rows of 40 bytes are
    // 80000, NAME follows the 4 bytes of CODE and so cannot lie at 2, and 0x1B5 is 437, more than
    // a byte holds.
    expect_errors(compile_text,
                  {{"form 1 Twice\n  CODE text 4 ; CODE text 2", "a.res:2: the form has the field CODE twice"},
                   {crowd, "a.res:1: a form has fewer than 4096 fields"},
                   {"form 1 Big rows=2000\n  TEXT text 40", "the data record would have 80000 bytes"},
                   {"form 1 Wide\n  TEXT text 256", "a.res:2:"},
                   {"form 1 Input\n  TEXT text 4 input=6", "the input of TEXT is longer than its 4 characters"},
                   {"form 1 Lists\n  MAGA choice lnot", "there is no list lnot"},
                   {"form 1 Check\n  GIOR int 2 check \"value >=\" else -2032", "a.res:2: the check is faulty"},
                   {"form 1 Pinned\n  CODE text 4 ; NAME text 2 @2", "NAME lies at 4, not @2"},
                   {"form 1 Sized\n  CODE text 4 size=6", "CODE has 4 bytes, not size=6"},
                   {"form 1 Typeless\n  CODE \"Codice\"", "the field CODE needs a type"},
                   {"form 1 Painted\n  CODE text 4 colors=0x1B5", "colors= is one byte"}});
    expect_errors([](const std::string& text) { compile_texts({text}, customers); },
                  {{"form 1 Other record DBCF\n  CFXX", "DBCF has no field CFXX"},
                   {"form 1 Other record DBCF\n  CFDT amount", "cannot take the value of CFDT"}});
}

} // namespace
