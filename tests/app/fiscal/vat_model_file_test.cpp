// The records of the VAT models' telematic file: the header of each kind, a return's fields at their positions, the
// returns that each kind takes, and a value too wide for its field, which stops the file. Each file is read back by
// the reader of the telematic files.
#include "app/fiscal/telematic/vat_model_file.h"
#include "framework/runtime/dates.h"
#include "resources/fiscal/telematic.h"
#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The arguments go year, month, day, and the date must exist, since the result is dereferenced at
// once.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

// Positions count from zero. A record that ends inside the field gives a shorter string, and one
// that ends before it makes substr throw, so a truncated record cannot pass a comparison.
std::string at(const std::string& record, std::size_t position, std::size_t width) {
    return record.substr(position, width);
}

TBUTRecord company() {
    TBUTRecord company{};
    company.name = "Ferramenta Alfa Srl";
    company.address = "Via Roma 1";
    company.town = "Forli";
    company.province = "FC";
    // Three digits on purpose for the declaration's header, which fills the postcode with zeros on
    // the right: 471 becomes 47100.
    company.postcode = "471";
    company.tax_code = "01234567890";
    company.vat_number = "01234567890";
    company.is_natural_person = YesNo::No;
    company.sex = Sex::Male;
    return company;
}

TBDPRecord yearly(std::int32_t number) {
    TBDPRecord model{};
    model.head.number = number;
    model.kind = VatReturnKind::Yearly;
    model.tax_code = "01234567890";
    model.name = "Ferramenta Alfa Srl";
    model.vat_number = "01234567890";
    model.year = 2025;
    model.needs_confirmation = YesNo::No;
    model.has_separate_accounts = YesNo::Yes;
    model.signer_office = SignerOffice::LegalRepresentative;
    // Halves round away from zero in whole units: 1234.50 becomes 1235, where rounding to even
    // would give 1234. The purchases below test the other side, -99.49 becoming -99.
    model.sales = 1234.50_dec;
    model.purchases = -99.49_dec;
    model.period_credit = 0.40_dec;
    model.currency = ReturnCurrency::Euro;
    model.payment_currency = ReturnCurrency::Euro;
    model.refund_currency = ReturnCurrency::Lire;
    model.assistance_centre = "123";
    return model;
}

// Starts from the yearly return, so both kinds hold the same amounts and a test can compare how
// each file writes them. The kind decides which file takes the return.
TBDPRecord periodic(std::int32_t number) {
    TBDPRecord model = yearly(number);
    model.kind = VatReturnKind::Periodic;
    model.month = 3;
    model.payment_date = day(2025, 4, 16);
    return model;
}

// Both kinds of file get the same supplier and producer. The supplier's tax code shows in the
// communication's header, while the declaration's header has 01234567890 in that place.
VatModelFileOptions options(VatModelFileKind kind) {
    return {.kind = kind, .by_intermediary = true, .supplier_tax_code = "RSSMRA70A01H501S", .producer = "98765432109"};
}

/// The summary of the reader of the telematic files, which fails the test on a fault.
std::string read_back(const std::vector<std::string>& records) {
    const std::filesystem::path path = sandbox_path("modelli.txt");
    // The records go through a real file, so the reader checks what was written to disk and not
    // the strings in memory.
    must(write_telematic_file(spec_from_native_path(path.string()), records));
    const ProgramResult read = run_python("tests/app/fiscal/telematic_files.py", {"vat-model", path.string()});
    // A fault is recorded without ending the test, so the summary still goes back to the caller
    // and its own checks run too.
    EXPECT_EQ(read.exit_code, 0) << read.errors;
    return read.output;
}

// Of the three returns the periodic one is passed over, which leaves a header, two returns and a
// closing record: four in all.
TEST(VatModelFile, TheCommunicationTakesTheYearlyReturnsInWholeUnits) {
    const TBDPRecord models[] = {yearly(3), periodic(4), yearly(5)};
    std::vector<std::string> records;
    TelematicFault fault;
    must(vat_model_file_records(options(VatModelFileKind::Communication), company(), models, records, fault));
    ASSERT_EQ(records.size(), 4u);

    const std::string& header = records[0];
    EXPECT_EQ(at(header, 0, 38), "A              IVC1010RSSMRA70A01H501S");
    EXPECT_EQ(at(header, 521, 8), "00000000");
    const std::string& first = records[1];
    // The record's letter is followed by the tax code, left-aligned and filled with blanks to 16
    // characters.
    EXPECT_EQ(at(first, 0, 17), "B01234567890     ");
    EXPECT_EQ(at(first, 53, 3), "3  ");
    EXPECT_EQ(at(first, 73, 11), "98765432109");
    // The communication writes the name in capitals, although it is stored in mixed case; the
    // declaration's header keeps the case as stored.
    EXPECT_EQ(at(first, 89, 21), "0FERRAMENTA ALFA SRL ");
    EXPECT_EQ(at(first, 194, 15), "202501234567890");
    EXPECT_EQ(at(first, 215, 3), "100");
    EXPECT_EQ(at(first, 234, 13), "0100000000000"); // the signer's office, and no declaring company
    // The amounts are a run of fields 11 characters wide from position 247, right-aligned and
    // without decimals. Field n, counted from zero, starts at 247 + n * 11, so the purchases in
    // field 5 start at 302.
    EXPECT_EQ(at(first, 247, 11), "       1235");
    EXPECT_EQ(at(first, 247 + 5 * 11, 11), "        -99");
    // An amount of zero is written as a digit at the right edge and not left blank.
    EXPECT_EQ(at(first, 247 + 17 * 11, 11), "          0");
    // Codes made of digits are filled on the left here: 123 becomes 00123.
    EXPECT_EQ(at(first, 462, 5), "00123");
    EXPECT_EQ(at(first, 469, 8), "00000000");
    // The closing record counts the returns written, 2, in nine digits; the header, the closing
    // record itself and the periodic return are not counted.
    EXPECT_EQ(at(records[3], 0, 24), "Z              000000002");

    const std::string summary = read_back(records);
    EXPECT_EQ(summary_value(summary, "supply"), "\"IVC10\"");
    // The returns keep the numbers they have in the archive and the order in which they were
    // passed; they are not renumbered from 1.
    EXPECT_EQ(summary_value(summary, "numbers"), "[3, 5]");
}

TEST(VatModelFile, TheDeclarationKeepsTheAmountsAsStored) {
    TBUTRecord person = company();
    // A natural person makes the header carry surname, first name, sex and birth data, and leaves
    // the seat of a company blank.
    person.is_natural_person = YesNo::Yes;
    person.surname = "Rossi";
    person.first_name = "Maria";
    person.sex = Sex::Female;
    person.birth_date = day(1970, 1, 1);
    person.birthplace = "Roma";
    person.birth_province = "RM";
    const TBDPRecord models[] = {yearly(3), periodic(4)};
    std::vector<std::string> records;
    TelematicFault fault;
    must(vat_model_file_records(options(VatModelFileKind::Declaration), person, models, records, fault));
    ASSERT_EQ(records.size(), 3u);

    const std::string& header = records[0];
    EXPECT_EQ(at(header, 15, 23), "IVP011001234567890     ");
    // The surname has 24 characters, from 38 to 61, so the first name must begin at 62 whatever
    // the surname's length.
    EXPECT_EQ(at(header, 38, 6), "Rossi ");
    EXPECT_EQ(at(header, 62, 6), "Maria ");
    // The sex takes one character and the birth date follows as day, month and year: 1 January
    // 1970 is 01011970.
    EXPECT_EQ(at(header, 82, 9), "F01011970");
    EXPECT_EQ(at(header, 133, 6), "Forli ");
    EXPECT_EQ(at(header, 210, 5), "47100");
    EXPECT_EQ(at(header, 215, 40), std::string(40, ' ')); // the seat of a company that is not a person
    EXPECT_EQ(at(header, 434, 5), "00000");

    const std::string& model = records[1];
    EXPECT_EQ(at(model, 53, 2), "4 ");
    EXPECT_EQ(at(model, 90, 23), "00000000000000000000000");
    EXPECT_EQ(at(model, 228, 14), "20250301000000"); // year, month, quarter, euro, no flag
    // Here the amount fields are 13 characters wide from position 242, with two decimals after a
    // comma and no separator for thousands. The purchases are in field 2, at 268, and not in field
    // 5 as in the communication.
    EXPECT_EQ(at(model, 242, 13), "      1234,50");
    EXPECT_EQ(at(model, 242 + 2 * 13, 13), "       -99,49");
    // The payment date starts at 555, after a field of one character, and is written day first: 16
    // April 2025 is 16042025.
    EXPECT_EQ(at(model, 554, 9), "116042025");
    EXPECT_EQ(at(model, 592, 1), "0");
    EXPECT_EQ(at(model, 641, 5), "00123");

    EXPECT_EQ(summary_value(read_back(records), "supply"), "\"IVP01\"");
}

// Returns of the other kind and no returns at all end in the same error. The caller's vector must
// keep its contents, so it starts with an element that would show a clearing or an append.
TEST(VatModelFile, NoReturnOfTheKindWritesNothing) {
    const TBDPRecord models[] = {periodic(1), periodic(2)};
    std::vector<std::string> records{"untouched"};
    TelematicFault fault;
    EXPECT_EQ(vat_model_file_records(options(VatModelFileKind::Communication), company(), models, records, fault),
              msg::vat_model_file_empty);
    EXPECT_EQ(vat_model_file_records(options(VatModelFileKind::Declaration), company(), {}, records, fault),
              msg::vat_model_file_empty);
    EXPECT_EQ(records, std::vector<std::string>{"untouched"});
}

TEST(VatModelFile, AValueTooWideStopsTheFileAndIsNamed) {
    TBDPRecord model = yearly(7);
    model.signer_office = SignerOffice::EuRepresentative; // 10, where the record has one digit
    std::vector<std::string> records;
    TelematicFault fault;
    EXPECT_EQ(vat_model_file_records(options(VatModelFileKind::Communication), company(), std::span(&model, 1), records,
                                     fault),
              msg::telematic_value_too_long);
    // The fault names the record by its letter and the return's number, so that the user can find
    // the return to correct.
    EXPECT_EQ(fault.record, "B 7");
    EXPECT_EQ(fault.field, "DP56");
    // The header comes before the return that fails, yet it is not handed over: a failed call
    // gives no partial file.
    EXPECT_TRUE(records.empty());

    // Starting again from a sound return leaves the sales as the only value that does not fit; the
    // signer's office would otherwise still stop the file.
    model = yearly(7);
    model.sales = 123456789012.5_dec; // 12 digits in a field of 11
    EXPECT_EQ(vat_model_file_records(options(VatModelFileKind::Communication), company(), std::span(&model, 1), records,
                                     fault),
              msg::telematic_value_too_long);
    EXPECT_EQ(fault.field, "DP18");
}

} // namespace
