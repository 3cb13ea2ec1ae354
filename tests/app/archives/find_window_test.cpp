// Searching an archive by one of its indexes, or by conditions, from the find window as from the lookups.
#include "app/archives/archive_windows.h"
#include "app/archives/find_window.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/runtime/resources/resource_file.h"
#include "records/record_filter.h"
#include "records/tables/tbzo.h"
#include "records/warehouse/dbmg.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// The groups set traps for special characters. A3 lacks the apostrophe of A1; B2 and B3 would
// match "100%" if the percent sign were a wildcard; C2 differs from C1 in the underscore alone. Y1
// holds the word Zona, but not at its beginning, which tells a search by contents from one by
// beginning.
constexpr std::string_view zones = "TBZO code=A1 description=\"Zona dell'Est\"\n"
                                   "TBZO code=A2 description=\"ZONA DELL'EST BIS\"\n"
                                   "TBZO code=A3 description=\"Zona dell Est\"\n"
                                   "TBZO code=B1 description=\"Sconto 100%\"\n"
                                   "TBZO code=B2 description=\"Sconto 1000\"\n"
                                   "TBZO code=B3 description=\"Sconto 100 per cento\"\n"
                                   "TBZO code=C1 description=\"a_b\"\n"
                                   "TBZO code=C2 description=\"axb\"\n"
                                   "TBZO code=Y1 description=\"Nuova Zona\"\n";

/// The codes of the records found, in their order.
std::string codes_of(const std::vector<RecordSpec>& found) {
    std::string codes;
    for (const RecordSpec& spec : found) {
        TBZORecord zone;
        // Of the spec, just the record id is used and the archive is taken to be the zones, so a
        // selection from another archive needs its own loop.
        must(db::read(zone, spec.id.get()));
        codes += (codes.empty() ? "" : " ") + std::string(zone.code.view());
    }
    return codes;
}

// Runs searches directly on a company filled with the zones, on the engine that the derived class
// names. The index descriptions are loaded once per test into keys, and errors go to a list
// instead of the usual reporter, so that a test can tell an empty result from a failure.
class ZoneSearches : public testing::Test {
protected:
    explicit ZoneSearches(EngineKind engine) : company(zones, engine) {
        must(open_data_dictionary());
        // Depends on the dictionary opened one line earlier, which is where the indexes are
        // described.
        must(load_search_keys(TBZORecord::archive_code, keys));
        previous = set_error_reporter(
            [this](ErrorCode code, FourCharCode, std::string_view, Severity) { reported.push_back(code); });
    }
    ~ZoneSearches() override {
        // The reporter set by the constructor captures this, so it has to be replaced before the
        // fixture is gone.
        set_error_reporter(previous);
        close_data_dictionary();
    }

    // Takes the number of the index counted from 1, as the search itself does, and picks its
    // description at key - 1. The result is the codes in the order found, so a comparison checks
    // the sorting too.
    std::string search(int key, KeySearchMode mode, std::string_view text) {
        std::vector<RecordSpec> found;
        const ErrorCode count = find_records_by_key({.archive = TBZORecord::archive_code,
                                                     .key_number = key,
                                                     .key = keys.at(key - 1),
                                                     .mode = mode,
                                                     .text = text},
                                                    found);
        // A successful search returns the number of records it found, so this catches a failure
        // code as well as a wrong count.
        EXPECT_EQ(count.value(), static_cast<int>(found.size()));
        return codes_of(found);
    }

    TestCompany company;
    // A copy for this test alone, which may change an index without touching the dictionary.
    std::vector<SearchKeyDesc> keys;
    std::vector<ErrorCode> reported;
    ErrorReporter previous;
};

// For tests in which the engine makes no difference to what is checked; they run on SQLite alone.
class KeySearches : public ZoneSearches {
protected:
    KeySearches() : ZoneSearches(EngineKind::Sqlite) {}
};

/// What reaches the database's queries must change nothing in them, on either engine.
class SearchTexts : public ZoneSearches, public testing::WithParamInterface<EngineKind> {
protected:
    SearchTexts() : ZoneSearches(GetParam()) {}
};

TEST_F(KeySearches, TheIndexesComeFromTheDictionaryWithTheirKeyFields) {
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].name, "Codice");
    EXPECT_EQ(keys[1].name, "Descrizione");
    EXPECT_EQ(keys[0].key_field.id.get(), "ZOCD"_cc);
    EXPECT_EQ(keys[1].key_field.size.get(), 40);
    // The modes are a mask: 1 is begins with, 2 is equals and 4 is contains, so 7 allows all
    // three.
    EXPECT_EQ(keys[1].modes, 7);
    EXPECT_EQ(draw_key_name_row(keys, 2), " Descrizione");
    // Rows count from 1, and a row past the last index draws as an empty text.
    EXPECT_EQ(draw_key_name_row(keys, 3), "");

    // An index name may open with an exclamation mark, a digit for the mask of modes, a letter for
    // the edit format and a digit for the flag; the rest is the name shown. "!1d0" thus allows
    // begins with alone and sets no flag.
    const SearchKeyDesc dated = search_key_from_item("!1d0Data del documento");
    EXPECT_EQ(dated.modes, 1);
    EXPECT_EQ(dated.edit_format, 1282u);
    EXPECT_EQ(dated.flags, 0);
    EXPECT_EQ(dated.name, "Data del documento");
    EXPECT_EQ(search_key_from_item("!7s1Codice").flags, SearchKeyDesc::forced_begins_with);
    // With no digit after the mark nothing is restricted, and the mask is the full 1 + 2 + 4 = 7.
    EXPECT_EQ(search_key_from_item("!Codice").modes, 7);
}

// The two functions must be each other's inverse. Otherwise the pop-up could show one mode while
// the search used another.
TEST(SearchModes, ThePopUpOffersBeginsWithEqualsAndContainsInThatOrder) {
    const struct {
        int entry;
        KeySearchMode mode;
    } cases[] = {{1, KeySearchMode::BeginsWith}, {2, KeySearchMode::Equals}, {3, KeySearchMode::Contains}};
    for (const auto& [entry, mode] : cases) {
        EXPECT_EQ(search_mode_of_entry(entry), mode) << entry;
        EXPECT_EQ(entry_of_search_mode(mode), entry) << entry;
    }
}

// Percent sign, underscore and apostrophe mean something in an SQL pattern or string, and here
// they must count as themselves: "100%" finds B1 and neither "Sconto 1000" nor "Sconto 100 per
// cento". A text of blanks finds nothing, although every description would contain an empty one.
// Blanks at the end do not count either, so "Sconto 100 " still finds B1 and B2.
TEST_P(SearchTexts, ArePlainCharactersWhateverTheyHold) {
    const struct {
        int key;
        KeySearchMode mode;
        std::string_view text;
        std::string_view codes;
    } cases[] = {
        {2, KeySearchMode::Contains, "100%", "B1"},
        {2, KeySearchMode::Contains, "dell'Est", "A1 A2"},
        {2, KeySearchMode::Contains, "_", "C1"},
        {2, KeySearchMode::Contains, "zona", "Y1 A3 A1 A2"},
        {2, KeySearchMode::BeginsWith, "zona", "A3 A1 A2"},
        {2, KeySearchMode::BeginsWith, "Sconto 100 ", "B3 B1 B2"},
        {1, KeySearchMode::BeginsWith, "B", "B1 B2 B3"},
        {1, KeySearchMode::Equals, "A2", "A2"},
        {1, KeySearchMode::Equals, "Z9", ""},
        {2, KeySearchMode::Contains, "   ", ""},
    };
    // The codes come in the order of the index searched, without regard to case. By description,
    // "Zona dell Est" precedes "Zona dell'Est" because the blank sorts before the apostrophe,
    // hence A3 A1 A2.
    for (const auto& [key, mode, text, codes] : cases)
        EXPECT_EQ(search(key, mode, text), codes) << text;
    // Finding nothing, as for Z9 or the blanks, is an ordinary result and must not reach the
    // reporter.
    EXPECT_TRUE(reported.empty());
}

TEST_F(KeySearches, AnArchiveOfNineIndexesIsSearchedByTheNinth) {
    // A dictionary whose index list of the articles names nine indexes, the seventh of which is not the record's.
    ByteVector layout;
    // The new dictionary will hold just two resources, so the record layout of the articles has to
    // be carried over from the program's own before that one is closed.
    must(RFLoadIntoBuffer(data_dictionary().file, "qrmc"_cc, "RLMG"_cc, layout));
    // The position in this list is the number of the index. The empty seventh item must therefore
    // stay in place: leaving it out would turn Numero into index 7 and Codice VuvoZivi into index
    // 8.
    const std::vector<ListItem> indexes = {
        {"MGCD"_cc, "Codice"},
        {"MGDE"_cc, "Descrizione"},
        {"MGCT"_cc, "Categoria/Codice"},
        {"MGCT"_cc, "Categoria/Descr."},
        {"MGAR"_cc, "Cod. Alternativo"},
        {"MGBC"_cc, "BarCode"},
        {0, ""},
        {"MGNR"_cc, "!2p0Numero"},
        {"MGA2"_cc, "Codice VuvoZivi"},
    };
    ByteVector list;
    must(build_item_list(list, indexes));
    const FileSpec spec = spec_from_native_path("nine.tdic");
    {
        ResFile file;
        must(RFCreate(spec, ResCreate::Replace));
        must(RFOpenFile(file, spec, ResOpen::ReadWrite));
        must(RFAddResource(file, "qrmc"_cc, "RLMG"_cc, layout));
        must(RFAddResource(file, item_list_type, "KSMG"_cc, list));
        must(RFCloseFile(file));
    }
    // The file written above replaces the open dictionary, and load_search_keys() further down
    // reads its nine indexes from there.
    close_data_dictionary();
    must(RFOpenFile(data_dictionary().file, spec, ResOpen::Read));

    must(db::append(DBMGRecord{.code = Text<16>("VITE-M6"), .distributor_code = Text<16>("VZ-0042")}));
    std::vector<SearchKeyDesc> articles;
    ASSERT_OK(load_search_keys("DBMG"_cc, articles));
    ASSERT_EQ(articles.size(), 9u);
    // The placeholder is loaded too, with a mask of 0 that allows no mode, so the indexes after it
    // keep their numbers.
    EXPECT_EQ(articles[6].modes, 0);
    // The 2 in "!2p0Numero" allows equals alone, and the prefix does not appear in the name.
    EXPECT_EQ(articles[7].modes, 2);
    EXPECT_EQ(articles[7].name, "Numero");
    EXPECT_EQ(articles[8].name, "Codice VuvoZivi");
    std::vector<RecordSpec> found;
    EXPECT_EQ(find_records_by_key({.archive = "DBMG"_cc,
                                   .key_number = 9,
                                   .key = articles[8],
                                   .mode = KeySearchMode::Equals,
                                   .text = "VZ-0042"},
                                  found),
              1);
    // A search by the placeholder returns 0 and reports nothing, although the code VITE-M6
    // contains the V.
    EXPECT_EQ(
        find_records_by_key(
            {.archive = "DBMG"_cc, .key_number = 7, .key = articles[6], .mode = KeySearchMode::Contains, .text = "V"},
            found),
        0);
    EXPECT_TRUE(reported.empty());
}

// Quoting and patterns are the engine's business, so the same texts have to pass on SQLite and on
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, SearchTexts, testing::Values(EngineKind::Sqlite, EngineKind::Postgres));

// The first index of DBPA is a number, to which "abc" cannot be converted. The answer must be 0
// records and an empty error list, and not an error from the database about the comparison.
TEST_F(KeySearches, ATextThatIsNoNumberForAKeyOfNumbersFindsNothingAndIsNoFailure) {
    std::vector<SearchKeyDesc> numbered;
    ASSERT_OK(load_search_keys("DBPA"_cc, numbered));
    std::vector<RecordSpec> found;
    for (const KeySearchMode mode : {KeySearchMode::Equals, KeySearchMode::BeginsWith})
        EXPECT_EQ(find_records_by_key(
                      {.archive = "DBPA"_cc, .key_number = 1, .key = numbered[0], .mode = mode, .text = "abc"}, found),
                  0);
    EXPECT_TRUE(reported.empty());
}

TEST_F(KeySearches, AnIndexThatAsksForItSearchesByTheBeginningWhateverIsChosen) {
    // With the flag set, the Contains asked for below is run as begins with. Y1, "Nuova Zona",
    // shows the difference: it contains the word and must be missing from the result.
    keys[1].flags = SearchKeyDesc::forced_begins_with;
    EXPECT_EQ(search(2, KeySearchMode::Contains, "Zona"), "A3 A1 A2");
}

TEST_F(KeySearches, ConditionsFindTheRecordsThatPassThem) {
    // A search by conditions takes its text as raw bytes: a count, the entry of the archive and
    // then the condition itself, one behind the other. This struct builds such a block for a
    // single condition.
    struct {
        Int32 count;
        PackedConditionsEntry entry;
        SelectionCondition condition;
    } packed{};
    packed.count = 1;
    packed.entry = {TBZORecord::archive_code, 1, 16};
    packed.condition.operation = ConditionOperator::Contains;
    packed.condition.field_type = FieldType::Text;
    // The condition finds its field by offset and size in the record, so both must agree with the
    // layout of TBZORecord; the description is 40 bytes long.
    packed.condition.field_offset = offsetof(TBZORecord, description);
    packed.condition.field_size = 40;
    // Three bytes are copied without a terminator, because first_length tells where the text ends.
    std::memcpy(packed.condition.first.data(), "est", 3);
    packed.condition.first_length = 3;
    packed.condition.field_code = "ZODE"_cc;
    std::vector<RecordSpec> found;
    ASSERT_OK(find_records_by_key(
        {.archive = TBZORecord::archive_code, .mode = KeySearchMode::Conditions, .text = text_of(bytes_of(packed))},
        found));
    // The lower-case "est" also finds "Est" and "EST". No index is named in the request, and the
    // order is not that of the descriptions, which would put A3 first.
    EXPECT_EQ(codes_of(found), "A1 A2 A3");
}

TEST_F(KeySearches, AFailureOfTheDatabaseIsToldAndIsNotNothingFound) {
    // Without a login the queries must fail, which gives the searches below a real database error
    // to pass on.
    QRMLogout();
    std::vector<RecordSpec> found;
    const ErrorCode result = find_records_by_key({.archive = TBZORecord::archive_code,
                                                  .key_number = 2,
                                                  .key = keys[1],
                                                  .mode = KeySearchMode::Contains,
                                                  .text = "Zona"},
                                                 found);
    EXPECT_TRUE(result.failed());
    // The error is reported once, and it is the same one that the caller gets back.
    EXPECT_EQ(reported, std::vector<ErrorCode>{result});
    // Emptied so that the count below belongs to the second search alone, which takes the other
    // path, by equality on the code.
    reported.clear();
    std::vector<RecordSpec> equal;
    EXPECT_TRUE(find_records_by_key({.archive = TBZORecord::archive_code,
                                     .key_number = 1,
                                     .key = keys[0],
                                     .mode = KeySearchMode::Equals,
                                     .text = "A1"},
                                    equal)
                    .failed());
    EXPECT_EQ(reported.size(), 1u);
    // Logs in again, so that the company is taken down in the state in which it was set up.
    company.database.log_in();
}

// ---- The window ----

class FindWindow : public testing::Test {
protected:
    // Puts a single archive in the session for the window to work on. The session owns it;
    // zones_desc is a plain pointer through which the tests read the resulting selection or switch
    // the archive.
    FindWindow() {
        driver.call([this] {
            must(open_data_dictionary());
            auto archive = std::make_shared<ArchiveDesc>();
            archive->code = TBZORecord::archive_code;
            session().archives.push_back(archive);
            zones_desc = archive.get();
        });
    }
    ~FindWindow() override {
        driver.call([] { close_data_dictionary(); });
    }

    // Has to register the resources before the driver starts, which holds because the driver's
    // initialiser calls it for its argument.
    static ProcedureTable procedures() {
        register_program_resources();
        return program_procedures();
    }

    // Opens the window for whatever archive code zones_desc holds at that moment, so a test that
    // wants the articles changes the code first.
    DialogDriver open() {
        driver.call([this] { open_find_window(*zones_desc); });
        return DialogDriver(driver);
    }

    void shoot(const DialogDriver& window, std::string_view name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + std::string(name) + ".png").string(), window.window());
    }

    // Declared ahead of the driver, so the company exists before the program starts and outlives
    // it at the end.
    TestCompany company{zones};
    Driver driver{dialog_main_proc(procedures())};
    ArchiveDesc* zones_desc = nullptr;
};

TEST_F(FindWindow, SeveralRecordsFoundBecomeTheListsSelectionOnTheIndexSearched) {
    DialogDriver find = open();
    EXPECT_EQ(find.maximum("KEYL"), 2);
    // The window opens on the first index, the code, so a search by description has to select row
    // 2.
    EXPECT_EQ(find.value("KEYL"), 1);
    find.select_row("KEYL", 2);
    find.choose("MODO", "Contiene:");
    FormDriver(driver, find).enter("STRN", "dell'Est");
    shoot(find, "find-window");
    find.press("Trova");
    EXPECT_TRUE(find.dialog().closed);
    // Several records become a selection of the list. It also takes over the index number, so the
    // list is sorted the way the search was.
    ASSERT_TRUE(zones_desc->list.selection);
    EXPECT_EQ(codes_of(*zones_desc->list.selection), "A1 A2");
    EXPECT_EQ(zones_desc->list.key_number, 2);
}

TEST_F(FindWindow, NothingFoundKeepsTheWindowOpenWithItsText) {
    DialogDriver find = open();
    FormDriver text(driver, find);
    // No zone code begins with Q, and the window starts on the code with begins with.
    text.enter("STRN", "Q");
    (void)driver.take_beeps();
    find.press("Trova");
    EXPECT_EQ(driver.take_beeps(), 1);
    EXPECT_FALSE(find.dialog().closed);
    // Only the first character is compared, so any padding behind the typed text does not matter.
    EXPECT_EQ(text.text("STRN").substr(0, 1), "Q");
    // An empty result must leave the list as it was and not give it an empty selection, which
    // would show no records.
    EXPECT_FALSE(zones_desc->list.selection);
    // Enter in the field searches as "Trova" does.
    text.enter("STRN", "B");
    driver.key("Return");
    // Lets the program finish handling the key before the window is looked at.
    driver.settle();
    EXPECT_TRUE(find.dialog().closed);
    ASSERT_TRUE(zones_desc->list.selection);
    EXPECT_EQ(codes_of(*zones_desc->list.selection), "B1 B2 B3");
}

TEST_F(FindWindow, AnIndexOffersTheModesThatItsNameAllowsAndTheWorkstationChoosesTheFirst) {
    // The zones' indexes: the code by its beginning only, the description by its beginning or its contents.
    driver.call([] {
        const std::filesystem::path copy = "modes.tdic";
        // Overwrites a copy left by an earlier run, which would otherwise make copy_file() throw.
        std::filesystem::copy_file(PROGRAM_DICTIONARY, copy, std::filesystem::copy_options::overwrite_existing);
        // The digits are masks: 1 allows begins with alone, and 5 = 1 + 4 allows begins with and
        // contains.
        const std::vector<ListItem> indexes = {{"ZOCD"_cc, "!1d0Codice"}, {"ZODE"_cc, "!5s0Descrizione"}};
        ByteVector list;
        must(build_item_list(list, indexes));
        ResFile file;
        must(RFOpenFile(file, spec_from_native_path(copy.string()), ResOpen::ReadWrite));
        must(RFPutResource(file, item_list_type, "KSZO"_cc, list));
        must(RFCloseFile(file));
        // Lets go of the dictionary that the fixture opened before the changed copy is opened in
        // its place.
        data_dictionary().file = ResFile();
        must(RFOpenFile(data_dictionary().file, spec_from_native_path(copy.string()), ResOpen::Read));
    });
    // Sums up the pop-up as its enabled entries, a slash and the entry now chosen, so a single
    // text checks what is allowed and what is preselected.
    const auto offered = [](const DialogDriver& find) {
        std::string modes;
        for (const ItemPart& entry : find.item("MODO").kind->read().parts)
            if (entry.enabled)
                modes += entry.caption + " ";
        return modes + "/ " + find.text("MODO");
    };
    // The preferences are shared by the program, so they are kept here and put back after the last
    // case.
    const ProgramPrefs kept = program_prefs();
    const struct {
        int index;
        std::uint32_t feature_flags;
        std::string_view modes;
    } cases[] = {
        {1, 0, "Comincia con: / Comincia con:"},
        {1, 0x8000, "Comincia con: / Comincia con:"},
        {2, 0, "Comincia con: Contiene: / Comincia con:"},
        {2, 0x8000, "Comincia con: Contiene: / Contiene:"},
    };
    for (const auto& [index, feature_flags, modes] : cases) {
        // Bit 0x8000 prefers contains as the first choice. For the description that moves the
        // pop-up to "Contiene:", while the code does not allow this mode and stays on "Comincia
        // con:".
        program_prefs().feature_flags = feature_flags;
        DialogDriver find = open();
        find.select_row("KEYL", index);
        EXPECT_EQ(offered(find), modes) << index << " " << feature_flags;
        find.press("Annulla");
    }
    program_prefs() = kept;
}

// The counterpart of several records found: the code equals A2 in one zone, the window closes as
// after any success, but the list is not narrowed to that single record.
TEST_F(FindWindow, OneRecordFoundClosesTheWindowWithoutASelection) {
    DialogDriver find = open();
    find.choose("MODO", "E' uguale a:");
    FormDriver(driver, find).enter("STRN", "A2");
    find.press("Trova");
    EXPECT_TRUE(find.dialog().closed);
    EXPECT_FALSE(zones_desc->list.selection);
}

TEST_F(FindWindow, AltreOpzioniSearchesByConditionsAndIsDimmedWithoutASelectionCategory) {
    DialogDriver zones = open();
    // The zones have no category of selection conditions, so there is nothing for the button to
    // open.
    EXPECT_FALSE(zones.is_enabled("Altre Opzioni"));
    zones.press("Annulla");

    for (const auto& [code, description] :
         {std::pair{"VITE-M6", "Vite M6"}, {"BULL-M6", "Bullone m6 zincato"}, {"DADO-M8", "Dado M8"}})
        must(db::append(DBMGRecord{.code = Text<16>(code), .description = Text<40>(description)}));
    // The same description now stands for the articles, which do have such a category. The next
    // window reads the changed code when it opens.
    driver.call([this] { zones_desc->code = "DBMG"_cc; });
    DialogDriver find = open();
    // ACTI is the sign that conditions are in force, hidden until the editor is accepted.
    EXPECT_FALSE(find.is_visible("ACTI"));
    find.press("Altre Opzioni");
    // The editor is looked up by its title, because the find window stays open beside it and is
    // needed again afterwards.
    const std::optional<WindowId> editor = driver.find_window("Selezioni aggiuntive");
    ASSERT_TRUE(editor);
    DialogDriver conditions(driver, *editor);
    FormDriver(driver, conditions).enter("Descrizione", "m6");
    conditions.press("Accetta");
    driver.settle();
    shoot(find, "find-window-conditions");
    EXPECT_TRUE(find.is_visible("ACTI"));
    // Conditions replace the search by index, so neither an index nor a mode can be chosen while
    // they are active.
    EXPECT_FALSE(find.is_enabled("KEYL"));
    EXPECT_FALSE(find.is_enabled("MODO"));
    find.press("Trova");
    EXPECT_TRUE(find.dialog().closed);
    ASSERT_TRUE(zones_desc->list.selection);
    std::string codes;
    for (const RecordSpec& spec : *zones_desc->list.selection) {
        DBMGRecord article;
        must(db::read(article, spec.id.get()));
        const std::string_view code = article.code.view();
        // Cuts the code at its first blank, which drops any padding of the 16 characters. Without
        // a blank, find() returns npos and the whole code is kept.
        codes += std::string(code.substr(0, code.find(' '))) + " ";
    }
    // "m6" finds "Vite M6" and "Bullone m6 zincato" whatever the case, and not "Dado M8". BULL-M6
    // comes first although it was added second.
    EXPECT_EQ(codes, "BULL-M6 VITE-M6 ");
}

// The flag in client_flags moves the preselected index of the articles from 1 to 5. Bit 0x100 of
// the feature flags is tried on its own to show that it leaves the first index selected.
TEST_F(FindWindow, TheCustomerEditionLooksArticlesUpByTheirFifthIndex) {
    driver.call([this] { zones_desc->code = "DBMG"_cc; });
    const ProgramPrefs kept = program_prefs();
    const struct {
        std::int16_t client_flags;
        std::uint32_t feature_flags;
        std::int64_t index;
    } cases[] = {{0, 0, 1}, {customer_edition_flag, 0, 5}, {0, 0x100, 1}};
    for (const auto& [client_flags, feature_flags, index] : cases) {
        // Both flags are set in every case, so nothing carries over from the case before, and the
        // window is opened afterwards to see them.
        program_prefs().client_flags = client_flags;
        program_prefs().feature_flags = feature_flags;
        DialogDriver find = open();
        EXPECT_EQ(find.value("KEYL"), index) << client_flags << " " << feature_flags;
        find.press("Annulla");
    }
    program_prefs() = kept;
}

TEST_F(FindWindow, DigitsTypedForAnArticlesCodeBecomeItsEanCode) {
    // Both scanner flags are set before the window opens; they make it treat digits typed for an
    // article's code like a scanned one.
    company.change([](SystemStatus& status) { status.scanner = ScannerFlags::Enabled | ScannerFlags::ArticleCode; });
    driver.call([this] { zones_desc->code = "DBMG"_cc; });
    DialogDriver find = open();
    FormDriver text(driver, find);
    text.enter("STRN", "123");
    driver.key("Return");
    // The digits are filled up to twelve, 000000000123, and the EAN-13 check digit is added. With
    // weights 3, 1, 3 from the right, 3 * 3 + 2 * 1 + 1 * 3 = 14, and 6 is missing to the next
    // ten.
    EXPECT_EQ(text.text("STRN").substr(0, 13), "0000000001236");
    // The company holds no articles, so the completed code finds nothing and the window stays open
    // with it.
    EXPECT_FALSE(find.dialog().closed);
}

} // namespace
