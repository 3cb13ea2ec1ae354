// A payment of withheld tax: its summary by tax code, the fees that its rows take and that "Proponi" brings, its new
// head, and "Stampa" with its voucher and the fees that it marks paid.
#include "app/archives/row_pages.h"
#include "app/ledger/payees/payment_voucher.h"
#include "app/ledger/payees/withholding_payments.h"
#include "app/ledger/payees/withholding_payments_figures.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbut.h"
#include "resources/archives/lookups.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/database/support/test_database.h"
#include "tests/records/euro_company.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>
#include <memory>

namespace {

using testing::Contains;

// Only the tax code and the two amounts are set, so the fee number and the payee stay empty. Each
// pair holds lire first and euros second: `cents` is read with two decimals, so 72 becomes 0.72,
// while lire have none.
WithholdingPaymentRowsRow row(std::string_view code, std::int64_t lire, std::int64_t cents,
                              std::int64_t interest_lire = 0) {
    return {.rect = Text<4>(code),
            .reim = {Amount::from_units(lire, 0), Amount::from_units(cents, 2)},
            .rein = {Amount::from_units(interest_lire, 0), Amount()}};
}

// The lire half as a whole number, which lets a case write 2000 plainly. The euro half is compared
// directly as an Amount.
std::int64_t lire(const AmountPair& pair) { return DNToInteger(pair.first); }

// Rounding happens on the running total, not on the final sum. With three rows of 1,400 the slot
// goes 1,000, then 2,400 to 2,000, then 3,400 to 3,000; rounding the plain sum of 4,200 would give
// 4,000, so that case tells the two ways apart.
TEST(WithholdingPaymentSummary, LireGoToTheThousandAsEachRowIsAddedAndEurosAddUpAsTheyAre) {
    struct Case {
        const char* name;
        std::vector<WithholdingPaymentRowsRow> rows;
        std::int64_t withholding, interest, total; ///< lire of the first slot
        Amount euro_total;
    };
    // In the last case the row with a blank code adds nothing, neither its 5,000 lire nor its 2.58
    // euros. The 400 lire left round down to 0, while the 0.21 euros stay exact.
    const std::vector<Case> cases = {
        {"one row of 1,400", {row("1040", 1400, 72)}, 1000, 0, 1000, 0.72_dec},
        {"two rows of 1,400", {row("1040", 1400, 72), row("1040", 1400, 72)}, 2000, 0, 2000, 1.44_dec},
        {"three rows of 1,400",
         {row("1040", 1400, 72), row("1040", 1400, 72), row("1040", 1400, 72)},
         3000,
         0,
         3000,
         2.16_dec},
        // The total takes the withholding and the interest before it is rounded: 1,400 + 700 is 2,000.
        {"withholding and interest", {row("1040", 1400, 0, 700)}, 1000, 1000, 2000, Amount()},
        {"a half rounds up", {row("1040", 1500, 0)}, 2000, 0, 2000, Amount()},
        {"rows without a code", {row("", 5000, 258), row("1040", 400, 21)}, 0, 0, 0, 0.21_dec},
    };
    for (const Case& c : cases) {
        const PaymentSummary summary = summarise_payment_rows(euro_rules(), c.rows);
        const PaymentSlot& slot = summary.slots[0];
        EXPECT_EQ(slot.tax_code, Text<4>("1040")) << c.name;
        EXPECT_EQ(lire(slot.withholding), c.withholding) << c.name;
        EXPECT_EQ(lire(slot.interest), c.interest) << c.name;
        EXPECT_EQ(lire(slot.total), c.total) << c.name;
        EXPECT_EQ(slot.total.second, c.euro_total) << c.name;
        // Each case uses one code at most, so a second slot in use would mean that a blank code
        // had been given a slot of its own.
        EXPECT_TRUE(summary.slots[1].is_free()) << c.name;
        // A row with a blank code is skipped without being reported: `left_out` is for rows whose
        // code found no slot.
        EXPECT_TRUE(summary.left_out.empty()) << c.name;
    }
}

// Slots are given out in the order in which codes first appear. The first seven rows fill all six
// with 1001, 1002, 1040, 1038, 1004 and 1019, the second 1002 joining its own slot. Code 1020 then
// finds none, but the row after it still reaches the slot of 1040.
TEST(WithholdingPaymentSummary, ARowOfASeventhCodeIsLeftOutAndTheHeadTotalIsTheSumOfTheSlots) {
    std::vector<WithholdingPaymentRowsRow> rows;
    for (const char* code : {"1001", "1002", "1040", "1002", "1038", "1004", "1019", "1020", "1040"})
        rows.push_back(row(code, 10000, 500));
    const PaymentSummary summary = summarise_payment_rows(euro_rules(), rows);
    // Rows are named by their index from 0, so 7 is the eighth row, the one with code 1020.
    EXPECT_EQ(summary.left_out, std::vector<int>{7});
    EXPECT_EQ(summary.slots[1].tax_code, Text<4>("1002"));
    EXPECT_EQ(lire(summary.slots[1].total), 20000);
    EXPECT_EQ(lire(summary.slots[2].total), 20000) << "the ninth row's code has its slot";
    EXPECT_EQ(summary.slots[5].tax_code, Text<4>("1019"));

    // The slots are written to the head and read back through `slots_of`, which checks that both
    // agree on which head fields make up a slot.
    WithholdingPaymentHeadForm head{};
    put_slots(euro_rules(), summary.slots, head);
    EXPECT_EQ(slots_of(head)[1].tax_code, Text<4>("1002"));
    // Eight of the nine rows count: 8 x 10,000 lire and 8 x 5.00 euros. The row left out is
    // missing from the head total too.
    EXPECT_EQ(lire(head.pmim), 80000);
    EXPECT_EQ(head.pmim.second, 40.00_dec);
}

// The conversion's result is dereferenced at once, so the arguments must name a day that exists in
// the calendar.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

/// The empty archive with a payee's fees of March 2025, one of March 2024, one of April, one unpaid and one that a
/// payment of 2024 has paid.
class WithholdingPayments : public EmptyArchiveProgram {
protected:
    // The withholdings all differ, so an amount found in a row or a slot tells which fee it came
    // from.
    WithholdingPayments() {
        driver.call([this] {
            march = add_fee(day(2025, 3, 15), "1040", 160.00_dec);
            march_late = add_fee(day(2025, 3, 31), "1038", 50.00_dec);
            last_year = add_fee(day(2024, 3, 10), "1040", 20.00_dec);
            april = add_fee(day(2025, 4, 1), "1040", 30.00_dec);
            // A default DayNumber stands for no payment date, which is what `take_row_fee` answers
            // with `fee_not_yet_paid`.
            unpaid = add_fee(DayNumber(), "1040", 10.00_dec);
            paid = add_fee(day(2025, 3, 20), "1040", 15.00_dec);
            // A payment number other than zero marks the fee's withholding as paid. The date lies
            // in March 2025 on purpose: the month alone would let this fee through, so only the
            // number can keep it out.
            must(db::modify<DBPMRecord>(paid, [](DBPMRecord& fee) { fee.payment_number = 1; }));
        });
    }

    // Returns the number that the insert gives the record, the same number that a payment row
    // later holds in `renv`. Only the euro half of the withholding is filled.
    static std::int32_t add_fee(DayNumber paid_on, std::string_view code, Amount withholding) {
        db::Request<DBPMRecord> fee;
        fee.record.record_type = FeeRecordType::Registration;
        fee.record.payee = "P00001";
        fee.record.payment_date = paid_on;
        fee.record.tax_code = Text<4>(code);
        fee.record.withholding = {Amount(), withholding};
        return must(fee.insert());
    }

    // Month and year decide which fees belong to the payment. The day and the voucher number play
    // no part in that choice; they end up on the fees once these are marked as paid.
    static WithholdingPaymentHeadForm march_head() {
        WithholdingPaymentHeadForm head{};
        head.pmme = 3;
        head.pmac = 2025;
        head.pmdv = day(2025, 4, 16);
        head.pmnb = "F24-0007";
        return head;
    }

    std::int32_t march = 0, march_late = 0, last_year = 0, april = 0, unpaid = 0, paid = 0;
};

// The check is on the month and not on the year: the fee of 10 March 2024 is accepted under a head
// for March 2025. "Proponi" is stricter and reads the fees of the head's own year only.
TEST_F(WithholdingPayments, ARowTakesTheFeeOfItsNumberOrRefusesItAndKeepsTheInterestTyped) {
    driver.call([this] {
        struct Case {
            const char* name;
            std::int32_t number;
            ErrorCode answer;
        };
        const WithholdingPaymentHeadForm head = march_head();
        for (const Case& c :
             {Case{"a fee of March", march, ok}, Case{"no such fee", 999, msg::code_not_found},
              Case{"a fee of April", april, msg::fee_paid_in_another_month},
              Case{"March of the year before", last_year, ok}, Case{"unpaid", unpaid, msg::fee_not_yet_paid},
              Case{"paid by another payment", paid, msg::fee_withholding_already_paid}}) {
            // A new form for each case, since a fee accepted earlier in the same rows would be
            // refused as a duplicate.
            WithholdingPaymentRowsForm rows{};
            // The interest is typed before the fee is taken, to show that neither an accepted nor
            // a refused number overwrites it.
            rows.rows[1].rein = {Amount(), 1.50_dec};
            EXPECT_EQ(take_row_fee(head, rows.rows, 1, c.number), c.answer) << c.name;
            EXPECT_EQ(rows.rows[1].rein.second, 1.50_dec) << c.name;
            // A refused number is not left in the row: `renv` stays 0, so the row does not count
            // as holding a fee.
            EXPECT_EQ(rows.rows[1].renv.get(), c.answer == ok ? c.number : 0) << c.name;
        }
        WithholdingPaymentRowsForm rows{};
        ASSERT_OK(take_row_fee(head, rows.rows, 0, march));
        EXPECT_EQ(rows.rows[0].recd, Text<6>("P00001"));
        EXPECT_EQ(rows.rows[0].rect, Text<4>("1040"));
        EXPECT_EQ(rows.rows[0].reim.second, 160.00_dec);
        // The duplicate check covers the whole form and not just the neighbouring row: row 0 holds
        // the fee already and row 4 is refused.
        EXPECT_EQ(take_row_fee(head, rows.rows, 4, march), msg::fee_listed_twice);
    });
}

TEST_F(WithholdingPayments, ProponiAppendsTheMonthsUnpaidFeesAfterTheFilledRowsReadingOnlyThatMonth) {
    driver.call([this] {
        WithholdingPaymentHeadForm head = march_head();
        WithholdingPaymentRowsForm rows{};
        // A fee typed by hand, and a line of the user's own under it: both stay, and the fee is not proposed again.
        ASSERT_OK(take_row_fee(head, rows.rows, 0, march));
        // This row has a code and an amount but no fee number. It must still count as filled, or
        // the proposal would write over it.
        rows.rows[1] = row("1001", 0, 500);
        FeeProposal proposal;
        ASSERT_OK(propose_month_fees(euro_rules(), head, rows.rows, proposal));
        // Of March's three fees, `march` is already in row 0 and `paid` belongs to another
        // payment, which leaves `march_late` alone.
        EXPECT_EQ(proposal.written, 1);
        // The three are those of 15, 20 and 31 March 2025. The paid one is read and then dropped,
        // while March 2024, April and the undated fee are not read at all.
        EXPECT_EQ(proposal.records_read, 3) << "the fees of March 2025 only";
        EXPECT_EQ(rows.rows[0].renv.get(), march);
        EXPECT_EQ(rows.rows[1].rect, Text<4>("1001"));
        EXPECT_EQ(rows.rows[2].renv.get(), march_late);
        EXPECT_EQ(rows.rows[2].rect, Text<4>("1038"));
        EXPECT_EQ(rows.rows[3].renv.get(), 0);
        // After the proposal the head sums up the fee just added and not the rows above it: 50.00,
        // without the 160.00 of row 0 or the 5.00 of row 1.
        const PaymentSlots slots = slots_of(head);
        EXPECT_EQ(slots[0].tax_code, Text<4>("1038"));
        EXPECT_EQ(slots[0].total.second, 50.00_dec);
        EXPECT_EQ(head.pmim.second, 50.00_dec);

        // Again: nothing is left to propose.
        ASSERT_OK(propose_month_fees(euro_rules(), head, rows.rows, proposal));
        // Running it twice is harmless to the rows: `march_late` is now listed, so it is
        // recognised as the first fee was.
        EXPECT_EQ(proposal.written, 0);
        EXPECT_EQ(rows.rows[3].renv.get(), 0);
    });
}

// Appending starts after the last filled row and does not look for gaps. With only the last row
// filled there is no room, although the rows above it are all empty.
TEST_F(WithholdingPayments, ProponiNeverWritesPastTheLastRowAndSaysWhatItLeft) {
    driver.call([this] {
        WithholdingPaymentHeadForm head = march_head();
        WithholdingPaymentRowsForm rows{};
        rows.rows.back() = row("1001", 0, 100);
        const WithholdingPaymentRowsForm before = rows;
        FeeProposal proposal;
        ASSERT_OK(propose_month_fees(euro_rules(), head, rows.rows, proposal));
        EXPECT_TRUE(proposal.rows_full);
        EXPECT_EQ(proposal.written, 0);
        // Comparing the bytes of the whole form catches a change in any field of any row,
        // including the empty ones.
        EXPECT_EQ(std::memcmp(&rows, &before, sizeof rows), 0);
    });
}

TEST_F(WithholdingPayments, ProponiSaysSoWhenTheMonthHasNothingToPayAndLeavesTheRowsAsTheyWere) {
    // Declared outside the call because the alert is answered after it returns, and the views are
    // still read after that.
    std::shared_ptr<FormView> head, rows;
    ArchiveDesc fees;
    driver.call([&] {
        head = FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_head), {});
        rows = FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_rows), {});
        *head->form<WithholdingPaymentHeadForm>() = march_head();
        // No fee of the fixture was paid in June, so the proposal finds nothing and has to say so.
        head->form<WithholdingPaymentHeadForm>()->pmme = 6;
        rows->form<WithholdingPaymentRowsForm>()->rows[0] = row("1001", 0, 500);
        (void)propose_fees_for_payment(fees, *head, *rows);
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("non ci sono compensi"));
    driver.answer("Continua");
    EXPECT_EQ(rows->form<WithholdingPaymentRowsForm>()->rows[0].rect, Text<4>("1001"));
    EXPECT_EQ(rows->form<WithholdingPaymentRowsForm>()->rows[1].renv.get(), 0);
}

// While the second page is shown, the first exists only in the window's page buffer. The proposal
// has to look there both for fees already listed and for the first free row.
TEST_F(WithholdingPayments, ProponiOnTheSecondPageAppendsAfterTheFilledRowsOfTheFirst) {
    std::shared_ptr<FormView> head, rows;
    ArchiveDesc fees;
    WithholdingPaymentRowsRow first_page_row{};
    driver.call([&] {
        head = FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_head), {});
        rows = FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_rows), {});
        *head->form<WithholdingPaymentHeadForm>() = march_head();
        // Two pages, the second shown; the first names March's first fee in its first row.
        fees.page_row_width = fees.page_row_stride = sizeof(WithholdingPaymentRowsRow);
        fees.window.page_count = 2;
        // Pages count from 0, so 1 is the second page.
        fees.window.current_page = 1;
        fees.window.page_rows_allocated = 2 * rows_per_page;
        // The buffer is plain bytes, one row after another across both pages; zero bytes make
        // empty rows.
        fees.window.page_rows.assign(2 * rows_per_page * sizeof(WithholdingPaymentRowsRow), 0);
        WithholdingPaymentRowsForm typed{};
        // A scratch form takes the fee, so that the row copied into the buffer has just what
        // typing the number would have put there.
        ASSERT_OK(take_row_fee(march_head(), typed.rows, 0, march));
        std::memcpy(page_row(fees, 0).data(), &typed.rows[0], sizeof(WithholdingPaymentRowsRow));
        ASSERT_OK(propose_fees_for_payment(fees, *head, *rows));
        // Row 1 is on the page that is not shown, so the result is read from the buffer and not
        // from the form.
        std::memcpy(&first_page_row, page_row(fees, 1).data(), sizeof first_page_row);
    });
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(first_page_row.renv.get(), march_late) << "the row after the first page's filled one";
    for (const WithholdingPaymentRowsRow& shown : rows->form<WithholdingPaymentRowsForm>()->rows)
        EXPECT_EQ(shown.renv.get(), 0) << "March's first fee is not proposed again on the second page";
}

TEST_F(WithholdingPayments, ANewPaymentInJanuaryIsForDecemberOfTheYearBeforeAtTheTreasuryByDelegation) {
    // The clock is set before the head is filled, because the proposed month is the one before
    // today: from 12 January 2026 that is month 12 of 2025, and the year has to go back with it.
    const FixedClock clock({2026, 1, 12}, 9);
    driver.call([] {
        FormView head(*FMLoadForm(forms::withholding_payment_head), nullptr, WindowId::None, "DBPM"_cc, {});
        // Showing the record again is the event that fills in the defaults. The same call is used
        // below to show that it fills only what is still empty, as far as the month goes.
        FieldCall call{.view = head, .record = head.record(), .n = field_event::reformatted};
        ASSERT_OK(payment_head_field_proc(call));
        const WithholdingPaymentHeadForm* shown = head.form<WithholdingPaymentHeadForm>();
        EXPECT_EQ(shown->pmme.get(), 12);
        EXPECT_EQ(shown->pmac.get(), 2025);
        EXPECT_EQ(shown->pmlv.get(), static_cast<int>(WithholdingPaymentPlace::Treasury));
        EXPECT_EQ(shown->pmtv.get(), static_cast<int>(WithholdingPaymentMethod::Delegate));
        // The number shown follows the last fee number kept in the session's status.
        EXPECT_EQ(shown->pmnr.get(), session().status.last_fee.get() + 1);

        // A month typed stays when the form shows its record again.
        head.form<WithholdingPaymentHeadForm>()->pmme = 5;
        ASSERT_OK(payment_head_field_proc(call));
        EXPECT_EQ(shown->pmme.get(), 5);
    });
}

// Tax code and withholding come from the fee, so they are locked while the row names one. The
// number stays open, as the way to change or empty the row, and so does the interest, which the
// fee does not supply.
TEST_F(WithholdingPayments, OfAFilledRowOnlyTheFeeNumberAndTheInterestAreTypedAndAZeroNumberEmptiesIt) {
    driver.call([this] {
        const std::shared_ptr<FormView> rows =
            FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_rows), payment_rows_field_proc);
        WithholdingPaymentRowsForm& form = *rows->form<WithholdingPaymentRowsForm>();
        ASSERT_OK(take_row_fee(march_head(), form.rows, 0, march));
        form.rows[0].rein = {Amount(), 2.00_dec};
        struct Case {
            const char* name;
            int field; ///< from 0
            std::int16_t read_only;
        };
        // The field constants count from 1 and `open_field` from 0, hence the -1. Adding 5 reaches
        // the same field one row down, where the row is empty and the tax code may be typed.
        for (const Case& c : {Case{"its tax code", withholding_payment_rows_fields::rect - 1,
                                   static_cast<std::int16_t>(msg::payment_row_is_filled.value())},
                              Case{"its withholding", withholding_payment_rows_fields::reim - 1,
                                   static_cast<std::int16_t>(msg::payment_row_is_filled.value())},
                              Case{"its fee number", withholding_payment_rows_fields::renv - 1, 0},
                              Case{"its interest", withholding_payment_rows_fields::rein - 1, 0},
                              Case{"an empty row's tax code", 5 + withholding_payment_rows_fields::rect - 1, 0}}) {
            rows->open_field(c.field, false);
            // Zero means that the field can be edited; otherwise the code is the number of the
            // message that explains why not.
            EXPECT_EQ(rows->read_only_code(), c.read_only) << c.name;
            rows->close_field();
        }
        Int32 none = 0;
        // Stands for typing 0 as the fee number of the first row. Here `n` counts from 1, and
        // `value` is a view of `none`, which must therefore outlive the call.
        FieldCall call{.view = *rows,
                       .record = rows->record(),
                       .code = "RENV"_cc,
                       .n = withholding_payment_rows_fields::renv,
                       .value = writable_bytes_of(none)};
        ASSERT_OK(payment_rows_field_proc(call));
        EXPECT_TRUE(form.rows[0].recd.is_blank());
        EXPECT_TRUE(form.rows[0].rect.is_blank());
        EXPECT_EQ(form.rows[0].reim, AmountPair{});
        // Emptying the row clears the typed interest as well, unlike a refused number, which
        // leaves it alone.
        EXPECT_EQ(form.rows[0].rein, AmountPair{});
    });
}

/// A stored payment of March's two fees, shown in its head and rows as the payment window shows it.
class PrintedPayment : public WithholdingPayments {
protected:
    PrintedPayment() {
        driver.call([this] {
            head = FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_head), {});
            rows = FMNewFormView(WindowId::None, *FMLoadForm(forms::withholding_payment_rows), {});
            WithholdingPaymentHeadForm& shown = *head->form<WithholdingPaymentHeadForm>();
            shown = march_head();
            FeeProposal proposal;
            // The proposal fills the rows with `march` and `march_late` and sets the head total to
            // 210.00, so the stored payment below takes its figures from the forms instead of
            // repeating them.
            ASSERT_OK(
                propose_month_fees(company_rules(), shown, rows->form<WithholdingPaymentRowsForm>()->rows, proposal));
            db::Request<DBPMRecord> payment;
            payment.record.record_type = FeeRecordType::Payment;
            payment.record.month_paid = shown.pmme;
            payment.record.certificate_year = shown.pmac;
            payment.record.tax_paid_on = shown.pmdv;
            payment.record.voucher_number = shown.pmnb;
            payment.record.taxable = shown.pmim;
            for (const WithholdingPaymentRowsRow& typed : rows->form<WithholdingPaymentRowsForm>()->rows)
                if (typed.renv.get() != 0)
                    payment.rows.push_back(
                        {.fee_number = typed.renv, .withholding = typed.reim, .tax_code = typed.rect});
            // The voucher prints the company's name, and the test looks for "Rossi" in it.
            must(db::modify<TBUTRecord>(session().company_number(),
                                        [](TBUTRecord& company) { company.name = "Studio Rossi Srl"; }));
            fees.code = "DBPM"_cc;
            // The window has to point at the stored payment, since its record number is what
            // "Stampa" writes on the fees that it marks.
            fees.window.record_id = must(payment.insert());
            shown.pmnr = payment.record.head.number;
        });
    }

    // Reads the record from the database again, so that the checks see what was really saved and
    // not what the forms show.
    DBPMRecord stored(RecordId id) {
        DBPMRecord record;
        driver.call([&] { must(db::read(record, id)); });
        return record;
    }

    ArchiveDesc fees;
    std::shared_ptr<FormView> head;
    std::shared_ptr<FormView> rows;
};

// The steps follow the program's own order: the call starts the print, the print goes to disk, and
// only then comes the question whether to mark the fees. Nothing is marked before the answer.
TEST_F(PrintedPayment, StampaPrintsTheVoucherAndOnSiMarksTheFeesAndThePaymentPrinted) {
    driver.call([this] { (void)print_withholding_payment(fees, *head, *rows); });
    print_to_disk(driver, "PDF", "versamento");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("Segnare come versate"));
    driver.answer("Sì");

    // Pages and lines are flattened into one list, so the checks do not depend on where the
    // voucher places each word.
    std::vector<std::string> words;
    for (const PdfPage& page : pdf_pages(sandbox_path("versamento.pdf")))
        for (const PdfLine& line : page)
            words.insert(words.end(), line.begin(), line.end());
    // 210,00 is the sum of 160,00 and 50,00, and "duecentodieci/00" is the same total in words.
    for (const char* shown :
         {"Rossi", "Mese", "3", "2025", "1040", "1038", "160,00", "50,00", "210,00", "versato", "duecentodieci/00"})
        EXPECT_THAT(words, Contains(shown));

    EXPECT_TRUE(has(stored(fees.window.record_id).payment_flags.get(), FeePaymentFlags::Printed));
    for (const std::int32_t fee : {march, march_late}) {
        const DBPMRecord marked = stored(fee);
        // The three values come from the payment: its record number, and the day and voucher
        // number of its head.
        EXPECT_EQ(marked.payment_number.get(), static_cast<std::int32_t>(fees.window.record_id)) << fee;
        EXPECT_EQ(marked.tax_paid_on, day(2025, 4, 16)) << fee;
        EXPECT_EQ(marked.voucher_number, Text<10>("F24-0007")) << fee;
    }
    // This fee was also paid in a month of March but is not in the payment's rows, so marking must
    // go by the rows and not by the month.
    EXPECT_EQ(stored(last_year).payment_number.get(), 0);
}

// Printing and marking are separate: the file exists whatever the answer, while the payment's flag
// and the fees change only on "Sì".
TEST_F(PrintedPayment, StampaAnsweredNoPrintsTheVoucherButMarksNothing) {
    driver.call([this] { (void)print_withholding_payment(fees, *head, *rows); });
    print_to_disk(driver, "PDF", "versamento");
    ASSERT_TRUE(driver.alert());
    driver.answer("No");
    EXPECT_TRUE(std::filesystem::exists(sandbox_path("versamento.pdf")));
    EXPECT_FALSE(has(stored(fees.window.record_id).payment_flags.get(), FeePaymentFlags::Printed));
    EXPECT_EQ(stored(march).payment_number.get(), 0);
}

} // namespace
