/*
 * Tests what archive, form and message declarations become: a table of archives, headers that call
 * the handlers and rules, constants for the messages, and the errors that refuse a declaration.
 * Texts given as a list are named a.res, b.res and so on, while compile_files() takes paths,
 * because the folder decides which header a handler goes to. Headers are compared by pieces, long
 * enough to show the order and what stands next to what. The record declared in `customers`
 * supplies the fields and the scope that the archive lines refer to.
 */
#include "tests/tools/rescomp/compile_text.h"

namespace {

// The scope stands here and not on the archive's line, yet it must appear in the archive's row of
// the table.
const std::string customers = "record DBCF Customer \"Clienti\" size=40 scope=customers\n"
                              "  key 1 by_code \"Codice\" code unique\n"
                              "  26 code       CFCO text 6  \"Codice\" upper\n"
                              "  32 since      CFDT date    \"Cliente dal\"\n";

const std::string customer_form = "form 2501 Customer record DBCF\n  CFCO ; CFDT\n"
                                  "entries 2500 \"Codice\" \"Data\"\nentries 4510 \"Codice\"\n";
const std::string customer_archive =
    "archive DBCF \"Clienti\" command=DBCF list=3 record=128 window=12500 form=2501 sort=2500 selection=18 "
    "pages=2 rows row_list\n"
    "  columns CFCO CFDT\n";

// at() throws when no such header was made, so a missing one fails the test as well.
std::string declared_of(const std::vector<std::string>& texts) {
    return compile_texts(texts, customers).at("generated/demo/declared_archives.h");
}

TEST(Archives, TheDeclarationsMakeOneTableWithTheirSelectionForms) {
    // The selection form is declared apart from the archive and finds its row by the code DBCF:
    // 10000 becomes selection_form, while selection=18 on the archive's line is the category.
    const std::string header =
        declared_of({customer_form + customer_archive + "selection 10000 DBCF\n  CFCO\n",
                     "archive DBMG scope=articles\narchive DBFD selection=33 search_only\narchive TBCV table\n"});
    // The columns get an array of their own, named after the archive in small letters, to which
    // the row refers.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "inline constexpr FourCharCode dbcf_columns[] = {\"CFCO\"_cc, \"CFDT\"_cc};", header);
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "{.archive = \"DBCF\"_cc, .command = \"DBCF\"_cc, .title = \"Clienti\", "
                        ".scope = ArchiveScope::CustomersGroup, .list_member = 3, .record_member = 128, "
                        ".record_layout = 12500, .form = 2501, .sort_menu = 2500, .columns = dbcf_columns, "
                        ".flags = 0x10E, .selection_category = 18, .selection_form = 10000}",
                        header);
    // In the order of the files; one with no windows gives its scope or selection alone.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "{.archive = \"DBMG\"_cc, .scope = ArchiveScope::ArticlesGroup},\n    "
                        "{.archive = \"DBFD\"_cc, .selection_category = 33, .search_only = true},\n    "
                        "{.archive = \"TBCV\"_cc, .table = true}}};",
                        header);
    // With no archives the table is still there, with a length of zero, so code that includes the
    // header compiles all the same.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "std::array<DeclaredArchive, 0> archives{};", declared_of({}));
}

TEST(Archives, ATableKeepsItsOwnSettings) {
    // One setting can fill several members: types=70,16013 gives the offset and the base, and
    // size=800x560 the width and the height. The window and the form can both be 14014, since
    // windows and forms are numbered apart.
    const std::string header =
        declared_of({"form 14014 Groups\n  CODE text 2\nentries 4510 \"Codice\"\n"
                     "archive TBRG \"Gruppi\" table command=TGRC list=29 record=157 window=14014 form=14014 "
                     "notes=2 key_length=4 types=70,16013 zero_type_is_one type_first page=0,38,-16,0 size=800x560\n"});
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        ".list_width = 800, .list_height = 560, .notes_key = 2, .import_key_length = 4, "
                        ".type_offset = 70, .type_base = 16013, .zero_type_is_one = true, .type_first = true, "
                        ".page_rect = {{0, 38, -16, 0}}}",
                        header);
}

// A number taken twice is refused with both places, whichever of the two declarations names it first.
TEST(Archives, RefusesANumberUsedTwiceAndWhatTheRecordLacks) {
    // The valid customer declarations are always a.res and the case is b.res, so a clash is one
    // between two files, and the message must name both.
    const auto compile = [](const std::string& text) {
        compile_texts({customer_form + customer_archive, text}, customers);
    };
    // The cases take in turn a number or name that a.res uses: members 3 and 128, window 12500,
    // the archive and the command DBCF, form 2501. An archive with window=12600 also takes 2600
    // for its list, which is why a plain window 2600 clashes with it.
    expect_errors(compile,
                  {{"member 3 DEMO under 1", "b.res:1: member 3 is declared twice\na.res:5: the other one is here"},
                   {"form 4 Other\n  CODE text 2\narchive DBPE \"Altro\" list=5 record=128 window=12600 form=4",
                    "b.res:3: member 128 is declared twice\na.res:5: the other one is here"},
                   {"form 4 Other\n  CODE text 2\narchive DBPE \"Altro\" window=12500 form=4",
                    "b.res:3: window 12500 is declared twice\na.res:5:"},
                   // The list window is numbered 10000 below the record window.
                   {"window 2600 DEMO \"Demo\"\n  text \"x\"\nform 4 Other\n  CODE text 2\narchive DBPE \"Altro\" "
                    "window=12600 form=4",
                    "b.res:5: window 2600 is declared twice\nb.res:1:"},
                   {"archive DBCF scope=common", "b.res:1: the archive DBCF is declared twice\na.res:5:"},
                   {"form 4 Other\n  CODE text 2\narchive DBPE \"Altro\" command=DBCF window=12600 form=4",
                    "b.res:3: the command DBCF is declared twice\na.res:5:"},
                   {"form 2502 Twice record DBCF\n  CFCO\nform 2501 Again\n  CODE text 2",
                    "b.res:3: form 2501 is declared twice"},
                   {"archive DBPE \"Altro\" window=12600 form=9", "b.res:1: there is no form 9"},
                   {"form 4 Other\n  CODE text 2\narchive DBPE \"Altro\" window=12600 form=4 items=7",
                    "b.res:3: there is no layout 7"},
                   {"archive DBPE list=4", "b.res:1: members and a command need window="},
                   // A record window of its own is declared apart, and must be.
                   {"archive SYST \"Stato\" table own_window record=9 window=12530 form=1",
                    "b.res:1: the archive's own_window needs its window 12530"},
                   {"archive DBPE scope=world", "the scope is company, common, customers, accounts or articles"}});
    // These texts stand alone, without the customer archive; otherwise a second DBCF would be
    // refused as a duplicate before its own mistake could show.
    expect_errors(
        [](const std::string& text) { compile_texts({text}, customers); },
        {{customer_form + "archive DBCF \"Clienti\" window=12500 form=2501\n  columns CFCO CFXX",
          "a.res:6: DBCF has no field CFXX"},
         {customer_form + "archive DBPE \"Altro\" window=12600 form=2501", "a.res:5: form 2501 shows DBCF, not DBPE"},
         // The scope of an archive whose record is declared is its record's.
         {"archive DBCF scope=common", "a.res:1: DBCF has its scope in its record's declaration"},
         {"form 2501 Customer record DBCF\n  CFCO ; CFXX", "a.res:2: DBCF has no field CFXX"}});
}

// The line names the function that registers the archive's handler and those that add its rules; the build writes the
// calls, the handlers by the subsystem of the file's folder, so that no hand list names them. Files come in the order
// of their paths.
TEST(Archives, TheHandlersAndRulesThatTheDeclarationsNameAreCalledInTheirOrder) {
    // The end of the include line and the blank line after it. A piece that begins with this shows
    // that nothing else comes between the include and what follows.
    const std::string registering = "framework/runtime/program_registry.h\"\n\n";
    // The three folders differ on purpose: demo/ itself has an archive with rules alone, fiscal
    // has no archive, and ledger has handlers in two files. An archive that names only rules needs
    // no subsystem.
    const source::OutputFiles files = compile_files(
        {{"demo/archives.res", "archive DBMC rules=add_cost_movement_rules\n"},
         {"demo/fiscal/c.res", "message -2001 refused \"No\"\n"},
         {"demo/ledger/a.res", customer_form + "archive DBCF \"Clienti\" window=12500 form=2501 sort=2500 "
                                               "handler=register_customers rules=add_party_rules,add_party_postings\n"},
         {"demo/ledger/b.res", "archive DBSK rules=add_chart_rules\narchive DBPE handler=register_payees\n"}},
        customers);
    // The handlers are declared outside the namespace, a.res before b.res, as they are called.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        registering + "void register_customers();\nvoid register_payees();\n\nnamespace declared {\n",
                        files.at("generated/demo/ledger/declared_handlers.h"));
    // The handlers take no argument, so the registry is made the one in use for as long as they
    // are called.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "inline void register_ledger_handlers(ProgramRegistry& registry) {\n"
                        "    const UseProgramRegistry filling(registry);\n"
                        "    register_customers();\n    register_payees();\n}\n",
                        files.at("generated/demo/ledger/declared_handlers.h"));
    // A subsystem whose archives name no handler has its function all the same, which does nothing.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, registering + "\nnamespace declared {",
                        files.at("generated/demo/fiscal/declared_handlers.h"));
    // The parameter has no name because nothing uses it, which avoids a compiler warning.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "inline void register_fiscal_handlers(ProgramRegistry&) {}",
                        files.at("generated/demo/fiscal/declared_handlers.h"));
    // Rules are the database's, whatever the folder; their header names no other layer.
    const std::string& rules = files.at("generated/demo/declared_rules.h");
    // Rules of all folders go into one header: that of demo/archives.res first, then those of
    // ledger's a.res and b.res. Two on one line keep the order in which they are written.
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "namespace db {\n\nclass Rules;\nvoid add_cost_movement_rules(Rules& rules);\n"
                        "void add_party_rules(Rules& rules);\nvoid add_party_postings(Rules& rules);\n"
                        "void add_chart_rules(Rules& rules);\n\n} // namespace db",
                        rules);
    EXPECT_PRED_FORMAT2(testing::IsSubstring,
                        "inline void add_rules(db::Rules& rules) {\n    db::add_cost_movement_rules(rules);\n"
                        "    db::add_party_rules(rules);\n    db::add_party_postings(rules);\n"
                        "    db::add_chart_rules(rules);\n}",
                        rules);
    // Rules is only declared in advance, which is enough for a reference, so the header can do
    // without any include.
    EXPECT_EQ(rules.find("#include"), std::string::npos);
    // Even with no files at all the function exists and does nothing, so its caller needs no case
    // for that.
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "inline void add_rules(db::Rules&) {}",
                        compile_files({}).at("generated/demo/declared_rules.h"));
}

TEST(Archives, RefusesAFunctionNamedTwiceOrOutsideASubsystem) {
    // The first file takes one name as a handler and one as a rule; each case then adds a second
    // file.
    const auto compile = [](const std::string& text) {
        compile_files({{"demo/ledger/a.res", "archive DBCF handler=register_customers rules=add_party_rules\n"},
                       {"demo/ledger/b.res", text}});
    };
    // Handlers and rules share one set of names, so a rule cannot be called register_customers
    // either. Names must be valid in C++, which a hyphen is not. The comma at the end of a list
    // leaves an empty name, hence the two blanks in the last message.
    expect_errors(compile,
                  {{"archive DBPE handler=register_customers",
                    "demo/ledger/b.res:1: the function register_customers is declared twice\n"
                    "demo/ledger/a.res:1: the other one is here"},
                   {"archive DBPE rules=add_payee_rules,add_party_rules",
                    "demo/ledger/b.res:1: the function add_party_rules is declared twice\ndemo/ledger/a.res:1:"},
                   {"archive DBPE rules=register_customers", "b.res:1: the function register_customers is declared"},
                   {"archive DBPE handler=register-payees", "b.res:1: register-payees is not a name"},
                   {"archive DBPE rules=add_payee_rules,", "b.res:1:  is not a name"}});
    // A file directly in demo/ has no subsystem whose function could call the handler. Rules have
    // no such limit, as the test before this one shows.
    EXPECT_EQ(error_of([] {
                  compile_files({{"demo/a.res", "archive DBPE handler=register_payees"}});
              }),
              "demo/a.res:1: a handler is registered by its subsystem: declare the archive in a folder of demo/, such "
              "as demo/ledger/");
    // A file's header takes the file's name, as b.res gives b.h, so this one would land on the
    // header of the ledger's handlers. The name alone is refused: the file declares only a
    // message.
    EXPECT_EQ(error_of([] {
                  compile_files({{"demo/ledger/declared_handlers.res", "message -2001 x \"X\""}});
              }),
              "demo/ledger/declared_handlers.res: this file name is reserved");
}

TEST(Archives, AReportCodeHasOneMeaning) {
    // Two files may declare the same code under the same name, each with an explanation for
    // another context. The second file's header has the constant too.
    const source::OutputFiles files = compile_texts({"message -7002 nothing_found\nexplanation none -7002 \"x\"",
                                                     "message -7002 nothing_found\nexplanation VBUL -7002 \"y\""});
    EXPECT_PRED_FORMAT2(testing::IsSubstring, "inline constexpr ErrorCode nothing_found = -7002;",
                        files.at("generated/b.h"));
    EXPECT_EQ(error_of([] {
                  compile_texts({"message -7002 nothing_found", "\nmessage -7002 archive_not_offered"});
              }),
              "b.res:2: message -7002 has two meanings, nothing_found and archive_not_offered\n"
              "a.res:1: the other one is here");
    // The limit works both ways: -7002 lies below -5999 and must have no text, while -5000 lies
    // above it and must have one.
    expect_errors(compile_text, {{"message -7002 found \"Testo\"", "a.res:1: a message below -5999 has no text"},
                                 {"message -5000 listed", "a.res:1: expected the message's text"}});
}

} // namespace
