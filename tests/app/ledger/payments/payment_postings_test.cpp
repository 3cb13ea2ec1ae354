// A run of payment orders on the books: the instalments due by transfer, a supplier suspended in the proposals, the
// payment and the bank's charges posted together, the items closed, and the books' own checks clean afterwards.
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/payments/payment_orders.h"
#include "app/ledger/procedures/balances.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/typed_entries.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Added to the preset company: the account BPM to pay from, its branch, and three suppliers with
// complete bank data. The second value of cbi_transfer_charge, 1.50, is what a transfer costs in
// the charges checked below.
constexpr std::string_view additions = R"(
DBBA code=BPM001 description="Banca Popolare di Milano" abi=05584 cab=01600 iban_country=IT
DBBA code=UNI001 description="Unicredit Forlì" abi=02008 cab=13200 iban_country=IT
DBBZ code=BPM description="BPM c/c ordinario" branch=BPM001 account_number=000000012345 sia_code=A1B2C
     check_letter=X iban_check_digits=12 bank_account=05.02.001 cbi_transfer_charge.first=3
     cbi_transfer_charge.second=1.50
DBCF code=F00001 name="Grossista Delta Srl" summary_account=6 bank=UNI001 bank_account=000000054321
     bank_check_letter=Y iban_check_digits=34
DBCF code=F00002 name="Trasporti Epsilon Sas" summary_account=6 bank=UNI001 bank_account=000000054322
     bank_check_letter=Y iban_check_digits=35
DBCF code=F00003 name="Import Zeta Spa" summary_account=6 bank=UNI001 bank_account=000000054323
     bank_check_letter=Y iban_check_digits=36
)";

// The ledger accounts, the causals, the payment term and the VAT code used below are not among the
// additions, so they have to come with the preset.
std::string company_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

// Takes cents: euro(123456) is 1234.56.
Amount euro(std::int64_t cents) { return Amount::from_units(cents, 2); }

/// A supplier's invoice, exempt from VAT, paid by transfer 30 days after its date.
RecordId purchase(std::string_view supplier, std::string_view document, std::int64_t cents) {
    TypedVat typed;
    typed.head.type = EntryType::VatDocument;
    typed.head.date = typed.head.document_date = day(3, 2);
    typed.head.causal = "FA";
    typed.head.document_number = Text<10>(document);
    typed.head.party = Text<10>(supplier);
    typed.head.payment_term = "BB30";
    VatEntryRow& row = typed.rows.emplace_back();
    row.counter_account = "20.01.001";
    row.taxable = euro(cents);
    row.vat_code = "E10";
    row.description = "Merce";
    // With an exempt VAT code there is no tax to add, so taxable amount, document total and
    // control total must all be the same.
    typed.head.taxable = euro(cents);
    typed.head.document_total = typed.head.control_total = euro(cents);
    return must(send_entry(RequestCode::Insert, typed));
}

// Returns the first item found, which is enough because the fixture makes one invoice for each
// supplier. If there is none, the scan's status tells a failed read from a missing item, and a
// blank record lets the caller's checks go on.
DBPARecord item_of(std::string_view supplier) {
    db::Scan<DBPARecord> items(OpenItemKey::by_number);
    for (const DBPARecord& item : items)
        if (item.party == supplier)
            return item;
    EXPECT_OK(items.status());
    ADD_FAILURE() << "no item of " << supplier;
    return {};
}

// The default 1 takes the items that are not suspended: once F00003 is suspended, three lines
// become two. With 2 only suspended items are asked for, and with 4 the first test collects its
// proposals.
PaymentSelection transfers_by(std::string_view bank, std::uint32_t states = 1) {
    PaymentSelection selection;
    selection.mode = PaymentTypeMode::OnlyType;
    selection.kind = PaymentKind::BankTransfer;
    selection.states = states;
    selection.company_bank = Text<6>(bank);
    selection.entry_date = day(4, 30);
    selection.cbi_file = selection.entries = true;
    return selection;
}

// The selection fills the terms and the due items, and the second call makes the lines out of
// them, so the order is fixed. Everything is read anew at each call, which lets a test ask again
// after a posting and see what is still due.
std::vector<PaymentDueLine> lines_of(const PaymentSelection& selection) {
    PaymentTerms terms;
    DueList dues;
    std::vector<PaymentDueLine> lines;
    EXPECT_OK(select_payment_items(company_rules(), selection, terms, dues));
    EXPECT_OK(collect_payment_lines(dues, selection, terms, lines));
    return lines;
}

PaymentTransfers transfers_of(const std::vector<PaymentDueLine>& lines) {
    std::vector<PaymentLine> printed;
    for (const PaymentDueLine& due : lines)
        printed.push_back(due.line);
    return group_payment_transfers(printed, true);
}

// The rows run parallel to the result: rows[i] belongs to the entry at i. That holds only if the
// caller passes an empty vector, since it is added to and never cleared.
std::vector<DBPNRecord> entries_of(std::string_view causal, std::vector<std::vector<DBRNRow>>& rows) {
    std::vector<DBPNRecord> found;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries)
        if (entry.causal == causal) {
            found.push_back(entry);
            // The id is that of the record the scan stands on, so the rows have to be read inside
            // the loop.
            EXPECT_OK(db::read_rows(rows.emplace_back(), entries.id()));
        }
    EXPECT_OK(entries.status());
    return found;
}

/// The balances, the automatic open items and the exposure, as the books' own checks find them.
void expect_books_clean() {
    // Each check is looked at twice: its result must be 0, and the names it reported must be none.
    // The second comparison is there for its message, which shows the cards or items concerned.
    std::vector<std::string> cards;
    EXPECT_EQ(rebuild_balances(company_rules(), {.differs =
                                                     [&](const BalanceDifference& card) {
                                                         cards.emplace_back(card.code);
                                                         return true;
                                                     }}),
              0);
    EXPECT_EQ(cards, std::vector<std::string>());
    std::vector<std::string> missing;
    EXPECT_EQ(find_missing_automatic_open_items([&](std::string_view line) {
                  missing.emplace_back(line);
                  return true;
              }),
              0);
    EXPECT_EQ(missing, std::vector<std::string>());
    std::string exposure;
    EXPECT_EQ(rebuild_cf_exposure(exposure), 0);
    EXPECT_EQ(exposure, "");
}

// Each test starts with three unpaid invoices of 1234.56, 100.00 and 50.00, one for each supplier.
// The company must be open before the first entry is sent, hence its place in the initializer
// list.
class PaymentPostings : public testing::Test {
protected:
    PaymentPostings() : company(company_template()) {
        purchase("F00001", "101", 123456);
        purchase("F00002", "202", 10000);
        purchase("F00003", "303", 5000);
    }

    TestCompany company;
};

TEST_F(PaymentPostings, ASuspendedSupplierWaitsWhileThePaymentAndItsChargesCloseTheOthers) {
    // All three are proposed; the third is suspended, in its item and in the entry that made it.
    std::vector<PaymentProposal> proposals;
    {
        PaymentTerms terms;
        DueList dues;
        ASSERT_OK(select_payment_items(company_rules(), transfers_by("BPM", 4), terms, dues));
        ASSERT_OK(collect_payment_proposals(dues, transfers_by("BPM", 4), proposals));
    }
    ASSERT_EQ(proposals.size(), 3u);
    EXPECT_EQ(proposals[2].supplier.trimmed(), "F00003");
    EXPECT_EQ(proposals[2].amount.second, euro(5000));
    proposals[2].chosen = PaymentState::Suspended;
    std::vector<std::string> locked;
    // The window's gauge hears every proposal walked, not only the one written.
    std::vector<int> walked;
    // The result counts the proposals written. All three are walked, but only the third has a
    // state other than the one it had, so it is 1.
    EXPECT_EQ(write_payment_states(proposals, locked, [&](int n) { walked.push_back(n); }), ErrorCode(1));
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(locked.empty());
    const DBPARecord suspended = item_of("F00003");
    EXPECT_EQ(suspended.payment_state.get(), PaymentState::Suspended);
    // The state is kept in two places, the open item and the journal entry that made it, and the
    // two must agree.
    DBPNRecord invoice;
    ASSERT_OK(db::read(invoice, suspended.journal_entry.get()));
    EXPECT_EQ(invoice.payment_state.get(), PaymentState::Suspended);

    const PaymentSelection selection = transfers_by("BPM");
    const std::vector<PaymentDueLine> lines = lines_of(selection);
    ASSERT_EQ(lines.size(), 2u);
    const PaymentTransfers transfers = transfers_of(lines);
    ASSERT_EQ(transfers.entries.size(), 2u);
    EXPECT_EQ(transfers.entries[0].amount, euro(123456));
    // The transfers are the same ones that a CBI file would carry, so what the bank is told and
    // what the books say come from one grouping.
    ASSERT_OK(post_payment_orders(company_rules(), session().fixed_data, selection, transfers));

    std::vector<std::vector<DBRNRow>> payment_rows, charge_rows;
    const std::vector<DBPNRecord> payments = entries_of("PAG", payment_rows);
    ASSERT_EQ(payments.size(), 1u);
    // One entry pays both suppliers: a row for each of them and a third that credits the bank with
    // the sum, 1234.56 + 100.00 = 1334.56.
    ASSERT_EQ(payment_rows[0].size(), 3u);
    EXPECT_EQ(payment_rows[0][2].credit.trimmed(), "05.02.001");
    EXPECT_EQ(payment_rows[0][2].credit_amount, euro(133456));
    const std::vector<DBPNRecord> charges = entries_of("SPB", charge_rows);
    ASSERT_EQ(charges.size(), 1u);
    ASSERT_EQ(charge_rows[0].size(), 1u);
    EXPECT_EQ(charge_rows[0][0].debit.trimmed(), "26.01.002");
    // Two transfers at 1.50 each make 3.00, posted in one row of an entry of their own.
    EXPECT_EQ(charge_rows[0][0].credit_amount, euro(300));

    for (const char* paid : {"F00001", "F00002"})
        EXPECT_TRUE(item_of(paid).balance.second.is_zero()) << paid;
    // The comparison leaves out the sign, as only the size of the open amount matters here.
    EXPECT_EQ(item_of("F00003").balance.second.abs(), euro(5000));
    // Nothing is left to pay: two items are closed, and the third is still open but suspended,
    // which this selection does not take.
    EXPECT_TRUE(lines_of(selection).empty());
    expect_books_clean();
}

// The charges go to an account that the entry cannot be posted on, while the payment itself has
// nothing wrong with it. Both stand or fall together: no PAG entry may remain, and the three items
// must still be due afterwards.
TEST_F(PaymentPostings, APaymentWhoseChargesAreRefusedIsNotPostedEither) {
    company.change([](CompanyFixedData& fixed) { fixed.bank_fees_account = "99.99.999"; });
    const PaymentSelection selection = transfers_by("BPM");
    const PaymentTransfers transfers = transfers_of(lines_of(selection));
    ASSERT_EQ(transfers.entries.size(), 3u);
    EXPECT_TRUE(post_payment_orders(company_rules(), session().fixed_data, selection, transfers).failed());
    std::vector<std::vector<DBRNRow>> rows;
    EXPECT_TRUE(entries_of("PAG", rows).empty());
    EXPECT_EQ(lines_of(selection).size(), 3u);
    expect_books_clean();
}

// Each case changes one thing in a selection that would otherwise take all three items. The ends
// of a range belong to it: the items fall due on 1 April, so from 1 April takes three and to 31
// March none. Likewise a start at F00002 takes F00002 and F00003. A reversed range is not turned
// round.
TEST_F(PaymentPostings, TheSelectionTakesTheDatesCodesTermAndTypeAskedAndAReversedRangeTakesNothing) {
    struct Case {
        const char* what;
        std::function<void(PaymentSelection&)> narrow;
        std::size_t lines;
    };
    const Case cases[] = {
        {"everything by transfer", [](PaymentSelection&) {}, 3},
        {"due from the day", [](PaymentSelection& s) { s.from = day(4, 1); }, 3},
        {"due before the day", [](PaymentSelection& s) { s.to = day(3, 31); }, 0},
        {"reversed dates", [](PaymentSelection& s) { s.from = day(5, 1), s.to = day(4, 1); }, 0},
        {"from a code", [](PaymentSelection& s) { s.from_code = "F00002"; }, 2},
        {"reversed codes", [](PaymentSelection& s) { s.from_code = "F00003", s.to_code = "F00001"; }, 0},
        {"another term", [](PaymentSelection& s) { s.payment_term = "RD"; }, 0},
        {"another type", [](PaymentSelection& s) { s.kind = PaymentKind::BankReceipt; }, 0},
        {"every type but another",
         [](PaymentSelection& s) { s.kind = PaymentKind::BankReceipt, s.mode = PaymentTypeMode::ExceptType; }, 3},
        {"suspended only", [](PaymentSelection& s) { s.states = 2; }, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no change carries over to the next one.
        PaymentSelection selection = transfers_by("BPM");
        c.narrow(selection);
        EXPECT_EQ(lines_of(selection).size(), c.lines) << c.what;
    }
}

// The lock is on the journal entry, not on the open item. Since both must carry the same state, an
// entry that cannot be changed has to keep its item unchanged too.
TEST_F(PaymentPostings, AnItemWhoseEntryAnotherWorkstationHoldsIsNamedAndLeftAsItIs) {
    std::vector<PaymentProposal> proposals;
    PaymentTerms terms;
    DueList dues;
    ASSERT_OK(select_payment_items(company_rules(), transfers_by("BPM"), terms, dues));
    ASSERT_OK(collect_payment_proposals(dues, transfers_by("BPM"), proposals));
    ASSERT_EQ(proposals.size(), 3u);
    for (PaymentProposal& proposal : proposals)
        proposal.chosen = PaymentState::Suspended;

    const std::int32_t held_entry = item_of("F00002").journal_entry.get();
    DBPNRecord before;
    ASSERT_OK(db::read(before, held_entry));
    OtherWorkstation other(company.database);
    std::unique_ptr<db::RecordLock> held;
    // The lock is taken inside the other workstation's session, as one of our own would not stand
    // for a colleague's. The pointer lets it live on after this call, until the last line gives it
    // back in the same session.
    other.run([&] { held = std::make_unique<db::RecordLock>(DBPNRecord::archive_code, held_entry); });
    ASSERT_OK(held->status());

    std::vector<std::string> locked;
    // Three proposals change and one is held, so two are written: a locked entry does not stop the
    // ones after it. The held one is named by supplier and document number.
    EXPECT_EQ(write_payment_states(proposals, locked), ErrorCode(2));
    EXPECT_EQ(locked, std::vector<std::string>{"F00002 202"});
    EXPECT_EQ(item_of("F00001").payment_state.get(), PaymentState::Suspended);
    EXPECT_EQ(item_of("F00002").payment_state.get(), PaymentState::Normal);
    DBPNRecord entry;
    ASSERT_OK(db::read(entry, held_entry));
    // Compared with the state read before the attempt, which shows that the entry was not touched.
    EXPECT_EQ(entry.payment_state.get(), before.payment_state.get());
    other.run([&] { held.reset(); });
}

} // namespace
