// The columns of the archive lists: the fields that the chooser offers, the cache that keeps the columns between
// logins and runs, and the chooser and column dialog as a user works them.
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/column_chooser.h"
#include "app/archives/tables/tables.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbpa.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbve.h"
#include "records/tables/tbzo.h"
#include "resources/resources.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <map>

namespace {

// Turns a field code, with an element number where one is given, into the form in which a column
// stores its field: {"CPGG"_cc, 3} becomes the path that reads CPGG[3] as text.
DictionaryPath path_of(const FieldPath& field) { return DictionaryPath::of(field).value(); }

// The titles keep the order of the list, so one comparison checks which columns there are, how
// many and in what sequence.
std::vector<std::string> titles(const std::vector<ListColumn>& columns) {
    std::vector<std::string> texts;
    for (const ListColumn& column : columns)
        texts.emplace_back(column.title_text());
    return texts;
}

// The width is the low byte of the format, and the bits above it must survive: 0x414 is width 20,
// and typing 12 (0x0C) gives 0x40C with the 0x400 still set. Hence the limit of 255, since 256
// would run into those bits. Zero, an empty text, a sign or a trailing letter yields no format at
// all, while blanks around the number are ignored.
TEST(ColumnWidth, OnlyAWidthThatFitsItsByteIsTaken) {
    const struct {
        std::string_view typed;
        std::optional<std::uint32_t> format;
    } cases[] = {
        {"12", 0x40C}, {" 8 ", 0x408}, {"255", 0x4FF}, {"1", 0x401}, {"300", {}},
        {"256", {}},   {"0", {}},      {"", {}},       {"-4", {}},   {"1x", {}},
    };
    for (const auto& [typed, format] : cases)
        EXPECT_EQ(format_with_width(0x414, typed), format) << typed;
}

TEST(ListLayouts, AStoredBlockIsTakenUpgradedOrReplacedByTheDefaults) {
    ListLayouts previous{};
    previous.version = ListLayouts::previous_version;
    // Numbering from 10 keeps the made-up codes at four characters, DB10 to DB71. The first
    // archive takes columns 0 to 2 and the others take none.
    for (std::size_t i = 0; i < 62; ++i)
        previous.archives[i] = {code_from_text("DB" + std::to_string(10 + i)), 0, i == 0 ? 3 : 0};
    // The previous shape is recognised by more than its version, so slot 62 must hold DBDI here.
    // Its two columns start at 3, which leaves 5 as the first free column.
    previous.archives[62] = {"DBDI"_cc, 3, 2};
    ListLayouts defaults{};
    defaults.version = ListLayouts::current_version;
    defaults.archives[0] = {"TBZO"_cc, 0, 2};

    const ListLayouts upgraded = list_layouts_from(bytes_of(previous), bytes_of(defaults));
    EXPECT_EQ(upgraded.version.get(), ListLayouts::current_version);
    // The upgrade adds DBIL in slot 63 and puts its five columns behind the last used one: 3 + 2 =
    // 5, so they begin at column 5 with ILNR.
    EXPECT_EQ(upgraded.archives[63].archive.get(), "DBIL"_cc);
    EXPECT_EQ(upgraded.archives[63].first.get(), 5);
    EXPECT_EQ(upgraded.archives[63].count.get(), 5);
    EXPECT_EQ(upgraded.columns[5].path.field_path(), FieldPath{"ILNR"_cc});

    // Not of the previous shape, or of another version: the defaults, and with none an empty cache.
    previous.archives[62] = {"DBCF"_cc, 0, 1};
    // The version still says previous, yet slot 62 no longer holds what that shape has there.
    // Nothing of the block is kept, and slot 0 is the TBZO of the defaults instead of DB10.
    EXPECT_EQ(list_layouts_from(bytes_of(previous), bytes_of(defaults)).archives[0].archive.get(), "TBZO"_cc);
    EXPECT_EQ(list_layouts_from({}, {}).archives[0].archive.get(), FourCharCode::None);
    EXPECT_EQ(list_layouts_from({}, {}).version.get(), ListLayouts::current_version);
    // A block that is already current is taken as it is; had the defaults replaced it, slot 63
    // would not hold DBIL.
    EXPECT_EQ(list_layouts_from(bytes_of(upgraded), bytes_of(defaults)).archives[63].archive.get(), "DBIL"_cc);
}

// Plays logins and logouts against the real cache, without a window. The dictionary, the session
// and the cache are shared by the whole process, so they are reset before and after a test;
// otherwise the columns of one test would turn up in the next. The dictionary has to be open
// before the first login, because titles and starting columns depend on it.
class ColumnCacheTest : public testing::Test {
protected:
    ColumnCacheTest() {
        must(open_data_dictionary());
        column_cache() = {};
        session() = {};
    }
    ~ColumnCacheTest() override {
        session() = {};
        column_cache() = {};
        close_data_dictionary();
    }

    // The session keeps the description alive, so the returned reference is good until log_out()
    // clears the list; a test that goes on after that must log in again and use the new reference.
    // A call adds an archive even when its code is already in the session.
    ArchiveDesc& logged_in(FourCharCode code) {
        auto archive = std::make_shared<ArchiveDesc>();
        archive->code = code;
        session().archives.push_back(archive);
        restore_list_columns(*archive);
        return *archive;
    }

    // One begin_saving_list_columns() goes ahead of the whole round, then the archives of the
    // session follow. The session is cleared last, because the columns to save are still in its
    // descriptions.
    void log_out() {
        begin_saving_list_columns();
        for (const auto& archive : session().archives)
            save_list_columns(*archive);
        session().archives.clear();
    }

    // Collects what the walk offers, keyed by the path as text, so that a test can ask for one
    // field without knowing its place in the walk.
    static std::map<std::string, std::pair<FormField, std::string>> offered(const RecordLayout& layout) {
        std::map<std::string, std::pair<FormField, std::string>> fields;
        const ErrorCode count = walk_dictionary_fields(
            layout, [&](const FormField& entry, const DictionaryPath& path, FieldFormat, std::string_view title) {
                fields[path.field_path().to_text()] = {entry, std::string(title)};
                return 1;
            });
        // Two fields under the same path would overwrite each other in the map and leave it
        // smaller than the count, so this also shows that the paths are unique.
        EXPECT_EQ(count.value(), static_cast<int>(fields.size()));
        return fields;
    }
};

TEST_F(ColumnCacheTest, EachElementOfAnArrayAndEachInstanceOfAGroupIsAFieldOfItsOwn) {
    const auto terms = offered(TBPGRecord::layout());
    ASSERT_TRUE(terms.contains("CPGG[3]"));
    // Elements count from 1 and take two bytes here: the third starts (3 - 1) * 2 = 4 bytes into
    // the array.
    EXPECT_EQ(terms.at("CPGG[3]").first.offset.get(), offsetof(TBPGRecord, intervals) + 2 * 2);
    EXPECT_EQ(terms.at("CPGG[3]").second, "Giorni 3");
    EXPECT_TRUE(terms.contains("CPGG[12]"));
    // The array as a whole is not offered; its elements take its place.
    EXPECT_FALSE(terms.contains("CPGG"));
    EXPECT_EQ(terms.at("CPCD").second, "Codice");

    const auto items = offered(DBPARecord::layout());
    ASSERT_TRUE(items.contains("PARA[2].RPSC"));
    // The second instance comes after one whole instance, so the 18 bytes are the size of an
    // instalment plus the place of RPSC inside it.
    EXPECT_EQ(items.at("PARA[2].RPSC").first.offset.get(), offsetof(DBPARecord, instalments) + 18);
    EXPECT_TRUE(items.contains("PARA[12].RPI1"));
}

TEST_F(ColumnCacheTest, AnArchiveThatThePreferencesDoNotKnowStartsWithItsDeclaredColumnsOrItsIndexes) {
    ArchiveDesc& zones = logged_in(TBZORecord::archive_code);
    EXPECT_EQ(titles(zones.list.columns), (std::vector<std::string>{"Codice", "Descrizione"}));
    EXPECT_EQ(zones.list.columns[1].field.offset.get(), offsetof(TBZORecord, description));
    // The cache was emptied before the test, so the login itself made this entry, ahead of any
    // logout. Slot 0 is a valid answer.
    EXPECT_GE(find_cached_columns(TBZORecord::archive_code), 0);

    // The columns that its declaration names, those that the dictionary describes, each once.
    ArchiveDecl payment_terms = table_declaration(TBPGRecord::archive_code);
    // CPXX is not described and the second CPDE is a repeat, so two columns remain of the four
    // names, in the order of the declaration.
    payment_terms.columns = {"CPDE"_cc, "CPNR"_cc, "CPXX"_cc, "CPDE"_cc};
    declare_archive(payment_terms);
    ArchiveDesc& terms = logged_in(TBPGRecord::archive_code);
    // The columns have been built by now, so the declaration has done its work. The login after
    // log_out() must find the same two in the cache.
    renew_program_registry();
    EXPECT_EQ(titles(terms.list.columns), (std::vector<std::string>{"Descrizione", "Numero di rate"}));
    log_out();
    EXPECT_EQ(titles(logged_in(TBPGRecord::archive_code).list.columns),
              (std::vector<std::string>{"Descrizione", "Numero di rate"}));
}

TEST_F(ColumnCacheTest, TheDictionarysOwnColumnsForAnArchiveComeFirst) {
    // The program's dictionary, with list layouts that give the zones their description alone, 25 wide.
    const std::filesystem::path copy = "with_layouts.tdic";
    // Works on a copy, because the resource written below would otherwise change the dictionary
    // that the other tests open.
    std::filesystem::copy_file(PROGRAM_DICTIONARY, copy);
    ListLayouts layouts{};
    layouts.version = ListLayouts::current_version;
    layouts.archives[0] = {TBZORecord::archive_code, 0, 1};
    layouts.columns[0] = {path_of({"ZODE"_cc}), 25};
    {
        ResFile file;
        must(RFOpenFile(file, spec_from_native_path(copy.string()), ResOpen::ReadWrite));
        // The dictionary carries its layouts as resource SHIX 1, in the same block that the cache
        // uses.
        must(RFPutResource(file, "SHIX"_cc, 1, bytes_of(layouts)));
        must(RFCloseFile(file));
    }
    // The fixture has opened the plain dictionary. The copy must take its place before the first
    // login, which is when the starting columns are looked up; the fixture's destructor then
    // closes the copy.
    close_data_dictionary();
    must(RFOpenFile(data_dictionary().file, spec_from_native_path(copy.string()), ResOpen::Read));

    ArchiveDesc& zones = logged_in(TBZORecord::archive_code);
    EXPECT_EQ(titles(zones.list.columns), (std::vector<std::string>{"Descrizione"}));
    EXPECT_EQ(zones.list.columns[0].width(), 25);
    // These layouts say nothing of the payment terms, which therefore start with their usual two
    // columns.
    EXPECT_EQ(titles(logged_in(TBPGRecord::archive_code).list.columns),
              (std::vector<std::string>{"Codice", "Descrizione"}));
}

TEST_F(ColumnCacheTest, ChosenColumnsAndWidthsComeBackAtTheNextLogin) {
    ArchiveDesc& terms = logged_in(TBPGRecord::archive_code);
    terms.list.columns[0].format = *format_with_width(terms.list.columns[0].format.get(), "20");
    // Format 0 gives no width of its own, so the column gets one when it is built.
    const std::optional<ListColumn> third = build_list_column(TBPGRecord::layout(), path_of({"CPGG"_cc, 3}), 0);
    ASSERT_TRUE(third);
    terms.list.columns.push_back(*third);
    log_out();

    ArchiveDesc& again = logged_in(TBPGRecord::archive_code);
    EXPECT_EQ(titles(again.list.columns), (std::vector<std::string>{"Codice", "Descrizione", "Giorni 3"}));
    EXPECT_EQ(again.list.columns[0].width(), 20);
    EXPECT_EQ(again.list.columns[2].path, path_of({"CPGG"_cc, 3}));
    // The restored column must point at the same bytes as the saved one: element 3 lies (3 - 1) *
    // 2 = 4 bytes into the array.
    EXPECT_EQ(again.list.columns[2].field.offset.get(), offsetof(TBPGRecord, intervals) + 4);
}

TEST_F(ColumnCacheTest, AStoredColumnThatNoLongerFitsIsPassedOverAndOneWithoutTitleIsAQuestionMark) {
    ListLayouts& layouts = column_cache().layouts;
    // One entry with four stored columns, of which the second and third are unusable. The login
    // must step over them and go on, not stop at the first bad one.
    layouts.archives[0] = {TBZORecord::archive_code, 0, 4};
    layouts.columns[0] = {path_of({"ZOCD"_cc}), 0};
    layouts.columns[1] = {path_of({"ZOXX"_cc}), 0};                      // a field the record no longer has
    layouts.columns[2].path.kind = static_cast<DictionaryPath::Kind>(9); // damaged
    layouts.columns[3] = {path_of({"ZODE"_cc}), 12};
    ArchiveDesc& zones = logged_in(TBZORecord::archive_code);
    EXPECT_EQ(titles(zones.list.columns), (std::vector<std::string>{"Codice", "Descrizione"}));
    // Width 12 belongs to the fourth stored column: passing over two others must not shift the
    // formats against the paths.
    EXPECT_EQ(zones.list.columns[1].width(), 12);

    // A field that the dictionary no longer describes keeps its place, and shows its size.
    const std::optional<ListColumn> undescribed = build_list_column(TBZORecord::layout(), path_of({"ZOCD"_cc, 2}), 0);
    ASSERT_TRUE(undescribed);
    EXPECT_EQ(undescribed->title_text(), "?");
    EXPECT_EQ(undescribed->width(), 2);
    // An array named without an element stands for its first one, and the path in the finished
    // column is rewritten to say so.
    DictionaryPath plain = path_of({"CPGG"_cc});
    const std::optional<ListColumn> element = build_list_column(TBPGRecord::layout(), plain, 0);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->path, path_of({"CPGG"_cc, 1}));
    EXPECT_EQ(element->title_text(), "Giorni 1");
}

TEST_F(ColumnCacheTest, TheColumnsOfAnArchiveThatThisLoginDidNotOpenOrShowedNoneOfAreKept) {
    (void)logged_in(TBZORecord::archive_code);
    (void)logged_in(TBPGRecord::archive_code);
    log_out();
    // A database whose catalogue lacks the zones.
    ArchiveDesc& terms = logged_in(TBPGRecord::archive_code);
    // Drops Descrizione, so that this logout saves a change to the terms while the zones are
    // absent from the session.
    terms.list.columns.pop_back();
    log_out();
    EXPECT_EQ(titles(logged_in(TBZORecord::archive_code).list.columns),
              (std::vector<std::string>{"Codice", "Descrizione"}));
    EXPECT_EQ(titles(logged_in(TBPGRecord::archive_code).list.columns), (std::vector<std::string>{"Codice"}));
    log_out();

    // The configuration records show no list, and another archive's columns do not take the place of theirs.
    column_cache() = {};
    ListLayouts& layouts = column_cache().layouts;
    // The entries share one array of columns and point into it by first and count. TBXF owns the
    // column at place 0, which the two columns of the zones must not overwrite when they are
    // added.
    layouts.archives[0] = {"TBXF"_cc, 0, 1};
    layouts.columns[0] = {path_of({"FXXA"_cc}), 0};
    (void)logged_in("TBXF"_cc);
    (void)logged_in(TBZORecord::archive_code);
    log_out();
    // Found again by its code, so the check does not depend on the slot or the first column that
    // the entry has after the save.
    const ColumnCacheEntry& configuration = layouts.archives[static_cast<std::size_t>(find_cached_columns("TBXF"_cc))];
    EXPECT_EQ(configuration.count.get(), 1);
    EXPECT_EQ(layouts.columns[configuration.first.get()].path, path_of({"FXXA"_cc}));
    EXPECT_EQ(titles(logged_in(TBZORecord::archive_code).list.columns),
              (std::vector<std::string>{"Codice", "Descrizione"}));
}

TEST_F(ColumnCacheTest, TheListLayoutsOutliveTheProgram) {
    ASSERT_OK(load_list_layouts());
    EXPECT_EQ(column_cache().layouts.version.get(), ListLayouts::current_version);
    ArchiveDesc& zones = logged_in(TBZORecord::archive_code);
    zones.list.columns.pop_back();
    log_out();
    ASSERT_OK(save_list_layouts());

    // Emptying the cache stands for a new run. Codice alone can then come only from the stored
    // layouts, since a login without them would give the zones two columns.
    column_cache() = {};
    ASSERT_OK(load_list_layouts());
    EXPECT_EQ(titles(logged_in(TBZORecord::archive_code).list.columns), (std::vector<std::string>{"Codice"}));
}

// ---- The windows ----

class ColumnChooser : public testing::Test {
protected:
    // The set-up goes through driver.call(), because the windows under test work on the same
    // session and cache. The session owns the archive and terms merely points to it, so the
    // pointer ends with the session.
    ColumnChooser() {
        driver.call([this] {
            must(open_data_dictionary());
            session() = {};
            column_cache() = {};
            auto archive = std::make_shared<ArchiveDesc>();
            archive->code = TBPGRecord::archive_code;
            session().archives.push_back(archive);
            restore_list_columns(*archive);
            terms = archive.get();
        });
    }
    // Members are destroyed after this body, so the driver is still there to run the clean-up.
    ~ColumnChooser() override {
        driver.call([] {
            session() = {};
            column_cache() = {};
            close_data_dictionary();
        });
    }

    // Registers the resources before handing out the table. The initialiser of the driver member
    // calls it, which is earlier than the constructor's body.
    static ProcedureTable procedures() {
        register_program_resources();
        return program_procedures();
    }

    // A DialogDriver made without a window id takes the window in front, so it has to be made
    // right after the chooser opens.
    DialogDriver open_chooser() {
        driver.call([this] { open_column_chooser(*terms); });
        return DialogDriver(driver);
    }

    // Rows count from 1 in the order of available_fields, which is filled while the chooser is
    // open. An unknown title fails the test but still returns a row, one past the last.
    int offered_row(std::string_view title) const {
        const auto& fields = terms->list.available_fields;
        const auto found = std::ranges::find(fields, title, &ListColumn::title_text);
        EXPECT_NE(found, fields.end()) << title;
        return static_cast<int>(found - fields.begin()) + 1;
    }

    void shoot(const DialogDriver& window, std::string_view name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + std::string(name) + ".png").string(), window.window());
    }

    Driver driver{dialog_main_proc(procedures())};
    ArchiveDesc* terms = nullptr;
};

TEST_F(ColumnChooser, AddedAndRemovedColumnsAreUndoneByAnnulla) {
    DialogDriver chooser = open_chooser();
    EXPECT_EQ(chooser.text("ARCH"), "Condizioni di Pagamento");
    EXPECT_EQ(chooser.maximum("FSHO"), 2);
    chooser.select_row("FAVA", offered_row("Giorni 3"));
    chooser.press("> >");
    EXPECT_EQ(chooser.maximum("FSHO"), 3);
    // The added column goes to the end and becomes the selected row, so the next button acts on
    // it.
    EXPECT_EQ(chooser.value("FSHO"), 3);
    shoot(chooser, "column-chooser");
    chooser.select_row("FSHO", 1);
    // Codice, the first column, is fixed and cannot be removed.
    EXPECT_FALSE(chooser.is_enabled("Elimina"));
    chooser.select_row("FSHO", 2);
    chooser.press("Elimina");
    // The selection falls back to the fixed column, which allows neither Elimina nor Opzioni.
    EXPECT_EQ(chooser.value("FSHO"), 1);
    EXPECT_FALSE(chooser.is_enabled("Elimina"));
    EXPECT_FALSE(chooser.is_enabled("Opzioni"));
    // The chooser changes the archive's own columns at once, before anything is confirmed. Codice
    // and Giorni 3 are two columns just like the original pair, which is why the check after
    // Annulla compares titles and not the number.
    EXPECT_EQ(titles(terms->list.columns).size(), 2u);
    chooser.press("Annulla");
    EXPECT_EQ(titles(terms->list.columns), (std::vector<std::string>{"Codice", "Descrizione"}));
    EXPECT_TRUE(terms->list.available_fields.empty());
}

TEST_F(ColumnChooser, ElimTuttiKeepsTheFixedColumnsAndAccettaKeepsTheChoice) {
    DialogDriver chooser = open_chooser();
    chooser.press("Elim.Tutti");
    EXPECT_EQ(chooser.maximum("FSHO"), 1);
    // Opening a row adds its field, without the "> >" button.
    chooser.open_row("FAVA", offered_row("Descrizione"));
    chooser.press("Accetta");
    EXPECT_EQ(titles(terms->list.columns), (std::vector<std::string>{"Codice", "Descrizione"}));
    EXPECT_EQ(terms->list.columns[1].path, path_of({"CPDE"_cc}));
}

TEST_F(ColumnChooser, TheColumnDialogRefusesAWidthAboveOneByte) {
    DialogDriver chooser = open_chooser();
    chooser.select_row("FSHO", 2);
    chooser.press("Opzioni");
    DialogDriver options(driver);
    EXPECT_EQ(options.text("NAME"), "Descrizione");
    // The choice between code and description is for coded fields; a plain text column leaves it
    // dimmed.
    EXPECT_FALSE(options.is_enabled("OPT1"));
    shoot(options, "column-width");
    (void)driver.take_beeps();
    // 300 does not fit the width byte and is refused with one beep. Earlier beeps were taken off
    // the count beforehand, so that one belongs to this refusal.
    options.enter("WIDE", "300");
    options.press("Accetta");
    EXPECT_EQ(driver.take_beeps(), 1);
    EXPECT_EQ(DialogDriver(driver).window(), options.window());
    options.enter("WIDE", "25");
    options.press("Accetta");
    // The width is in the column as soon as its dialog is accepted; the Accetta of the chooser,
    // now in front again, must keep it.
    EXPECT_EQ(terms->list.columns[1].width(), 25);
    DialogDriver(driver).press("Accetta");
    EXPECT_EQ(terms->list.columns[1].width(), 25);
}

TEST_F(ColumnChooser, ACodedColumnShowsItsCodeOrItsDescription) {
    DialogDriver chooser = open_chooser();
    chooser.open_row("FAVA", offered_row("Tipo di pagamento"));
    // The choice is one bit of the column's format. The column is looked up at the back because it
    // has just been added there.
    const auto shown = [this] { return terms->list.columns.back().format.get() & ListColumn::shows_description; };
    // Description first and code second, so that the bit is seen to be set and then cleared.
    for (const std::string_view choice : {"Descrizione", "Codice"}) {
        chooser.press("Opzioni");
        DialogDriver options(driver);
        ASSERT_TRUE(options.is_enabled("OPT1"));
        // The pop-up must open on the column's present state: in the second round that is the
        // description chosen in the first.
        EXPECT_EQ(options.text("OPT1"), shown() != 0 ? "Descrizione" : "Codice");
        options.choose("OPT1", choice);
        shoot(options, "column-width-coded");
        options.press("Accetta");
        EXPECT_EQ(shown() != 0, choice == "Descrizione") << choice;
    }
    chooser.press("Accetta");
}

} // namespace
