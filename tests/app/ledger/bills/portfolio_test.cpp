// Which bills the portfolio's runs and the presentation list take, how the forms split the amount in words, and the
// marking of the bills that a confirmed run went through.
#include "app/ledger/bills/bill_prints.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "tests/app/support/test_company.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

using enum PortfolioKind;
// The states combine with `|`, as in `presented | issued`, so a case can put a bill in several
// states at once. `none` is the state of a fresh bill.
constexpr BillState presented = BillState::Presented, issued = BillState::Issued, paid = BillState::Paid,
                    unpaid = BillState::Unpaid, none = BillState::None;

// The fixed due date, customer and company bank are what the range and bank cases measure against:
// 30 April 2026 lies exactly on several of their limits. Change one here and those limits must
// move with it.
DBEFRecord bill_of(BillKind kind, BillState state = none, std::int32_t number = 1) {
    DBEFRecord bill{};
    bill.head.number = number;
    bill.kind = kind;
    bill.state = state;
    bill.due_date = DTDayFromYMD(2026, 4, 30);
    bill.customer = "C00001";
    bill.company_bank = "BZ0001";
    return bill;
}

// Builds a request that narrows nothing but the run and the kinds of bill. The options hold the
// kind as a byte, hence the cast.
PortfolioRunRequest run_of(PortfolioKind kind, std::uint32_t bills = all_bill_kinds) {
    PortfolioRunRequest request;
    request.options.kind = static_cast<std::uint8_t>(kind);
    request.options.bills = bills;
    return request;
}

// Crosses four kinds of bill with the seven runs and checks refusals as well as acceptances, so a
// run that began to take a further kind would fail here too.
TEST(PortfolioChoice, EachRunTakesOnlyTheKindsOfBillThatGoInto) {
    // Fresh bills of every kind: which runs take them.
    const struct {
        BillKind kind;
        std::vector<PortfolioKind> runs;
    } cases[] = {
        {BillKind::BankReceipt, {List, BankReceipts, BankReceiptsFile, Payment, BanksSituation}},
        {BillKind::Draft, {List, Drafts, Payment, BanksSituation}},
        {BillKind::PromissoryNote, {List, Payment, BanksSituation}},
        {BillKind::DirectDebit, {List, Payment, BanksSituation, DirectDebitsFile}},
    };
    for (const auto& c : cases) {
        // What the payment run takes must have been presented and issued, promissory notes apart.
        const BillState state = c.kind == BillKind::PromissoryNote ? none : presented;
        // Walks the runs by their number. A run numbered above 7 would go untested until the limit
        // is raised in both loops.
        for (int run = 1; run <= 7; ++run) {
            const auto kind = static_cast<PortfolioKind>(run);
            const bool expected = std::ranges::find(c.runs, kind) != c.runs.end();
            // The issued flag is added for the payment run alone, because the other runs must see
            // a bill not yet issued: the receipts run, for one, refuses an issued receipt outside
            // diagnostic mode. A presented draft thus reaches the drafts run as `presented` and
            // the payment run as `presented | issued`, while a promissory note stays at `none`
            // throughout.
            const BillState shown = kind == Payment && state == presented ? presented | issued : state;
            EXPECT_EQ(portfolio_takes_bill(run_of(kind), bill_of(c.kind, shown), false), expected)
                << "bill kind " << static_cast<int>(c.kind) << ", run " << run;
        }
        // Left out of the kinds chosen, no run takes it.
        for (int run = 1; run <= 7; ++run)
            EXPECT_FALSE(
                portfolio_takes_bill(run_of(static_cast<PortfolioKind>(run), all_bill_kinds & ~bill_kind_bit(c.kind)),
                                     bill_of(c.kind, presented | issued), true))
                << "bill kind " << static_cast<int>(c.kind) << ", run " << run;
    }
}

// Holds the kind of bill fixed at a bank receipt, so that a row differs from its neighbours by
// run, state, deletion or diagnostic mode. For the list, deletion turns the choice round: a fresh
// bill is taken without it and refused with it, and an issued and paid one is taken, but not one
// that is also marked unpaid.
TEST(PortfolioChoice, TheStateOfABillDecidesByRunAndTheDiagnosticModeTakesIssuedOnesAgain) {
    const struct {
        PortfolioKind run;
        BillState state;
        bool delete_paid;
        bool diagnostic;
        bool taken;
    } cases[] = {
        {List, none, false, false, true},
        {List, issued, false, false, false},
        {List, issued | paid, true, false, true},
        {List, paid | unpaid, true, false, false},
        {List, none, true, false, false},
        {BankReceipts, issued, false, false, false},
        {BankReceipts, issued, false, true, true},
        {BankReceiptsFile, issued, false, true, true},
        {DirectDebitsFile, issued, false, false, false},
        // The deletion of paid bills belongs to the list alone: the forms still take fresh bills.
        {BankReceipts, none, true, false, true},
        {BankReceipts, issued | paid, true, false, false},
        {Payment, presented | issued, false, false, true},
        {Payment, issued, false, false, false},
        {Payment, presented | issued | paid, false, true, false},
        {BanksSituation, presented | issued | paid | unpaid, true, false, true},
    };
    for (const auto& c : cases) {
        // A new request for each row keeps the deletion option of one row out of the next.
        PortfolioRunRequest request = run_of(c.run);
        request.options.delete_paid = c.delete_paid ? 1 : 0;
        EXPECT_EQ(portfolio_takes_bill(request, bill_of(BillKind::BankReceipt, c.state), c.diagnostic), c.taken)
            << "run " << static_cast<int>(c.run) << ", state " << static_cast<int>(c.state);
    }
}

TEST(PortfolioChoice, RangesAndTheCompanyBankNarrowTheBills) {
    // Starts from an unrestricted list run, applies a single narrowing and tries it on bill number
    // 7. Since the request is rebuilt at each call, a refusal can come from that narrowing alone.
    const auto takes = [](const std::function<void(PortfolioRunRequest&)>& narrow) {
        PortfolioRunRequest request = run_of(List);
        narrow(request);
        return portfolio_takes_bill(request, bill_of(BillKind::BankReceipt, none, 7), false);
    };
    EXPECT_TRUE(takes([](PortfolioRunRequest&) {}));
    // The upper date equals the bill's due date and still takes it, so the limit is inclusive. The
    // next case puts the lower date one day after the due date and loses the bill.
    EXPECT_TRUE(takes([](auto& r) { r.selection.adat = DTDayFromYMD(2026, 4, 30); }));
    EXPECT_FALSE(takes([](auto& r) { r.selection.ddat = DTDayFromYMD(2026, 5, 1); }));
    // Number 7 as the lower limit includes bill 7; 6 as the upper limit leaves it out.
    EXPECT_TRUE(takes([](auto& r) { r.selection.dnum = 7; }));
    EXPECT_FALSE(takes([](auto& r) { r.selection.anum = 6; }));
    EXPECT_TRUE(takes([](auto& r) {
        r.selection.dcli = "C00001";
        r.selection.acli = "C00001";
    }));
    EXPECT_FALSE(takes([](auto& r) { r.selection.dcli = "C00002"; }));
    EXPECT_FALSE(takes([](auto& r) { r.selection.bank = "BZ0002"; }));
    // The same foreign bank that was refused just above no longer matters once all bills are to be
    // assigned to it.
    EXPECT_TRUE(takes([](auto& r) {
        r.selection.bank = "BZ0002";
        r.options.assign_all = 1;
    }));

    // A request without a group accepts the bank whatever its grouping. Once a group is named, it
    // must match: GR02 refuses a bank of GR01.
    PortfolioRunRequest request = run_of(BankReceiptsFile);
    DBBARecord bank{};
    bank.grouping = "GR01";
    EXPECT_TRUE(in_bank_group(request, bank));
    request.selection.grup = "GR02";
    EXPECT_FALSE(in_bank_group(request, bank));
}

// Against a maximum of 1000, 600 is taken; 600 + 500 = 1100 would pass it, so 500 is skipped; 600
// + 300 = 900 fits and is taken. A refused bill must therefore leave the running total as it was.
TEST(PresentationChoice, TheMaximumSkipsABillThatWouldPassItAndTakesTheNext) {
    const CompanyRules rules = euro_rules();
    PresentationListRequest request;
    request.list.data = DTDayFromYMD(2026, 12, 31);
    request.list.impm = 1000_dec;
    // One choice serves all three bills because it carries the total from one call to the next.
    PresentationChoice choice(request, rules);
    std::vector<bool> taken;
    for (const Amount& amount : std::vector<Amount>{600_dec, 500_dec, 300_dec}) {
        DBEFRecord bill = bill_of(BillKind::BankReceipt, issued);
        bill.amount = {{}, amount};
        taken.push_back(choice.take(bill));
    }
    EXPECT_THAT(taken, testing::ElementsAre(true, false, true));
    EXPECT_EQ(choice.total(), 900_dec);
}

TEST(PresentationChoice, OnlyIssuedBillsNotYetPresentedDueByTheLastDateOfTheKindsAndBank) {
    const CompanyRules rules = euro_rules();
    const struct {
        const char* what;
        BillState state;
        // Left empty where the row is not about dates; the loop then puts in the end of 2026, well
        // after the bill's due date. A `DayNumber{}` is a value in its own right, passed on as it
        // is, and takes no dated bill.
        std::optional<DayNumber> last_date;
        std::uint32_t kinds;
        const char* company_bank;
        bool taken;
    } cases[] = {
        {"issued", issued, {}, all_bill_kinds, "", true},
        {"not issued", none, {}, all_bill_kinds, "", false},
        {"presented already", issued | presented, {}, all_bill_kinds, "", false},
        {"due after the last date", issued, DTDayFromYMD(2026, 4, 29), all_bill_kinds, "", false},
        {"due on the last date", issued, DTDayFromYMD(2026, 4, 30), all_bill_kinds, "", true},
        {"no last date takes no dated bill", issued, DayNumber{}, all_bill_kinds, "", false},
        {"a kind not chosen", issued, {}, all_bill_kinds & ~bill_kind_bit(BillKind::BankReceipt), "", false},
        {"its company bank", issued, {}, all_bill_kinds, "BZ0001", true},
        {"another company bank", issued, {}, all_bill_kinds, "BZ0002", false},
    };
    for (const auto& c : cases) {
        PresentationListRequest request;
        request.bills = c.kinds;
        request.list.data = c.last_date.value_or(DTDayFromYMD(2026, 12, 31));
        request.list.baas = c.company_bank;
        // A fresh choice for each row, so that no total is carried over from the row before.
        PresentationChoice choice(request, rules);
        EXPECT_EQ(choice.take(bill_of(BillKind::BankReceipt, c.state)), c.taken) << c.what;
    }
}

TEST(BillForms, TheAmountInWordsIsSplitAsEachFormHoldsIt) {
    const std::string short_text = "milleduecentotrentaquattro/05";
    const AmountWordLines short_lines = bank_receipt_word_lines(short_text);
    // A text that fits goes whole on the first line, closed by `#`, and leaves the second line
    // empty.
    EXPECT_EQ(short_lines.first, short_text + "#");
    EXPECT_EQ(short_lines.second, "");
    EXPECT_EQ(short_lines.whole, short_text + "#");

    const std::string long_text = "novecentonovantanovemilioninovecentonovantanovemilanovecentonovantanove/99";
    const AmountWordLines long_lines = bank_receipt_word_lines(long_text);
    // The 74 characters are cut at 44, even inside a word: the first line ends with a hyphen to
    // show that the text goes on, and the second takes the other 30 and the closing `#`.
    EXPECT_EQ(long_lines.first, long_text.substr(0, 44) + "-");
    EXPECT_EQ(long_lines.second, long_text.substr(44) + "#");
    EXPECT_EQ(long_lines.whole, long_text + "#");
    // The draft has a single line, so the text stops at 52 characters and the remaining 22 are
    // dropped before the `#`.
    EXPECT_EQ(draft_word_line(long_text), long_text.substr(0, 52) + "#");
    // The undivided line has a ceiling too: 100 characters come back as 90 in all.
    EXPECT_EQ(bank_receipt_word_lines(std::string(100, 'x')).whole.size(), 90u);
}

// The book's one record has the code that `bill_of` gives its bills as customer.
constexpr std::string_view book = R"(DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
)";

// All these bills are built with number 1, so callers must go by the number returned from the
// append; `state_of` finds the bill by it.
std::int32_t write_bill(BillState state) {
    DBEFRecord bill = bill_of(BillKind::BankReceipt, state);
    bill.amount = {{}, 600_dec};
    return must(db::append(bill));
}

// A failed lookup becomes an empty result, which lets a test compare a deleted bill with
// `std::nullopt` just as it compares the state of a stored one.
std::optional<BillState> state_of(std::int32_t number) {
    DBEFRecord bill;
    if (db::required(db::find(bill, BillKey::by_number, Stored<std::int32_t>(number))).failed())
        return std::nullopt;
    return bill.state.get();
}

TEST(BillUpdates, FlagsAreAddedBillsDeletedAndAGoneBillPassedOver) {
    TestCompany company(book);
    const std::int32_t first = write_bill(presented), second = write_bill(none), third = write_bill(issued | paid);

    // No bill has the number 999. It stands between two real ones to show that a missing bill
    // neither stops the run nor is reported among those not updated.
    EXPECT_THAT(update_selected_bills({first, 999, second}, BillState::Issued, BillUpdate::SetState),
                testing::IsEmpty());
    // The new flag joins those already there: `presented` becomes `presented | issued`, not
    // `issued` alone. The third bill was not in the selection and must stay as written.
    EXPECT_EQ(state_of(first), presented | issued);
    EXPECT_EQ(state_of(second), issued);
    EXPECT_EQ(state_of(third), issued | paid);

    EXPECT_THAT(update_selected_bills({third}, BillState::Issued, BillUpdate::Delete), testing::IsEmpty());
    EXPECT_EQ(state_of(third), std::nullopt);
    EXPECT_EQ(state_of(first), presented | issued);
}

TEST(BillUpdates, ABillThatAnotherWorkstationHoldsIsNamedAndKeepsItsState) {
    TestCompany company(book);
    const std::int32_t held = write_bill(issued), free = write_bill(issued);
    OtherWorkstation other(company.database);
    // Declared out here so that the lock outlives the call that takes it and is still held through
    // both updates below. It is taken inside `other.run` so that it belongs to the other
    // workstation, not to this one.
    std::optional<db::RecordLock> lock;
    other.run([&] { lock.emplace(DBEFRecord::archive_code, held); });
    ASSERT_OK(lock->status());

    // Setting a state and deleting must both give way to the lock, and the bill is read back after
    // each attempt to show that nothing was written.
    for (const BillUpdate update : {BillUpdate::SetState, BillUpdate::Delete}) {
        const std::vector<BillNotUpdated> kept = update_selected_bills({held}, BillState::Paid, update);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].number, held);
        EXPECT_THAT(kept[0].reason, testing::HasSubstr("in uso"));
        EXPECT_EQ(state_of(held), issued);
    }
    // The other lock is still in force here, so this also shows that one held bill does not block
    // the rest.
    EXPECT_THAT(update_selected_bills({free}, BillState::Paid, BillUpdate::SetState), testing::IsEmpty());
    EXPECT_EQ(state_of(free), issued | paid);
}

} // namespace
