// A payment of withheld tax: the fees that its rows may name, and the marking of those fees paid, which goes with the
// payment's printed flag in one transaction or not at all.
#include "database/posting/ledger/fee_payments.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpm.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/withholding_payments.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <optional>

namespace {

// The date must exist in the calendar, as the optional is dereferenced without a test.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

// A default DayNumber makes a fee that is not paid yet. The amount goes in the second member of
// the pair, by which the failing rule further down tells the 40.00 fee from the others.
db::Request<DBPMRecord> fee(DayNumber paid_on, Amount withholding = 160.00_dec) {
    db::Request<DBPMRecord> made;
    made.record.record_type = FeeRecordType::Registration;
    made.record.payee = "P00001";
    made.record.payment_date = paid_on;
    made.record.tax_code = "1040";
    made.record.withholding = {Amount(), withholding};
    return made;
}

// Builds a payment with one row per fee number, in the order given, and stores nothing. The tax is
// paid on 16 April 2025 whatever the month; the marking copies that date and the voucher number to
// the fees.
db::Request<DBPMRecord> payment(int month, int year, std::initializer_list<std::int32_t> fees) {
    db::Request<DBPMRecord> made;
    made.record.record_type = FeeRecordType::Payment;
    made.record.month_paid = static_cast<std::int16_t>(month);
    made.record.certificate_year = static_cast<std::int16_t>(year);
    made.record.tax_paid_on = day(2025, 4, 16);
    made.record.voucher_number = "F24-0001";
    for (const std::int32_t number : fees) {
        DBRERow row{};
        row.fee_number = number;
        row.tax_code = "1040";
        made.rows.push_back(row);
    }
    return made;
}

DBPMRecord stored_fee(std::int32_t number) {
    DBPMRecord found;
    // find answers 0 for a number that no record has; required turns that into an error, so no
    // test compares against an empty record.
    must(db::required(db::find(found, FeeKey::by_number, Int32(number))));
    return found;
}

// Books with a fee in each state that the tests need: two of March, one of April, one without
// date, one of 2024 and one marked by another payment. The definition is a parameter so that a
// derived fixture can bring a failing rule.
class FeePayments : public testing::Test {
protected:
    explicit FeePayments(const db::Definition& definition = db::program_definition())
        : database({}, EngineKind::Sqlite, definition) {}

    // The order counts: last_year must be stored before the payment that names it, and that
    // payment before the two fees are marked with its number. The value from insert() serves both
    // as record id and as fee number; in this fresh archive the two agree.
    void SetUp() override {
        march = must(fee(day(2025, 3, 15)).insert());
        march_again = must(fee(day(2025, 3, 28), 40.00_dec).insert());
        april = must(fee(day(2025, 4, 2)).insert());
        unpaid = must(fee(DayNumber()).insert());
        last_year = must(fee(day(2024, 3, 10)).insert());
        paid_elsewhere_by = must(payment(3, 2024, {last_year}).insert());
        // As the print of that payment left it.
        must(db::modify<DBPMRecord>(last_year, [&](DBPMRecord& paid) { paid.payment_number = paid_elsewhere_by; }));
        // Marked with the number of a payment whose rows do not name it, which is enough for it to
        // count as already paid.
        paid_elsewhere = must(fee(day(2025, 3, 20)).insert());
        must(
            db::modify<DBPMRecord>(paid_elsewhere, [&](DBPMRecord& paid) { paid.payment_number = paid_elsewhere_by; }));
    }

    TestDatabase database;
    std::int32_t march = 0, march_again = 0, april = 0, unpaid = 0, last_year = 0, paid_elsewhere_by = 0,
                 paid_elsewhere = 0;
};

TEST_F(FeePayments, ARowNamesOnlyAFeePaidInThePaymentsMonthThatNoOtherPaymentPaidAndNeverTwice) {
    struct Case {
        const char* name;
        int month;
        int year;
        std::vector<std::int32_t> fees;
        ErrorCode answer;
    };
    // Where a case mixes good and bad fees, a good one comes first, so the check must read past
    // the first row. A payment of March 2026 accepts a fee of March 2025: the month is compared,
    // not the year.
    const std::vector<Case> cases = {
        {"two fees of March", 3, 2025, {march, march_again}, ok},
        {"a fee of March in a March of another year", 3, 2026, {march}, ok},
        {"a number that no record has", 3, 2025, {march, 999}, msg::code_not_found},
        {"one fee in two rows", 3, 2025, {march, march_again, march}, msg::fee_listed_twice},
        {"a fee without payment date", 3, 2025, {unpaid}, msg::fee_not_yet_paid},
        {"the number of a payment", 3, 2025, {paid_elsewhere_by}, msg::fee_number_is_a_payment},
        {"a fee of April in March", 3, 2025, {march, april}, msg::fee_paid_in_another_month},
        {"a fee that another payment paid", 3, 2025, {paid_elsewhere}, msg::fee_withholding_already_paid},
    };
    // The seven records of SetUp. The count must hold after the accepted cases too, since those
    // are only checked and not inserted.
    const int records = db::count(DBPMRecord::archive_code).value();
    for (const Case& c : cases) {
        db::Request<DBPMRecord> made = payment(c.month, c.year, {});
        // payment() takes an initializer_list, which cannot be made from a vector, so the rows
        // come from payments of a single fee.
        for (const std::int32_t number : c.fees)
            made.rows.push_back(payment(c.month, c.year, {number}).rows[0]);
        EXPECT_EQ(made.check_insert(), c.answer) << c.name;
        // An insert is refused alike, and leaves nothing behind.
        if (c.answer != ok) {
            EXPECT_EQ(made.insert(), c.answer) << c.name;
        }
        EXPECT_EQ(db::count(DBPMRecord::archive_code).value(), records) << c.name;
    }
    // A fee that this very payment has marked stays in its rows when it is saved again.
    db::Request<DBPMRecord> again;
    must(again.load(paid_elsewhere_by));
    EXPECT_OK(again.check_update());
}

TEST_F(FeePayments, ThePrintedPaymentMarksItsFeesPaidInItsOwnSave) {
    auto made = payment(3, 2025, {march, march_again});
    const RecordId id = must(made.insert());
    EXPECT_EQ(stored_fee(march).payment_number.get(), 0) << "a save without the mark marks nothing";

    // A second request for the stored payment: the options ask for the marking, load fills in
    // record and rows, update saves and marks.
    db::Request<DBPMRecord> printed;
    printed.options = db::fee_payment_marking();
    must(printed.load(id));
    ASSERT_OK(printed.update());

    // The test never sets this flag; the marking save does.
    EXPECT_TRUE(has(printed.record.payment_flags.get(), FeePaymentFlags::Printed));
    for (const std::int32_t number : {march, march_again}) {
        const DBPMRecord paid = stored_fee(number);
        EXPECT_EQ(paid.payment_number.get(), made.record.head.number.get());
        EXPECT_EQ(paid.tax_paid_on, day(2025, 4, 16));
        EXPECT_EQ(paid.voucher_number, Text<10>("F24-0001"));
    }
    EXPECT_EQ(stored_fee(april).payment_number.get(), 0);
    // Paid, the fee can be named by no other payment.
    EXPECT_EQ(payment(3, 2025, {march}).check_insert(), msg::fee_withholding_already_paid);
}

TEST_F(FeePayments, AFeeLeftOutOfItsPaymentOrWhosePaymentIsDeletedIsUnpaidAgain) {
    const RecordId id = must(payment(3, 2025, {march, march_again}).insert());
    db::Request<DBPMRecord> printed;
    printed.options = db::fee_payment_marking();
    must(printed.load(id));
    ASSERT_OK(printed.update());

    // Printed again without the second fee: that fee is no longer paid by it, the first still is.
    printed.rows.pop_back();
    // The same request is saved a second time. The fee dropped from its rows loses payment number,
    // date and voucher, so another payment may name it.
    ASSERT_OK(printed.update());
    EXPECT_EQ(stored_fee(march).payment_number.get(), printed.record.head.number.get());
    const DBPMRecord left_out = stored_fee(march_again);
    EXPECT_EQ(left_out.payment_number.get(), 0);
    EXPECT_FALSE(left_out.tax_paid_on.is_set());
    EXPECT_TRUE(left_out.voucher_number.is_blank());
    EXPECT_OK(payment(3, 2025, {march_again}).check_insert());

    // Deleted, it leaves its fee to another payment; the fees of other payments stay as they were.
    ASSERT_OK(db::remove<DBPMRecord>(id));
    EXPECT_EQ(stored_fee(march).payment_number.get(), 0);
    EXPECT_OK(payment(3, 2025, {march, march_again}).check_insert());
    EXPECT_EQ(stored_fee(paid_elsewhere).payment_number.get(), paid_elsewhere_by);
}

/// The fees stored marked paid before the failure below, in the transaction that it undoes.
int fees_marked_before_failure = 0;

/// The program's rules, and a store that fails as the second fee of a payment is marked, once the payment and the
/// first fee are stored.
const db::Definition& failing_second_marking() {
    // Built once, on first use. books is a copy, so the program's own definition keeps its rules.
    static const db::Definition failing = [] {
        db::Definition books = db::program_definition();
        books.rules.post<DBPMRecord>(
            [](const db::RuleContext&, const db::WithRows<DBPMRecord>*, const db::WithRows<DBPMRecord>* now) {
                // now may be null, as for a deletion. A fee that carries a payment number counts
                // as being marked; payments and unmarked fees pass.
                const bool marking = now && now->record.record_type.get() == FeeRecordType::Registration &&
                                     now->record.payment_number.get() != 0;
                if (!marking)
                    return ok;
                // Only march_again has 40.00; march, with 160.00, is marked first and counted.
                if (now->record.withholding.second == Amount(40.00_dec))
                    return ErrorCode(ER_STORAGE_FAILED);
                // A plain variable, so the rollback does not take the count back.
                ++fees_marked_before_failure;
                return ok;
            });
        return books;
    }();
    return failing;
}

class FeePaymentsFailingToMark : public FeePayments {
protected:
    FeePaymentsFailingToMark() : FeePayments(failing_second_marking()) {}
};

TEST_F(FeePaymentsFailingToMark, AFailureWhileMarkingLeavesTheFeesAndThePaymentAsTheyWere) {
    const RecordId id = must(payment(3, 2025, {march, march_again}).insert());
    db::Request<DBPMRecord> printed;
    printed.options = db::fee_payment_marking();
    must(printed.load(id));
    // Reset after SetUp, which marks last_year and paid_elsewhere itself, so that only the fees of
    // this payment are counted.
    fees_marked_before_failure = 0;
    EXPECT_EQ(printed.update(), ER_STORAGE_FAILED);
    EXPECT_EQ(fees_marked_before_failure, 1) << "the failure comes half-way, after the first fee was stored marked";

    // Read back from the database, as the request in memory may still hold what the failed save
    // had set.
    DBPMRecord stored;
    must(db::read(stored, id));
    EXPECT_FALSE(has(stored.payment_flags.get(), FeePaymentFlags::Printed));
    for (const std::int32_t number : {march, march_again}) {
        const DBPMRecord left = stored_fee(number);
        EXPECT_EQ(left.payment_number.get(), 0) << number;
        EXPECT_FALSE(left.tax_paid_on.is_set()) << number;
        EXPECT_TRUE(left.voucher_number.is_blank()) << number;
    }
}

} // namespace
