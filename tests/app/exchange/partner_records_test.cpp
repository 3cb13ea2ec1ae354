/*
 * Builds the fixed-width records sent to a partner, namely an inventory report, a product master
 * and a customer invoice file, and compares them piece by piece at their positions. Small builders
 * supply a company, an article and invoice rows with values chosen to need cutting, padding or
 * rounding. The report functions are called in the order of the records, head, party, lines and
 * count, with the test collecting the lines itself; customer_invoice_records builds its whole list
 * in one call.
 */
#include "app/exchange/partner_records.h"
#include "framework/runtime/windows_1252.h"
#include "resources/exchange/partner_files.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

const PartnerStamp stamp{DTDayFromYMD(2026, 12, 30), DTMillisFromHMS(17, 5, 0)};
// The order matters: the first number goes into BGM at position 3, the second at 56, and the third
// into the NAB record.
const LocationNumbers locations{"8000000000017", "8000000000024", "8000000000031"};

TBUTRecord company() {
    TBUTRecord firm{};
    firm.name = Text<40>("Ferramenta Società Srl"_w);
    firm.address = Text<40>("Via Roma 1");
    // Fills all 40 characters, so the 35-character town field of the record has something to cut.
    firm.town = Text<40>("Castel San Pietro Terme Frazione Osteria");
    firm.province = Text<2>("BO");
    firm.postcode = Text<6>("40017");
    firm.vat_number = Text<12>("01234567890");
    return firm;
}

// The description holds a quote and a tab on purpose: the tab must not reach the record, the quote
// must. The other values are picked so that their digits can be told apart in the finished line.
DBMGRecord article(std::string_view code) {
    DBMGRecord article{};
    article.code = Text<16>(code);
    article.barcode = Text<16>("8012345670420");
    article.description = Text<40>("Tubo 1/2\" zincato\tlungo"_w);
    article.alternative_code = Text<16>("ALT-1");
    article.distributor_code = Text<16>("VZ-9");
    article.minimum_order = 2.5_dec;
    article.maximum_stock = 120_dec;
    article.width = 3_dec;
    article.height = 4.25_dec;
    article.depth = 100_dec;
    article.weight = 1.234_dec;
    return article;
}

// Positions count bytes from 0. The view points into the record, so it holds only while that
// string lives unchanged. A record that ends early gives a shorter view, which then fails the
// comparison.
std::string_view at(const std::string& record, std::size_t position, std::size_t width) {
    return std::string_view(record).substr(position, width);
}

std::vector<std::size_t> lengths(const std::vector<std::string>& records) {
    std::vector<std::size_t> sizes;
    for (const std::string& record : records)
        sizes.push_back(record.size());
    return sizes;
}

TEST(PartnerRecords, TheInventoryReportHasItsRecordsAtTheirLengthsAndPositions) {
    std::vector<std::string> records;
    ASSERT_EQ(inventory_report_head(locations, 42, stamp, company(), records), ok);
    // Adds to the records that the head left; the two calls together make the first five.
    ASSERT_EQ(inventory_report_party(Text<16>("PARTNER-77"), stamp, records), ok);
    const DBMGRecord tube = article("TUBO");
    for (const auto& [line, price] : {std::pair{1, Amount(12.5_dec)}, std::pair{2, Amount(8_dec)}}) {
        std::string record;
        ASSERT_EQ(inventory_report_line(line, tube, price, record), ok);
        records.push_back(record);
    }
    std::string count;
    ASSERT_EQ(inventory_report_count(2, count), ok);
    records.push_back(count);
    // The lengths are those of the bare records, without line ends: the last one is CNT and 15
    // digits, 18 bytes.
    EXPECT_EQ(lengths(records), (std::vector<std::size_t>{171, 564, 305, 305, 27, 227, 227, 18}));

    const std::string& bgm = records[0];
    EXPECT_EQ(at(bgm, 0, 16), "BGM8000000000017");
    EXPECT_EQ(at(bgm, 38, 2), "14");
    EXPECT_EQ(at(bgm, 56, 13), "8000000000024");
    EXPECT_EQ(at(bgm, 109, 6), "INVRPF");
    // The counter fills 35 digits here, unlike the seven it has in a file name.
    EXPECT_EQ(at(bgm, 115, 35), std::string(33, '0') + "42");
    EXPECT_EQ(at(bgm, 150, 12), "202612301705");
    const std::string& nas = records[1];
    EXPECT_EQ(at(nas, 23, 40), "Ferramenta Società Srl                  "_w) << "an accented letter is one byte";
    EXPECT_EQ(at(nas, 163, 35), "Castel San Pietro Terme Frazione Os") << "the town's first 35 characters";
    EXPECT_EQ(at(nas, 198, 2), "BO");
    EXPECT_EQ(at(nas, 207, 6), "40017 ");
    // The country stands in three places, "IT ", and is then repeated directly before the VAT
    // number.
    EXPECT_EQ(at(nas, 216, 17), "IT IT01234567890 ");
    // The code takes 17 places from position 3 and its qualifier follows at 20: 14 after this
    // 13-digit number, 92 after the partner's own code below.
    EXPECT_EQ(at(records[2], 0, 22), "NAB8000000000031    14");
    EXPECT_EQ(at(records[3], 0, 22), "NADPARTNER-77       92");
    EXPECT_EQ(at(records[4], 15, 8), "20261230");
    const std::string& lin = records[5];
    EXPECT_EQ(at(lin, 0, 9), "LIN000001");
    EXPECT_EQ(at(lin, 9, 16), "8012345670420   ");
    EXPECT_EQ(at(lin, 117, 35), "Tubo 1/2\" zincato lungo            ") << "a tab becomes a blank";
    EXPECT_EQ(at(lin, 152, 15), "000000000001000");
    EXPECT_EQ(at(lin, 209, 18), "000000000012500EUR");
    EXPECT_EQ(at(records[6], 209, 15), "000000000008000");
    // The count is written like a quantity, with three decimals: 2 lines become 2000 in 15 digits.
    EXPECT_EQ(records[7], "CNT000000000002000");
}

TEST(PartnerRecords, ANumberThatDoesNotFitRefusesTheLine) {
    const DBMGRecord tube = article("TUBO");
    std::string record = "before";
    EXPECT_EQ(inventory_report_line(1, tube, -1_dec, record), msg::exchange_number_negative);
    // Thirteen whole digits, where the price field has room for twelve; the line number below has
    // seven digits for a field of six.
    EXPECT_EQ(inventory_report_line(1, tube, 1'000'000'000'000_dec, record), msg::exchange_number_too_wide);
    EXPECT_EQ(inventory_report_line(1'000'000, tube, 1_dec, record), msg::exchange_number_too_wide);
    EXPECT_EQ(record, "before") << "a refused record leaves nothing";

    DBMGRecord heavy = article("HEAVY");
    heavy.weight = 100'000_dec;
    EXPECT_EQ(product_master_line(heavy, {}, record), msg::exchange_number_too_wide) << "5 whole digits of weight";
    // Built anew so that the weight fits again and the negative stock is the only reason left to
    // refuse.
    heavy = article("MINUS");
    heavy.maximum_stock = -3_dec;
    EXPECT_EQ(product_master_line(heavy, {}, record), msg::exchange_number_negative);
}

TEST(PartnerRecords, TheProductMasterNamesTheReceiverAndDescribesEachArticle) {
    struct Case {
        const char* receiver;
        std::string_view qualifier;
    };
    // A receiver of exactly 13 digits gets the qualifier 14; one of 12 or 14 digits gets ZZ. The
    // code is padded to 35 places in each case, so the qualifier stays at position 91.
    for (const Case& c : {Case{"8000000000024", "14"}, Case{"800000000002", "ZZ"}, Case{"80000000000245", "ZZ"}}) {
        std::vector<std::string> records;
        ASSERT_EQ(product_master_head(locations.sender, Text<30>(c.receiver), 7, stamp, company(), records), ok);
        ASSERT_EQ(lengths(records), (std::vector<std::size_t>{174, 219})) << c.receiver;
        EXPECT_EQ(at(records[0], 56, 37), std::string(Text<35>(c.receiver).view()) + std::string(c.qualifier))
            << c.receiver;
        EXPECT_EQ(at(records[0], 109, 41), "ANPROD" + std::string(34, '0') + "7");
        EXPECT_EQ(at(records[1], 216, 3), "IT ");
    }

    const DBMGRecord tube = article("TUBO");
    std::string lia;
    ASSERT_EQ(product_master_line(tube,
                                  {.price = 20.5_dec,
                                   .producer_name = "Acciaierie Riunite del Nord Est Italia Spa",
                                   .vat_rate = 22_dec,
                                   .vat_code = Text<4>("NI17"),
                                   .has_companion = true,
                                   .companion = 1.5_dec},
                                  lia),
              ok);
    ASSERT_EQ(lia.size(), 630u);
    EXPECT_EQ(at(lia, 0, 19), "LIA8012345670420   ");
    EXPECT_EQ(at(lia, 38, 2), "EN");
    EXPECT_EQ(at(lia, 76, 4), "TUBO");
    EXPECT_EQ(at(lia, 111, 5), "ALT-1");
    EXPECT_EQ(at(lia, 146, 4), "VZ-9");
    // The minimum order 2.5 has 12+3 digits, but the maximum stock 120 goes into five whole
    // digits.
    EXPECT_EQ(at(lia, 281, 23), "000000000002500PCE00120");
    EXPECT_EQ(at(lia, 304, 24), "000000000020500AABEURPCE");
    EXPECT_EQ(at(lia, 368, 1), "1");
    EXPECT_EQ(at(lia, 370, 5), "ALT-1");
    EXPECT_EQ(at(lia, 405, 35), "Acciaierie Riunite del Nord Est Ita");
    // The rate has 3+4 digits, so 22 becomes 0220000, and the code NI17 is turned into the mark
    // A03.
    EXPECT_EQ(at(lia, 440, 10), "0220000A03");
    // Width, height and depth follow one another in 15 digits each: 3 gives 3000, 4.25 gives 4250
    // and 100 gives 100000.
    EXPECT_EQ(at(lia, 450, 45), "000000000003000000000000004250000000000100000");
    EXPECT_EQ(at(lia, 540, 3), "CMT");
    EXPECT_EQ(at(lia, 543, 8), "00001234");
    EXPECT_EQ(at(lia, 559, 3), "KGM");
    // Two groups of a flag and seven digits; the second is the companion, Y and 1.5 as 0001500.
    EXPECT_EQ(at(lia, 614, 16), "N0000000Y0001500");

    // The same string is passed again and its content is replaced. Without a companion the last
    // group falls back to N and zeros, and a code that has no mark leaves three blanks.
    ASSERT_EQ(product_master_line(tube, {.vat_code = Text<4>("22")}, lia), ok);
    EXPECT_EQ(at(lia, 440, 10), "0000000   ");
    EXPECT_EQ(at(lia, 622, 8), "N0000000");
    for (const auto& [code, mark] : {std::pair{"A03", "A03"}, std::pair{"A04", "A04"}, std::pair{"A05", "A05"},
                                     std::pair{"A06", ""}, std::pair{"NI17", "A03"}})
        EXPECT_EQ(product_master_vat_mark(Text<4>(code)), mark) << code;
}

// The reference is taken apart by position: the ten characters from 4 and the five from 20 form
// the group's key, so 0000BBBBBBBBBB000000SEC02 appears in the record as BBBBBBBBBBSEC02.
InvoiceFileRow goods(std::string_view reference, Amount unit, Quantity quantity) {
    InvoiceFileRow row;
    row.article = Text<16>("VITE");
    row.description = Text<40>("Viti");
    row.reference = Text<30>(reference);
    row.net_unit_value = unit;
    row.quantity = quantity;
    return row;
}

// The article "#" marks a row of text only. Such rows make no record of their own, but a delivery
// note named in one applies to the goods rows after it.
InvoiceFileRow text_row(std::string_view description) {
    InvoiceFileRow row;
    row.article = Text<16>("#");
    row.description = Text<40>(description);
    return row;
}

TEST(PartnerRecords, TheInvoiceFileGroupsRowsByTheCodesOfTheirReference) {
    // A deferred invoice of two delivery notes: the rows of group B are in both, so their line carries the second
    // note, that of the group's last row.
    const std::vector<InvoiceFileRow> rows = {
        text_row("DdT nr. 123 del 05/03/16"),
        goods("0000BBBBBBBBBB000000SEC02", 1.5_dec, 2_dec),
        goods("0000AAAAAAAAAA000000SEC01", 10_dec, 1_dec),
        text_row("Consegna al magazzino"),
        text_row("DdT nr. 124 del 07/03/16"),
        goods("0000BBBBBBBBBB000000SEC02", 1.333_dec, 3_dec),
        goods("0000CCCCCCCCCC000000SEC03", 9_dec, 0_dec),
    };
    // The total is given, not added up: the groups below come to 17.00, yet the header must show
    // 25,50.
    const InvoiceFileHead head{
        .date = DTDayFromYMD(2016, 3, 31), .number = 125, .suffix = Text<2>("A"), .total = 25.50_dec};
    std::vector<std::string> records;
    ASSERT_EQ(customer_invoice_records(head, rows, 2, records), ok);
    // Seven rows make a header and two lines: the two B rows are joined, text rows give no line,
    // and neither does group C, whose quantity is 0.
    ASSERT_EQ(lengths(records), (std::vector<std::size_t>{519, 241, 241}));

    const std::string& header = records[0];
    EXPECT_EQ(at(header, 0, 20), "1XKA20160331        ");
    EXPECT_EQ(at(header, 20, 19), "125/A           PZR");
    EXPECT_EQ(at(header, 50, 3), "EUR");
    // Amounts have a decimal comma and a place for the sign behind them, at 109 here, which stays
    // blank on an invoice.
    EXPECT_EQ(at(header, 80, 31), "00000000000000000000000025,50 X");
    EXPECT_EQ(at(header, 145, 20), "Fattura Tramelco-PZR");
    EXPECT_EQ(at(header, 230, 1), "B");
    EXPECT_EQ(at(header, 365, 1), "5");
    EXPECT_EQ(at(header, 469, 20), "Fattura Tramelco-PZR");

    const std::string& first = records[1];
    // Group A comes first although a B row precedes it in the input, so lines follow the order of
    // the keys and not that of the rows.
    EXPECT_EQ(at(first, 0, 38), "2125/A           1     AAAAAAAAAASEC01");
    // The note's number and date come from the text "DdT nr. 123 del 05/03/16"; the two-digit year
    // is written out as 2016.
    EXPECT_EQ(at(first, 38, 29), "123       " + std::string(9, ' ') + "I520160305");
    EXPECT_EQ(at(first, 74, 47), "00000000000000000000000010,00 1                ");
    const std::string& second = records[2];
    EXPECT_EQ(at(second, 17, 21), "2     BBBBBBBBBBSEC02");
    EXPECT_EQ(at(second, 38, 10), "124       ") << "the note of the group's last row";
    EXPECT_EQ(at(second, 59, 8), "20160307");
    EXPECT_EQ(at(second, 74, 30), std::string(25, '0') + "7,00 ") << "3,00 + 4,00 (1,333 x 3 rounded)";
    EXPECT_EQ(at(second, 104, 17), "5                ");
}

TEST(PartnerRecords, ACreditNoteAndReferencesWithoutADate) {
    // Three ways to have no usable note: goods before any text row, a note without a date, and a
    // note whose day is not a number. In the last two the number is left out together with the
    // date.
    const std::vector<InvoiceFileRow> rows = {
        goods("0000AAAAAAAAAA000000SEC01", 2_dec, 1_dec), text_row("DdT nr. 77"),
        goods("0000BBBBBBBBBB000000SEC02", 2_dec, 1_dec), text_row("DdT nr. 78 del xx/03/16"),
        goods("0000CCCCCCCCCC000000SEC03", 2_dec, 1_dec),
    };
    const InvoiceFileHead head{.credit_note = true, .date = DTDayFromYMD(2016, 4, 1), .number = 9, .total = 6_dec};
    std::vector<std::string> records;
    ASSERT_EQ(customer_invoice_records(head, rows, 2, records), ok);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(at(records[0], 0, 4), "1 KB");
    // The sign place that is blank on an invoice; each line has its own at 103.
    EXPECT_EQ(at(records[0], 109, 1), "-");
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(at(records[i], 38, 10), std::string(10, ' ')) << "no note before a dated reference, " << i;
        EXPECT_EQ(at(records[i], 59, 8), std::string(8, ' ')) << i;
        EXPECT_EQ(at(records[i], 103, 1), "-") << i;
    }

    // Emptied first, so the single record counted below can only come from this call.
    records.clear();
    ASSERT_EQ(customer_invoice_records(head, {}, 2, records), ok);
    EXPECT_EQ(records.size(), 1u) << "no rows: the header alone";
    EXPECT_EQ(customer_invoice_file_name(125), "Tramelco_PZR_Fatture_125.txt");
}

} // namespace
