// The articles' labels on the preset company: on an ordinary printer, what a scanner reads back from the PDF in every
// size and in one or five columns, how many labels the stock and a movement's rows give, and the articles whose code
// is no EAN-13; on a label printer at the end of a cable, what it is sent.
#include "app/print/print_state.h"
#include "app/program.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_hooks.h"
#include "app/warehouse/prints/article_labels.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/print/port_cable.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

namespace {

using testing::Contains;
using testing::IsSupersetOf;

// The text has a decimal point, as in "3.70", and is read at two decimals; what goes beyond them
// is cut, not rounded.
Quantity pieces(std::string_view text) {
    Quantity quantity;
    must(DNFromText(2, Rounding::Cut, text, quantity));
    return quantity;
}

/// The preset company with three articles for labels and one whose bar code is wrong.
class ArticleLabels : public testing::Test {
protected:
    // The driver is declared last in the class but is already running here, as members are built
    // before the constructor's body. The folder is made first because the copies of the sample
    // sheets do not create it.
    ArticleLabels() {
        std::filesystem::create_directories(build_path("screenshots"));
        start_on_preset_archive(driver);
        driver.call([this] { store_articles(); });
    }

    void store_articles() {
        // The screw and the nut share a category and the pipe has another, so a choice by category
        // can leave something out. Only the nut is not marked for labels: that matters to a
        // movement's rows, while a run over the articles prints it all the same.
        const struct {
            const char* code;
            const char* barcode;
            const char* description;
            const char* category;
            YesNo labelled;
        } articles[] = {
            {"TUBO-12", "8012345670420", "Tubo 1/2\" zincato", "ID", YesNo::Yes},
            {"VITE4", "8001234567897", "Vite 4x20", "FE", YesNo::Yes},
            {"DADO4", "4006381333931", "Dado M4", "FE", YesNo::No},
        };
        for (const auto& a : articles) {
            db::Request<DBMGRecord> article;
            article.record.code = Text<16>(a.code);
            article.record.barcode = Text<16>(a.barcode);
            article.record.description = Text<40>(a.description);
            article.record.category = Text<6>(a.category);
            // The pipe comes from a supplier of its own.
            if (std::string_view(a.code) == "TUBO-12")
                article.record.suppliers[0].code = "F00001";
            article.record.type = ArticleType::Standard;
            article.record.has_label = a.labelled;
            article.record.vat_code = "22";
            // The price that the label printers are sent as "12,50". Only the euro side is filled.
            article.record.price_with_vat.second = 12.50_dec;
            article.record.sales_account = "40.01.001";
            article.record.purchases_account = "60.01.001";
            must(article.insert());
        }
    }

    void set_format(LabelSize size, int per_row, LabelBarcode barcode, ArticleCodeKind printed) {
        // This changes the session's status in memory and does not write it to the archive. The
        // print reads it when it runs, so a test sets the format before each run that needs
        // another. A per_row of 99 asks for more columns than a sheet has and gives as many as
        // fit.
        driver.call([&] {
            SystemStatus& status = session().status;
            status.label_size = size;
            status.labels_per_row = static_cast<std::int16_t>(per_row);
            status.label_barcode = barcode;
            status.label_code = printed;
        });
    }

    /// The run to a file, without the dialog.
    LabelRunResult run(const LabelSelection& selection, const std::string& file, DiskKind kind) {
        // The result is local, so this suits runs that end without an alert. A run that still
        // waits for an answer would write to it after the return; tests that expect an alert
        // therefore call the print themselves, with a result that lives longer.
        LabelRunResult result;
        const LabelOutput output{.file = sandbox_path(file).string(), .file_kind = kind};
        driver.call([&] { result = print_article_labels(selection, {}, output); });
        return result;
    }

    /// What the scanner reads off the pages at 300 dots per inch, a symbol a line.
    static std::vector<std::string> scanned(const std::string& pdf) {
        // pdftoppm names its pages after this stem: "ean1.pdf" gives "ean1-1.png" and so on. The
        // stem ends at the first point, so a file name must have no other.
        const std::string stem = pdf.substr(0, pdf.find('.'));
        EXPECT_EQ(run_program({"pdftoppm", "-r", "300", "-png", pdf, stem}).exit_code, 0);
        std::vector<std::string> symbols;
        // The hyphen after the stem keeps "ean1" from also taking the pages of an "ean10". The
        // directory gives its entries in no fixed order, so the symbols of several pages may come
        // in any order and the tests compare them as sets.
        for (const auto& entry : std::filesystem::directory_iterator(sandbox_path(".")))
            if (entry.path().filename().string().starts_with(stem + "-") && entry.path().extension() == ".png") {
                // zbarimg writes one line for each symbol, the kind before the code, as in
                // "EAN-13:8001234567897". A page without a readable symbol adds nothing.
                std::istringstream lines(run_program({"zbarimg", "-q", entry.path().string()}).output);
                for (std::string line; std::getline(lines, line);)
                    symbols.push_back(line);
            }
        return symbols;
    }

    /// The codes printed, one for each label of the tab-separated print.
    std::vector<std::string> printed_codes(const std::string& file) {
        // The code is the last column of each line. Its padding is taken off, so it can be
        // compared with the code as it was stored.
        std::vector<std::string> codes;
        for (const TabSeparatedLine& line : read_tab_separated(sandbox_path(file)))
            if (!line.empty())
                codes.push_back(std::string(without_padding(line.back())));
        return codes;
    }

    Driver driver{moxal_main_proc};
};

// Three sizes by two column settings give six files. Each has a number of its own, because the
// scan collects pages by file name and would otherwise mix the runs.
TEST_F(ArticleLabels, EveryBarCodeOfEverySizeInOneAndInFiveColumnsIsReadBackFromThePdf) {
    const std::vector<std::string> ean = {"EAN-13:8012345670420", "EAN-13:8001234567897", "EAN-13:4006381333931"};
    int n = 0;
    for (const LabelSize size : {LabelSize::Small, LabelSize::Medium, LabelSize::Large})
        for (const int per_row : {1, 99}) {
            set_format(size, per_row, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
            const std::string file = "ean" + std::to_string(++n) + ".pdf";
            EXPECT_EQ(run({.count = 1}, file, DiskKind::Pdf).labels, 3);
            const std::vector<std::string> read = scanned(file);
            EXPECT_THAT(read, IsSupersetOf(ean)) << "size " << static_cast<int>(size) << ", per row " << per_row;
            // Together with the check above this means each code exactly once: three symbols, and
            // all three codes among them.
            EXPECT_EQ(read.size(), 3u) << "size " << static_cast<int>(size) << ", per row " << per_row;
            // A sample sheet to look at.
            std::filesystem::copy_file(sandbox_path(file), build_path("screenshots/labels_" + file),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    // Sixty small labels fill the five columns of one page, twelve to a column.
    set_format(LabelSize::Small, 99, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
    // Twenty labels of each of the three articles make 60, which is 5 columns of 12. One label
    // more would need a second page.
    EXPECT_EQ(run({.count = 20}, "sixty.pdf", DiskKind::Pdf).labels, 60);
    EXPECT_THAT(run_program({"pdfinfo", "sixty.pdf"}).output, testing::ContainsRegex("Pages: +1\n"));
    std::filesystem::copy_file(sandbox_path("sixty.pdf"), build_path("screenshots/labels_sixty.pdf"),
                               std::filesystem::copy_options::overwrite_existing);

    // Code 39 can hold letters and the hyphen, so here the article's own code is printed and must
    // come back whole, "TUBO-12" included.
    for (const int per_row : {1, 5, 99}) {
        set_format(LabelSize::Medium, per_row, LabelBarcode::Alpha39, ArticleCodeKind::ArticleCode);
        const std::string file = "code39_" + std::to_string(per_row) + ".pdf";
        EXPECT_EQ(run({.count = 1}, file, DiskKind::Pdf).labels, 3);
        EXPECT_THAT(scanned(file), IsSupersetOf({"CODE-39:TUBO-12", "CODE-39:VITE4", "CODE-39:DADO4"}))
            << "per row " << per_row;
        std::filesystem::copy_file(sandbox_path(file), build_path("screenshots/labels_" + file),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(ArticleLabels, TheOrderTheRangeAndTheCategoryChooseTheArticles) {
    set_format(LabelSize::Small, 1, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
    const std::string tube = "8012345670420", screw = "8001234567897", nut = "4006381333931";
    // The expected codes stand in the order of printing. By article code that is DADO4, TUBO-12,
    // VITE4; by bar code 4006, 8001, 8012, so the screw comes before the pipe; by category FE
    // comes before ID. A bound or filter left empty does not limit the run, and without a count
    // each article gives one label.
    const struct {
        const char* what;
        LabelSelection selection;
        std::vector<std::string> codes;
    } cases[] = {
        {"by code, all", {}, {nut, tube, screw}},
        {"by code, from the tube on", {.from_article = Text<16>("TUBO-12")}, {tube, screw}},
        {"by code, of one category: the others are passed over", {.category = Text<6>("FE")}, {nut, screw}},
        {"by category and code, no category: all of them", {.order = 3}, {nut, screw, tube}},
        {"by category and code, one category: it ends at the next",
         {.order = 3, .category = Text<6>("FE")},
         {nut, screw}},
        {"by description, up to the screw's code", {.order = 2, .to_article = Text<16>("TUBO-12")}, {nut, tube}},
        {"by bar code", {.order = 6}, {nut, screw, tube}},
        {"of one active supplier", {.supplier = Text<6>("F00001")}, {tube}},
    };
    // Each run writes over the same file, so what is read back belongs to the case at hand. The
    // lists are compared in order, not as sets.
    for (const auto& c : cases) {
        (void)run(c.selection, "ordine.txt", DiskKind::TabSeparated);
        EXPECT_EQ(printed_codes("ordine.txt"), c.codes) << c.what;
    }
}

// The same print by way of the menu, the window and the print dialog, where the other tests call
// it directly. The limits are typed as article codes, and both ends belong to the range.
TEST_F(ArticleLabels, TheWindowPrintsTheLabelsOfItsRangeToAPdf) {
    set_format(LabelSize::Medium, 99, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
    driver.menu("ETIC"_cc);
    DialogDriver window(driver, driver.window("Etichette"));
    FormDriver range(driver, window, "FM01");
    range.enter("DCOD", "TUBO-12");
    range.enter("ACOD", "VITE4");
    driver.screenshot(build_path("screenshots/labels_window.png").string(), window.window());
    window.press("Accetta");
    print_to_disk(driver, "PDF", "finestra");
    // The window stays open after its print and has to be closed by its own button.
    window.press("Annulla");
    const std::vector<std::string> read = scanned("finestra.pdf");
    EXPECT_THAT(read, IsSupersetOf({"EAN-13:8012345670420", "EAN-13:8001234567897"}));
    EXPECT_THAT(read, testing::Not(Contains("EAN-13:4006381333931"))) << "DADO4 comes before the range";
}

TEST_F(ArticleLabels, AsManyLabelsAsTheWholeStockAndNoneBelowOne) {
    driver.call([] {
        // Stores a movement of one row. The quantity and the fiscal quantity are given the same
        // value, so the stock is the same by either.
        const auto store = [](std::string_view causal, MovementType type, std::string_view article,
                              std::string_view quantity) {
            db::Request<DBMVRecord> movement;
            movement.record.causal = Text<4>(causal);
            movement.record.type = type;
            movement.record.date = *day_from_calendar({2025, 3, 10});
            DBRMRow row{};
            row.article = Text<16>(article);
            row.quantity = row.fiscal_quantity = pieces(quantity);
            movement.rows = {row};
            must(movement.insert());
        };
        store("CF", MovementType::Load, "TUBO-12", "3.70");
        store("SC", MovementType::Unload, "VITE4", "2");
        // A record that never got its type is a standard article.
        DBMGRecord nut{};
        // Only the id is used from this search; the record read into `nut` is not written back.
        // The change is made on the stored record inside modify.
        const RecordId id = must(db::find(nut, DBMGRecord::Key::by_code, Text<16>("DADO4")));
        ASSERT_OK(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) { stored.type = static_cast<ArticleType>(0); }));
        store("CF", MovementType::Load, "DADO4", "2");
    });
    set_format(LabelSize::Small, 1, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
    const LabelRunResult result = run({.as_many_as_stock = true}, "giacenza.txt", DiskKind::TabSeparated);
    // In the order of the codes: two for DADO4, then three for TUBO-12, as the 0,70 is cut and
    // does not make a fourth. VITE4 was only unloaded, so its stock is -2,00 and it gives none.
    EXPECT_EQ(
        printed_codes("giacenza.txt"),
        (std::vector<std::string>{"4006381333931", "4006381333931", "8012345670420", "8012345670420", "8012345670420"}))
        << "2 of an article without a type give two labels, 3,70 three and -2,00 none";
    EXPECT_EQ(result.labels, 5);
}

TEST_F(ArticleLabels, AMovementsRowsGiveTheirWholePiecesOfTheArticlesMarkedForLabels) {
    set_format(LabelSize::Small, 1, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
    // The rows are handed over directly with an empty head, so no movement has to be stored. The
    // file is written anew at each call, and the codes returned are those of that call alone.
    const auto labels_of = [&](std::vector<MovementLabelRow> rows) {
        const LabelOutput output{.file = sandbox_path("movimento.txt").string(), .file_kind = DiskKind::TabSeparated};
        driver.call([&] { (void)print_movement_labels(DBMVRecord{}, rows, output); });
        return printed_codes("movimento.txt");
    };
    // 2 and the 3 whole pieces of 3,50 make 5.
    EXPECT_EQ(labels_of({{Text<16>("TUBO-12"), pieces("2")}, {Text<16>("VITE4"), pieces("3.50")}}).size(), 5u);
    EXPECT_EQ(labels_of({{Text<16>("TUBO-12"), pieces("2")}, {Text<16>("DADO4"), pieces("3")}}).size(), 2u)
        << "the nuts are not marked for labels";

    // Only whether the hook is filled is checked here; what the button prints is tested with the
    // label printer further down.
    bool installed = false;
    driver.call([&] { installed = static_cast<bool>(movement_hooks().labels); });
    EXPECT_TRUE(installed) << "the movement window's button prints them";
}

TEST_F(ArticleLabels, AnArticleWhoseCodeIsNoEan13GetsNoLabelAndIsNamedAtTheEnd) {
    // The last digit of an EAN-13 is a check digit. For 800123456789 the digits in odd places add
    // up to 28 and those in even places to 25, which counts three times: 28 + 75 = 103, and 7 is
    // missing to 110. With 8 in its place the code still has 13 digits but is not valid.
    driver.call([] {
        must(db::modify<DBMGRecord>(must(db::find_id(DBMGRecord::Key::by_code, Text<16>("VITE4"))),
                                    [](DBMGRecord& article) { article.barcode = Text<16>("8001234567898"); }));
    });
    set_format(LabelSize::Small, 1, LabelBarcode::Ean13, ArticleCodeKind::Barcode);
    // Declared in the test and not in run(), since the run stops at an alert and fills the result
    // only after the answer below.
    LabelRunResult result;
    const LabelOutput output{.file = sandbox_path("ean.txt").string(), .file_kind = DiskKind::TabSeparated};
    driver.call([&] { result = print_article_labels({}, {}, output); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("VITE4"));
    driver.answer("Continua");
    EXPECT_EQ(result.not_ean13, std::vector<std::string>{"VITE4"});
    // The faulty article does not stop the run: the one before it and the one after it in the
    // chosen order are both looked at, and the valid codes are printed.
    EXPECT_EQ(printed_codes("ean.txt"), (std::vector<std::string>{"4006381333931", "8012345670420"}));
}

// The fixture gives no article an alternative code, so every article is passed over. Such a run
// still counts as completed, with 0 labels; the alert is what tells the user.
TEST_F(ArticleLabels, ARunThatPrintsNoLabelSaysSo) {
    set_format(LabelSize::Small, 1, LabelBarcode::Alpha39, ArticleCodeKind::AlternativeCode);
    LabelRunResult result;
    const LabelOutput output{.file = sandbox_path("none.txt").string(), .file_kind = DiskKind::TabSeparated};
    driver.call([&] { result = print_article_labels({}, {}, output); });
    ASSERT_TRUE(driver.alert()) << "no article has an alternative code";
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("Nessuna etichetta stampata"));
    driver.answer("Continua");
    EXPECT_EQ(result.labels, 0);
    EXPECT_TRUE(result.completed);
}

/// A label printer of either language on COM1, whose paper the test reads.
class LabelPrinterOnPort : public ArticleLabels {
protected:
    // The base class has started the program and stored the articles by now, which set_format
    // needs. The kind of printer is left open: each test chooses it with use_printer before it
    // prints.
    LabelPrinterOnPort() { set_format(LabelSize::Medium, 1, LabelBarcode::Ean13, ArticleCodeKind::Barcode); }

    // Sets the preferences in memory, with port 1 standing for COM1, where the cable is.
    void use_printer(LabelPrinterKind kind) {
        driver.call([kind] {
            program_prefs().label_printer_model = static_cast<std::int16_t>(kind);
            program_prefs().label_printer_port = 1;
        });
    }

    /// Two labels of the pipe; a printer that takes nothing for half a second is given up. What the run gives back
    /// is kept here, where a run that waits for an answer can still reach it.
    const LabelRunResult& print_pipes() {
        // Emptied first, so that the labels of an earlier run are not taken for those of one that
        // failed.
        last = {};
        driver.call([this] {
            // Answering no to every retry lets a run without a printer end by itself instead of
            // asking again. With both ends of the range on TUBO-12 the count of 2 applies to that
            // article alone.
            const LabelOutput output{.port_timeout = std::chrono::milliseconds(500), .ask_retry = [] { return false; }};
            last = print_article_labels(
                {.count = 2, .from_article = Text<16>("TUBO-12"), .to_article = Text<16>("TUBO-12")}, {}, output);
        });
        return last;
    }

    LabelRunResult last;

    // Optional, so that a test can pull the cable out with reset() and plug in a new one with
    // emplace(). It is built after the base class, when the program is already running.
    std::optional<PrinterCable> cable{std::in_place};
};

TEST_F(LabelPrinterOnPort, TheEz4PrinterGetsOneTextWithTheCountOfLabelsEachLineEndingInCr) {
    use_printer(LabelPrinterKind::Ez4);
    EXPECT_EQ(print_pipes().labels, 2);
    const std::string sent = cable->received();
    // The text goes out once, and ^C2 carries the count. The description's 40 characters are split
    // into two lines of 20: "Tubo 1/2\" zincato" has 17, so the first line ends in three blanks
    // and the second is all blanks.
    EXPECT_EQ(sent, "^Q25,2\r^W50\r^H10\r^S2\r^P1\r^C2\r^O0\r^L\rBE,5,5,2,5,65,0,1,8012345670420\r"
                    "AB,15,95,1,1,1,0,Tubo 1/2\" zincato   \rAB,15,120,1,1,1,0,                    \r"
                    "AC,15,150,1,1,1,0,12,50          \rE\r");
}

TEST_F(LabelPrinterOnPort, OnTheCompactPrinterADoubleQuoteOfTheDescriptionStaysInsideItsQuotes) {
    use_printer(LabelPrinterKind::Compact);
    EXPECT_EQ(print_pipes().labels, 2);
    const std::string sent = cable->received();
    // The printer's text stands between double quotes, so one inside it would end it early; the
    // inch sign is sent as a single quote. The length stays the same, and the three blanks of
    // padding remain.
    EXPECT_THAT(sent, testing::HasSubstr("A250,80,0,3,1,1,N,\"Tubo 1/2' zincato   \"\r"));
    EXPECT_THAT(sent, testing::EndsWith("P2\r"));
}

TEST_F(LabelPrinterOnPort, ATemplateIsSentOnceForEachLabel) {
    use_printer(LabelPrinterKind::Ez4);
    // The line that starts with a semicolon is a comment and is not sent. The field in angle
    // brackets is replaced by the article's code. A template carries no count, so the whole text
    // goes out twice for two labels.
    write_file("home/moxal/EZ4", "; the code alone\r\n^L\r!<MGCD>\rE\r");
    EXPECT_EQ(print_pipes().labels, 2);
    EXPECT_EQ(cable->received(), "^L\rTUBO-12\rE\r^L\rTUBO-12\rE\r");

    // A template that names no field is refused at its line, and nothing goes to the printer.
    write_file("home/moxal/EZ4", "^L\r!<MGZZ>\rE\r");
    LabelRunResult result;
    // The unknown field stands on the second line, which the alert names together with the field.
    driver.call([&] { result = print_article_labels({.count = 2}, {}, {.ask_retry = [] { return false; }}); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::AllOf(testing::HasSubstr("riga 2"), testing::HasSubstr("MGZZ")));
    driver.answer("Continua");
    EXPECT_EQ(result.labels, 0);
    // received() gives what has arrived since it was last called: the two labels read above are
    // gone from it, so the empty text shows that this run sent nothing.
    EXPECT_EQ(cable->received(), "");
}

TEST_F(LabelPrinterOnPort, ALabelLongerThanThePrinterTakesIsRefusedBeforeAnyOfItIsSent) {
    use_printer(LabelPrinterKind::Ez4);
    // 600 characters are well over the 512 that the alert names. The template is written in small
    // letters here and in capitals in the test before, and it is found under either name.
    write_file("home/moxal/ez4", "^L\r" + std::string(600, 'X') + "\rE\r");
    (void)print_pipes();
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::AllOf(testing::HasSubstr("512"), testing::HasSubstr("TUBO-12")));
    driver.answer("Continua");
    // Read from the member and not from what print_pipes gave back, because the run went on after
    // that call, once its alert was answered.
    EXPECT_EQ(last.labels, 0);
    EXPECT_EQ(cable->received(), "");
}

TEST_F(LabelPrinterOnPort, AnOrdersFulfilmentPrintsOneLabelOnItsOwnTemplate) {
    use_printer(LabelPrinterKind::Ez4);
    // A decoy: the ordinary template is there too, and its text must not turn up in what the
    // printer gets.
    write_file("home/moxal/ez4", "^L\rnot this one\rE\r");
    write_file("home/moxal/ez4_evasione", "^L\r!<MGCD> ordine !/002<ORNP> q.ta !<_CON>\rE\r");
    LabelRunResult result;
    driver.call([&] {
        DBMGRecord article{};
        must(db::find(article, DBMGRecord::Key::by_code, Text<16>("VITE4")));
        DBORRecord order{};
        // The order exists only in memory; the label needs nothing of it but this number. The
        // quantity of 7,50 is printed as text and does not set how many labels come out, which is
        // one.
        order.progressive = 41;
        result = print_fulfilment_label(order, article, pieces("7.50"), {.ask_retry = [] { return false; }});
    });
    EXPECT_EQ(result.labels, 1);
    EXPECT_EQ(cable->received(), "^L\rVITE4 ordine 41 q.ta 7,50\rE\r");
}

TEST_F(LabelPrinterOnPort, AMovementsLabelsCarryItsHeadAsTheWindowShowsItBeforeItIsSaved) {
    use_printer(LabelPrinterKind::Ez4);
    write_file("home/moxal/ez4", "^L\r!<MGCD> !<MVCS>\rE\r");
    DialogDriver window = open_table_record_window(driver, "DBMV"_cc, RecordCommand::New);
    FormDriver head(driver, window);
    head.enter("MVCS", "CF");
    // Leaving the field hands the typed value to the window's record, and the label takes it from
    // there. Accetta is never pressed, so the movement is not in the archive when the labels are
    // printed.
    driver.key("Tab");
    FormDriver rows(driver, window, "FM02");
    rows.enter("RMCA", "TUBO-12", 1);
    driver.key("Tab");
    // The row's quantity sets the number of labels: 2 pieces of an article marked for labels give
    // the text twice.
    rows.enter("RMQT", "2", 1);
    driver.key("Tab");
    window.press("Etichette");
    EXPECT_EQ(cable->received(), "^L\rTUBO-12 CF\rE\r^L\rTUBO-12 CF\rE\r");
    // With Control the button prints the shop's labels instead (tests/scenarios/warehouse/shop_labels.scenario).
}

TEST_F(LabelPrinterOnPort, AnAbsentPrinterIsNamedAndTheNextRunWorks) {
    use_printer(LabelPrinterKind::Ez4);
    // With the cable gone the run cannot reach the port. It raises one alert that names it and
    // ends with 0 labels.
    cable.reset();
    (void)print_pipes();
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("COM1"));
    driver.answer("Continua");
    EXPECT_EQ(last.labels, 0);

    // The same run must work once the cable is back, which shows that the failed one did not keep
    // the port or leave a state that stops the next.
    cable.emplace();
    EXPECT_EQ(print_pipes().labels, 2);
    EXPECT_THAT(cable->received(), testing::HasSubstr("^C2\r"));
}

} // namespace
