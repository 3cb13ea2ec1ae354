// The RiBa and RID files as the bills portfolio writes them: named in the save dialog, one group of records for each
// bill, and the trailer at the close; a bill whose bank lacks its codes, or a write that fails, leaves an older file of
// that name as it was.
#include "app/ledger/bills/bank_collection_files.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "resources/resources.h"
#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a BankCollectionFile through the program's own dialogs: the fixture looks up the
// company's account, its branch and the debtor's bank among the records below, names the file in
// the save dialog, hands over the bills one after another and closes. The steps follow the order
// open, write, close, and the calls on the file run inside driver.call. Afterwards the bytes at
// the sandbox path are compared, or given to the Python reader. B00005 has neither ABI nor CAB and
// B00006 lacks its CAB, which the refusals need.
constexpr std::string_view book = R"(
DBBA code=B00001 description="Banca Azienda Sede" abi=05428 cab=11101 iban_country=IT
DBBA code=B00002 description="Banca Uno" abi=03069 cab=09606 iban_country=IT
DBBA code=B00005 description="Banca senza codici" iban_country=IT
DBBA code=B00006 description="Filiale senza CAB" abi=05428
DBBZ code=BZ0001 description="Conto ordinario" branch=B00001 account_number=000000123456 sia_code=A1234
DBCF code=C00001 name="Ferramenta Alfa Srl" address="Via Roma 1" town=Cesena postcode=47521 province=FC
     vat_number=01234567890 summary_account=1 bank=B00002 bank_account=000000654321 bank_check_letter=K
DBCF code=C00002 name="Colorificio Beta" mail_name="Beta Amministrazione" mail_address="Casella 7"
     tax_code=BTACLR80A01C573Y summary_account=1 bank=B00002
)";

// The lira amount stays the same whatever euro amount is asked for, so a total in lire is easily
// told from one in euro: three bills make 3 x 2390350 = 7171050 lire.
DBEFRecord bill(std::int32_t number, std::string_view customer, const Amount& euro) {
    DBEFRecord record{};
    record.head.number = number;
    record.due_date = *day_from_calendar({2026, 4, 30});
    record.customer = Text<6>(customer);
    record.bank = "B00002";
    record.kind = BillKind::BankReceipt;
    record.amount.second = euro;
    record.amount.first = 2390350_dec;
    record.invoices[0].number = "123";
    record.invoices[0].date = *day_from_calendar({2026, 3, 1});
    return record;
}

class BankCollectionFileTest : public testing::Test {
protected:
    BankCollectionFileTest() {
        driver.call([] { must(open_data_dictionary()); });
        company.change([](TBUTRecord& firm) {
            firm.name = "Moxal Prove Srl";
            firm.vat_number = "01234567890";
        });
        // The records are read once and kept as members, so a test can swap one in memory without
        // changing what the database holds.
        driver.call([this] {
            must(db::required(db::find(company_bank, CompanyBankKey::by_code, Text<6>("BZ0001"))));
            must(db::required(db::find(company_branch, BankKey::by_code, Text<6>("B00001"))));
            must(db::required(db::find(debtor_bank, BankKey::by_code, Text<6>("B00002"))));
        });
    }
    // The body runs before the members are destroyed, so the dictionary is closed while company
    // and driver still exist.
    ~BankCollectionFileTest() override { close_data_dictionary(); }

    /// Opens the file and names it in the save dialog, whose title it gives.
    std::string open(CollectionFileKind kind, BankCollectionFile::Options options = {}) {
        // The result lands in the member and is looked at only after the dialog has been answered,
        // because open needs the name chosen there.
        driver.call([this, kind, options] { file = BankCollectionFile::open(kind, options); });
        const std::optional<std::string> title = driver.file_dialog();
        EXPECT_TRUE(title);
        // The user types a bare name; the dialog adds the extension, and asks before it replaces a file.
        driver.choose_file(sandbox_path("effetti").string());
        // The question depends on what is already on the disk. In the test of three bills, the
        // later cases find the file that the case before them left.
        if (driver.alert())
            driver.answer("Sì");
        EXPECT_TRUE(file);
        return title.value_or("");
    }

    // The result starts as Failed, so a call that never reaches write_bill cannot pass for a
    // written bill.
    BillWrite write(const DBEFRecord& record, const DBBARecord& bank) {
        BillWrite result = BillWrite::Failed;
        driver.call([&] { result = file->write_bill(record, bank, company_bank, company_branch); });
        return result;
    }

    // ER_PARAM is a starting value that no test expects, so neither ok nor ER_CANCELLED can be
    // seen unless close returned it. With failed set, close gives ER_CANCELLED and the file on
    // disk keeps its older content.
    ErrorCode close(bool failed) {
        ErrorCode result = ER_PARAM;
        driver.call([&] { result = file->close(failed, company_bank, company_branch); });
        return result;
    }

    std::filesystem::path path = sandbox_path("effetti.txt");
    std::unique_ptr<BankCollectionFile> file;
    DBBZRecord company_bank;
    DBBARecord company_branch;
    DBBARecord debtor_bank;

    // Members are built in the order of their declaration: the company and its database come
    // before the driver and are destroyed after it.
    TestCompany company{book};
    // The lambda is called on the spot, so the resources are registered before the procedures are
    // handed to the dialog's main procedure.
    Driver driver{dialog_main_proc([] {
        register_program_resources();
        return program_procedures();
    }())};
};

TEST_F(BankCollectionFileTest, ThreeBillsMakeAFileThatAnIndependentReaderAccepts) {
    // The sizes follow from the records: a receipt takes 7 and a direct debit 6, plus header and
    // trailer, so three bills give 3 x 7 + 2 = 23 or 3 x 6 + 2 = 20. Line ends add two bytes to
    // each record, 122 instead of 120.
    const struct {
        CollectionFileKind kind;
        BankCollectionFile::Options options;
        std::string_view reader;
        std::string_view title;
        std::size_t size;
        std::string_view total;
    } cases[] = {
        {CollectionFileKind::BankReceipts,
         {.line_ends = false, .cbi_variant = true},
         "riba",
         "Nomina il file delle RiBa",
         23 * 120,
         "370368"},
        {CollectionFileKind::BankReceipts,
         {.line_ends = true, .cbi_variant = true},
         "riba",
         "Nomina il file delle RiBa",
         23 * 122,
         "370368"},
        {CollectionFileKind::BankReceipts,
         {.line_ends = false, .cbi_variant = false},
         "riba-plain",
         "Nomina il file delle RiBa",
         23 * 120,
         "7171050"},
        {CollectionFileKind::DirectDebits, {.line_ends = false}, "rid", "Nomina il file dei RID", 20 * 120, "370368"},
    };
    // The third customer does not exist: its records carry blanks.
    const struct {
        std::int32_t number;
        std::string_view customer;
        // In cents the amounts add up to 123456 + 10000 + 236912 = 370368, the total of the cases
        // that count in euro. The plain variant ignores them and sums the fixed lire.
        Amount amount;
    } bills[] = {{1, "C00001", 1234.56_dec}, {2, "C00002", 100_dec}, {3, "C00009", 2369.12_dec}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.reader);
        ASSERT_EQ(open(test.kind, test.options), test.title);
        ASSERT_TRUE(file);
        for (const auto& [number, customer, amount] : bills)
            EXPECT_EQ(write(bill(number, customer, amount), debtor_bank), BillWrite::Written);
        EXPECT_EQ(file->bills(), 3);
        ASSERT_EQ(close(false), ok);
        EXPECT_EQ(read_file(path).size(), test.size);
        const std::string summary = read_bank_file(test.reader, path, test.options.line_ends);
        EXPECT_EQ(summary_value(summary, "count"), "3");
        EXPECT_EQ(summary_value(summary, "total"), test.total);
    }
}

TEST_F(BankCollectionFileTest, ABillWhoseBankLacksItsCodesLeavesTheOlderFileAsItWas) {
    DBBARecord without_codes;
    DBBARecord without_cab;
    driver.call([&] {
        must(db::required(db::find(without_codes, BankKey::by_code, Text<6>("B00005"))));
        must(db::required(db::find(without_cab, BankKey::by_code, Text<6>("B00006"))));
    });
    const struct {
        DBBARecord debtor_bank;
        // When set, the company's branch is replaced for the second bill. The debtor's bank of
        // that case is complete, so the refusal can come only from the company's side.
        bool company_incomplete;
        BillWrite result;
        std::string_view message;
    } cases[] = {
        {without_codes, false, BillWrite::DebtorBankIncomplete, "Completare i dati della banca B00005."},
        {DBBARecord{}, false, BillWrite::DebtorBankIncomplete, "Manca la banca nell'effetto nr. 2."},
        {debtor_bank, true, BillWrite::CompanyBankIncomplete, "Completare i dati della banca BZ0001."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        write_file(path, "older file");
        open(CollectionFileKind::BankReceipts);
        ASSERT_TRUE(file);
        // The first bill succeeds, so there is already something written that the close has to
        // discard.
        ASSERT_EQ(write(bill(1, "C00001", 10_dec), debtor_bank), BillWrite::Written);
        const DBBARecord branch = company_branch;
        if (test.company_incomplete)
            company_branch = without_cab;
        EXPECT_EQ(write(bill(2, "C00001", 20_dec), test.debtor_bank), test.result);
        // The full branch is put back at once, because the next case writes its first bill with
        // it.
        company_branch = branch;
        // A debtor's bank with a code is named by that code; the empty record has none, so the
        // message falls back on the bill's number, 2. For the company's side it names the account
        // BZ0001, not the branch.
        driver.call([&] { show_bank_data_error(test.result, test.debtor_bank.code, company_bank.code, 2); });
        ASSERT_TRUE(driver.alert());
        EXPECT_EQ(driver.alert()->text, test.message);
        EXPECT_EQ(driver.alert()->buttons, std::vector<std::string>{"Correggi"});
        driver.answer("Correggi");
        EXPECT_EQ(close(true), ER_CANCELLED);
        EXPECT_EQ(read_file(path), "older file");
    }
}

TEST_F(BankCollectionFileTest, AWriteThatFailsEndsTheRunWithNoFile) {
    write_file(path, "older file");
    open(CollectionFileKind::DirectDebits);
    ASSERT_TRUE(file);
    std::vector<FourCharCode> reported;
    std::vector<BillWrite> results;
    ErrorCode closed = ok;
    driver.call([&] {
        const ErrorReporter previous = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
        {
            // The limit lives until the end of this block, so the close meets it as well. Header
            // and first bill take at least 7 x 120 = 840 bytes and a second bill passes 1000.
            const FileSizeLimit disk(1000); // a disk that fills up after the first bill
            for (std::int32_t number = 1; number <= 100; ++number)
                results.push_back(
                    file->write_bill(bill(number, "C00001", 10_dec), debtor_bank, company_bank, company_branch));
            closed = file->close(false, company_bank, company_branch);
        }
        set_error_reporter(previous);
    });
    // Once a write has failed, no later bill is written.
    const auto first_failure = std::ranges::find(results, BillWrite::Failed);
    // The test does not fix which bill meets the limit; it finds the first failure and asks that
    // the rest fail too.
    ASSERT_NE(first_failure, results.end());
    EXPECT_TRUE(std::all_of(first_failure, results.end(), [](BillWrite r) { return r == BillWrite::Failed; }));
    EXPECT_EQ(reported, std::vector<FourCharCode>{"RID_"_cc}) << "the failure is told once";
    // The close was called with failed as false, yet it must return an error of its own accord,
    // without a second report.
    EXPECT_TRUE(closed.failed());
    EXPECT_EQ(read_file(path), "older file");
}

TEST_F(BankCollectionFileTest, ACustomerThatCannotBeReadIsToldAndTheRunFails) {
    write_file(path, "older file");
    open(CollectionFileKind::BankReceipts);
    ASSERT_TRUE(file);
    std::vector<FourCharCode> reported;
    BillWrite written = BillWrite::Written;
    driver.call([&] {
        const ErrorReporter previous = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
        // Without a session the customer cannot be read at all. That differs from a customer who
        // does not exist, like C00009 above, whose bill is still written with blanks.
        QRMLogout();
        written = file->write_bill(bill(1, "C00001", 10_dec), debtor_bank, company_bank, company_branch);
        set_error_reporter(previous);
        // The session comes back before the file is closed and before the fixture closes the
        // dictionary.
        company.database.log_in();
    });
    EXPECT_EQ(written, BillWrite::Failed);
    EXPECT_EQ(reported, std::vector<FourCharCode>{"DBCF"_cc});
    EXPECT_EQ(close(true), ER_CANCELLED);
    EXPECT_EQ(read_file(path), "older file");
}

TEST_F(BankCollectionFileTest, ACancelledDialogGivesNoFileAndARunWithoutBillsAnEmptyOne) {
    // The fixture's own open would choose a name and expect a file, so the call is made directly
    // here.
    driver.call([this] { file = BankCollectionFile::open(CollectionFileKind::BankReceipts, {}); });
    driver.cancel_file_dialog();
    EXPECT_FALSE(file);

    write_file(path, "older file");
    open(CollectionFileKind::BankReceipts);
    ASSERT_TRUE(file);
    EXPECT_EQ(close(false), ok);
    // With no bills not even a header or trailer is written, but the close still succeeds and the
    // older content is replaced.
    EXPECT_EQ(read_file(path), "");
}

} // namespace
