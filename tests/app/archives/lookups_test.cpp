// The lookups of code fields and the notes window, on the VAT rates with a handler of the tests' own.
#include "app/archives/archive_windows.h"
#include "app/archives/lookups.h"
#include "app/archives/notes_window.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "records/tables/tbai.h"
#include "resources/archives/lookups.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <cstring>
#include <filesystem>

namespace {

// Puts the registration of the resources and the making of the procedure table into one
// expression, so that the initialiser of the driver member has both done before a window is
// opened.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

/// For looking at: build/screenshots/NAME.png.
void shoot(Driver& driver, const DialogDriver& window, const std::string& name) {
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
}

// The rates are filed as 22, 10, 4, which is neither their order by code nor by description, so a
// sorted list cannot come out right by accident. The settlements have no code: they are told apart
// by their record number, which makes Febbraio number 2.
constexpr std::string_view vat_rates = "TBAI code=22 description=\"IVA 22%\" rate=22\n"
                                       "TBAI code=10 description=\"IVA 10%\" rate=10\n"
                                       "TBAI code=4 description=\"IVA 4%\" rate=4\n"
                                       "TBLQ description=Gennaio\nTBLQ description=Febbraio\nTBLQ description=Marzo\n";

/// The VAT rates and the currencies, each with a handler that only records what it hears.
class ArchiveWindows : public testing::Test {
protected:
    // The handlers are registered before the descriptors are built, since the building sends them
    // Describe, where the flags are set. They keep a pointer to the fixture and write into its
    // list of events.
    ArchiveWindows() {
        for (const FourCharCode code : {"TBAI"_cc, "TBVA"_cc, "TBLQ"_cc})
            register_archive_handler(code, [this](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg second) {
                // The second argument can be a number or a block of bytes. A number is recorded as
                // it is, and anything else as 0, so a NotesTitle event appears in the list with 0.
                heard.push_back({archive.code, event, second.is_integer() ? second.integer() : 0});
                if (event == ArchiveEvent::Describe)
                    archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
                if (event == ArchiveEvent::NotesTitle) {
                    // The title is one block of 60 characters: the code from position 0, the
                    // description from position 20, blanks elsewhere. The notes window shows the
                    // two parts as CODE "22" and DESC "IVA 22%". The buffer that comes with the
                    // event must hold at least those 60 bytes.
                    std::string title(60, ' ');
                    title.replace(0, 2, "22");
                    title.replace(20, 7, "IVA 22%");
                    std::memcpy(second.writable_bytes().data(), title.data(), title.size());
                }
                return ErrorCode(ok);
            });
        driver.call([] {
            // The order matters: the descriptors are built from the open dictionary and from the
            // catalogue of this session. An archive that the catalogue does not name gets no
            // descriptor, which the test with the zones relies on.
            must(open_data_dictionary());
            session().catalogue = {CatalogEntry{.code = "TBAI"_cc}, CatalogEntry{.code = "TBVA"_cc},
                                   CatalogEntry{.code = "TBLQ"_cc}};
            must(build_archive_descriptors());
        });
        // Drops the events heard while the descriptors were built, so that a test compares just
        // those it causes itself.
        heard.clear();
    }
    // Runs before the members are destroyed, so the dictionary is closed while the company and the
    // driver still exist.
    ~ArchiveWindows() override { close_data_dictionary(); }

    // Looks the descriptor up at each call instead of keeping a reference, so it also holds after
    // the descriptors have been built again.
    ArchiveDesc& vat() { return *find_archive_desc("TBAI"_cc); }

    /// A form with a text field that has the caret, to receive what a lookup gives: the archive lookup's own search
    /// form, opened on the currencies.
    DialogDriver open_caller() {
        driver.call([] {
            // The request has to be in place before the Open message, because the form chooses its
            // archive from it while it opens.
            archive_windows().search_list = {.archives = {"TBVA"_cc}, .count = 1, .mode = LookupMode::Browse};
            (void)SHMemberSend(members::lkar, MemberMessage::Open, OpenFlags::ByNumber, windows::lkar);
        });
        return DialogDriver(driver);
    }

    // The form view of the caller is what receives the chosen code. The last argument, true, asks
    // for the table lookup, which lists its rows before any search; with false the archive lookup
    // opens, and that one starts empty.
    DialogDriver open_table_lookup(DialogDriver& caller) {
        driver.call([&] {
            const FourCharCode archives[] = {"TBAI"_cc};
            (void)open_field_lookup(FormDriver(driver, caller).view(), archives, true);
        });
        return DialogDriver(driver);
    }

    // One event as the handlers record it. The defaulted comparison lets a test set a whole
    // expected list against the one heard.
    struct Heard {
        FourCharCode archive;
        ArchiveEvent event;
        std::int64_t second;
        friend bool operator==(const Heard&, const Heard&) = default;
    };
    // Declared before the company and the driver, and so destroyed after them: a handler called
    // while those two are taken down still finds the list it writes to.
    std::vector<Heard> heard;
    // Built before the driver, so the company's records exist when the program starts on them.
    TestCompany company{vat_rates};
    Driver driver{dialog_main_proc(registered_procedures())};
};

// Takes the archive's own list to its second entry, lets a lookup filter, show everything again,
// filter once more and give its code, and then compares the own list with what it was.
TEST_F(ArchiveWindows, ACodeFieldsLookupFiltersGivesTheChosenCodeAndLeavesTheArchivesListAsItWas) {
    // The archive's own list, somewhere in its index with something read ahead.
    ArchiveDesc& own = vat();
    driver.call([&] { ASSERT_OK(read_list_record(own, 2)); });
    const int own_key = own.list.key_number;
    const int own_first = own.list.read_ahead_first;
    const int own_count = own.list.read_ahead_count;
    // The bytes of the entry are copied, so that their content before the lookup can be compared
    // with what the list gives afterwards.
    const ByteVector own_entry(list_entry(own).begin(), list_entry(own).end());

    DialogDriver caller = open_caller();
    DialogDriver lookup = open_table_lookup(caller);
    EXPECT_EQ(driver.title(lookup.window()), "Elementi della Tabella: Aliquote IVA");
    EXPECT_EQ(lookup.maximum("LIST"), 3); // every element, before any search
    shoot(driver, lookup, "table-lookup");
    // There is no filter yet to take away. The button comes on with the first search below, which
    // keeps one row of three.
    EXPECT_FALSE(lookup.is_enabled("Trova Tutti"));

    // The search goes by the start of the description: "IVA 1" fits "IVA 10%" and neither "IVA
    // 22%" nor "IVA 4%".
    FormDriver(driver, lookup).enter("STRN", "IVA 1");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    EXPECT_TRUE(lookup.is_enabled("Trova Tutti"));
    lookup.press("Trova Tutti");
    EXPECT_EQ(lookup.maximum("LIST"), 3);

    FormDriver(driver, lookup).enter("STRN", "IVA 4");
    driver.key("Return"); // Enter in the search field searches by itself
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    lookup.press("Accetta");
    EXPECT_FALSE(driver.find_window("Elementi della Tabella"));
    FormDriver field(driver, caller);
    // The search text was a description, yet the field receives the code of the row: "4".
    EXPECT_EQ(field.text("STRN"), "4");

    EXPECT_EQ(own.list.key_number, own_key);
    EXPECT_EQ(own.list.selection, std::nullopt);
    EXPECT_EQ(own.list.read_ahead_first, own_first);
    EXPECT_EQ(own.list.read_ahead_count, own_count);
    EXPECT_EQ(ByteVector(list_entry(own).begin(), list_entry(own).end()), own_entry);
}

// Follows one lookup through sorting by a column title, copying, filtering and accepting, each
// time with the row as it is drawn. The two rates added first make the orders differ: by
// description the codes run 5, 0, 10, 22, 4, and by code, compared as text, 0, 10, 22, 4, 5.
TEST_F(ArchiveWindows, AColumnTitleOrdersTheLookupAloneAndAccettaTakesTheRowAsShown) {
    driver.call([] {
        for (const auto& [code, description] :
             {std::pair{"5", "Aliquota ridotta 5%"}, std::pair{"0", "Aliquota zero"}}) {
            TBAIRecord rate;
            rate.code = code;
            rate.description = description;
            ASSERT_OK(db::append(rate));
        }
    });
    // A field that the rates do not have: the code is then the first column of the row, as drawn.
    register_lookup_result("TBAI"_cc, {{.field = "no_such_field"}});
    ArchiveDesc& own = vat();
    // Both values are kept before the lookup opens, since the title click below must change the
    // order in the lookup and leave these two alone.
    const int own_key = own.list.key_number;
    const int own_column = own.list.sorted_column;
    DialogDriver caller = open_caller();
    DialogDriver lookup = open_table_lookup(caller);
    // Joins the pieces of a drawn row, skips the blanks in front and takes the text up to the next
    // blank, so "  10 IVA 10%" gives "10". An empty row gives an empty string. If no blank follows
    // the code, the length comes out too large and substr stops at the end of the text.
    const auto first_code = [&](int row) {
        std::string text;
        for (const std::string& piece : lookup.row("LIST", row))
            text += piece;
        const std::size_t start = text.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : text.substr(start, text.find(' ', start) - start);
    };
    ASSERT_EQ(lookup.maximum("LIST"), 5);
    EXPECT_EQ(first_code(1), "5"); // by description
    shoot(driver, lookup, "table-lookup-by-description");

    // The code's title: the whole table by code, in the lookup only.
    const DialogItem& rows = lookup.item("LIST");
    driver.click(lookup.window(), {rows.rect.left + 12, rows.rect.top + 8});
    EXPECT_EQ(lookup.value("SORT"), 1);
    EXPECT_EQ(first_code(1), "0");
    EXPECT_EQ(first_code(5), "5");
    EXPECT_EQ(own.list.key_number, own_key);
    EXPECT_EQ(own.list.sorted_column, own_column);

    // Copy takes the first column of the current row, and that column only.
    lookup.select_row("LIST", 2);
    driver.call([&] { (void)WMCallWindow(lookup.window(), WindowEvent::Copy); }); // "Copia" of the edit menu
    // The second row by code is 10, because the codes are compared as text and "10" stands before
    // "22" and "4".
    EXPECT_EQ(driver.clipboard(), "10");

    // A filter sorted by code gives the code of the row that shows it.
    lookup.choose("SORT", "Descrizione");
    FormDriver(driver, lookup).enter("STRN", "Aliquota");
    lookup.press("Trova");
    ASSERT_EQ(lookup.maximum("LIST"), 2);
    EXPECT_EQ(first_code(1), "5");
    driver.click(lookup.window(), {rows.rect.left + 12, rows.rect.top + 8});
    EXPECT_EQ(first_code(1), "0");
    EXPECT_EQ(own.list.selection, std::nullopt);
    lookup.press("Accetta");
    // Accetta has to give the code of the first row in the new order; a place remembered from
    // before the click would give 5.
    EXPECT_EQ(FormDriver(driver, caller).text("STRN"), "0");
}

// The three settlements carry no code, so their record number is both what is searched for and
// what the field receives. "2" finds the second one filed.
TEST_F(ArchiveWindows, TheVatSettlementsAreFoundByTheirNumberAndGiveIt) {
    register_lookup_result("TBLQ"_cc, {{.field = "head.number"}}); // as the settlements' package does
    DialogDriver caller = open_caller();
    driver.call([&] {
        const FourCharCode archives[] = {"TBLQ"_cc};
        (void)open_field_lookup(FormDriver(driver, caller).view(), archives, true);
    });
    DialogDriver lookup(driver);
    EXPECT_EQ(lookup.maximum("LIST"), 3);
    FormDriver(driver, lookup).enter("STRN", "2");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    lookup.press("Accetta");
    EXPECT_EQ(FormDriver(driver, caller).text("STRN"), "2");
}

TEST_F(ArchiveWindows, ASearchThatFindsNothingBeepsAndShowsNoRows) {
    DialogDriver caller = open_caller();
    DialogDriver lookup = open_table_lookup(caller);
    (void)driver.take_beeps();
    // The beeps heard so far were taken just before, so the count below belongs to this search.
    FormDriver(driver, lookup).enter("STRN", "Esente");
    lookup.press("Trova");
    // The three rates that were listed must go as well; with them, Accetta would still have a row
    // to give, although the search failed.
    EXPECT_EQ(lookup.maximum("LIST"), 0);
    EXPECT_GE(driver.take_beeps(), 1);
    EXPECT_FALSE(lookup.is_enabled("Accetta"));
    lookup.press("Annulla");
    // Annulla gives nothing: the field of the caller is as empty as before the lookup.
    EXPECT_EQ(FormDriver(driver, caller).text("STRN"), "");
}

// Tries the three ways of comparing on the same archive. A currency beginning with "EU" is found
// by its start and again by a "U" inside it, but no code is exactly "E".
TEST_F(ArchiveWindows, TheArchiveLookupOpensEmptyAndFindsByTheChosenIndex) {
    DialogDriver lookup = open_caller();
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Valute");
    EXPECT_EQ(lookup.maximum("LIST"), 0);
    EXPECT_GE(lookup.maximum("KEYL"), 1);
    FormDriver(driver, lookup).enter("STRN", "EU");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    lookup.choose("MODO", "Contiene:");
    FormDriver(driver, lookup).enter("STRN", "U");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    lookup.choose("MODO", "E' uguale a:");
    FormDriver(driver, lookup).enter("STRN", "E");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 0);
}

TEST_F(ArchiveWindows, ALookupOnTwoArchivesGoesFromOneToTheOtherAndBack) {
    // Here the table lookup's search field receives the code.
    driver.call([] {
        // The archive lookup under test opens in the window of lkar, so the field that receives
        // the code has to stand in the other window, the one of lktb.
        archive_windows().search_list = {.archives = {"TBVA"_cc}, .count = 1, .mode = LookupMode::Browse};
        (void)SHMemberSend(members::lktb, MemberMessage::Open, OpenFlags::ByNumber, windows::lktb);
    });
    DialogDriver caller(driver);
    driver.call([&] {
        const FourCharCode archives[] = {"TBAI"_cc, "TBVA"_cc};
        (void)open_field_lookup(FormDriver(driver, caller).view(), archives, false);
    });
    DialogDriver lookup(driver);
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Aliquote IVA");
    // The archive lookup compares the start of the code here: of 22, 10 and 4, "2" fits the first.
    FormDriver(driver, lookup).enter("STRN", "2");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    lookup.press("Altro Archivio");
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Valute");
    EXPECT_EQ(lookup.maximum("LIST"), 0); // each archive starts with no rows
    // From the last archive of the two the button goes back to the first.
    lookup.press("Altro Archivio");
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Aliquote IVA");

    // The search is made again because the rows found before the change of archive are not kept.
    FormDriver(driver, lookup).enter("STRN", "2");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    shoot(driver, lookup, "archive-lookup");
    lookup.press("Accetta");
    EXPECT_EQ(FormDriver(driver, caller).text("STRN"), "22");
}

TEST_F(ArchiveWindows, AnArchiveWithoutADescriptorIsToldAndListsNothingWhileTheNextStillWorks) {
    std::vector<FourCharCode> told;
    std::vector<ErrorCode> messages;
    // The reporter is replaced before any window opens, and the former one is kept to be put back
    // at the end. The lambda writes into vectors of this function, so it must not stay in place
    // after the test.
    const ErrorReporter before = set_error_reporter([&](ErrorCode code, FourCharCode tag, std::string_view, Severity) {
        told.push_back(tag);
        messages.push_back(code);
    });
    driver.call([] {
        archive_windows().search_list = {.archives = {"TBVA"_cc}, .count = 1, .mode = LookupMode::Browse};
        (void)SHMemberSend(members::lktb, MemberMessage::Open, OpenFlags::ByNumber, windows::lktb);
    });
    DialogDriver caller(driver);
    driver.call([&] {
        const FourCharCode archives[] = {"TBZO"_cc, "TBAI"_cc}; // the zones are not in this company's catalogue
        (void)open_field_lookup(FormDriver(driver, caller).view(), archives, false);
    });
    DialogDriver lookup(driver);
    EXPECT_EQ(told, std::vector{"SOME"_cc});
    // The user reads what to do, not a bare code.
    EXPECT_EQ(messages, std::vector<ErrorCode>{msg::lookup_archive_missing});
    // The title still names the archive although it has no descriptor, so the name does not come
    // from there.
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Zone");
    EXPECT_EQ(lookup.maximum("LIST"), 0);
    EXPECT_FALSE(lookup.is_enabled("Accetta"));

    lookup.press("Altro Archivio");
    // Moving on to an archive that has its descriptor adds no message: there is still the one from
    // the opening.
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Aliquote IVA");
    FormDriver(driver, lookup).enter("STRN", "2");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 1);
    lookup.press("Altro Archivio");
    // Coming back to the missing archive tells the user again, once for each arrival.
    EXPECT_EQ(told, (std::vector{"SOME"_cc, "SOME"_cc}));
    EXPECT_EQ(lookup.maximum("LIST"), 0); // the rows of the rates are gone
    set_error_reporter(before);
}

TEST_F(ArchiveWindows, DigitsTypedForAnArticlesCodeBecomeItsEanCode) {
    // Completing typed digits is a setting of the company, so it is switched on before the program
    // opens the lookup.
    company.change([](SystemStatus& status) { status.scanner = ScannerFlags::Enabled | ScannerFlags::ArticleCode; });
    driver.call([] {
        register_archive_handler("DBMG"_cc, [](ArchiveDesc&, ArchiveEvent, Arg, Arg) { return ErrorCode(ok); });
        // The catalogue gets its new entry before the descriptors are built, in the same order as
        // in the fixture; the handler adds no flags of its own.
        session().catalogue.push_back(CatalogEntry{.code = "DBMG"_cc});
        must(build_archive_descriptors());
        archive_windows().search_list = {.archives = {"TBVA"_cc}, .count = 1, .mode = LookupMode::Browse};
        (void)SHMemberSend(members::lktb, MemberMessage::Open, OpenFlags::ByNumber, windows::lktb);
    });
    DialogDriver caller(driver);
    driver.call([&] {
        const FourCharCode archives[] = {"DBMG"_cc};
        (void)open_field_lookup(FormDriver(driver, caller).view(), archives, false);
    });
    DialogDriver lookup(driver);
    FormDriver text(driver, lookup);
    text.enter("STRN", "123");
    driver.key("Return");
    // The digits are filled with zeros to twelve, 000000000123, and the check digit follows.
    // Weighted 3, 1, 3 from the right, the digits give 3×3 + 2×1 + 1×3 = 14, and 6 is missing to
    // the next ten. The field may be wider than the code, so its first 13 characters are compared.
    EXPECT_EQ(text.text("STRN").substr(0, 13), "0000000001236");
}

// These functions work on records and row texts alone, so no window is opened.
TEST_F(ArchiveWindows, ALookupGivesTheFieldsThatItsArchiveRegistered) {
    TBAIRecord rate;
    rate.code = "22I";
    rate.description = "IVA 22% indetraibile";
    const ByteView record = bytes_of(rate);
    EXPECT_EQ(lookup_result_from_record("TBAI"_cc, record), "22I "); // the code, at its width
    // The fields are joined in the order registered. The description is cut to its width of 7,
    // "IVA 22%"; the code has no width given and keeps that of its field, four characters with one
    // blank at the end.
    register_lookup_result("TBAI"_cc, {{.field = "description", .width = 7}, {.field = "code"}});
    EXPECT_EQ(lookup_result_from_record("TBAI"_cc, record), "IVA 22%22I ");
    register_lookup_result("TBAI"_cc, {{.field = "no_such_field"}});
    EXPECT_EQ(lookup_result_from_record("TBAI"_cc, record), std::nullopt); // the row's first column, then

    // The first column starts after one blank, so a width of 8 takes the characters at positions 1
    // to 8.
    EXPECT_EQ(first_column_of_row(" 01234567890123456789 Descrizione", 8), "01234567");
    // A number at the right of a column wider than its field.
    EXPECT_EQ(first_column_of_row("          7 Dettaglio", 4, 10), "7");
    // With a column of 10 the characters at positions 1 to 10 count, and 1234 stands at 7 to 10.
    // The blanks in front of it are dropped, and a column of nothing but blanks gives an empty
    // code.
    EXPECT_EQ(first_column_of_row("       1234 Dettaglio", 4, 10), "1234");
    EXPECT_EQ(first_column_of_row("            Dettaglio", 4, 10), "");
    // The code is put together from two places of the row: two characters at 21 and ten at 25,
    // joined without a blank into twelve.
    std::string row(40, ' ');
    row.replace(21, 2, "26");
    row.replace(25, 10, "0000001234");
    EXPECT_EQ(open_item_code_of_row(row), "260000001234");
    // Two of these archives are searched through another one, while DBCF is searched in itself.
    EXPECT_EQ(lookup_search_archive("DBL2"_cc), "DBLO"_cc);
    EXPECT_EQ(lookup_search_archive("LIPA"_cc), "DBPA"_cc);
    EXPECT_EQ(lookup_search_archive("DBCF"_cc), "DBCF"_cc);
}

// ---- The notes window ----

DialogDriver open_notes(Driver& driver, ArchiveDesc& archive) {
    driver.call([&] { (void)open_notes_window(archive); });
    return DialogDriver(driver);
}

TEST_F(ArchiveWindows, AnAcceptedNoteBecomesTheRecordsAndIsMarkedChanged) {
    // The note is put straight into the descriptor, as if a record window had loaded it; the test
    // opens no record window and writes no record.
    vat().window.notes = {'v', 'e', 'c', 'c', 'h', 'i', 'a'};
    DialogDriver notes = open_notes(driver, vat());
    EXPECT_EQ(notes.text("NAME"), "Aliquote IVA");
    EXPECT_EQ(notes.text("CODE"), "22");
    EXPECT_EQ(notes.text("DESC"), "IVA 22%");
    EXPECT_EQ(notes.text("DATA"), "vecchia");
    shoot(driver, notes, "notes");
    EXPECT_FALSE(notes.is_enabled("Accetta"));
    EXPECT_EQ(heard, (std::vector<Heard>{{"TBAI"_cc, ArchiveEvent::NotesTitle, 0}}));

    notes.enter("DATA", "Chiamare prima di consegnare");
    EXPECT_TRUE(notes.is_enabled("Accetta"));
    notes.press("Accetta");
    EXPECT_FALSE(driver.find_window("Note"));
    EXPECT_EQ(text_of(vat().window.notes), "Chiamare prima di consegnare");
    // The notes window writes nothing to the database. The flag is what tells the record's save
    // that there is a note to store.
    EXPECT_TRUE(has(vat().flags, ArchiveFlags::NotesChanged));

    // A handler that gives no title leaves it to the record's code and description.
    vat().flags = ArchiveFlags::None;
    vat().handler = [](ArchiveDesc&, ArchiveEvent, Arg, Arg) { return ErrorCode(ok); };
    TBAIRecord rate;
    rate.code = "4";
    rate.description = "IVA 4%";
    // The record window's buffer holds the raw bytes of the record, which the notes window reads
    // for the code and the description. It must be at least as large as a rate.
    std::memcpy(vat().window.record.data(), &rate, sizeof rate);
    DialogDriver again = open_notes(driver, vat());
    EXPECT_EQ(again.text("CODE"), "4");
    EXPECT_EQ(again.text("DESC"), "IVA 4%");
    // Emptying the text counts as a change: the note ends up empty and is still marked, so the
    // save can remove a stored one.
    again.enter("DATA", "");
    again.press("Accetta");
    EXPECT_TRUE(vat().window.notes.empty());
    EXPECT_TRUE(has(vat().flags, ArchiveFlags::NotesChanged));
}

TEST_F(ArchiveWindows, ClosingTheNotesWithChangesAsksAndAnnullaKeepsThem) {
    vat().window.notes = {'u', 'n', 'o'};
    DialogDriver notes = open_notes(driver, vat());
    notes.enter("DATA", "due");
    notes.press("Annulla");
    ASSERT_TRUE(driver.alert());
    // Annulla in the question returns to the notes with the text as typed; Continua, further down,
    // gives it up. The descriptor keeps "uno" without the mark, since the typed text reaches it
    // through Accetta.
    driver.answer("Annulla");
    ASSERT_TRUE(driver.find_window("Note"));
    EXPECT_EQ(notes.text("DATA"), "due");
    notes.press("Annulla");
    driver.answer("Continua");
    EXPECT_FALSE(driver.find_window("Note"));
    EXPECT_EQ(text_of(vat().window.notes), "uno");
    EXPECT_FALSE(has(vat().flags, ArchiveFlags::NotesChanged));
}

} // namespace
