// The records of the partners' files of the statistics, made from plain values: the weeks and names, the true year of
// the dates, the fields that are blank or filled by the destination, and the numbers that do not fit.
#include "app/sales/statistics/output_records.h"
#include "resources/sales/statistics_outputs.h"
#include "tests/support/testing.h"

namespace {

DayNumber day(int year, int month, int date) { return *day_from_calendar({year, month, date}); }

TEST(StatisticsOutputRecords, TheWeekCountsFromTheFirstOfJanuaryOfTheYearItEndsIn) {
    struct Case {
        DayNumber to;
        DayNumber today;
        SellOutWeek week;
        const char* name;
    };
    const Case cases[] = {
        {{}, day(2026, 1, 15), {2026, 3}, "elnag202603.txt"},
        {{}, day(2027, 3, 20), {2027, 12}, "elnag202712.txt"},
        {day(2025, 12, 31), day(2026, 1, 15), {2025, 53}, "elnag202553.txt"},
        {day(2024, 1, 7), day(2026, 6, 1), {2024, 1}, "elnag202401.txt"},
    };
    for (const Case& c : cases) {
        const SellOutWeek week = sell_out_week(c.to, c.today);
        EXPECT_EQ(std::pair(week.year, week.week), std::pair(c.week.year, c.week.week)) << c.name;
        EXPECT_EQ(sell_out_file_name(week), c.name);
    }
}

TEST(StatisticsOutputRecords, DatesAndNamesCarryTheTrueYear) {
    EXPECT_EQ(format_date_mmddyyyy(day(1999, 12, 31)), "12/31/1999");
    EXPECT_EQ(format_date_mmddyyyy(day(2009, 3, 5)), "03/05/2009");
    EXPECT_EQ(format_date_mmddyyyy(day(2090 - 11, 1, 2)), "01/02/2079");
    EXPECT_EQ(format_date_mmddyyyy({}), "00/00/0000");
    EXPECT_EQ(infoscan_file_name(day(2026, 12, 30), DTMillisFromHMS(9, 5, 7)), "090507301226InfoscanCS.txt");
    EXPECT_EQ(stock_file_name("0001234560"), "1234560.txt");
}

TEST(StatisticsOutputRecords, TheProductRecordTakesTheArticleAndRefusesAFigureWiderThanItsField) {
    DBMGRecord article{};
    article.code = Text<16>("2001234567890123");
    article.description = Text<40>("Televisore\t42 pollici");
    article.unit = Text<4>("PZ");
    article.sale_price = {Amount::from_units(0, 2), Amount::from_units(39999, 2)};
    InfoscanProduct product{.article = &article,
                            .maker = "Produttore Uno",
                            .loaded = Quantity::from_units(1050, 2),
                            .unloaded = Quantity::from_units(449, 2),
                            .unloaded_value = Amount::from_units(123456, 2),
                            .vat_rate = Percent::from_units(2200, 2),
                            .vat_found = true};
    std::string record;
    ASSERT_OK(infoscan_product_record(product, record));
    ASSERT_EQ(record.size(), infoscan_record_length);
    EXPECT_EQ(record.substr(0, 29), "2200123456789012" + std::string(13, '0')) << "no barcode: thirteen zeros";
    EXPECT_EQ(record.substr(29, 21), "Televisore 42 pollici") << "a tab becomes a blank";
    EXPECT_EQ(record.substr(69, 31), "PZ0000000Produttore Uno        ");
    EXPECT_EQ(record.substr(100), "00000110000004001234560399992"
                                  "2HO");

    product.vat_found = false;
    product.article = nullptr;
    ASSERT_OK(infoscan_product_record(product, record));
    EXPECT_EQ(record.substr(1, 15), std::string(15, ' '));
    EXPECT_EQ(record.substr(122, 10), "00000000HO") << "no article, no VAT code";

    // More returned than taken: the minus leads the field.
    product.unloaded = Quantity::from_units(-5, 0);
    ASSERT_OK(infoscan_product_record(product, record));
    EXPECT_EQ(record.substr(107, 7), "-000005");

    product.loaded = Quantity::from_units(10'000'000, 0);
    EXPECT_EQ(infoscan_product_record(product, record), msg::statistics_output_number_too_wide);
}

TEST(StatisticsOutputRecords, TheSellOutRecordPutsTheMinusOfAReturnFirstAndNoNegativeStock) {
    TBUTRecord company{};
    company.name = Text<40>("Forniture Brambilla Srl");
    const std::string base = sell_out_template("SAM0042", company, {2026, 3}, day(2026, 1, 15));
    ASSERT_EQ(base.size(), sell_out_record_length);
    DBMGRecord article{};
    article.code = Text<16>("TV42");
    article.alternative_code = Text<16>("UE42");
    article.barcode = Text<16>("8801234567890");
    article.description = Text<40>("Televisore 42 pollici");
    std::string record;
    ASSERT_OK(sell_out_record(base, article, Quantity::from_units(-300, 2), Quantity::from_units(-200, 2), record));
    ASSERT_EQ(record.size(), sell_out_record_length);
    EXPECT_EQ(record.substr(0, 7), "SAM0042");
    EXPECT_EQ(record.substr(20, 23), "Forniture Brambilla Srl");
    EXPECT_EQ(record.substr(50, 4), "TV42");
    EXPECT_EQ(record.substr(68, 4), "UE42");
    EXPECT_EQ(record.substr(86, 13), "8801234567890");
    EXPECT_EQ(record.substr(134), "2026030000000,00-000002,00P20260115");
    EXPECT_EQ(sell_out_record(base, article, {}, Quantity::from_units(-1'000'000'000, 2), record),
              msg::statistics_output_number_too_wide);
}

TEST(StatisticsOutputRecords, TheStockFileLinesAreTabSeparatedWithBlanksForControlCharacters) {
    EXPECT_EQ(stock_file_first_line("0001234560", day(2026, 1, 1), day(2026, 3, 31)),
              "0001234560\t03/31/2026\t01/01/2026\t0001234560\tEU\tMSIT\tMFG\t0\t0");
    EXPECT_EQ(stock_file_line(Text<16>("UE\t42"), Quantity::from_units(500, 2), {}, Quantity::from_units(100, 2)),
              "UE 42           \t5,00\t0\t1,00");
    EXPECT_EQ(stock_file_trailer(Quantity::from_units(5, 0), {}, Quantity::from_units(1, 0), 3), "TOTAL\t5\t0\t1\t3");
}

TEST(StatisticsOutputRecords, TheFlashHeaderCarriesFiveCharactersOfTheCode) {
    const struct {
        std::string_view code;
        std::string_view field;
    } cases[] = {{"12", "000120"}, {"1234567", "123450"}, {"", "000000"}};
    for (const auto& c : cases) {
        const std::string header = flash_header({.partner_code = "TRM000042",
                                                 .email = "sellout@brambilla.it",
                                                 .today = day(2026, 12, 30),
                                                 .now = DTMillisFromHMS(17, 5, 0),
                                                 .from = day(2026, 3, 1),
                                                 .code = c.code});
        ASSERT_EQ(header.size(), flash_header_length);
        EXPECT_EQ(header.substr(0, 33), "HDRFLASH2001TRM000042Tramelco SpA");
        EXPECT_EQ(header.substr(56, 21), "sellout@brambilla.it ");
        EXPECT_EQ(header.substr(126, 28), "2026123017052026030120261230") << "no to-date: today";
        EXPECT_EQ(header.substr(154), c.field) << c.code;
    }
}

TEST(StatisticsOutputRecords, AFlashRowNamesTheDestinationAndTheCustomerOnlyWhereTheyDiffer) {
    const struct {
        const char* destination;
        std::string_view at_3;
        std::string_view at_20;
    } cases[] = {
        {"", "      ", "C00001"},
        {"C00001", "C00001", "      "},
        {"C00007", "C00007", "C00001"},
    };
    for (const auto& c : cases) {
        FlashRow row{.customer = Text<6>("C00001"),
                     .destination = Text<6>(c.destination),
                     .alternative_code = Text<16>("UE42"),
                     .quantity = Quantity::from_units(-200, 2),
                     .document_number = 125,
                     .document_date = day(2026, 3, 10)};
        std::string record;
        ASSERT_OK(flash_row(row, record));
        ASSERT_EQ(record.size(), flash_row_length);
        EXPECT_EQ(record.substr(3, 6), c.at_3) << c.destination;
        EXPECT_EQ(record.substr(20, 17), std::string(c.at_20) + std::string(11, ' ')) << c.destination;
        EXPECT_EQ(flash_row_customer(row), "C00001");
        EXPECT_EQ(record.substr(77, 10), "     -2,00") << "a credit note's row";
        EXPECT_EQ(record.substr(93, 46), std::string(27, '0') + "125" + "        " + "20260310");
    }
    FlashRow extended{.customer = Text<6>("C00001"),
                      .alternative_code = Text<16>("UE42"),
                      .extended = true,
                      .other_customer = true,
                      .agreement = Text<16>("ACC1"),
                      .agreement_customer = Text<6>("C00002"),
                      .description = Text<40>("Televisore")};
    std::string record;
    ASSERT_OK(flash_row(extended, record));
    ASSERT_EQ(record.size(), flash_extended_row_length);
    EXPECT_EQ(record.substr(159, 38), "<DIFF>ACC1            C00002Televisore");

    ASSERT_OK(flash_trailer(42, record));
    EXPECT_EQ(record, "TRL0000000042");
}

TEST(StatisticsOutputRecords, TheFlashCustomerGivesTheCountryOfItsNationAndItsVatNumberOrFiscalCode) {
    DBCFRecord customer{};
    customer.code = Text<6>("C00001");
    customer.name = Text<40>("Alfa Srl");
    customer.postcode = Text<6>("20100");
    customer.town = Text<40>("Milano");
    customer.tax_code = Text<16>("RSSMRA80A01F205X");
    customer.iso_country = IsoCountry::SM;
    const std::string record = flash_customer(customer);
    ASSERT_EQ(record.size(), flash_customer_length);
    EXPECT_EQ(record.substr(0, 9), "CUSC00001");
    EXPECT_EQ(record.substr(27, 8), "Alfa Srl");
    EXPECT_EQ(record.substr(97, 5), "20100");
    EXPECT_EQ(record.substr(106, 6), "Milano");
    EXPECT_EQ(record.substr(150), "SMSMRSSMRA80A01F205X  ");
    EXPECT_EQ(flash_country_code(IsoCountry::CY), "IT");
}

} // namespace
