// The records of the three bank files, built from plain values: each column at its place and width, amounts in cents
// or whole units, descriptions over one or more records, and the choices that depend on what the data hold.
#include "framework/runtime/dates.h"
#include "records/rules/bank_records.h"
#include "resources/ledger/bank_files.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds fixed plain values to the record builders and compares single columns of what comes back.
// The functions transfer, sender and bill give fresh values to each test, which changes just the
// field it is about; at cuts out a column and kinds lists the record types. The builders append to
// the vector they are given and return an error code, so a test that builds twice either clears
// the vector or counts on the earlier records. The last test joins header, bills and trailer into
// a file and runs the Python reader on it.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

/// Positions from 1, as the formats give them.
std::string at(const std::string& record, int position, int width) {
    // Position 1 is index 0, so at(record, 4, 7) takes indexes 3 to 9. A width that runs past the
    // end gives a shorter string, which then fails the comparison; a position beyond the end
    // throws.
    return record.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(width));
}

// The type stands in positions 2 and 3, after the blank that opens the record.
std::vector<std::string> kinds(const std::vector<std::string>& records) {
    std::vector<std::string> result;
    for (const std::string& record : records)
        result.push_back(at(record, 2, 2));
    return result;
}

// The execution and value dates are left unset, which leaves their columns blank; the test of the
// dates sets them itself. The company's and the beneficiary's accounts differ in each part but the
// country, so a swap of the two shows in the columns.
CbiTransfer transfer() {
    CbiTransfer values;
    values.amount = 1234.56_dec;
    values.supplier = "F00001";
    values.description = "FT 12-";
    values.beneficiary_account = {"03069", "09606", "IT", "25", "O", "100000012345"};
    values.beneficiary_bank = "Banca Uno";
    values.beneficiary = {"Grossista Delta Srl", "Ufficio Pagamenti", "Via Roma 1", "47121", "Forli", "FC"};
    values.beneficiary_tax_code = "DLTGRS80A01D704X";
    values.sia = "A1234";
    values.company_account = {"05428", "11101", "IT", "60", "X", "000000123456"};
    values.company = {"Moxal Prove Srl", "Via dei Mille 3", "Cesena", "01234567890", "MXLPRV80A01C573Y"};
    return values;
}

// A trailing zero does no harm: 1.230 is 123 cents, while 1.234 has a third decimal that counts
// and is refused. Units drop the fraction without rounding, so 1234.56 gives 1234.
TEST(BankFileAmounts, AreWholeCentsOrUnitsAndRefuseWhatTheFileCannotCarry) {
    const struct {
        Amount amount;
        AmountCoding coding;
        ErrorCode result;
        std::int64_t expected;
    } cases[] = {
        {1234.56_dec, AmountCoding::Cents, ok, 123456},
        {1234.5_dec, AmountCoding::Cents, ok, 123450},
        {12_dec, AmountCoding::Cents, ok, 1200},
        {1.230_dec, AmountCoding::Cents, ok, 123},
        {0_dec, AmountCoding::Cents, ok, 0},
        {1234.56_dec, AmountCoding::Units, ok, 1234},
        {1.234_dec, AmountCoding::Cents, msg::bank_file_amount_decimals, 0},
        {-5_dec, AmountCoding::Cents, msg::bank_file_negative_amount, 0},
        {-5_dec, AmountCoding::Units, msg::bank_file_negative_amount, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(DNToText(test.amount));
        // Starting from -1 tells a result of zero, as 0 must give, from one that was never set.
        // After a refusal the value is not looked at.
        std::int64_t result = -1;
        EXPECT_EQ(amount_in_file(test.amount, test.coding, result), test.result);
        if (test.result == ok) {
            EXPECT_EQ(result, test.expected);
        }
    }
    // 13 digits of cents are the most that an amount's column holds.
    std::vector<std::string> records;
    CbiTransfer values = transfer();
    // This is 9999999999999 cents, exactly 13 digits; the next amount, 100000000000, would need
    // 14.
    values.amount = 99999999999.99_dec;
    EXPECT_EQ(cbi_transfer_records(values, 1, records), ok);
    values.amount = 100000000000_dec;
    EXPECT_EQ(cbi_transfer_records(values, 2, records), msg::bank_file_amount_too_long);
    // The 8 records are those of the first transfer, so the refused one appended nothing.
    EXPECT_EQ(records.size(), 8u) << "a refused transfer leaves no record";
}

TEST(CbiTransferRecords, EachColumnStandsAtItsPlace) {
    std::vector<std::string> records;
    ASSERT_EQ(cbi_transfer_records(transfer(), 7, records), ok);
    ASSERT_EQ(kinds(records), (std::vector<std::string>{"10", "16", "17", "20", "30", "40", "50", "70"}));
    // The transfer's number, 7 here, is repeated in positions 4 to 10 of every record, filled with
    // zeros to seven digits.
    for (const std::string& record : records) {
        EXPECT_EQ(record.size(), 120u);
        EXPECT_EQ(at(record, 1, 1), " ");
        EXPECT_EQ(at(record, 4, 7), "0000007");
    }
    const struct {
        // The record is an index from 0 into the list of kinds above, while the position counts
        // from 1: record 3 is the one of type 20.
        std::size_t record;
        int position;
        std::string_view text;
    } columns[] = {
        {0, 11, "      000000000000"}, // no execution nor value date
        {0, 29,
         "48000"
         "0000000123456"
         "+"
         "05428"
         "11101"
         "000000123456"
         "03069"
         "09606"
         "100000012345"
         "A1234"
         "4"
         "F00001"},
        {0, 104, "          1     E"},
        {1, 11, "IT60X0542811101000000123456"},
        {2, 11, "IT25O0306909606100000012345"},
        {3, 11,
         "Moxal Prove Srl               "
         "Via dei Mille 3               "
         "Cesena"},
        {3, 101, "01234567890     "},
        {4, 11, "Grossista Delta Srl                     Ufficio Pagamenti"},
        {4, 101, "DLTGRS80A01D704X"},
        {5, 11, "Via Roma 1                    47121Forli                  FCBanca Uno"},
        {6, 11, "FT 12-"},
        {7, 110, " O         "},
    };
    // Only as many characters are compared as the text has, so blanks inside or after a text are
    // checked, and columns that no row names are not.
    for (const auto& column : columns) {
        SCOPED_TRACE(column.text);
        EXPECT_EQ(at(records[column.record], column.position, static_cast<int>(column.text.size())), column.text);
    }

    // A company without a VAT number gives its tax code; a blank SIA comes out as zeros; dates as ddmmyy.
    CbiTransfer values = transfer();
    values.company.vat_number = "";
    values.sia = "";
    values.execution = day(2026, 3, 20);
    values.value_date = day(2026, 3, 23);
    // The builder appends, so without the clear records[3] would still belong to the first
    // transfer.
    records.clear();
    ASSERT_EQ(cbi_transfer_records(values, 1, records), ok);
    EXPECT_EQ(at(records[3], 101, 16), "MXLPRV80A01C573Y");
    EXPECT_EQ(at(records[0], 92, 5), "00000");
    // The execution date fills positions 17 to 22 and the value date 23 to 28, the same columns
    // that were blank before.
    EXPECT_EQ(at(records[0], 17, 12), "200326230326");
}

// Each record carries 90 characters, in positions 11 to 100. Up to 90 fit in a single 50, and 91
// already need two of type 60. Five records hold 5 x 90 = 450, and the 451st character is dropped
// without an error. An empty description still gets its record 50.
TEST(CbiTransferRecords, ADescriptionTakesOneRecord50OrUpToFiveRecords60) {
    const struct {
        std::size_t length;
        std::vector<std::string> middle;
    } cases[] = {
        {0, {"50"}},
        {90, {"50"}},
        {91, {"60", "60"}},
        {450, {"60", "60", "60", "60", "60"}},
        {451, {"60", "60", "60", "60", "60"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.length);
        CbiTransfer values = transfer();
        values.description.clear();
        // The alphabet repeats every 26 letters and 90 is no multiple of 26, so the five pieces
        // begin with A, M, Y, K and W. A piece lost or out of order therefore changes the text.
        for (std::size_t i = 0; i < test.length; ++i)
            values.description += static_cast<char>('A' + i % 26);
        std::vector<std::string> records;
        ASSERT_EQ(cbi_transfer_records(values, 1, records), ok);
        const std::vector<std::string> all = kinds(records);
        // Six records come before the description (10, 16, 17, 20, 30 and 40) and one, the 70,
        // after it.
        EXPECT_EQ(std::vector<std::string>(all.begin() + 6, all.end() - 1), test.middle);
        std::string carried;
        for (std::size_t i = 6; i + 1 < records.size(); ++i)
            carried += at(records[i], 11, 90);
        // For 451 characters both sides stop at 450; for shorter texts the second substr gives the
        // whole description.
        EXPECT_EQ(carried.substr(0, std::min<std::size_t>(test.length, 450)), values.description.substr(0, 450));
        // What is left of the last record must be blank: with 91 characters two records carry 180,
        // of which 89 are blanks.
        EXPECT_EQ(carried.find_first_not_of(' ', std::min<std::size_t>(test.length, 450)), std::string::npos);
    }
}

TEST(CbiTransferRecords, ControlCharactersBecomeBlanksAndLongNamesAreCut) {
    CbiTransfer values = transfer();
    // Each control character becomes one blank, so the carriage return and line feed give two and
    // the columns after them keep their places.
    values.beneficiary.name = "Riga\tuno\r\nfine";
    // The length is given because a plain literal would end at the zero byte.
    values.description = std::string("a\0b", 3);
    values.company.name = std::string_view("Una ragione sociale di quaranta caratteri");
    std::vector<std::string> records;
    ASSERT_EQ(cbi_transfer_records(values, 1, records), ok);
    EXPECT_EQ(at(records[4], 11, 14), "Riga uno  fine");
    EXPECT_EQ(at(records[6], 11, 3), "a b");
    EXPECT_EQ(at(records[3], 11, 31), "Una ragione sociale di quarantV") << "cut at 30, the address follows";
}

// The stamp comes out as ddmmyy and hhmmss, 140326 and 090507, and header and trailer must show
// the same one.
TEST(CbiTransferFile, HeaderAndTrailerRepeatTheStampAndCountWhatIsWritten) {
    const BankFileStamp stamp{day(2026, 3, 14), DTMillisFromHMS(9, 5, 7)};
    const std::string header = cbi_header("A1234", "05428", stamp);
    EXPECT_EQ(at(header, 1, 25), " PCA123405428140326090507");
    EXPECT_EQ(at(header, 114, 1), "E");
    std::string trailer;
    ASSERT_EQ(cbi_trailer("A1234", "05428", stamp, 3, 138456, 26, trailer), ok);
    EXPECT_EQ(at(trailer, 1, 25), " EFA123405428140326090507");
    // Four columns of 7, 15, 15 and 7 digits: the transfers, two totals and the records. For
    // transfers the sum stands in the second total and the first is zero; the trailers of the
    // collections below have it the other way round.
    EXPECT_EQ(at(trailer, 46, 44), "0000003"
                                   "000000000000000"
                                   "000000000138456"
                                   "0000026");
    EXPECT_EQ(at(trailer, 114, 7), "E      ");
    // Ten million has eight digits and the column holds seven, so the trailer is refused instead
    // of being cut.
    EXPECT_EQ(cbi_trailer("A1234", "05428", stamp, 10'000'000, 0, 26, trailer), msg::bank_file_number_too_long);
}

// The currency is the sender's, not the bill's: a bill carries both amounts, and the format and
// this flag decide which one is written.
CollectionSender sender(bool euro = true) {
    return {.sia = "A1234",
            .account = {"05428", "11101", "IT", "60", "X", "000000123456"},
            .company = {"Moxal Prove Srl", "Via dei Mille 3", "Cesena", "01234567890", "MXLPRV80A01C573Y"},
            .euro = euro};
}

// The two address blocks differ on purpose in the tests: the CBI receipts take name and address
// from name_block, while the plain ones take the name from it but the street and town from
// main_block.
CollectionBill bill() {
    CollectionBill values;
    values.due = day(2026, 4, 30);
    values.amount = {2390350_dec, 1234.56_dec};
    values.customer = "C00001";
    values.debtor_abi = "03069";
    values.debtor_cab = "09606";
    values.debtor_bank = "Banca Uno";
    values.name_block = {"Alfa Amministrazione", "Ufficio Pagamenti", "Casella 7", "47521", "Cesena", "FC"};
    values.main_block = {"Ferramenta Alfa Srl", "", "Via Roma 1", "47121", "Forli", "FC"};
    // A VAT number of "1" is not printed; the receipts show the tax code in its place.
    values.vat_number = "1";
    values.tax_code = "FRRLFA80A01D704X";
    values.account = "000000654321";
    values.cin = "K";
    values.invoices[0] = {"123", day(2026, 3, 1)};
    values.invoices[1] = {"124", day(2026, 3, 2)};
    values.invoices[2] = {"125", day(2026, 3, 3)};
    return values;
}

TEST(CollectionRecords, BankReceiptsInTheCbiAndThePlainVariant) {
    const struct {
        CollectionFormat format;
        CollectionBill bill;
        // The inner pair holds the record's index from 0 and the position from 1. The plain
        // variant differs in four ways: lire instead of cents, a blank company account, no
        // currency mark in position 120, and the street from the other block.
        std::vector<std::pair<std::pair<std::size_t, int>, std::string>> columns;
    } cases[] = {
        {CollectionFormat::CbiReceipts,
         bill(),
         {{{0, 11},
           "            30042630000"
           "0000000123456"
           "-"
           "0542811101"
           "000000123456"
           "0306909606"},
          {{0, 92}, "A12344C00001" + std::string(16, ' ') + "E"},
          {{1, 11}, "Moxal Prove Srl"},
          {{2, 11}, "Alfa Amministrazione                    Ufficio Pagamenti   FRRLFA80A01D704X"},
          {{3, 11}, "Casella 7                     47521Cesena                 FCBanca Uno"},
          {{4, 11}, "123-01/03/26  124-02/03/26"},
          {{4, 51}, "125-03/03/26"},
          {{4, 101}, "01234567890     "},
          {{5, 11}, "0000000001Moxal Prove Srl     "},
          {{6, 11}, std::string(110, ' ')}}},
        {CollectionFormat::PlainReceipts,
         bill(),
         {{{0, 34}, "0000002390350-0542811101" + std::string(12, ' ') + "0306909606"},
          {{0, 120}, " "},
          {{2, 11}, "Alfa Amministrazione"},
          {{3, 11}, "Via Roma 1                    47121Forli                  FCBanca Uno"},
          {{4, 11}, "123-01/03/26  124-02/03/26"}}},
        {CollectionFormat::CbiReceipts,
         [] {
             CollectionBill traced = bill();
             // The traceability text takes positions 11 to 50, so the first invoice moves to 51
             // and the other two find no room: the rest up to position 100 is blank.
             traced.traceability = "CIG Z1234567890";
             // Eleven digits are accepted as a VAT number and come before the tax code, unlike the
             // "1" of the plain values.
             traced.vat_number = "98765432109";
             return traced;
         }(),
         {{{2, 71}, "98765432109     "},
          {{4, 11}, "CIG Z1234567890" + std::string(25, ' ') + "123-01/03/26" + std::string(38, ' ')}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.format));
        std::vector<std::string> records;
        ASSERT_EQ(collection_bill_records(test.format, sender(), test.bill, 1, records), ok);
        ASSERT_EQ(kinds(records), (std::vector<std::string>{"14", "20", "30", "40", "50", "51", "70"}));
        for (const auto& [where, text] : test.columns) {
            SCOPED_TRACE(text);
            EXPECT_EQ(at(records[where.first], where.second, static_cast<int>(text.size())), text);
        }
    }
}

// Only the CBI receipts follow the sender's currency. The plain receipts are in lire and the
// direct debits in euro cents, whatever the flag says.
TEST(CollectionRecords, TheYearsCurrencyAndTheFormatDecideTheAmountsCoding) {
    // The bill is 1,234.56 euro or 2,390,350 lire: the euro in cents, the lira in whole units.
    const struct {
        CollectionFormat format;
        bool euro;
        std::string_view amount;
        std::string_view mark;
    } cases[] = {
        {CollectionFormat::CbiReceipts, true, "0000000123456", "E"},
        {CollectionFormat::CbiReceipts, false, "0000002390350", "I"},
        {CollectionFormat::PlainReceipts, true, "0000002390350", " "},
        {CollectionFormat::PlainReceipts, false, "0000002390350", " "},
        {CollectionFormat::DirectDebits, true, "0000000123456", "E"},
        {CollectionFormat::DirectDebits, false, "0000000123456", "E"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(test.format)) + (test.euro ? " euro" : " lire"));
        std::vector<std::string> records;
        ASSERT_EQ(collection_bill_records(test.format, sender(test.euro), bill(), 1, records), ok);
        EXPECT_EQ(at(records[0], 34, 13), test.amount);
        EXPECT_EQ(at(records[0], 120, 1), test.mark);
        std::int64_t total = 0;
        ASSERT_EQ(collection_amount(test.format, sender(test.euro), bill(), total), ok);
        // The amount given for the sum must be the one printed in the record, or the trailer's
        // total would not match the bills. The zeros in front are cut off first: "0000000123456"
        // becomes "123456".
        EXPECT_EQ(std::to_string(total), std::string(test.amount.substr(test.amount.find_first_not_of('0'))));
    }
}

TEST(CollectionRecords, HeadersAndTrailersOfEachFormat) {
    const BankFileStamp stamp{day(2026, 3, 14), DTMillisFromHMS(9, 5, 7)};
    const struct {
        CollectionFormat format;
        bool euro;
        std::string header;
        std::string mark;
        // The plain format has no time, only the date and six blanks; its trailer therefore has 26
        // blanks where the others have 20, and in each format the counts begin at position 46.
        std::string trailer;
    } cases[] = {
        {CollectionFormat::CbiReceipts, true, " IBA123405428140326090507", "E ",
         " EFA123405428140326090507" + std::string(20, ' ') +
             "0000003000000000370368000000000000000"
             "0000023"},
        {CollectionFormat::CbiReceipts, false, " IBA123405428140326090507", "I ",
         " EFA123405428140326090507" + std::string(20, ' ') +
             "0000003000000000370368000000000000000"
             "0000023"},
        {CollectionFormat::PlainReceipts, true,
         " RBA12340542814032"
         "6      ",
         "  ",
         " EFA123405428140326" + std::string(26, ' ') +
             "0000003000000000370368000000000000000"
             "0000023"},
        {CollectionFormat::DirectDebits, true, " IRA123405428140326090507", "E ",
         " EFA123405428140326090507" + std::string(20, ' ') +
             "0000003000000000370368000000000000000"
             "0000023"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.header);
        const std::string header = collection_header(test.format, sender(test.euro), stamp);
        EXPECT_EQ(at(header, 1, 25), test.header);
        EXPECT_EQ(at(header, 114, 2), test.mark);
        std::string trailer;
        // The trailer prints the counts and the total as they are passed. The currency changes the
        // mark alone: with the flag false, 370368 stays the same and the mark turns from E to I.
        ASSERT_EQ(collection_trailer(test.format, sender(test.euro), stamp, 3, 370368, 23, trailer), ok);
        EXPECT_EQ(at(trailer, 1, 89), test.trailer);
        // In the trailer only the mark itself is compared, since the second character belongs to
        // the header's check.
        EXPECT_EQ(at(trailer, 114, 1), test.mark.substr(0, 1));
    }
}

// The limits are those of the transfer's description: 90 characters fit in one record 50, and 91
// go over two records 60. In the first case the numbers take 41 characters and the dates with
// their separators the other 49. Thirty references would run past 450 and are cut there.
TEST(CollectionRecords, ADirectDebitCarriesItsReferencesInOneRecord50OrInRecords60) {
    const struct {
        std::vector<std::size_t> number_lengths;
        std::size_t text_length;
        std::vector<std::string> middle;
    } cases[] = {
        {{10, 10, 10, 10, 1}, 90, {"50"}},
        {{10, 10, 10, 10, 2}, 91, {"60", "60"}},
        {std::vector<std::size_t>(30, 10), 450, {"60", "60", "60", "60", "60"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text_length);
        CollectionBill values = bill();
        // The three invoices of the plain values are removed first, or they would remain behind a
        // shorter list and change the length.
        values.invoices = {};
        for (std::size_t i = 0; i < test.number_lengths.size(); ++i)
            values.invoices[i] = {Text<10>(std::string(test.number_lengths[i], static_cast<char>('0' + i % 10))),
                                  day(2026, 3, 1)};
        // The joined text is measured before it is divided, so a wrong length can be told from a
        // wrong division into records.
        EXPECT_EQ(direct_debit_references(values.invoices).size(), test.text_length);
        std::vector<std::string> records;
        ASSERT_EQ(collection_bill_records(CollectionFormat::DirectDebits, sender(), values, 2, records), ok);
        const std::vector<std::string> all = kinds(records);
        ASSERT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
                  (std::vector<std::string>{"10", "20", "30", "40"}));
        // A direct debit has four records ahead of its references, against six in a transfer, and
        // again a single 70 after them.
        EXPECT_EQ(std::vector<std::string>(all.begin() + 4, all.end() - 1), test.middle);
        EXPECT_EQ(all.back(), "70");
        // Unlike the receipts, this record carries the debtor's account, 000000654321, in
        // positions 80 to 91, and the due date twice, at 11 and at 23.
        EXPECT_EQ(at(records[0], 11, 93), "300426      30042650000"
                                          "0000000123456"
                                          "-"
                                          "0542811101"
                                          "000000123456"
                                          "0306909606"
                                          "000000654321"
                                          "A1234"
                                          "4"
                                          "C00001");
        EXPECT_EQ(at(records[0], 120, 1), "E");
        // The receipts print the name of the debtor's bank from position 71 on; here that part
        // stays blank.
        EXPECT_EQ(at(records[3], 71, 50), std::string(50, ' '));
        // The debtor's check letter stands in position 111, the place that the beneficiary's has
        // in a transfer.
        EXPECT_EQ(at(records.back(), 104, 17), "       K         ");
    }
}

TEST(CollectionRecords, ANegativeBillStopsTheFile) {
    CollectionBill values = bill();
    // Both currencies are negative because the formats read different ones: the plain receipts
    // would never notice a negative euro amount.
    values.amount = {-2390350_dec, -1234.56_dec};
    std::vector<std::string> records;
    for (const CollectionFormat format :
         {CollectionFormat::CbiReceipts, CollectionFormat::PlainReceipts, CollectionFormat::DirectDebits})
        EXPECT_EQ(collection_bill_records(format, sender(), values, 1, records), msg::bank_file_negative_amount);
    // The same vector goes through the three refusals, so a single record left by one of them
    // would show here.
    EXPECT_TRUE(records.empty());
}

// Each case after the first alters one number and leaves the others right, so the complaint can be
// tied to it. The right values are 2 x 123456 = 246912 for the total and 1 + 2 x 7 + 1 = 16 for
// the records.
TEST(BankFileReader, RefusesAFileWhoseTrailerOrNumberingIsWrong) {
    const BankFileStamp stamp{day(2026, 3, 14), DTMillisFromHMS(9, 5, 7)};
    std::vector<std::string> records{collection_header(CollectionFormat::CbiReceipts, sender(), stamp)};
    ASSERT_EQ(collection_bill_records(CollectionFormat::CbiReceipts, sender(), bill(), 1, records), ok);
    ASSERT_EQ(collection_bill_records(CollectionFormat::CbiReceipts, sender(), bill(), 2, records), ok);
    const struct {
        std::int64_t bills;
        std::int64_t total;
        std::int64_t count;
        std::int64_t second_number;
        std::string_view complaint;
    } cases[] = {
        {2, 246912, 16, 2, ""},
        {2, 246912, 17, 2, "EF counts other records"},
        {2, 246911, 16, 2, "EF gives another total"},
        {3, 246912, 16, 2, "EF counts other bills"},
        {2, 246912, 16, 3, "numbered"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.complaint);
        // A copy is changed, so each case starts from the same header and two bills.
        std::vector<std::string> file = records;
        ASSERT_EQ(collection_bill_records(CollectionFormat::CbiReceipts, sender(), bill(), test.second_number, file),
                  ok);
        // Index 0 is the header, 1 to 7 the first bill, 8 to 14 the old second bill and 15 to 21
        // the one just appended. Erasing 8 to 14 moves the new bill into its place.
        file.erase(file.begin() + 8, file.begin() + 15); // the second bill, numbered as the case says
        std::string trailer;
        ASSERT_EQ(collection_trailer(CollectionFormat::CbiReceipts, sender(), stamp, test.bills, test.total, test.count,
                                     trailer),
                  ok);
        file.push_back(trailer);
        // The records are joined without line ends, so the reader is called without the option for
        // them.
        std::string bytes;
        for (const std::string& record : file)
            bytes += record;
        write_file(sandbox_path("riba.txt"), bytes);
        const ProgramResult result =
            run_python("tests/app/ledger/bills/bank_files.py", {"riba", sandbox_path("riba.txt").string()});
        EXPECT_EQ(result.exit_code, test.complaint.empty() ? 0 : 1) << result.errors;
        // An empty complaint is found in any text, so for the accepted file the exit code is what
        // counts.
        EXPECT_NE(result.errors.find(test.complaint), std::string::npos) << result.errors;
    }
}

} // namespace
