// Which bills the assignment to a company bank takes and in which order it lists them, and the definitive assignment,
// which writes only the bills that are still as they were listed.
#include "app/sales/utilities/sales_utilities.h"
#include "database/database.h"
#include "database/definition.h"
#include "database/posting/rules.h"
#include "database/record_lock.h"
#include "records/ledger/dbcf.h"
#include "tests/app/support/test_company.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Builds bills and checks how the assignment chooses, orders and writes them. The choice and
// ordering tests work on records in memory made by bill_of. The later tests append bills to a test
// company, read them back as the list a user would have seen, pass that list to
// assign_listed_bills and read the archive again. The list must be read after the bills are
// appended and before anything else touches them, because the assignment sets the stored bill
// against the listed one.
DBEFRecord bill_of(BillKind kind, std::int32_t number = 7, DayNumber due = DTDayFromYMD(2026, 4, 30)) {
    DBEFRecord bill{};
    bill.head.number = number;
    bill.kind = kind;
    bill.due_date = due;
    bill.customer = "C00003";
    return bill;
}

TEST(BillAssignmentChoice, RangesKindsStateAndTheCompanyBankDecide) {
    // Each case departs from the same starting point in one way, through the request or through
    // the bill. The limits sit around the defaults of bill_of, number 7 and customer C00003: a
    // lower limit of 7 takes the bill and 8 leaves it, and an upper limit of 6 leaves it too, so
    // the limits are inclusive.
    const CompanyRules rules = euro_rules();
    const struct {
        const char* what;
        // Either function may be empty, which leaves the request or the bill at its defaults.
        std::function<void(BillAssignmentRequest&)> narrow;
        std::function<void(DBEFRecord&)> change;
        bool taken;
    } cases[] = {
        {"an open bill with no bank", {}, {}, true},
        {"customer from", [](auto& r) { r.form.dcli = "C00003"; }, {}, true},
        {"customer from after it", [](auto& r) { r.form.dcli = "C00004"; }, {}, false},
        {"customer up to before it", [](auto& r) { r.form.acli = "C00002"; }, {}, false},
        {"customer up to", [](auto& r) { r.form.acli = "C00003"; }, {}, true},
        {"number from", [](auto& r) { r.form.dnum = 7; }, {}, true},
        {"number from after it", [](auto& r) { r.form.dnum = 8; }, {}, false},
        {"number up to before it", [](auto& r) { r.form.anum = 6; }, {}, false},
        {"a kind not chosen", [](auto& r) { r.kinds = all_bill_kinds & ~bill_kind_bit(BillKind::Draft); }, {}, false},
        {"only its kind", [](auto& r) { r.kinds = bill_kind_bit(BillKind::Draft); }, {}, true},
        {"paid", {}, [](DBEFRecord& b) { b.state = BillState::Paid; }, false},
        {"unpaid", {}, [](DBEFRecord& b) { b.state = BillState::Unpaid; }, false},
        {"in a presentation list", {}, [](DBEFRecord& b) { b.state = BillState::Presented; }, false},
        {"issued", {}, [](DBEFRecord& b) { b.state = BillState::Issued; }, false},
        {"assigned already", {}, [](DBEFRecord& b) { b.company_bank = "BZ0001"; }, false},
    };
    // Request, bill and choice are new for each case, since a choice keeps a running total and a
    // changed bill would spoil the next case.
    for (const auto& c : cases) {
        BillAssignmentRequest request;
        // Calling an empty std::function throws, so the cases without a change are passed over
        // here.
        if (c.narrow)
            c.narrow(request);
        DBEFRecord bill = bill_of(BillKind::Draft);
        if (c.change)
            c.change(bill);
        BillAssignmentChoice choice(request, {}, rules);
        EXPECT_EQ(choice.take(bill), c.taken) << c.what;
    }
}

// One choice serves all three bills, because the maximum applies to their sum. With 1000 allowed,
// 600 is taken; 500 would make 1100 and is left; 300 makes 900 and is taken.
TEST(BillAssignmentChoice, TheMaximumSkipsABillThatWouldPassItAndTakesTheNext) {
    const CompanyRules rules = euro_rules();
    BillAssignmentRequest request;
    request.form.impm = 1000_dec;
    BillAssignmentChoice choice(request, {}, rules);
    std::vector<bool> taken;
    for (const Amount& amount : std::vector<Amount>{600_dec, 500_dec, 300_dec}) {
        DBEFRecord bill = bill_of(BillKind::BankReceipt);
        bill.amount = {{}, amount};
        taken.push_back(choice.take(bill));
    }
    EXPECT_THAT(taken, ElementsAre(true, false, true));
    // The refused 500 must not count: 600 + 300 is 900, where adding each bill offered would give
    // 1400.
    EXPECT_EQ(choice.total(), 900_dec);
}

TEST(BillEntries, AreListedByKindThenDueDateThenNumber) {
    const DayNumber april = DTDayFromYMD(2026, 4, 30), may = DTDayFromYMD(2026, 5, 31);
    // The numbers run against the expected order on purpose. Receipts 9 and 4 share kind and due
    // date, so the number decides between them, while receipt 2 falls due in May and comes after
    // both despite its lower number.
    std::vector<BillEntry> entries = {{BillKind::DirectDebit, april, 1}, {BillKind::BankReceipt, may, 2},
                                      {BillKind::Draft, april, 3},       {BillKind::BankReceipt, april, 9},
                                      {BillKind::BankReceipt, april, 4}, {BillKind::PromissoryNote, april, 5}};
    std::ranges::sort(entries, compare_bill_entries);
    std::vector<std::int32_t> numbers;
    for (const BillEntry& entry : entries)
        numbers.push_back(entry.number);
    // Receipts 4, 9 and 2 come first, then draft 3, promissory note 5 and direct debit 1: the
    // order of the kinds is not alphabetical.
    EXPECT_THAT(numbers, ElementsAre(4, 9, 2, 3, 5, 1));
}

// Holds the customer that bill_of names and the bank that the forms name, so the bills and the
// assignment refer to records that exist.
constexpr std::string_view book = R"(DBCF code=C00003 name="Ferramenta Alfa Srl" summary_account=1
DBBZ code=BZ0001 description="Cassa di Risparmio c/c"
)";

// GoogleTest builds a new fixture for each test, so each starts with its own company and no bills
// left by another.
class ListedBills : public testing::Test {
protected:
    // The bill goes in with number 0 and is found afterwards by the value append returns. The
    // tests use that value both as the bill's number and, cast, as its record id.
    std::int32_t write_bill(const Amount& amount) {
        DBEFRecord bill = bill_of(BillKind::BankReceipt, 0);
        bill.amount = {{}, amount};
        return must(db::append(bill));
    }

    // Uses EXPECT_OK because the ASSERT macros need a function returning void. A bill that is not
    // found fails the test, but the caller still gets a record and goes on.
    static DBEFRecord stored(std::int32_t number) {
        DBEFRecord bill;
        EXPECT_OK(db::required(db::find(bill, BillKey::by_number, Stored<std::int32_t>(number))));
        return bill;
    }

    static BillAssignmentForm form() {
        BillAssignmentForm form{};
        form.bank = "BZ0001";
        form.pres = static_cast<std::int16_t>(BillPresentation::AfterCollection);
        return form;
    }

    TestCompany company{book};
};

TEST_F(ListedBills, WritesTheBankTheDayAndThePresentationIntoEachBillListed) {
    // The third bill is as assignable as the others but stays off the list, which shows that the
    // assignment follows the list and does not search the archive.
    const std::int32_t first = write_bill(600_dec), second = write_bill(300_dec), left = write_bill(100_dec);
    const std::vector<DBEFRecord> listed = {stored(first), stored(second)};

    const ErrorOr<BillAssignment> done = assign_listed_bills(listed, form());
    // Stops here on failure, since there would be no value to read below.
    ASSERT_FALSE(done.failed()) << done.error().value();
    EXPECT_THAT(done.value().assigned, ElementsAre(first, second));
    EXPECT_THAT(done.value().skipped, IsEmpty());
    for (const std::int32_t number : {first, second}) {
        const DBEFRecord bill = stored(number);
        EXPECT_EQ(bill.company_bank, Text<6>("BZ0001")) << number;
        EXPECT_EQ(bill.assignment_date, DTToday()) << number;
        EXPECT_EQ(bill.presentation.get(), BillPresentation::AfterCollection) << number;
    }
    EXPECT_TRUE(stored(left).company_bank.is_blank());
}

TEST_F(ListedBills, ABillChangedGoneOrHeldSinceTheListIsNamedAndKeptAsItIs) {
    const std::int32_t changed = write_bill(600_dec), gone = write_bill(500_dec), held = write_bill(400_dec),
                       kept = write_bill(300_dec);
    // Read before the other workstation acts, so these copies hold the bills as the user saw them.
    const std::vector<DBEFRecord> listed = {stored(changed), stored(gone), stored(held), stored(kept)};
    // Meanwhile another workstation assigns one to another bank, deletes one and keeps one open.
    must(
        db::modify<DBEFRecord>(static_cast<RecordId>(changed), [](DBEFRecord& bill) { bill.company_bank = "BZ0002"; }));
    DBEFRecord bill;
    const RecordId gone_id = must(db::find(bill, BillKey::by_number, Stored<std::int32_t>(gone)));
    ASSERT_OK(QRMDeleteArc(DBEFRecord::archive_code, gone_id));
    OtherWorkstation other(company.database);
    // The lock has to be taken inside other.run to belong to the other workstation, yet last until
    // the assignment is done. The optional lets it be built there and live here.
    std::optional<db::RecordLock> lock;
    other.run([&] { lock.emplace(DBEFRecord::archive_code, static_cast<RecordId>(held)); });
    // Without a lock that really holds, the third bill would be assigned and the test would prove
    // nothing about bills in use.
    ASSERT_OK(lock->status());

    const ErrorOr<BillAssignment> done = assign_listed_bills(listed, form());
    // Bills that cannot be updated do not fail the run: they are reported as skipped, in list
    // order, and the remaining one is still assigned.
    ASSERT_FALSE(done.failed()) << done.error().value();
    EXPECT_THAT(done.value().assigned, ElementsAre(kept));
    std::vector<std::int32_t> named;
    for (const BillNotUpdated& skipped : done.value().skipped)
        named.push_back(skipped.number);
    EXPECT_THAT(named, ElementsAre(changed, gone, held));
    EXPECT_THAT(done.value().skipped[0].reason, testing::HasSubstr("modificato"));
    EXPECT_THAT(done.value().skipped[1].reason, testing::HasSubstr("eliminato"));
    EXPECT_THAT(done.value().skipped[2].reason, testing::HasSubstr("in uso"));
    // The other workstation's bank must survive. The deleted bill is not read back, because stored
    // expects to find it.
    EXPECT_EQ(stored(changed).company_bank, Text<6>("BZ0002"));
    EXPECT_TRUE(stored(held).company_bank.is_blank());
    EXPECT_EQ(stored(kept).company_bank, Text<6>("BZ0001"));
}

TEST(BillAssignmentFailure, AWriteThatFailsUndoesTheBillsWrittenBeforeIt) {
    // Static so that the lambda can read it without a capture, and so that it can be set after the
    // definition has been handed to the company.
    static std::int32_t failing = 0;
    db::Definition books = db::program_definition();
    books.rules.of(DBEFRecord::archive_code)
        .postings.push_back([](const db::RuleContext&, const db::RecordBytes* old, const db::RecordBytes* now) {
            // An old and a new record together mean a rewrite, so appending the bills below does
            // not set off the failure.
            const bool fails = old && now && db::WithRows<DBEFRecord>::from_bytes(*now).record.head.number == failing;
            return fails ? ErrorCode(-9) : ok;
        });
    TestCompany company(book, books);
    std::vector<DBEFRecord> listed;
    for (const Amount& amount : std::vector<Amount>{600_dec, 500_dec}) {
        DBEFRecord bill = bill_of(BillKind::BankReceipt, 0);
        bill.amount = {{}, amount};
        const std::int32_t number = must(db::append(bill));
        // Reads the bill back into the same variable, so the list holds it as stored, with its
        // number.
        ASSERT_OK(db::required(db::find(bill, BillKey::by_number, Stored<std::int32_t>(number))));
        listed.push_back(bill);
    }
    // The second bill fails, so the first has already been written when the error comes; failing
    // on the first would leave nothing to undo.
    failing = listed[1].head.number;
    BillAssignmentForm form{};
    form.bank = "BZ0001";
    const ErrorOr<BillAssignment> done = assign_listed_bills(listed, form);
    // Unlike a bill changed or in use, a failed write is not a skipped entry: the whole assignment
    // returns the rule's own error.
    ASSERT_TRUE(done.failed());
    EXPECT_EQ(done.error(), ErrorCode(-9));
    for (const DBEFRecord& bill : listed) {
        DBEFRecord stored;
        ASSERT_OK(db::required(db::find(stored, BillKey::by_number, Stored<std::int32_t>(bill.head.number))));
        EXPECT_TRUE(stored.company_bank.is_blank()) << bill.head.number;
    }
    // The static outlives the test, so a repeated run in the same process starts again with no
    // bill marked to fail.
    failing = 0;
}

} // namespace
