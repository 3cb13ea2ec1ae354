// The import and export window in the real program, driven as a user would: what it hands the program's text package
// is noted on the way, and the package then reads or writes the file; and the small file in which a list of fields
// is kept.
#include "app/archives/column_chooser.h"
#include "app/shell/import_export_form.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbzo.h"
#include "resources/shell/import_export.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

DictionaryPath path_of(FieldPath path) { return DictionaryPath::of(path).value(); }

ExchangeField field(FieldPath path, std::string_view title = "") {
    ExchangeField made;
    made.path = path_of(path);
    made.set_title(title);
    return made;
}

TEST(FieldListFiles, KeepTheArchiveAndEachPathInOrder) {
    const std::vector<ExchangeField> fields = {field({"ZOCD"_cc}), field({"ZODE"_cc}),
                                               field({"RATE"_cc, 3, "IMPO"_cc})};
    const ByteVector bytes = encode_field_list("TBZO"_cc, fields);
    EXPECT_EQ(bytes.size(), 6 + 3 * sizeof(DictionaryPath));
    const std::optional<FieldList> read = decode_field_list(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->archive, "TBZO"_cc);
    EXPECT_THAT(read->paths, ElementsAre(fields[0].path, fields[1].path, fields[2].path));
}

TEST(FieldListFiles, AFileThatIsNotAWholeFieldListIsDamaged) {
    const ByteVector whole = encode_field_list("TBZO"_cc, std::vector{field({"ZOCD"_cc}), field({"ZODE"_cc})});
    const ByteVector none = encode_field_list("TBZO"_cc, {});
    const auto cut = [&](std::size_t size) { return ByteView(whole).first(size); };
    ByteVector overcounted = whole;
    overcounted[0] = 9; // announces nine fields, holds two
    ByteVector undercounted = whole;
    undercounted[0] = 1;
    ByteVector negative = whole;
    negative[1] = 0x80;
    ByteVector trailing = whole;
    trailing.insert(trailing.end(), 40, 0x41);
    ByteVector text_file = whole;
    // A text file, whose bytes only look like a count and a code.
    const std::string_view text = "C0\t1";
    std::ranges::copy(text, text_file.begin() + 2);
    struct Case {
        const char* what;
        ByteView bytes;
        std::optional<std::size_t> paths;
    };
    for (const Case& c :
         {Case{"whole", whole, 2}, Case{"no fields", none, 0}, Case{"empty", {}, std::nullopt},
          Case{"no code", cut(5), std::nullopt}, Case{"head only", cut(6), std::nullopt},
          Case{"half a path", cut(6 + 20), std::nullopt}, Case{"one path and a half", cut(6 + 36 + 20), std::nullopt},
          Case{"count too high", overcounted, std::nullopt}, Case{"count too low", undercounted, std::nullopt},
          Case{"count below zero", negative, std::nullopt}, Case{"bytes after the paths", trailing, std::nullopt},
          Case{"code of a text", text_file, std::nullopt}}) {
        const std::optional<FieldList> read = decode_field_list(c.bytes);
        ASSERT_EQ(read.has_value(), c.paths.has_value()) << c.what;
        if (read) {
            EXPECT_EQ(read->paths.size(), *c.paths) << c.what;
            EXPECT_EQ(read->archive, "TBZO"_cc) << c.what;
        }
    }
}

TEST(PriceArchive, TheRunsDescriptorHasTheLayoutsRecordAndAnswersOnlyForKeys) {
    ArchiveLayout layout;
    layout.record_size = 24;
    std::unique_ptr<PriceArchive> prices = make_price_archive(layout, 7);
    ArchiveDesc& archive = prices->archive;
    EXPECT_EQ(archive.code, "DBLP"_cc);
    EXPECT_EQ(archive.window.record.size(), 24u);
    EXPECT_EQ(archive.largest_record, 24);
    EXPECT_EQ(archive.list.record_count, 7);
    ASSERT_TRUE(archive.handler);
    const ByteVector short_key(5, 1);
    EXPECT_EQ(archive.handler(archive, ArchiveEvent::FindKey, {}, ByteView(short_key)), ER_NO_KEY);
    EXPECT_EQ(archive.handler(archive, ArchiveEvent::Load, {}, ByteView(short_key)), ok);
}

/// What the window asked of the text package, one line for each call.
struct Recorder {
    std::vector<std::string> calls;
};

std::string columns_text(const ItemSet& map) {
    std::string text;
    for (const FieldPath& path : map.default_columns)
        text += (text.empty() ? "" : ",") + path.to_text();
    return text;
}

/// The program's own text package, with each call that the window makes noted before the package carries it out.
TextExchange recording_exchange(std::shared_ptr<Recorder> recorder, TextExchange package) {
    return {
        .archive_fields =
            [recorder, fields = package.archive_fields](FourCharCode archive) {
                recorder->calls.push_back("fields " + code_to_text(archive));
                return fields(archive);
            },
        .field_map = package.field_map,
        .export_archive =
            [recorder, run = package.export_archive](ArchiveDesc& archive, const ItemSet& map, ByteView conditions,
                                                     ExportOptions options) {
                recorder->calls.push_back("export " + code_to_text(archive.code) + " [" + columns_text(map) + "]" +
                                          (options.all_records ? " all" : "") + (options.field_names ? " names" : "") +
                                          (options.repeat_heads ? " heads" : "") +
                                          (conditions.empty() ? "" : " conditions"));
                run(archive, map, conditions, options);
            },
        .import_archive =
            [recorder, run = package.import_archive](ArchiveDesc* archive, const ItemSet& map, ImportOptions options) {
                recorder->calls.push_back("import " + (archive ? code_to_text(archive->code) : "-") + " [" +
                                          columns_text(map) + "]" + (options.check_only ? " check" : "") +
                                          (options.multiple_deletion ? " delete" : "") +
                                          (options.change_file ? " changes" : ""));
                run(archive, map, options);
            }};
}

class ImportExportWindow : public EmptyArchiveProgram {
protected:
    ImportExportWindow() { previous_ = set_error_reporter(collecting_errors(reported)); }
    ~ImportExportWindow() override { set_error_reporter(previous_); }

    /// The package that the program installed as it started, noted on the way.
    void install() {
        driver.call([this] { set_text_exchange(recording_exchange(recorder, *text_exchange())); });
    }

    /// What the package does once the window has handed it a run: it asks to start, asks for the file, and says how
    /// many records it wrote or read. An export adds the extension to the name.
    std::string run_package(const std::string& file) {
        DialogDriver(driver).press("Continua");
        driver.choose_file(sandbox_path(file).string());
        if (!driver.alert()) {
            ADD_FAILURE() << "the package told nothing of " << file;
            return {};
        }
        const std::string told = driver.alert()->text;
        driver.answer("Continua");
        return told;
    }

    DialogDriver open(FourCharCode command) {
        install();
        driver.menu(command);
        return DialogDriver(driver, driver.window("IEXP"));
    }

    /// The row of the archive list that shows the name.
    int row_of(DialogDriver& window, std::string_view name) {
        for (int row = 1; row <= window.maximum("ARCL"); ++row)
            if (window.row("ARCL", row) == std::vector<std::string>{std::string(name)})
                return row;
        ADD_FAILURE() << "no archive " << name;
        return 0;
    }

    /// The titles that a field list shows, without the blank before each.
    std::vector<std::string> rows(DialogDriver& window, std::string_view list) {
        std::vector<std::string> titles;
        for (int row = 1; row <= window.maximum(list); ++row) {
            const std::vector<std::string> texts = window.row(list, row);
            titles.push_back(texts.empty() ? "" : texts.front());
        }
        return titles;
    }

    std::vector<ExchangeField> dictionary_fields(FourCharCode archive) {
        std::vector<ExchangeField> fields;
        driver.call([&] { fields = text_exchange()->archive_fields(archive); });
        return fields;
    }

    void shoot(DialogDriver& window, const std::string& name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<std::string> reported;
    ErrorReporter previous_;
};

TEST_F(ImportExportWindow, TheCommandsAreOfferedOnceThePackageIsThere) {
    // The program installs the text package as it starts.
    ASSERT_TRUE(driver.menu_state("EXPO"_cc));
    EXPECT_TRUE(driver.menu_state("EXPO"_cc)->enabled);
    EXPECT_TRUE(driver.menu_state("IMPO"_cc)->enabled);
    install();
    ASSERT_TRUE(driver.menu_state("EXPO"_cc));
    EXPECT_TRUE(driver.menu_state("EXPO"_cc)->enabled);
    EXPECT_TRUE(driver.menu_state("IMPO"_cc)->enabled);
}

TEST_F(ImportExportWindow, AnExportCarriesTheChosenFieldsInTheirOrder) {
    DialogDriver window = open("EXPO"_cc);
    EXPECT_EQ(driver.title(window.window()), "Esportazione");
    EXPECT_EQ(window.focus(), "ARCL");
    EXPECT_TRUE(window.is_visible("PEXP"));
    EXPECT_FALSE(window.is_visible("PIMP"));
    EXPECT_TRUE(window.is_visible("Esporta tutte le schede"));
    EXPECT_FALSE(window.is_visible("Cancellazione multipla"));
    // The menus wait while the window is open.
    EXPECT_FALSE(driver.menu_state("APRI"_cc).value_or(MenuItemState{.enabled = true}).enabled);

    // Sorted by name; the file of changes only for an import. The prices, whose record the dictionary has.
    std::vector<std::string> names;
    for (int row = 1; row <= window.maximum("ARCL"); ++row)
        names.push_back(window.row("ARCL", row).at(0));
    EXPECT_TRUE(std::ranges::is_sorted(names));
    EXPECT_THAT(names, testing::Contains("Prezzi dei Listini"));
    EXPECT_THAT(names, testing::Not(testing::Contains("File Generale delle Modifiche")));
    EXPECT_THAT(names, testing::Contains("Aziende"));

    // Every field of the archive starts chosen.
    window.select_row("ARCL", row_of(window, "Zone"));
    const std::vector<ExchangeField> zone = dictionary_fields("TBZO"_cc);
    ASSERT_GE(zone.size(), 3u);
    EXPECT_EQ(window.maximum("FAVA"), static_cast<int>(zone.size()));
    EXPECT_EQ(rows(window, "FEXP"), rows(window, "FAVA"));
    EXPECT_FALSE(window.is_enabled("Elimina"));

    window.press("Elim.Tutti");
    EXPECT_EQ(window.maximum("FEXP"), 0);
    EXPECT_FALSE(window.is_enabled("Accetta"));
    window.open_row("FAVA", 3);
    EXPECT_TRUE(window.is_enabled("Accetta"));
    window.select_row("FAVA", 1);
    window.press("> >");
    window.select_row("FAVA", 2);
    window.press("> >");
    EXPECT_EQ(window.maximum("FEXP"), 3);
    // Removing the middle one moves the last up, and keeps the place selected.
    window.select_row("FEXP", 2);
    window.press("Elimina");
    EXPECT_EQ(window.maximum("FEXP"), 2);
    EXPECT_EQ(window.value("FEXP"), 2);
    EXPECT_EQ(rows(window, "FEXP"), (std::vector<std::string>{rows(window, "FAVA")[2], rows(window, "FAVA")[1]}));

    window.press("Esporta Nomi dei campi");
    shoot(window, "import_export");
    recorder->calls.clear();
    window.press("Accetta");
    EXPECT_THAT(recorder->calls, ElementsAre("export TBZO [" + zone[2].path.field_path().to_text() + "," +
                                             zone[1].path.field_path().to_text() + "] names"));
    EXPECT_THAT(run_package("zone"), HasSubstr("Schede esportate: 0"));
    // The heading names the two fields in that order.
    const std::string heading = read_file(sandbox_path("zone.txt"));
    const std::size_t third = heading.find(zone[2].title_text()), second = heading.find(zone[1].title_text());
    EXPECT_NE(third, std::string::npos) << heading;
    EXPECT_LT(third, second) << heading;
    // The window stays for another run.
    EXPECT_TRUE(driver.find_window("IEXP"));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(ImportExportWindow, ArchivesWithRowsGoWithAllTheirFields) {
    DialogDriver window = open("EXPO"_cc);
    // A table that had rows of its own could not choose its fields, and would repeat its heads instead.
    driver.call([] { find_archive_desc("TBPG"_cc)->flags |= ArchiveFlags::HasRows; });
    window.select_row("ARCL", row_of(window, "Condizioni di Pagamento"));
    EXPECT_FALSE(window.is_enabled("FAVA"));
    EXPECT_FALSE(window.is_enabled("FEXP"));
    EXPECT_FALSE(window.is_enabled("Registra"));
    EXPECT_TRUE(window.is_enabled("Ripetizione delle testate"));
    EXPECT_EQ(window.maximum("FEXP"), window.maximum("FAVA"));

    window.select_row("ARCL", row_of(window, "Zone"));
    EXPECT_TRUE(window.is_enabled("FAVA"));
    EXPECT_FALSE(window.is_enabled("Ripetizione delle testate"));

    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(ImportExportWindow, AnExportTakesTheConditionsOfItsOwnArchive) {
    // One customer whose name the conditions take, and one they leave out.
    driver.call([] {
        for (const auto& [code, name] : {std::pair{"C00001", "Alfa Srl"}, std::pair{"C00002", "Zeta Spa"}}) {
            DBCFRecord party{};
            party.code = Text<6>(code);
            party.name = Text<40>(name);
            ASSERT_OK(db::append(party));
        }
    });
    DialogDriver window = open("EXPO"_cc);
    window.select_row("ARCL", row_of(window, "Schede Clienti-Fornitori"));
    EXPECT_TRUE(window.is_enabled("Selezioni"));
    EXPECT_FALSE(window.is_visible("ACTI"));
    window.press("Selezioni");
    DialogDriver editor(driver, driver.window("Selezioni aggiuntive"));
    FormDriver(driver, editor).enter("Ragione Sociale", "A\\M");
    editor.press("Accetta");
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(window.is_visible("ACTI"));
    recorder->calls.clear();
    window.press("Accetta");
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_THAT(recorder->calls[0], testing::StartsWith("export DBCF ["));
    EXPECT_THAT(recorder->calls[0], testing::EndsWith("] conditions"));
    EXPECT_THAT(run_package("clienti"), HasSubstr("Schede esportate: 1"));
    EXPECT_THAT(read_file(sandbox_path("clienti.txt")), AllOf(HasSubstr("C00001"), Not(HasSubstr("C00002"))));

    // A field list of the same archive, loaded again, leaves the conditions as they were.
    window.press("Registra...");
    driver.choose_file(sandbox_path("clienti").string());
    window.press("Recupera...");
    driver.choose_file(sandbox_path("clienti.tiel").string());
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(window.is_visible("ACTI"));
    recorder->calls.clear();
    window.press("Accetta");
    EXPECT_THAT(recorder->calls, ElementsAre(testing::EndsWith("] conditions")));
    EXPECT_THAT(run_package("di_nuovo"), HasSubstr("Schede esportate: 1"));

    // Another archive starts without any, and the zones have no conditions to offer.
    window.select_row("ARCL", row_of(window, "Zone"));
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(window.is_visible("ACTI"));
    EXPECT_FALSE(window.is_enabled("Selezioni"));
    recorder->calls.clear();
    window.press("Accetta");
    EXPECT_THAT(recorder->calls, ElementsAre(testing::Not(testing::EndsWith("conditions"))));
    EXPECT_THAT(run_package("zone"), HasSubstr("Schede esportate: 0"));

    // The same when a field list brings the other archive: the customers' conditions do not follow it.
    window.press("Registra...");
    driver.choose_file(sandbox_path("zone").string());
    window.select_row("ARCL", row_of(window, "Schede Clienti-Fornitori"));
    window.press("Selezioni");
    DialogDriver again(driver, driver.window("Selezioni aggiuntive"));
    FormDriver(driver, again).enter("Ragione Sociale", "A\\M");
    again.press("Accetta");
    driver.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(window.is_visible("ACTI"));
    window.press("Recupera...");
    driver.choose_file(sandbox_path("zone.tiel").string());
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(window.value("ARCL"), row_of(window, "Zone"));
    EXPECT_FALSE(window.is_visible("ACTI"));
    recorder->calls.clear();
    window.press("Accetta");
    EXPECT_THAT(recorder->calls, ElementsAre(testing::AllOf(testing::StartsWith("export TBZO ["),
                                                            testing::Not(testing::EndsWith("conditions")))));
    EXPECT_THAT(run_package("zone_di_nuovo"), HasSubstr("Schede esportate: 0"));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(ImportExportWindow, AnImportAsksBeforeDeletingAndRefusesTheFixedCodes) {
    DialogDriver window = open("IMPO"_cc);
    EXPECT_EQ(driver.title(window.window()), "Importazione");
    EXPECT_TRUE(window.is_visible("PIMP"));
    EXPECT_TRUE(window.is_visible("Elaborazione di controllo"));
    EXPECT_FALSE(window.is_visible("Esporta Nomi dei campi"));
    EXPECT_FALSE(window.is_enabled("Selezioni"));

    window.select_row("ARCL", row_of(window, "Zone"));
    shoot(window, "import_export_import");
    window.press("Cancellazione multipla");
    recorder->calls.clear();
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non si potranno recuperare"));
    driver.answer("Annulla");
    EXPECT_THAT(recorder->calls, IsEmpty());

    window.press("Elaborazione di controllo");
    window.press("Accetta");
    driver.answer("Continua");
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_THAT(recorder->calls[0], testing::StartsWith("import TBZO ["));
    EXPECT_THAT(recorder->calls[0], testing::EndsWith("] check delete"));
    // The package checks the deletion of the zone that the file names, and deletes nothing.
    driver.call([] {
        TBZORecord zone{};
        zone.code = Text<2>("Z1");
        zone.description = Text<40>("Zona Uno");
        ASSERT_OK(db::append(zone));
    });
    write_file(sandbox_path("zone.txt"), "Z1\tZona Uno\t\r\n");
    EXPECT_THAT(run_package("zone.txt"), HasSubstr("Errori: 0"));
    driver.call([] { EXPECT_EQ(db::count(TBZORecord::archive_code).value(), 1); });

    window.press("Cancellazione multipla");
    const auto expect_refused = [&](std::string_view archive) {
        window.select_row("ARCL", row_of(window, archive));
        recorder->calls.clear();
        window.press("Accetta");
        ASSERT_TRUE(driver.alert()) << archive;
        EXPECT_THAT(driver.alert()->text, HasSubstr("non si importano"));
        driver.answer("Continua");
        EXPECT_THAT(recorder->calls, IsEmpty());
    };
    expect_refused("Codici Fissi");

    // Nor is the state of the archives. An import adds no company: the companies are not offered.
    expect_refused("Stato degli Archivi");
    for (int row = 1; row <= window.maximum("ARCL"); ++row)
        EXPECT_NE(window.row("ARCL", row), std::vector<std::string>{"Aziende"});

    // The file of marked changes brings its own layouts: no field is chosen, and there is no descriptor.
    window.select_row("ARCL", row_of(window, "File Generale delle Modifiche"));
    EXPECT_EQ(window.maximum("FAVA"), 0);
    EXPECT_EQ(window.maximum("FEXP"), 0);
    EXPECT_FALSE(window.is_enabled("Recupera"));
    window.press("Accetta");
    EXPECT_THAT(recorder->calls, ElementsAre("import - [] check changes"));
    write_file(sandbox_path("modifiche.txt"), "");
    EXPECT_THAT(run_package("modifiche.txt"), HasSubstr("Schede importate: 0"));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(ImportExportWindow, AFieldListIsKeptAndLoadsWhatTheArchiveStillHas) {
    DialogDriver window = open("EXPO"_cc);
    const int zones = row_of(window, "Zone");
    window.select_row("ARCL", zones);
    window.select_row("FEXP", 1);
    window.press("Elimina");
    const std::vector<std::string> kept = rows(window, "FEXP");

    window.press("Registra...");
    ASSERT_TRUE(driver.file_dialog());
    driver.choose_file(sandbox_path("zone").string());
    const std::optional<FieldList> saved =
        decode_field_list(bytes_of(std::string_view(read_file(sandbox_path("zone.tiel")))));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->archive, "TBZO"_cc);
    EXPECT_EQ(saved->paths.size(), kept.size());

    // A name that cannot be written says so: here a folder has it.
    std::filesystem::create_directory(sandbox_path("cartella.tiel"));
    window.press("Registra...");
    driver.choose_file(sandbox_path("cartella").string());
    driver.answer("Sì");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non è stata registrata"));
    driver.answer("Correggi");

    // With no field chosen there is nothing to keep.
    window.press("Elim.Tutti");
    window.press("Registra...");
    EXPECT_FALSE(driver.file_dialog());

    // Loading selects the list's archive; a path the dictionary no longer describes is lost, and only that one.
    // A field of another archive is described, but is not one of these.
    const std::vector<ExchangeField> zone = dictionary_fields("TBZO"_cc);
    const std::vector<ExchangeField> discounts = dictionary_fields("TBSC"_cc);
    const auto foreign = std::ranges::find_if(discounts, [&](const ExchangeField& f) {
        return std::ranges::find(zone, f.path, &ExchangeField::path) == zone.end();
    });
    ASSERT_NE(foreign, discounts.end());
    std::vector<ExchangeField> listed = {zone[2], field({"ZZZZ"_cc}), *foreign, zone[1]};
    {
        const ByteVector bytes = encode_field_list("TBZO"_cc, listed);
        std::ofstream(sandbox_path("vecchia.tiel"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    window.select_row("ARCL", row_of(window, "Sconti"));
    window.press("Recupera...");
    driver.choose_file(sandbox_path("vecchia.tiel").string());
    EXPECT_EQ(window.value("ARCL"), zones);
    EXPECT_EQ(rows(window, "FEXP"),
              (std::vector<std::string>{" " + to_utf8(zone[2].title_text()), " " + to_utf8(zone[1].title_text())}));
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(ImportExportWindow, AFieldListThatCannotBeLoadedSaysWhyAndLeavesTheLists) {
    DialogDriver window = open("EXPO"_cc);
    window.select_row("ARCL", row_of(window, "Sconti"));
    window.select_row("FEXP", 1);
    window.press("Elimina");
    const std::vector<std::string> before = rows(window, "FEXP");
    const auto write = [](const char* name, ByteView bytes) {
        std::ofstream(sandbox_path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const ByteVector other = encode_field_list("DBZZ"_cc, std::vector{field({"ZOCD"_cc})});
    write("altro.tiel", other);
    write("corto.tiel", ByteView(other).first(4));
    // Prices always go whole: a list made for them by hand is refused like one of an archive not offered.
    write("prezzi.tiel", encode_field_list("DBLP"_cc, std::vector{field({"ZOCD"_cc})}));

    window.press("Recupera...");
    driver.choose_file(sandbox_path("altro.tiel").string());
    window.press("Recupera...");
    driver.choose_file(sandbox_path("prezzi.tiel").string());
    EXPECT_THAT(reported, ElementsAre("-7002 VBUL", "-7002 VBUL"));
    // The error box explains the number under its tag.
    driver.call([] {
        ByteVector explained;
        EXPECT_OK(RFLoadIntoBuffer(data_dictionary().file, "VBUL"_cc, -7002, explained));
        EXPECT_THAT(std::string(explained.begin(), explained.end()), HasSubstr("lista campi"));
    });

    window.press("Recupera...");
    driver.choose_file(sandbox_path("corto.tiel").string());
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non è una lista campi"));
    driver.answer("Correggi");
    EXPECT_EQ(window.value("ARCL"), row_of(window, "Sconti"));
    EXPECT_EQ(rows(window, "FEXP"), before);
}

} // namespace
