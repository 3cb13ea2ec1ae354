// The credit-transfer file as the payment orders write it: the master data are checked first with a warning for each
// gap, "Correggi" or a company branch without its codes leaves an older file of that name as it was, a supplier that
// vanished before the writing is neither written nor counted, and an amount that the file cannot carry stops it.
#include "app/ledger/payments/cbi_transfers.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "resources/ledger/bank_files.h"
#include "resources/resources.h"
#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The IBANs that the accounts make are valid: IT60X0542811101000000123456 for the company, then IT25O...,
// IT17L... and IT93H... for the suppliers.
constexpr std::string_view book = R"(
DBBA code=B00001 description="Banca Azienda Sede" abi=05428 cab=11101 iban_country=IT
DBBA code=B00002 description="Banca Uno Filiale di Forlì" abi=03069 cab=09606 iban_country=IT
DBBA code=B00003 description="Banca Due" abi=02008 cab=01600 iban_country=IT
DBBA code=B00004 description="Banca Tre" abi=05034 cab=11701 iban_country=IT
DBBA code=B00005 description="Banca senza codici" iban_country=IT
DBBA code=B00006 description="Banca senza paese" abi=05428 cab=11101
DBBZ code=BZ0001 description="Conto ordinario" branch=B00001 account_number=000000123456 sia_code=A1234
     check_letter=X iban_check_digits=60
DBBZ code=BZ0002 description="Conto senza SIA" branch=B00001 account_number=000000123456 check_letter=X
     iban_check_digits=60
DBBZ code=BZ0003 description="Conto su filiale incompleta" branch=B00006 account_number=000000123456
     sia_code=A1234 check_letter=X iban_check_digits=60
DBCF code=F00001 name="Grossista Delta Srl" address="Via Roma 1" town="Forlì" postcode=47121 province=FC
     tax_code=01234567890 summary_account=6 bank=B00002 bank_account=100000012345 bank_check_letter=O
     iban_check_digits=25
DBCF code=F00002 name="Trasporti Epsilon Sas" mail_name="Epsilon Amministrazione" mail_address="Casella 7"
     mail_town=Cesena mail_postcode=47521 mail_province=FC summary_account=6 bank=B00003
     bank_account=000012345678 bank_check_letter=L iban_check_digits=17
DBCF code=F00003 name="Import Zeta" summary_account=6 bank=B00004 bank_account=000000009876 bank_check_letter=H
     iban_check_digits=93
DBCF code=F00004 name="Senza conto" summary_account=6 bank=B00002
DBCF code=F00005 name="Banca inesistente" summary_account=6 bank=B00099 bank_account=1 bank_check_letter=A
     iban_check_digits=11
DBCF code=F00006 name="Banca incompleta" summary_account=6 bank=B00005 bank_account=1 bank_check_letter=A
     iban_check_digits=11
)";

// The default description serves the tests that never look at the text; no test here checks what
// becomes of it in the file.
CbiTransferEntry entry(std::string_view supplier, const Amount& amount, std::string_view description = "FT 1-") {
    return {amount, Text<6>(supplier), std::string(description)};
}

// Runs the writing inside a test company, where it can stop at an alert halfway. A test calls
// start(), answers each warning with answer(), and then reads result, finished and the file at
// path. Members are built in the order they are declared, so spec can use path, and the company
// exists before the driver and outlives it.
class CbiTransferFile : public testing::Test {
protected:
    // The company's own data are set here because the book holds only banks, accounts and
    // suppliers. They come back in the file: the first test finds the name and the VAT number in
    // the twenty record.
    CbiTransferFile() {
        driver.call([] { must(open_data_dictionary()); });
        company.change([](TBUTRecord& firm) {
            firm.name = "Moxal Prove Srl";
            firm.address = "Via dei Mille 3";
            firm.town = "Forlì";
            firm.vat_number = "01234567890";
        });
    }
    // A destructor's body runs before the members are destroyed, so the dictionary closes while
    // the driver and the company still exist.
    ~CbiTransferFile() override { close_data_dictionary(); }

    /// Starts the writing; it may stop at a warning, which the test then answers.
    void start(std::vector<CbiTransferEntry> entries, std::string_view bank = "BZ0001", DayNumber execution = {}) {
        // The entries go into a member because the writing may still be waiting at a warning when
        // start() returns. For the same reason the closure takes the bank as a string of its own:
        // a string_view could outlast the text it points to.
        given = std::move(entries);
        driver.call([this, bank = std::string(bank), execution] {
            result = write_cbi_transfer_file(spec, Text<6>(bank), execution, DayNumber(), given);
            finished = true;
        });
    }

    /// The warning now open, answered.
    std::string answer(std::string_view button) {
        // A check that only records the failure is used because ASSERT_ macros cannot stand in a
        // function that returns a value. Without an alert the text stays empty, so a caller's
        // search for its message fails as well. The text is copied before the button is pressed,
        // since the answer lets the writing run on.
        EXPECT_TRUE(driver.alert());
        const std::string text = driver.alert() ? driver.alert()->text : std::string();
        driver.answer(button);
        return text;
    }

    // The sandbox path is both what the writing gets, as a FileSpec, and what the tests read and
    // fill beforehand, so both must name the same file.
    std::filesystem::path path = sandbox_path("bonifici.txt");
    FileSpec spec = spec_from_native_path(path.string());
    std::vector<CbiTransferEntry> given;
    // It starts as an error, so that a writing which never came to its end cannot pass for a good
    // one. The closure in start() replaces it, and sets finished, only once
    // write_cbi_transfer_file has returned.
    ErrorCode result = ER_PARAM;
    bool finished = false;

    TestCompany company{book};
    // The inner lambda is called on the spot, so the resources are registered before the
    // procedures are handed to the driver.
    Driver driver{dialog_main_proc([] {
        register_program_resources();
        return program_procedures();
    }())};
};

// Complete master data give no warning, so the writing ends within start() and no answer is
// needed.
TEST_F(CbiTransferFile, ThreeTransfersMakeAFileThatAnIndependentReaderAccepts) {
    start({entry("F00001", 1234.56_dec, "FT 12 del 01032026-"), entry("F00002", 100_dec), entry("F00003", 50_dec)},
          "BZ0001", *day_from_calendar({2026, 3, 20}));
    ASSERT_TRUE(finished) << "no warning for complete master data";
    ASSERT_EQ(result, ok);

    // The file is a run of 120-character records, so record n, counted from 0, begins at n * 120.
    // Three transfers make 1 + 3 * 8 + 1 = 26 records: the first one's are records 1 to 8, the
    // second one's 9 to 16, the third one's 17 to 24.
    const std::string file = read_file(path);
    EXPECT_EQ(file.size(), 26u * 120) << "PC, eight records for each transfer, EF; no line ends";
    const std::string summary = read_bank_file("cbi", path);
    EXPECT_EQ(summary_value(summary, "count"), "3");
    // The amounts are in cents without a separator: 123456 + 10000 + 5000 = 138456, that is
    // 1384.56.
    EXPECT_EQ(summary_value(summary, "total"), "138456");
    EXPECT_EQ(summary_value(summary, "amounts"), "[123456, 10000, 5000]");
    // Each transfer gives two IBANs, the company's and then the supplier's. For F00001 the second
    // is IT, the check digits 25, the letter O, ABI 03069, CAB 09606 and the account 100000012345
    // of the book.
    EXPECT_EQ(summary_value(summary, "ibans"), R"(["IT60X0542811101000000123456", "IT25O0306909606100000012345", )"
                                               R"("IT60X0542811101000000123456", "IT17L0200801600000012345678", )"
                                               R"("IT60X0542811101000000123456", "IT93H0503411701000000009876"])");

    // Record 1 is the first of the first transfer. The execution date of 20 March 2026 is written
    // day, month, year as 200326; the second date handed over by start() is an empty DayNumber and
    // becomes six zeros.
    const std::string ten = file.substr(120, 120);
    EXPECT_EQ(ten.substr(16, 12), "200326000000") << "execution date, and no value date";
    // Record 4 is the fourth of the first transfer. Texts are filled up with blanks to the width
    // of their field: the name to 30 characters, the eleven digits of the VAT number to 16.
    const std::string twenty = file.substr(4 * 120, 120);
    EXPECT_EQ(twenty.substr(10, 30), "Moxal Prove Srl               ");
    EXPECT_EQ(twenty.substr(100, 16), "01234567890     ");
    // The second supplier has a correspondence name: name and address come from that block.
    const std::string second_30 = file.substr(13 * 120, 120);
    // The second transfer starts at record 9, so its fifth and sixth records are 13 and 14. The
    // address line packs three fields without separators: 30 characters of address, the 5 of the
    // postcode, then the town.
    const std::string second_40 = file.substr(14 * 120, 120);
    EXPECT_EQ(second_30.substr(10, 40), "Epsilon Amministrazione                 ");
    EXPECT_EQ(second_40.substr(10, 58), "Casella 7                     47521Cesena                 ");
    // The first supplier has no correspondence name in the book, so its own name stands in the
    // same place of its record.
    EXPECT_EQ(file.substr(5 * 120 + 10, 80).substr(0, 19), "Grossista Delta Srl");
}

// In each case a supplier without gaps comes first, so a warning about the second supplier shows
// up after one entry has already been checked. The older file must survive even then.
TEST_F(CbiTransferFile, CorreggiAtAnyWarningLeavesTheOlderFileAsItWas) {
    const struct {
        std::string_view supplier;
        std::string_view bank;
        std::string_view warning;
    } cases[] = {
        {"F00009", "BZ0001", "il fornitore F00009 non esiste"},
        {"F00004", "BZ0001", "il fornitore F00004 non ha il conto corrente"},
        {"F00005", "BZ0001", "al fornitore F00005 è stata assegnata una banca inesistente"},
        {"F00006", "BZ0001", "la Banca B00005 non ha il codice ABI"},
        {"F00001", "BZ0009", "la banca BZ0009 non esiste"},
        {"F00001", "BZ0002", "la Banca dell'azienda BZ0002 non ha il codice SIA"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.warning);
        // The older file is written anew for each case, so that one case cannot lean on what the
        // case before it left behind.
        write_file(path, "older file");
        start({entry("F00001", 10_dec), entry(test.supplier, 20_dec)}, test.bank);
        // A faulty company bank shows at the first entry already.
        const std::string text = answer("Correggi");
        EXPECT_NE(text.find(test.warning), std::string::npos) << text;
        EXPECT_TRUE(finished);
        EXPECT_EQ(result, ER_CANCELLED);
        EXPECT_EQ(read_file(path), "older file");
    }
}

// The missing account is the only gap here, so one answer carries the writing to its end.
TEST_F(CbiTransferFile, ProseguiWritesTheFileWithWhatWasMissingBlank) {
    start({entry("F00004", 20_dec)});
    EXPECT_NE(answer("Prosegui").find("F00004 non ha il conto corrente"), std::string::npos);
    ASSERT_TRUE(finished);
    ASSERT_EQ(result, ok);
    const std::string file = read_file(path);
    // One transfer makes 1 + 8 + 1 = 10 records.
    ASSERT_EQ(file.size(), 10u * 120);
    EXPECT_EQ(file.substr(2 * 120 + 10, 27), "IT60X0542811101000000123456") << "the company's coordinates stay whole";
    // Only what is missing turns blank: the check digits and the letter (three blanks after IT)
    // and the twelve places of the account. ABI 03069 and CAB 09606 stay, because the supplier
    // does have the bank B00002.
    EXPECT_EQ(file.substr(3 * 120 + 10, 27), "IT   0306909606            ") << "the supplier's account is blank";
}

// The account BZ0003 is complete, but its branch B00006 has no iban_country in the book, and that
// alone brings up the ABI warning.
TEST_F(CbiTransferFile, ACompanyBranchWithoutItsCodesStopsWithoutAFile) {
    write_file(path, "older file");
    start({entry("F00001", 10_dec)}, "BZ0003");
    // "Correggi" is the only button: unlike the suppliers' gaps, this one cannot be passed over
    // with "Prosegui".
    const AlertState alert = *driver.alert();
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Correggi"});
    EXPECT_NE(alert.text.find("La Banca dell'azienda B00006 non ha il codice ABI"), std::string::npos);
    driver.answer("Correggi");
    EXPECT_EQ(result, ER_CANCELLED);
    EXPECT_EQ(read_file(path), "older file");
}

// The suppliers are read again when the file is written, so one that passed the check can be gone
// by then. The result is still ok, and the totals must count what was written, not what was asked
// for.
TEST_F(CbiTransferFile, ASupplierThatVanishedBeforeTheWritingIsNeitherWrittenNorCounted) {
    start({entry("F00001", 10_dec), entry("F00009", 20_dec), entry("F00003", 30_dec)});
    // While the warning of the second supplier, which does not exist, waits, the first one is deleted.
    driver.call([] {
        // The deletion goes through the program itself, while the writing is held at its alert.
        DBCFRecord supplier;
        const RecordId id = must(db::required(db::find(supplier, PartyKey::by_code, Text<6>("F00001"))));
        must(QRMKillArchFromRecID("DBCF"_cc, id));
    });
    answer("Prosegui");
    ASSERT_EQ(result, ok);
    const std::string summary = read_bank_file("cbi", path);
    // Of the three entries only F00003 is left: 30.00 makes 3000 cents, and a single transfer
    // makes 10 records.
    EXPECT_EQ(summary_value(summary, "count"), "1");
    EXPECT_EQ(summary_value(summary, "total"), "3000");
    EXPECT_EQ(summary_value(summary, "records"), "10");
}

// A failed read must not look like a refusal by the user, so the result has to be an error other
// than ER_CANCELLED.
TEST_F(CbiTransferFile, AReadThatFailsIsToldAndLeavesTheOlderFile) {
    write_file(path, "older file");
    std::vector<FourCharCode> reported;
    // Kept outside the calls because one call installs the test's reporter and a later one puts
    // the old one back.
    ErrorReporter previous;
    start({entry("F00004", 20_dec)});
    // While the warning of the supplier without an account waits, the connection to the database is lost.
    driver.call([&] {
        // The reporter keeps only the tag of each report. It refers to a vector local to this
        // test, so it has to be taken out again before the test returns.
        previous = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
        QRMLogout();
    });
    answer("Prosegui");
    driver.call([&] {
        set_error_reporter(previous);
        company.database.log_in();
    });
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result.failed());
    EXPECT_NE(result, ER_CANCELLED);
    EXPECT_EQ(reported, std::vector<FourCharCode>{"DBBA"_cc}) << "the supplier's bank could not be read";
    EXPECT_EQ(read_file(path), "older file");
}

// Both limits concern the amount alone: 1.234 has a third decimal, and 100000000000 would be
// 10000000000000 cents, fourteen digits. The master data of both suppliers are complete, so the
// alert can only come from the amount.
TEST_F(CbiTransferFile, AnAmountThatTheFileCannotCarryStopsIt) {
    const struct {
        Amount amount;
        std::string_view message;
    } cases[] = {
        {1.234_dec, "più di due decimali"},
        {100000000000_dec, "non sta nel suo campo"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        write_file(path, "older file");
        // The first amount, 1.2, has fewer than two decimals and is accepted; the message must
        // name F00001, the second entry, as the one at fault.
        start({entry("F00003", 1.2_dec), entry("F00001", test.amount)});
        const std::string text = answer("Correggi");
        EXPECT_NE(text.find("F00001"), std::string::npos) << text;
        EXPECT_NE(text.find(test.message), std::string::npos) << text;
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(read_file(path), "older file");
    }
}

// With complete master data there is no alert to answer, so the function is called directly within
// one driver call instead of through start().
TEST_F(CbiTransferFile, AFileThatCannotBeWrittenIsReportedAndLeavesTheOlderOne) {
    write_file(path, "older file");
    std::vector<FourCharCode> reported;
    driver.call([&] {
        const ErrorReporter previous = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
        {
            // Two transfers need 1 + 16 + 1 = 18 records, 2160 bytes, so a limit of 1000 is
            // reached within the ninth record. The inner block ends the limit before anything else
            // is done.
            const FileSizeLimit disk(1000); // a disk that fills up: no file may grow past a few records
            result = write_cbi_transfer_file(spec, Text<6>("BZ0001"), DayNumber(), DayNumber(),
                                             std::vector{entry("F00001", 10_dec), entry("F00002", 20_dec)});
        }
        set_error_reporter(previous);
    });
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(reported, std::vector<FourCharCode>{"filc"_cc});
    // The old content is still whole, although the new one was already larger than the limit
    // allows: a writing that breaks off must not touch the file of that name.
    EXPECT_EQ(read_file(path), "older file");
}

} // namespace
