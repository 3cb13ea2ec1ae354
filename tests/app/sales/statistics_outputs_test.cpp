// The partners' files of the statistics on the preset company, through the program: the sales' FLASH2 file, the
// warehouse's sell-out file with the invoice of its groups, the stock file and the market-data service's product
// file, each read back by a script of its own; the settings they lack, and a file that cannot be written.
#include "app/print/print_front.h"
#include "app/print/print_state.h"
#include "app/program.h"
#include "app/sales/statistics/statistics.h"
#include "app/sales/statistics/statistics_outputs.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using testing::HasSubstr;

// Both halves of the pair get the same cents, so euros(2000) is 20,00 in either currency. A test
// that must tell the halves apart builds its pair by hand, as TV42's cost does.
AmountPair euros(std::int64_t cents) { return {Amount::from_units(cents, 2), Amount::from_units(cents, 2)}; }
// Takes whole pieces and scales them to hundredths: pieces(3) holds 300 units at two decimals,
// which prints as 3,00.
Quantity pieces(std::int64_t units) { return Quantity::from_units(units * 100, 2); }

// Each test starts from a freshly seeded company, prints through print() and then reads the
// resulting file with records(). Whatever touches the database, the preferences or the registry
// goes through driver.call.
class StatisticsOutputs : public testing::Test {
protected:
    StatisticsOutputs() {
        start_on_preset_archive(driver);
        // The clock is fixed because expected texts derive from it: the FLASH2 header carries
        // 20260331, and the product file's name starts with 1705 and contains 310326. Another day
        // or time would break those comparisons.
        driver.set_clock(2026, 3, 31, 17, 5);
        driver.call([] {
            causal("ZSC", StockCausalType::Sale);
            causal("ZCF", StockCausalType::Purchase);
            // Only C00001 has a VAT number. C00002 has none and is not in Italy, so its customer
            // record has to fall back on the tax code that party() gives to everyone.
            party("C00001", "Alfa Srl", "01234567890", IsoCountry::IT);
            party("C00002", "Alfa Srl - Magazzino di Lugano", "", IsoCountry::CY);
            party("P00001", "Produttore Uno", "", IsoCountry::IT);
            TBAIRecord vat{};
            vat.code = Text<4>("Z22");
            // 2200 units at two decimals are 22,00 percent, the rate behind the invoice's price
            // with VAT: 80,40 times 1,22 is 98,088, shown as 98,09.
            vat.rate = Percent::from_units(2200, 2);
            must(db::append(vat));
            // The halves of this cost differ, 100,00 and 80,00, so the invoice test can tell from
            // which half a price was computed.
            article("TV42", "Televisore 42 pollici", "UE42", 2,
                    {Amount::from_units(10000, 2), Amount::from_units(8000, 2)});
            article("2001", "Decoder", "DEC1", 1, euros(2000));
            article("2002", "Antenna", "ANT1", 1, euros(1000));
            DBACRecord agreement{};
            agreement.code = Text<16>("ACC1");
            // The agreement belongs to C00009, while the documents are all made out to C00001. A
            // row that cites ACC1 therefore shows the mark of a differing customer in the extended
            // file.
            agreement.customer = Text<6>("C00009");
            must(db::append(agreement));
        });
    }

    static void causal(const char* code, StockCausalType type) {
        TBCMRecord record{};
        record.code = Text<4>(code);
        record.description = Text<40>(code);
        record.type = type;
        record.goods = CausalGoods::Own;
        must(db::append(record));
    }
    static void party(const char* code, const char* name, const char* vat_number, IsoCountry country) {
        DBCFRecord record{};
        record.code = Text<6>(code);
        record.name = Text<40>(name);
        record.town = Text<40>("Milano");
        record.postcode = Text<6>("20100");
        record.vat_number = Text<12>(vat_number);
        record.tax_code = Text<16>("LFASRL80A01F205X");
        record.iso_country = country;
        must(db::append(record));
    }
    static void article(const char* code, const char* description, const char* alternative, int parcels,
                        const AmountPair& cost) {
        DBMGRecord record{};
        record.code = Text<16>(code);
        record.description = Text<40>(description);
        record.alternative_code = Text<16>(alternative);
        record.barcode = Text<16>("8801234567890");
        record.type = ArticleType::Standard;
        record.unit = Text<4>("PZ");
        record.vat_code = Text<4>("Z22");
        record.producer = Text<6>("P00001");
        record.parcels = static_cast<std::int16_t>(parcels);
        // The active supplier is counted from 1 and the array from 0, so supplier 1 is slot 0,
        // whose price serves as the article's cost.
        record.active_supplier = 1;
        record.suppliers[0].price = cost;
        record.sale_price = euros(39999);
        // Only TV42 gets the typology TV, which the sell-out test uses to bring three records down
        // to one. The string_view makes this a comparison of the text rather than of two pointers.
        record.product_type = Text<2>(std::string_view(code) == "TV42" ? "TV" : "AC");
        must(db::append(record));
    }

    /// A document with one row for each article and quantity.
    static void document(DocumentKind kind, int day, const char* destination,
                         const std::vector<std::pair<const char*, std::int64_t>>& rows) {
        // The counter is static, so it goes on rising across the tests of one process. The first
        // two documents get the numbers 101 and 102, and the FLASH2 test looks for 102 on its
        // credit note.
        static std::int32_t number = 0;
        DBDFRecord record{};
        record.head.number = ++number;
        record.kind = kind;
        record.number = 100 + number;
        // The result is dereferenced without a check, so the day must exist in March 2026, from 1
        // to 31.
        record.date = *day_from_calendar({2026, 3, day});
        record.customer = Text<6>("C00001");
        record.destination = Text<6>(destination);
        record.causal = Text<4>("ZSC");
        // The head is stored first because every row needs the identifier returned here as its
        // master.
        const RecordId id = must(db::append(record));
        std::int16_t line = 0;
        for (const auto& [article, quantity] : rows) {
            DBRIRow row{};
            row.head = {.master = id, .number = ++line};
            row.article = Text<16>(article);
            row.quantity = pieces(quantity);
            row.fiscal_quantity = pieces(quantity);
            row.net_unit_value = euros(10000);
            // Only the first row of a document cites the agreement. The extended file can then be
            // checked both for a row that has one and for a row whose columns stay blank.
            row.agreement = Text<16>(line == 1 ? "ACC1" : "");
            must(db::append(row));
        }
    }

    static void movement(const char* causal, int day, const std::vector<std::pair<const char*, std::int64_t>>& rows) {
        // Movements are numbered by a counter of their own, independent of the one in document().
        static std::int32_t number = 0;
        DBMVRecord record{};
        record.head.number = ++number;
        record.causal = Text<4>(causal);
        record.date = *day_from_calendar({2026, 3, day});
        record.party = Text<6>("C00001");
        const RecordId id = must(db::append(record));
        std::int16_t line = 0;
        for (const auto& [article, quantity] : rows) {
            DBRMRow row{};
            row.head = {.master = id, .number = ++line};
            row.article = Text<16>(article);
            row.date = record.date;
            row.quantity = pieces(quantity);
            row.unit_value = euros(5000);
            must(db::append(row));
        }
    }

    void set_settings(const std::vector<std::pair<FourCharCode, std::string>>& settings) {
        driver.call([&] {
            // The file is opened, written and closed within one call. Writing a name again
            // replaces its value, which the stock test relies on to swap a six-digit partner code
            // for a ten-digit one.
            ResFile prefs;
            ASSERT_OK(open_prefs_file(prefs));
            for (const auto& [name, value] : settings)
                ASSERT_OK(put_pref_string(prefs, name, value));
            ASSERT_OK(RFCloseFile(prefs));
        });
    }

    void set_invoice_settings() {
        using namespace pref_string;
        // The customer C00001 and the causal ZSC are records the constructor has stored. The name,
        // the agent and the warehouse come back in the exported invoice, where the sell-out test
        // compares them.
        set_settings({{invoice_customer, "C00001"},
                      {invoice_name, "Alfa Srl"},
                      {invoice_address, "Via Roma 1"},
                      {invoice_town, "Milano"},
                      {invoice_postcode, "20100"},
                      {invoice_province, "MI"},
                      {invoice_vat_number, "01234567890"},
                      {invoice_agent, "AG1"},
                      {invoice_payment_term, "RB30"},
                      {invoice_causal, "ZSC"},
                      {invoice_accounting_causal, "FV"},
                      {invoice_warehouse, "01"}});
    }

    /// Prints the statistic to a tab-separated file and gives the texts of the boxes it showed, each answered.
    std::vector<std::string> print(const StatisticsRequest& request, const std::string& shot = {}) {
        const std::string file = sandbox_path("statistica.txt").string();
        // Starts from the outcome that the check below rejects, so a call that never assigns it
        // fails the test.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_statistics(request, file); });
        std::vector<std::string> said;
        // Boxes are taken one at a time: each is recorded and answered with its first button
        // before the next is asked for, and the loop ends when none is showing. The order of the
        // returned texts is the order of the boxes.
        while (const std::optional<AlertState> alert = driver.alert()) {
            said.push_back(alert->text);
            // Only the first box is photographed, and only when the caller names a shot.
            if (!shot.empty() && said.size() == 1) {
                std::filesystem::create_directories(build_path("screenshots"));
                driver.screenshot(build_path("screenshots/" + shot + ".png").string());
            }
            driver.answer(alert->buttons.front());
        }
        // A missing setting or an unwritten file must not stop the statistic itself. A test that
        // expects a refusal therefore calls print_statistics directly.
        EXPECT_EQ(outcome, PrintOutcome::Completed) << "the statistic prints whatever its files do";
        return said;
    }

    std::filesystem::path home() {
        std::string path;
        driver.call([&] { ASSERT_OK(native_path(program_folder(), path)); });
        return path;
    }

    /// The records of a file of the program's folder, after the script has read it on its own.
    std::vector<std::string> records(const std::string& kind, const std::string& name) {
        const std::filesystem::path path = home() / name;
        // The script judges the layout independently of the program and must print exactly "ok".
        // The tests then look only at the columns that matter to them.
        EXPECT_EQ(run_python("tests/app/sales/statistics_outputs.py", {kind, path.string()}).output, "ok\n") << name;
        const std::string text = read_file(path);
        std::vector<std::string> lines;
        // Splits at each CR LF and drops whatever follows the last one: "a", CR LF, "b" gives one
        // record, not two. A last record without its terminator thus shows up as a wrong count.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                break;
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static StatisticsRequest sales(const char* code) {
        // The lower bound of the code range doubles as the request for a partner's file: "#" or
        // "$" at its start asks for one. The masks tick every kind and type, so nothing is
        // filtered out beforehand.
        return {.kind = StatisticsKind::Sales,
                .first_grouping = 2,
                .goods = StatisticsGoods::Both,
                .movement_kinds = 0xFFF,
                .document_types = SalesDocumentTypes{0x7F},
                .from_code = Text<16>(code)};
    }
    // With "#INFOSCAN" the stock analysis decides which file is written: without it the stock
    // file, with it the product file.
    static StatisticsRequest warehouse(const char* code, bool by_stock = false) {
        return {.kind = StatisticsKind::Warehouse,
                .first_grouping = 2,
                .by_stock = by_stock,
                .goods = StatisticsGoods::Both,
                .movement_kinds = 0xFFF,
                .from_code = Text<16>(code)};
    }

    Driver driver{moxal_main_proc};
};

TEST_F(StatisticsOutputs, TheFlashFileListsTheCustomersAndTheRowsTakenWithAMatchingTrailer) {
    driver.call([] {
        // ZZZZ is no article of the archive, so of the four rows of the two documents only three
        // reach the file. C00002 appears as a destination only, yet gets a customer record as
        // well.
        document(DocumentKind::Invoice, 10, "C00002", {{"TV42", 2}, {"2001", 1}, {"ZZZZ", 1}});
        document(DocumentKind::CreditNote, 12, "", {{"TV42", 1}});
    });
    // With neither setting stored, one box must name both, and no file may appear.
    const std::vector<std::string> refused = print(sales("#12"), "statistics-output-settings");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_THAT(refused[0], HasSubstr("codice partner del file FLASH2"));
    EXPECT_THAT(refused[0], HasSubstr("e-mail"));
    EXPECT_FALSE(std::filesystem::exists(home() / "FlashGordon.txt"));

    set_settings({{pref_string::flash_partner, "TRM000042"}, {pref_string::flash_email, "sellout@brambilla.it"}});
    EXPECT_EQ(print(sales("#12")),
              (std::vector<std::string>{"Generato il file FlashGordon.txt nella cartella del programma."}));
    const std::vector<std::string> file = records("flash", "FlashGordon.txt");
    ASSERT_EQ(file.size(), 7u) << "header, two customers, three rows of known articles, trailer";
    EXPECT_EQ(file[0].substr(138), "2026033120260331000120") << "no dates: today; the code typed after '#'";
    EXPECT_EQ(file[1].substr(0, 9), "CUSC00001");
    EXPECT_EQ(file[1].substr(150, 16), "ITIT01234567890 ");
    EXPECT_EQ(file[2].substr(150, 20), "ITITLFASRL80A01F205X") << "a nation past the sixteenth, and no VAT number";
    // In the order of the article's code: 2001, then the invoice's and the credit note's TV42.
    EXPECT_EQ(file[3].substr(0, 41), "PRSC00002           C00001           DEC1");
    EXPECT_EQ(file[4].substr(77, 10), "      2,00");
    EXPECT_EQ(file[5].substr(0, 41), "PRS                 C00001           UE42");
    EXPECT_EQ(file[5].substr(77, 10), "     -1,00") << "the credit note";
    EXPECT_EQ(file[5].substr(93, 46), std::string(27, '0') + "102" + std::string(8, ' ') + "20260312");
    // The trailer counts every line including itself: 1 header, 2 customers, 3 rows and 1 trailer
    // make 7.
    EXPECT_EQ(file[6], "TRL0000000007");

    // "$" asks for the extended form, with the same seven lines. Its rows go on from column 159
    // with the agreement and that agreement's customer.
    EXPECT_EQ(print(sales("$")).size(), 1u);
    const std::vector<std::string> extended = records("flash", "FlashGordon.txt");
    ASSERT_EQ(extended.size(), 7u);
    EXPECT_EQ(extended[0].substr(154), "000000");
    EXPECT_EQ(extended[4].substr(159, 28), "<DIFF>ACC1            C00009") << "the agreement is another customer's";
    EXPECT_EQ(extended[3].substr(159, 28), std::string(28, ' '));
}

TEST_F(StatisticsOutputs, AFileThatCannotBeWrittenIsToldAndLeavesNothingUnderItsName) {
    set_settings({{pref_string::flash_partner, "TRM000042"}, {pref_string::flash_email, "sellout@brambilla.it"}});
    driver.call([] { document(DocumentKind::Invoice, 10, "", {{"TV42", 2}}); });
    // A directory that already bears the file's name makes the writing fail whatever the rights of
    // the user who runs the test.
    std::filesystem::create_directory(home() / "FlashGordon.txt");
    const std::vector<std::string> said = print(sales("#"), "statistics-output-unwritten");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_THAT(said[0], HasSubstr("non si è potuto scrivere"));
    EXPECT_TRUE(std::filesystem::is_directory(home() / "FlashGordon.txt"));
    // Looks for leftovers too: no other entry with "Flash" in its name may remain beside the
    // directory.
    for (const auto& entry : std::filesystem::directory_iterator(home())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "FlashGordon.txt" || name.find("Flash") == std::string::npos) << name;
    }
}

TEST_F(StatisticsOutputs, TheSellOutFileAndTheInvoiceOfTheGroupsPricedInBothCurrencies) {
    driver.call([] {
        // The rows add up without regard to direction: TV42 is 10 + 3 = 13 pieces and 2001 is 5 +
        // 2 = 7, the 7,00 expected in the sell-out record.
        movement("ZCF", 2, {{"TV42", 10}, {"2001", 5}, {"2002", 3}});
        movement("ZSC", 20, {{"TV42", 3}, {"2001", 2}});
    });
    set_settings({{pref_string::sell_out_partner, "SAM0042"}});
    const std::vector<std::string> refused = print(warehouse("#SAMSUNG"));
    ASSERT_EQ(refused.size(), 2u) << "the invoice lacks its customer; the sell-out file is written";
    EXPECT_THAT(refused[0], HasSubstr("il cliente della fattura da statistica"));
    EXPECT_EQ(refused[1], "Generato il file elnag202613.txt nella cartella del programma.");

    const std::vector<std::string> file = records("sellout", "elnag202613.txt");
    ASSERT_EQ(file.size(), 3u) << "every standard article";
    EXPECT_EQ(file[0].substr(50, 4), "2001");
    EXPECT_EQ(file[0].substr(134, 35), "2026130000000,000000007,00P20260331");
    EXPECT_EQ(file[2].substr(50, 4), "TV42");
    StatisticsRequest televisions = warehouse("#SAMSUNG");
    televisions.typology = Text<2>("TV");
    EXPECT_EQ(print(televisions).size(), 2u);
    EXPECT_EQ(records("sellout", "elnag202613.txt").size(), 1u) << "the articles of the typology typed";

    // With its settings complete the invoice gets one step further and stops at the missing
    // exporter, which is installed next.
    set_invoice_settings();
    EXPECT_THAT(print(warehouse("#SAMSUNG")), testing::Contains(HasSubstr("non esporta ancora")));

    DBDFRecord head{};
    std::vector<DBRIRow> rows;
    driver.call([&] {
        program_registry().amend([&] {
            set_document_exporter([&](const DBDFRecord& exported, std::span<const DBRIRow> lines) {
                head = exported;
                // The span only views the lines, so they are copied into a vector that is still
                // there after the print returns.
                rows.assign(lines.begin(), lines.end());
                return ok;
            });
        });
    });
    EXPECT_EQ(print(warehouse("#S")).size(), 0u) << "the invoice alone";
    EXPECT_EQ(head.customer, "C00001");
    EXPECT_EQ(head.destination_name, "Alfa Srl");
    EXPECT_EQ(head.kind.get(), DocumentKind::Invoice);
    EXPECT_EQ(head.date, *day_from_calendar({2026, 3, 31}));
    EXPECT_EQ(head.exit_deposit, "01");
    EXPECT_EQ(head.packages.get(), 26) << "two parcels of each of the 13 pieces of TV42";
    ASSERT_EQ(rows.size(), 1u) << "the articles whose code begins with 200 are not invoiced";
    EXPECT_EQ(rows[0].article, "TV42");
    EXPECT_EQ(DNToText(rows[0].quantity), "13,00");
    // Both halves are the cost times 1,005: 100,00 gives 100,50, which rounds to 101 without
    // decimals, and 80,00 gives 80,40.
    EXPECT_EQ(DNToText(rows[0].unit_price.first), "101") << "100 lire and a half, at the lira's decimals";
    EXPECT_EQ(DNToText(rows[0].unit_price.second), "80,40") << "the euro half from the purchase price's euro half";
    EXPECT_EQ(DNToText(rows[0].unit_value_with_vat.second), "98,09");
    EXPECT_EQ(rows[0].agent, "AG1");
}

TEST_F(StatisticsOutputs, TheStockFileListsTheArticlesOf200ThatHaveAQuantityAndCountsItsLines) {
    driver.call([] {
        movement("ZCF", 2, {{"TV42", 10}, {"2001", 5}});
        movement("ZSC", 20, {{"2001", 5}});
    });
    // Six digits are too few: the box asks for ten. The valid code below has ten, and the file's
    // name drops its leading zeros, 0001234560 becoming 1234560.
    set_settings({{pref_string::stock_partner, "123456"}});
    EXPECT_THAT(print(warehouse("#")).at(0), HasSubstr("le 10 cifre del codice partner delle giacenze"));
    set_settings({{pref_string::stock_partner, "0001234560"}});
    const std::vector<std::string> said = print(warehouse("#INFOSCAN"));
    EXPECT_EQ(said, (std::vector<std::string>{"Generato il file 1234560.txt nella cartella del programma."}))
        << "without the stock analysis, the stock file";
    const std::vector<std::string> file = records("stock", "1234560.txt");
    ASSERT_EQ(file.size(), 3u) << "2002 has no stock, no orders and nothing in the period; TV42 is not of 200";
    EXPECT_EQ(file[0], "0001234560\t03/31/2026\t01/01/2026\t0001234560\tEU\tMSIT\tMFG\t0\t0");
    EXPECT_EQ(file[1], "DEC1            \t0,00\t0\t10,00") << "loaded and unloaded: 5 and 5 in the period";
    // The closing line counts the header, the one article and itself, hence 3.
    EXPECT_EQ(file[2], "TOTAL\t0,00\t0,00\t10,00\t3");
}

TEST_F(StatisticsOutputs, TheProductFileHasAHeaderAndARecordForEachGroup) {
    driver.call([] {
        movement("ZCF", 2, {{"TV42", 10}, {"2001", 5}});
        movement("ZSC", 20, {{"TV42", 4}});
    });
    const std::vector<std::string> said = print(warehouse("#INFOSCAN", true));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Generato il file 170500310326InfoscanCS.txt nella cartella del programma.");
    const std::vector<std::string> file = records("infoscan", "170500310326InfoscanCS.txt");
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[0].substr(0, 3), "0GB");
    // Two dates of eight digits, day first: 1 January 2026 and the day of the clock.
    EXPECT_EQ(file[0].substr(23, 16), "0101202631032026");
    EXPECT_EQ(file[2].substr(0, 20), "2TV42           8801");
    EXPECT_EQ(file[2].substr(78, 22), "Produttore Uno        ");
    EXPECT_EQ(file[2].substr(100, 32), "00000100000004000200000399992"
                                       "2HO");

    // While another operation runs the statistic says so and writes no file.
    std::filesystem::remove(home() / "170500310326InfoscanCS.txt");
    PrintOutcome outcome = PrintOutcome::Completed;
    driver.call([&] {
        // The state is declared and cleared within the same call, so it covers the print and does
        // not linger for later steps.
        ASSERT_OK(declare_client_state("LIPN"_cc));
        outcome = print_statistics(warehouse("#INFOSCAN", true), sandbox_path("statistica.txt").string());
        clear_client_state();
    });
    std::vector<std::string> told;
    while (const std::optional<AlertState> alert = driver.alert()) {
        told.push_back(alert->text);
        driver.answer(alert->buttons.front());
    }
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(outcome, PrintOutcome::Refused);
    EXPECT_FALSE(std::filesystem::exists(home() / "170500310326InfoscanCS.txt"));
}

} // namespace
