// What a stored journal entry moves: cards and control accounts, VAT-list totals, open items and exposure, deferred
// VAT and the automatic collection; and how an update or a deletion takes it back.
#include "database/company_templates.h"
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/journal_postings.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/processes.h"
#include "tests/database/support/test_database.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <map>
#include <random>

namespace {

using namespace journal_books;

// Takes the customer off an entry and keeps its rows in balance: the entry comes by value, the
// party of each row is cleared, and a debit on C00001 moves to an account, 03.01.003. It looks for
// C00001 alone, so a sale to another customer would keep its debit.
Entry without_party(Entry entry) {
    for (DBRNRow& row : entry.rows) {
        row.party = Text<6>();
        if (row.debit == "C00001")
            row.debit = "03.01.003";
    }
    return entry;
}

// Turns an entry into a settlement of 10.00 of the deferred VAT that the given record holds. The
// id is not looked up here, so a caller can pass one that names no record, such as 999, and see
// the posting refuse it.
Entry settling(Entry entry, RecordId deferral) {
    entry.record.vat_handling = VatHandling::DeferredSettlement;
    entry.record.deferred_vat = deferral;
    entry.record.vat = amount("10.00");
    return entry;
}

// Applied around settling(), this overwrites the handling that settling() has set, because the
// outer call runs last. The deferral's id and the 10.00 of VAT stay in the entry.
Entry with_handling(Entry entry, VatHandling handling) {
    entry.record.vat_handling = handling;
    return entry;
}

// Asks for an automatic collection with the given causal. The code is not checked here, so "ZZ" or
// an invoice causal reaches the posting as it is.
Entry with_collection(Entry entry, std::string_view causal) {
    entry.record.collection_causal = Text<4>(causal);
    return entry;
}

// Members are built in the order they are declared: the clock is fixed first, the books are made
// under it, and the starting figures are read from those books. Moving `start` above `database`
// would read figures before there are any books.
class JournalPostings : public testing::Test {
protected:
    // Every day of the year of the books has passed.
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{books_template()};
    // The baseline that a test compares with once it has deleted what it stored. It covers the
    // cards' figures, so the removal of items and deferrals is checked apart, by counting their
    // records.
    const std::map<std::string, std::string> start = figures();
};

// Follows one sale and a part payment through each place they move, then takes them back in
// reverse. The sale is 1,000.00 + 220.00 = 1,220.00 on the customer, and the revenue and VAT
// accounts share the same sum in credit.
TEST_F(JournalPostings, AnInvoiceAndItsCollectionMoveCardsItemAndExposure) {
    const RecordId invoice = must(sale("C00001", "1000.00", "220.00", "15", day(10, 3)).insert());

    EXPECT_EQ(debit_of("C00001"), amount("1220.00"));
    EXPECT_EQ(debit_of("03.01.001"), amount("1220.00")); // the control account
    EXPECT_EQ(credit_of("30.01.001"), amount("1000.00"));
    EXPECT_EQ(credit_of("13.01.001"), amount("220.00"));
    const DBCFRecord customer = party("C00001");
    // Slot 0 is the current fiscal year and slot 1 the previous one. The balance here must agree
    // with the debit read above, since nothing has been credited to the customer yet.
    EXPECT_EQ(customer.totals[0].latest.balance, amount("1220.00"));
    EXPECT_EQ(customer.vat_lists[0].latest.taxable[1], amount("1000.00"));
    EXPECT_EQ(customer.vat_lists[0].latest.vat[1], amount("220.00"));
    EXPECT_EQ(customer.open_items_balance.second, amount("1220.00"));

    const auto [item_id, item] = open_item("C00001", "15");
    // The item points back to the entry that made it. This link is what lets a later update or
    // deletion of the invoice find its item.
    EXPECT_EQ(item.record.journal_entry.get(), invoice);
    EXPECT_EQ(item.record.total.second, amount("1220.00"));
    EXPECT_EQ(item.record.taxable.second, amount("1000.00"));
    EXPECT_EQ(item.record.vat.second, amount("220.00"));
    EXPECT_EQ(item.record.balance.second, amount("1220.00"));

    // 1,220.00 - 500.00 = 720.00 must show in four places at once: the item, the customer's
    // exposure, the customer's card and the control account. A posting that missed one of them
    // would leave the books disagreeing.
    const RecordId collection = must(receipt("C00001", "500.00", "15", day(20, 3)).insert());
    EXPECT_EQ(open_item("C00001", "15").second.record.balance.second, amount("720.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("720.00"));
    EXPECT_EQ(balance_of("C00001"), amount("720.00"));
    EXPECT_EQ(balance_of("03.01.001"), amount("720.00"));

    // The item holds the collection's row, so the invoice cannot take it away.
    EXPECT_EQ(QRMAskDelete(DBPNRecord::archive_code, invoice), msg::linked_record_has_other_rows);
    // The question asked before a deletion and the deletion itself must give the same answer. The
    // item cannot be deleted directly either, because the journal made it.
    EXPECT_EQ(db::remove<DBPNRecord>(invoice), msg::linked_record_has_other_rows);
    EXPECT_EQ(db::remove<DBPARecord>(item_id), msg::record_made_by_journal);
    EXPECT_EQ(balance_of("C00001"), amount("720.00"));

    // The collection goes first: its row on the item is what blocked the invoice a moment ago.
    // With that row gone, deleting the invoice takes the item along.
    ASSERT_OK(db::remove<DBPNRecord>(collection));
    ASSERT_OK(db::remove<DBPNRecord>(invoice));
    EXPECT_EQ(figures(), start);
    EXPECT_EQ(db::count(DBPARecord::archive_code), 0);
}

// An update takes back the stored amounts and posts the new ones, but the item keeps its number
// and the rows that other entries put on it.
TEST_F(JournalPostings, AnUpdateTakesBackWhatWasStoredAndKeepsTheItemAndOthersRows) {
    auto invoice = sale("C00001", "1000.00", "220.00", "15", day(10, 3));
    must(invoice.insert());
    const RecordId collection = must(receipt("C00001", "500.00", "15", day(20, 3)).insert());
    const RecordId item_id = open_item("C00001", "15").first;

    // The new total is 2,000.00 + 440.00 = 2,440.00, and with the 500.00 already collected the
    // item is left with 1,940.00. Adding the new invoice to the old one instead of replacing it
    // would give a debit of 3,660.00.
    set_sale_amounts(invoice, "2000.00", "440.00");
    ASSERT_OK(invoice.update());
    const auto [same_id, item] = open_item("C00001", "15");
    EXPECT_EQ(same_id, item_id);
    EXPECT_EQ(item.record.total.second, amount("2440.00"));
    EXPECT_EQ(item.record.balance.second, amount("1940.00"));
    ASSERT_EQ(item.rows.size(), 1u);
    EXPECT_EQ(item.rows[0].journal_entry.get(), collection);
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("1940.00"));
    EXPECT_EQ(debit_of("C00001"), amount("2440.00"));
    EXPECT_EQ(party("C00001").vat_lists[0].latest.taxable[1], amount("2000.00"));

    // Another document number would take the item, with the collection on it, to another key.
    auto moved = invoice;
    // `moved` is a copy, so `invoice` still carries number 15 and can be deleted normally at the
    // end.
    moved.record.document_number = "16";
    EXPECT_EQ(moved.check_update(), msg::linked_record_has_other_rows);
    EXPECT_EQ(moved.update(), msg::linked_record_has_other_rows);
    // The refused update must leave the item under its old number with its balance untouched.
    EXPECT_EQ(open_item("C00001", "15").second.record.balance.second, amount("1940.00"));

    ASSERT_OK(db::remove<DBPNRecord>(collection));
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(figures(), start);
}

// With no collection on the item, the customer may change. The old customer and its control
// account go back to zero, while the new customer gets the balance, the exposure and the VAT-list
// totals.
TEST_F(JournalPostings, AnUpdateToAnotherCustomerMovesEverythingToIt) {
    auto invoice = sale("C00001", "1000.00", "220.00", "15", day(10, 3));
    must(invoice.insert());
    const RecordId item_id = open_item("C00001", "15").first;

    set_sale_party(invoice, "C00002");
    ASSERT_OK(invoice.update());
    EXPECT_EQ(balance_of("C00001"), Amount());
    EXPECT_EQ(balance_of("03.01.001"), Amount());
    EXPECT_EQ(balance_of("C00002"), amount("1220.00"));
    EXPECT_EQ(balance_of("03.01.002"), amount("1220.00")); // C00002's control account is the second
    EXPECT_EQ(party("C00001").open_items_balance.second, Amount());
    EXPECT_EQ(party("C00001").vat_lists[0].latest.taxable[1], Amount());
    EXPECT_EQ(party("C00002").open_items_balance.second, amount("1220.00"));
    EXPECT_EQ(party("C00002").vat_lists[0].latest.taxable[1], amount("1000.00"));
    // The item has moved to the other customer's key but is the same record, not one deleted and
    // made again.
    EXPECT_EQ(open_item("C00002", "15").first, item_id);

    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(figures(), start);
}

TEST_F(JournalPostings, ASuppliersInvoiceIsOwedToItAndAPaymentLowersIt) {
    const RecordId invoice = must(purchase("F00001", "100.00", "22.00", "A7", day(5, 3)).insert());
    EXPECT_EQ(credit_of("F00001"), amount("122.00"));
    EXPECT_EQ(balance_of("12.01.001"), amount("-122.00"));
    EXPECT_EQ(debit_of("20.01.001"), amount("100.00"));
    EXPECT_EQ(debit_of("04.01.001"), amount("22.00"));
    const DBCFRecord supplier = party("F00001");
    EXPECT_EQ(supplier.vat_lists[0].latest.taxable[1], amount("100.00"));
    EXPECT_EQ(supplier.vat_lists[0].latest.documents[1], 1); // the first VAT row counts the document
    EXPECT_EQ(supplier.open_items_balance.second, amount("122.00"));
    EXPECT_EQ(open_item("F00001", "A7").second.record.total.second, amount("122.00"));

    const RecordId payment = must(receipt("F00001", "50.00", "A7", day(6, 3), "PAG").insert());
    // 122.00 - 50.00 = 72.00. The payment debits the supplier, yet it lowers the item just as a
    // customer's credit does on a sale.
    EXPECT_EQ(open_item("F00001", "A7").second.record.balance.second, amount("72.00"));
    EXPECT_EQ(party("F00001").open_items_balance.second, amount("72.00"));
    ASSERT_OK(db::remove<DBPNRecord>(payment));
    ASSERT_OK(db::remove<DBPNRecord>(invoice));
    EXPECT_EQ(figures(), start);
}

// The note is a sale with negative amounts. Its customer row names the invoice's item, so it
// lowers that item by 122.00, from 1,220.00 to 1,098.00, and makes none of its own.
TEST_F(JournalPostings, ACreditNoteStoredNegativeLowersTheInvoicesItem) {
    must(sale("C00001", "1000.00", "220.00", "15", day(10, 3)).insert());
    auto note = sale("C00001", "-100.00", "-22.00", "N1", day(15, 3), "NV");
    // A row names an item by a two-digit year followed by the document number. The year is that of
    // the invoice's date, not a number taken from the note itself.
    note.rows[0].open_item = Text<12>(std::string(short_year_of(day(10, 3)).view()) + "15");
    must(note.insert());
    const auto [item_id, item] = open_item("C00001", "15");
    EXPECT_EQ(item.record.balance.second, amount("1098.00"));
    ASSERT_EQ(item.rows.size(), 1u);
    EXPECT_EQ(item.rows[0].amount.second, amount("122.00")); // a "-" row
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("1098.00"));
    // The note's taxable is added with its sign: 1,000.00 - 100.00 = 900.00.
    EXPECT_EQ(party("C00001").vat_lists[0].latest.taxable[1], amount("900.00"));
    EXPECT_EQ(balance_of("C00001"), amount("1098.00"));
    // Taking the note back removes its row from the item and restores the full 1,220.00, though
    // the item belongs to another entry.
    ASSERT_OK(db::remove<DBPNRecord>(note.id()));
    EXPECT_EQ(open_item("C00001", "15").second.record.balance.second, amount("1220.00"));
}

TEST_F(JournalPostings, ASplitPaymentSaleLeavesAnItemOfTheTaxableAndCountsItsVatRowOnce) {
    auto invoice = sale("C00001", "1000.00", "220.00", "40", day(10, 3), "FV", VatHandling::SplitPayment);
    invoice.record.flags |= EntryFlags::SplitPayment;
    // The customer is charged the taxable only: the VAT goes from the split account to the VAT account.
    invoice.rows.erase(invoice.rows.begin());
    // Erasing the customer's row has shifted the others: row 0 is now the revenue row and row 1
    // the VAT row. The customer becomes the debit side of the revenue row, so that row balances at
    // 1,000.00.
    invoice.rows[0].debit = "C00001";
    invoice.rows[0].debit_amount = amount("1000.00");
    invoice.rows[1].debit = "13.01.005";
    invoice.rows[1].debit_amount = amount("220.00");
    must(invoice.insert());
    // The item takes the 1,000.00 that the customer owes and not the document's 1,220.00.
    EXPECT_EQ(open_item("C00001", "40").second.record.total.second, amount("1000.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("1000.00"));
    EXPECT_EQ(balance_of("C00001"), amount("1000.00"));
    EXPECT_EQ(balance_of("13.01.005"), amount("220.00"));
    // The VAT lists still get both figures, 1,000.00 and 220.00, although the VAT was never
    // charged to the customer. Seeing 1,000.00 here also shows that the VAT row was counted once.
    EXPECT_EQ(party("C00001").vat_lists[0].latest.taxable[1], amount("1000.00"));
    EXPECT_EQ(party("C00001").vat_lists[0].latest.vat[1], amount("220.00"));
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(figures(), start);
}

TEST_F(JournalPostings, AnEuPurchaseOwesTheSupplierItsTaxableAndGivesTheIntegrationCustomerNoItem) {
    // Cost T / supplier T, then EU VAT ΣV / integration customer ΣV; its integration sale brings C99001 back.
    auto invoice = purchase("F00001", "1000.00", "220.00", "E1", day(5, 3));
    // The type and the flags are set together, because purchase() has filled them for an ordinary
    // invoice of type 2.
    invoice.record.type = EntryType::EuDocument;
    invoice.record.flags = EntryFlags::VatDocument | EntryFlags::EuDocument;
    invoice.rows.erase(invoice.rows.begin());
    // The supplier's own row is erased, so the cost row now carries the supplier in credit for
    // 1,000.00. The VAT row below sets the 220.00 against the integration customer.
    invoice.rows[0].credit = "F00001";
    invoice.rows[0].credit_amount = amount("1000.00");
    invoice.rows[1].debit = "04.01.002";
    invoice.rows[1].credit = "C99001";
    invoice.rows[1].credit_amount = amount("220.00");
    must(invoice.insert());
    auto integration = sale("C99001", "1000.00", "220.00", "E1", day(5, 3), "FVCE");
    // Row 0 of this sale debits C99001 with 1,220.00. Crediting the taxable row to C99001 as well,
    // instead of to revenue, gives 1,000.00 + 220.00 = 1,220.00 in credit over the two entries,
    // and the card closes at zero.
    integration.rows[1].credit = "C99001";
    must(integration.insert());

    EXPECT_EQ(balance_of("F00001"), amount("-1000.00"));
    EXPECT_EQ(open_item("F00001", "E1").second.record.total.second, amount("1000.00"));
    EXPECT_EQ(balance_of("C99001"), Amount());
    EXPECT_EQ(balance_of("04.01.002"), amount("220.00"));
    // The VAT is in debit on the EU account and in credit on the sales account by the same 220.00,
    // so the two entries together leave no VAT balance.
    EXPECT_EQ(balance_of("13.01.001"), amount("-220.00"));
    // One item for two documents: the supplier's. Neither the purchase nor the integration sale
    // opened one for C99001.
    EXPECT_EQ(db::count(DBPARecord::archive_code), 1);
}

TEST_F(JournalPostings, AGeneralEntryMakesOneItemForEachCustomer) {
    // C00001 appears in two rows that are not next to each other, so its item must gather 100.00 +
    // 10.00 = 110.00. With the 40.00 of C00002 the debits make the 150.00 credited in the last
    // row.
    auto entry = general("APA", day(2, 1),
                         {{"C00001", "100.00", "#", ""},
                          {"C00002", "40.00", "#", ""},
                          {"C00001", "10.00", "#", ""},
                          {"#", "", "10.01.001", "150.00"}});
    // The items are kept under the party and this number, so the same X1 can serve both customers.
    entry.record.document_number = "X1";
    must(entry.insert());
    for (const auto& [code, total] : {std::pair{"C00001", "110.00"}, {"C00002", "40.00"}}) {
        const auto item = open_item(code, "X1").second.record;
        EXPECT_EQ(item.total.second, amount(total)) << code;
        // The entry has no VAT, so an item's taxable equals its total.
        EXPECT_EQ(item.taxable.second, amount(total)) << code;
        EXPECT_EQ(party(code).open_items_balance.second, amount(total)) << code;
    }
    ASSERT_OK(db::remove<DBPNRecord>(entry.id()));
    EXPECT_EQ(db::count(DBPARecord::archive_code), 0);
}

TEST_F(JournalPostings, AnItemWithPresetDueDatesTakesTheEntrysTableWhenItAddsUp) {
    // Builds the same sale of 1,220.00 with two typed due dates. The amounts go into the second of
    // each pair of amounts, the one that the other checks on items read too.
    const auto with_table = [](std::string_view document, std::string_view first, std::string_view second) {
        auto invoice = sale("C00001", "1000.00", "220.00", document, day(10, 3));
        invoice.record.payment_term = "PRE";
        invoice.record.instalments[0] = {day(10, 4), {{}, amount(first)}};
        invoice.record.instalments[1] = {day(10, 6), {{}, amount(second)}};
        return invoice;
    };
    must(with_table("31", "610.00", "610.00").insert());
    const DBPARecord typed = open_item("C00001", "31").second.record;
    EXPECT_EQ(typed.due_date_source.get(), DueDateSource::Preset);
    EXPECT_EQ(typed.instalments[0].due, day(10, 4));
    EXPECT_EQ(typed.instalments[1].amount.second, amount("610.00"));
    // 610.00 + 610.00 = 1,220.00, so the typed table is taken as it stands, and the slots after
    // the second stay empty.
    EXPECT_FALSE(typed.instalments[2].due.is_set());

    // A table that does not give the document's total is replaced by the term's.
    must(with_table("32", "500.00", "500.00").insert());
    const DBPARecord built = open_item("C00001", "32").second.record;
    // 500.00 + 500.00 = 1,000.00 falls short of 1,220.00. The instalments that replace the table
    // may be of any number, so the sum runs over the slots that have a due date.
    Amount sum;
    for (const InstalmentEntry& instalment : built.instalments)
        if (instalment.due.is_set())
            must(DNAdd(ScaleRule::Larger, Rounding::Cut, instalment.amount.second, sum));
    EXPECT_EQ(sum, amount("1220.00"));
    // The sum alone would also be right if the posting had kept the first 500.00 and put the
    // difference elsewhere. This shows that the typed table was dropped.
    EXPECT_NE(built.instalments[0].amount.second, amount("500.00"));
}

// Once the link is cleared the item no longer follows its invoice: it is not updated, not deleted,
// and not replaced by a second one.
TEST_F(JournalPostings, AnUnlinkedItemIsLeftAloneAndNotMadeAgain) {
    auto invoice = sale("C00001", "1000.00", "220.00", "15", day(10, 3));
    must(invoice.insert());
    const RecordId item_id = open_item("C00001", "15").first;
    unlink_open_item(item_id);

    set_sale_amounts(invoice, "2000.00", "440.00");
    ASSERT_OK(invoice.update());
    EXPECT_EQ(db::count(DBPARecord::archive_code), 1);
    // The invoice is now worth 2,440.00, but the item still shows the 1,220.00 it had when it was
    // unlinked.
    EXPECT_EQ(open_item("C00001", "15").second.record.total.second, amount("1220.00"));
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(open_item("C00001", "15").first, item_id);
    EXPECT_EQ(balance_of("C00001"), Amount());
    // The exposure is that of the items and not of the journal: the card's balance is back to zero
    // while the item left behind still counts for 1,220.00. For this reason the figures are not
    // compared with the starting ones here.
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("1220.00"));
}

TEST_F(JournalPostings, APreviousYearEntryMovesThePreviousYearsSlots) {
    auto invoice = sale("C00001", "100.00", "22.00", "7", day(10, 3));
    // The order matters. The sale is dated and moved back a year before the new year is opened.
    // Afterwards `day` would already name the previous year, and going back once more would land a
    // year too early.
    to_previous_year(invoice);
    open_year_before_vat_is_settled();
    must(invoice.insert());
    const DBCFRecord customer = party("C00001");
    // The whole 122.00 must land in slot 1, on the customer as on the accounts, and leave slot 0
    // at zero.
    EXPECT_EQ(customer.totals[0].latest.debit, Amount());
    EXPECT_EQ(customer.totals[1].latest.debit, amount("122.00"));
    EXPECT_EQ(account("03.01.001").totals[1].latest.debit, amount("122.00"));
    EXPECT_EQ(account("30.01.001").totals[1].latest.credit, amount("100.00"));
    EXPECT_EQ(account("30.01.001").totals[0].latest.credit, Amount());
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(figures(), start);
}

TEST_F(JournalPostings, APreviousYearDocumentsCollectionIsOfThePreviousYear) {
    auto invoice = sale("C00001", "100.00", "22.00", "7", day(10, 3));
    invoice.record.collection_causal = "INC";
    to_previous_year(invoice);
    open_year_before_vat_is_settled();
    must(invoice.insert());
    // The link to the collection is read from the stored invoice, since the posting made that
    // entry.
    DBPNRecord parent;
    must(db::read(parent, invoice.id()));
    db::Request<DBPNRecord> collection;
    ASSERT_OK(collection.load(parent.linked_entry.get()));
    EXPECT_EQ(collection.record.year.get(), EntryYear::Previous);
    ASSERT_EQ(collection.rows.size(), 1u);
    // The previous year is marked in three places that must agree: the year of the entry, the flag
    // of the row and the year mark of the row. For a document of the current year the row has the
    // General flag alone and a mark of 0.
    EXPECT_EQ(collection.rows[0].flags.get(), EntryRowFlags::General | EntryRowFlags::PreviousYear);
    EXPECT_EQ(collection.rows[0].year_mark.get(), 1);
}

// An opening entry moves two things on the cards it names: the slots of the year, as other entries
// do, and the separate opening amount. The debits of 300.00 and 200.00 match the 500.00 in credit.
TEST_F(JournalPostings, TheOpeningEntryAlsoMovesTheCardsOwnOpeningAmount) {
    const RecordId opening = must(
        general("APE", day(1, 1),
                {{"05.01.001", "300.00", "#", ""}, {"C00001", "200.00", "#", ""}, {"#", "", "10.01.001", "500.00"}})
            .insert());
    EXPECT_EQ(account("05.01.001").openings[0].opening, amount("300.00"));
    // Openings carry a sign: an amount in debit is positive and one in credit negative.
    EXPECT_EQ(account("10.01.001").openings[0].opening, amount("-500.00"));
    EXPECT_EQ(party("C00001").openings[0].opening, amount("200.00"));
    EXPECT_EQ(account("03.01.001").openings[0].opening, Amount()); // not the control account's
    // The control account follows the customer's 200.00 in its slots. Its opening stays at zero
    // because no row names the account itself.
    EXPECT_EQ(debit_of("03.01.001"), amount("200.00"));
    ASSERT_OK(db::remove<DBPNRecord>(opening));
    EXPECT_EQ(figures(), start);
}

// The invoice makes a deferral record of 220.00, and each settling entry lowers its balance by the
// VAT that the entry states. The causals matter: FVD makes the record and IND settles it.
TEST_F(JournalPostings, ADeferredInvoiceAndASettlingCollectionLeaveTheVatBalance) {
    auto invoice = sale("C00001", "1000.00", "220.00", "21", day(10, 3), "FVD", VatHandling::Deferred);
    must(invoice.insert());
    DBFDRecord deferral;
    const RecordId deferral_id = must(db::required(db::find(deferral, DeferredVatKey::by_journal_entry, invoice.id())));
    EXPECT_EQ(deferral.vat.second, amount("220.00"));
    EXPECT_EQ(deferral.balance.second, amount("220.00"));
    EXPECT_EQ(deferral.taxable.second, amount("1000.00"));
    EXPECT_EQ(deferral.kind.get(), DeferralKind::Deferred);
    EXPECT_EQ(deferral.party, "C00001");

    auto collection = receipt("C00001", "610.00", "21", day(20, 3), "IND");
    collection.record.vat_handling = VatHandling::DeferredSettlement;
    collection.record.deferred_vat = deferral_id;
    // The VAT settled is what the entry says and is not worked out from the money: 610.00 is half
    // of the invoice, yet 100.00 is settled and 220.00 - 100.00 = 120.00 remains.
    collection.record.vat = amount("100.00");
    must(collection.insert());
    EXPECT_EQ(deferral_balance(deferral_id), amount("120.00"));
    // A save by hand that does not send the collection's row keeps it, and the balance with it.
    db::Request<DBFDRecord> by_hand;
    ASSERT_OK(by_hand.load(deferral_id));
    by_hand.rows.clear();
    ASSERT_OK(by_hand.update());
    EXPECT_EQ(deferral_balance(deferral_id), amount("120.00"));

    // While the collection's row is on the deferral the invoice cannot go, and the deferral cannot
    // be deleted directly at any time, because the journal made it.
    EXPECT_EQ(db::remove<DBPNRecord>(invoice.id()), msg::linked_record_has_other_rows);
    EXPECT_EQ(db::remove<DBFDRecord>(deferral_id), msg::record_made_by_journal);
    // The update first gives back the old 100.00 and then takes 50.00, so the balance goes from
    // 120.00 to 170.00. Subtracting the new amount alone would leave 70.00.
    collection.record.vat = amount("50.00");
    ASSERT_OK(collection.update());
    EXPECT_EQ(deferral_balance(deferral_id), amount("170.00"));
    ASSERT_OK(db::remove<DBPNRecord>(collection.id()));
    EXPECT_EQ(deferral_balance(deferral_id), amount("220.00"));
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    // The deferral disappears with the invoice that made it, after the collection has returned its
    // VAT.
    EXPECT_EQ(db::count(DBFDRecord::archive_code), 0);
    EXPECT_EQ(figures(), start);
}

TEST_F(JournalPostings, ADocumentWithACollectionCausalIsSettledByAnEntryOfItsOwn) {
    auto invoice = sale("C00001", "1000.00", "220.00", "15", day(10, 3));
    invoice.record.collection_causal = "INC";
    must(invoice.insert());
    DBPNRecord parent;
    must(db::read(parent, invoice.id()));
    ASSERT_NE(parent.linked_entry.get(), 0);
    db::Request<DBPNRecord> collection;
    ASSERT_OK(collection.load(parent.linked_entry.get()));
    // The link runs both ways: the invoice names its collection and the collection names the
    // invoice. The ByProcedure flag marks the entry as one that users may not change or delete on
    // its own.
    EXPECT_EQ(collection.record.linked_entry.get(), invoice.id());
    EXPECT_TRUE(has(collection.record.flags.get(), EntryFlags::ByProcedure));
    ASSERT_EQ(collection.rows.size(), 1u);
    EXPECT_EQ(collection.rows[0].debit, "05.01.001");
    EXPECT_EQ(collection.rows[0].credit, "C00001");
    EXPECT_EQ(collection.rows[0].date, day(10, 3));
    EXPECT_EQ(collection.rows[0].flags.get(), EntryRowFlags::General);
    EXPECT_EQ(collection.rows[0].year_mark.get(), 0);
    // The collection pays the whole document, so the item still exists but its balance is zero,
    // and the 1,220.00 sits on the collection account.
    EXPECT_EQ(open_item("C00001", "15").second.record.balance.second, Amount());
    EXPECT_EQ(balance_of("C00001"), Amount());
    EXPECT_EQ(debit_of("05.01.001"), amount("1220.00"));
    // It changes only with its document.
    EXPECT_EQ(collection.check_update(), msg::entry_made_by_procedure);
    EXPECT_EQ(collection.update(), msg::entry_made_by_procedure);
    EXPECT_EQ(db::remove<DBPNRecord>(collection.id()), msg::entry_made_by_procedure);

    // An update makes it again for the new amount, under its old number; a deletion takes both away.
    set_sale_amounts(invoice, "500.00", "110.00");
    ASSERT_OK(invoice.update());
    must(db::read(parent, invoice.id()));
    EXPECT_EQ(parent.linked_entry.get(), collection.id());
    // 500.00 + 110.00 = 610.00 in total, not 1,220.00 + 610.00: the first collection was taken
    // back before the new one was posted. The count of two entries confirms that no old one stayed
    // behind.
    EXPECT_EQ(debit_of("05.01.001"), amount("610.00"));
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 2);
    // Its own collection's row does not keep the item from taking the new document number.
    invoice.record.document_number = "17";
    // In the earlier case a collection entered by a user blocked a new document number. Here the
    // row on the item comes from the invoice's own collection, which is made again with it, so the
    // change is allowed.
    EXPECT_EQ(invoice.check_update(), ok);
    ASSERT_OK(invoice.update());
    EXPECT_EQ(open_item("C00001", "17").second.record.total.second, amount("610.00"));
    EXPECT_EQ(open_item("C00001", "17").second.record.balance.second, Amount());
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 0);
    EXPECT_EQ(figures(), start);
}

TEST_F(JournalPostings, WhatCannotBePostedIsRefusedAndChangesNothing) {
    // Stores the one entry that the cases refer to: document 15 of C00001 with its item. The
    // refusals below are then measured against these figures.
    must(sale("C00001", "100.00", "22.00", "15", day(10, 3)).insert());
    const auto before = figures();
    // Each request has one reason to be refused, paired with the code expected. In the last, every
    // single amount fits, but two rows of the largest amount on the same accounts overflow when
    // they are added.
    const std::pair<db::Request<DBPNRecord>, ErrorCode> refused[] = {
        {sale("C00001", "100.00", "22.00", "15", day(11, 3)), msg::open_item_exists},
        {receipt("C00001", "50.00", "99", day(12, 3)), msg::open_item_missing},
        {without_party(sale("C00001", "100.00", "22.00", "16", day(11, 3))), msg::vat_document_without_party},
        {general("APA", day(11, 3), {{"05.01.001", "50.00", "30.01.001", "50.00"}}), msg::open_item_exists},
        {settling(receipt("C00001", "50.00", "15", day(12, 3), "IND"), 999), msg::deferred_vat_missing},
        // Sent with the VAT handling of another causal: the causal's counts.
        {with_handling(settling(receipt("C00001", "50.00", "15", day(12, 3), "IND"), 999), VatHandling::Immediate),
         msg::deferred_vat_missing},
        {receipt("C00009", "50.00", "15", day(12, 3)), msg::code_not_found},
        // The automatic collection needs a general causal of its own.
        {with_collection(sale("C00001", "100.00", "22.00", "16", day(11, 3)), "ZZ"), msg::causal_does_not_fit_form},
        {with_collection(sale("C00001", "100.00", "22.00", "16", day(11, 3)), "FV"), msg::causal_does_not_fit_form},
        {general("GIR", day(12, 3),
                 {{"05.01.001", "max", "30.01.001", "max"}, {"05.01.001", "max", "30.01.001", "max"}}),
         msg::amount_overflow},
    };
    // The check that comes before storing refuses them as well.
    for (auto [request, expected] : refused) {
        // The loop works on copies of the requests. Both calls must give the same code, so that a
        // user hears before storing exactly what the store would say.
        EXPECT_EQ(request.check_insert(), expected);
        EXPECT_EQ(request.insert(), expected);
    }
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 1);
    SystemStatus status;
    must(db::read(status, db::current_company()));
    // A refused entry uses up no numbers: the counters of entries and of items still stand at 1,
    // from the sale stored first.
    EXPECT_EQ(status.last_journal_entry.get(), 1);
    EXPECT_EQ(status.last_open_item.get(), 1);

    // Done after the loop, because it changes the books for whatever follows. Number 16 is free
    // and the sale is otherwise acceptable, so the missing account is the reason that remains.
    set_fixed_code(&CompanyFixedData::collection_account, "");
    auto invoice = sale("C00001", "100.00", "22.00", "16", day(10, 3));
    invoice.record.collection_causal = "INC";
    EXPECT_EQ(invoice.check_insert(), msg::fixed_account_missing);
    EXPECT_EQ(invoice.insert(), msg::fixed_account_missing);
    EXPECT_EQ(figures(), before);
}

TEST_F(JournalPostings, TheItemsThatRowsNameAreCheckedWhereThePostingMovesThem) {
    // Up to the last take-over of open items an entry moves none, so an item it names need not exist.
    must(db::modify<SystemStatus>(db::current_company(),
                                  [](SystemStatus& status) { status.open_items_taken_over = day(31, 3); }));
    // 12 March falls before the take-over of 31 March, so the missing item 99 does not matter and
    // the entry is stored without touching any item.
    auto before_take_over = receipt("C00001", "50.00", "99", day(12, 3));
    EXPECT_EQ(before_take_over.check_insert(), ok);
    ASSERT_OK(before_take_over.insert());
    EXPECT_EQ(db::count(DBPARecord::archive_code), 0);

    // After it, a customer's row that names no item is refused as the posting would, before the amounts are weighed.
    auto unnamed = receipt("C00001", "50.00", "99", day(12, 4));
    unnamed.rows[0].open_item = Text<12>();
    // The row now has two faults: it names no item, and its debit of 40.00 does not match the
    // credit of 50.00. The expected code shows which check comes first.
    unnamed.rows[0].debit_amount = amount("40.00");
    EXPECT_EQ(unnamed.check_insert(), msg::open_item_missing);
    EXPECT_EQ(unnamed.insert(), msg::open_item_missing);
}

TEST_F(JournalPostings, AnItemThatExistsIsToldBeforeAProtocolInUse) {
    must(sale("C00001", "100.00", "22.00", "15", day(10, 3)).insert());
    auto second = sale("C00001", "100.00", "22.00", "16", day(11, 3));
    must(second.insert());
    second.record.document_number = "15";
    // Number 15 and protocol 1 both belong to the first sale, so this update breaks two rules at
    // once and the item's is the one reported. Going back to number 16 leaves the protocol as the
    // sole conflict.
    second.record.protocol = 1;
    EXPECT_EQ(second.check_update(), msg::open_item_exists);
    EXPECT_EQ(second.update(), msg::open_item_exists);
    second.record.document_number = "16";
    EXPECT_EQ(second.update(), msg::protocol_in_use);
}

TEST_F(JournalPostings, ASalesNumberThatAnotherCustomersInvoiceHoldsIsAWarningThatStoresNothingWrong) {
    must(sale("C00001", "100.00", "22.00", "15", day(10, 3)).insert());
    must(purchase("F00001", "100.00", "22.00", "16", day(10, 3)).insert());
    // The invoice that holds the number does not warn of itself.
    Entry first;
    must(first.load(1));
    EXPECT_EQ(first.check_update(), ok);
    const std::pair<Entry, ErrorCode> cases[] = {
        {sale("C00002", "100.00", "22.00", "15", day(11, 3)), msg::document_number_in_use},
        {sale("C00002", "100.00", "22.00", "17", day(11, 3)), ok},
        // The purchases' register has numbers of its own, and a supplier's numbers are the supplier's.
        {sale("C00002", "100.00", "22.00", "16", day(11, 3)), ok},
        {purchase("F00001", "50.00", "11.00", "15", day(11, 3)), ok},
    };
    // The cases are stored one after another in the same books, so the first one really puts a
    // second number 15 there. The final check relies on that.
    for (auto [request, expected] : cases) {
        EXPECT_EQ(request.check_insert(), expected) << request.record.document_number.view();
        // A warning does not stop the store: the user chose to go on.
        const ErrorCode stored = request.insert();
        // Whether a code counts as success is asked instead of comparing it with `ok`, so a store
        // that returns a warning passes.
        EXPECT_TRUE(stored.succeeded()) << request.record.document_number.view();
    }
    // The entry that holds it is found to be named, and once another customer's invoice holds it too, the first warns.
    std::optional<DBPNRecord> holder;
    // The search is made for a party with no invoice and for 20 March, not the 10 March of the
    // sale, so neither the customer nor the exact day has to match for the number to count as
    // held.
    ASSERT_OK(db::find_sales_number_holder(
        {.vat_register = "V1", .document_day = day(20, 3), .document_number = "15", .party = "C00009"}, holder));
    ASSERT_TRUE(holder.has_value());
    // Two sales hold number 15 by now, entry 1 and the one stored in the loop; the first is the
    // one named.
    EXPECT_EQ(holder->head.number.get(), 1);
    // Credit notes may be numbered apart from the invoices.
    ASSERT_OK(db::find_sales_number_holder({.vat_register = "V1",
                                            .document_day = day(20, 3),
                                            .document_number = "15",
                                            .party = "C00009",
                                            .is_credit_note = true},
                                           holder));
    // `holder` still had entry 1 from the search before, so this also shows that a search without
    // a match empties it.
    EXPECT_FALSE(holder.has_value());
    EXPECT_EQ(first.check_update(), msg::document_number_in_use);
}

TEST_F(JournalPostings, TheQuestionBeforeADeletionRefusesWhatTakingTheEntryBackWould) {
    const RecordId invoice = must(sale("C00001", "100.00", "22.00", "15", day(10, 3)).insert());
    must(db::modify<CompanyFixedData>(db::current_company(),
                                      [](CompanyFixedData& fixed) { fixed.customer_accounts[0] = Text<10>(); }));
    // Read after the control account's code is cleared, so the comparison below measures the
    // refused deletion and nothing else.
    const auto before = figures();
    // Taking the entry back must move the control account again, and its code is now empty. The
    // question has to find this out beforehand, and the deletion must not stop halfway.
    EXPECT_EQ(QRMAskDelete(DBPNRecord::archive_code, invoice), msg::fixed_account_missing);
    EXPECT_EQ(db::remove<DBPNRecord>(invoice), msg::fixed_account_missing);
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 1);
}

TEST_F(JournalPostings, AnItemWrittenByHandKeepsItsTotalsAndTheRowsOfTheJournal) {
    must(sale("C00001", "1000.00", "220.00", "15", day(10, 3)).insert());
    auto collection = receipt("C00001", "500.00", "15", day(20, 3));
    must(collection.insert());

    // A window that read the item before the collection, and sends one row of its own.
    db::Request<DBPARecord> item;
    ASSERT_OK(item.load(open_item("C00001", "15").first));
    // The request now sends no journal row and a balance of zero. The store must put back the
    // collection's row and work out the balance itself.
    item.rows.clear();
    DBRPRow& charge = item.rows.emplace_back();
    charge.date = day(25, 3);
    charge.amount.second = amount("30.00"); // no causal: a "+" row
    item.record.balance = {};
    ASSERT_OK(item.update());
    const auto stored = open_item("C00001", "15").second;
    EXPECT_EQ(stored.rows.size(), 2u);
    // 1,220.00 - 500.00 + 30.00 = 750.00, from the journal's row and the row typed by hand. The
    // exposure follows the item.
    EXPECT_EQ(stored.record.balance.second, amount("750.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("750.00"));

    // A window that read the collection's row before another workstation changed the collection keeps what the
    // journal posted, not its own copy, beside the row its user adds.
    db::Request<DBPARecord> stale;
    ASSERT_OK(stale.load(open_item("C00001", "15").first));
    // Both sides change together, so the collection stays balanced. `stale` still holds its copy
    // of the row at 500.00.
    collection.rows[0].debit_amount = collection.rows[0].credit_amount = amount("300.00");
    ASSERT_OK(collection.update());
    DBRPRow& fee = stale.rows.emplace_back();
    fee.date = day(26, 3);
    fee.amount.second = amount("10.00");
    ASSERT_OK(stale.update());
    const auto kept = open_item("C00001", "15").second;
    ASSERT_EQ(kept.rows.size(), 3u);
    // 1,220.00 - 300.00 + 30.00 + 10.00 = 960.00. Had the stale copy of the collection's row been
    // written back, the result would be 760.00.
    EXPECT_EQ(kept.record.balance.second, amount("960.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("960.00"));
    EXPECT_EQ(balance_of("C00001"), amount("920.00")); // the journal: 1,220.00 less 300.00

    // An item with no journal entry behind it: its total is 80.00 + 20.00 = 100.00 and enters the
    // customer's exposure. Unlike an item made by the journal, it can be deleted directly.
    db::Request<DBPARecord> manual;
    manual.record.party = "C00002";
    manual.record.year = "25";
    manual.record.document_number = "M1";
    manual.record.taxable.second = amount("80.00");
    manual.record.vat.second = amount("20.00");
    const RecordId manual_id = must(manual.insert());
    EXPECT_EQ(party("C00002").open_items_balance.second, amount("100.00"));
    // A card that open items or journal rows name stays, even with no figures of its own.
    EXPECT_EQ(db::remove<DBCFRecord>(party("C00002").head.number.get()), msg::card_in_journal);
    ASSERT_OK(db::remove<DBPARecord>(manual_id));
    EXPECT_EQ(party("C00002").open_items_balance.second, Amount());

    // Deferred VAT entered by hand: its balance is the VAT less that of its rows.
    db::Request<DBFDRecord> deferral;
    deferral.record.party = "C00002";
    deferral.record.vat.second = amount("220.00");
    // 220.00 - 100.00 - 50.00 = 70.00, worked out by the store, since the request sets no balance.
    deferral.rows.resize(2);
    deferral.rows[0].due_date = day(1, 4);
    deferral.rows[0].vat.second = amount("100.00");
    deferral.rows[1].due_date = day(1, 5);
    deferral.rows[1].vat.second = amount("50.00");
    EXPECT_EQ(deferral_balance(must(deferral.insert())), amount("70.00"));

    // An amount that is no decimal is refused, in the head as in a row, and moves no exposure.
    const auto spoil = [](Amount& amount) { writable_bytes_of(amount)[0] = 0x42; };
    // The copy comes from an item that was accepted before, under a new number, so the spoiled
    // amount is the one thing that can make it fail.
    db::Request<DBPARecord> malformed = manual;
    malformed.record.document_number = "M2";
    spoil(malformed.record.taxable.second);
    EXPECT_EQ(malformed.insert(), ER_BAD_CALL);
    malformed = manual;
    malformed.record.document_number = "M3";
    // The damage is in the other amount of the pair, in a row, so a check limited to the second
    // amounts or to the head would let it pass.
    spoil(malformed.rows.emplace_back().amount.first);
    malformed.rows.back().date = day(1, 4);
    EXPECT_EQ(malformed.insert(), ER_BAD_CALL);
    EXPECT_EQ(party("C00002").open_items_balance.second, Amount());
    db::Request<DBFDRecord> malformed_deferral = deferral;
    spoil(malformed_deferral.rows[1].vat.second);
    EXPECT_EQ(malformed_deferral.update(), ER_BAD_CALL);
    // The deferral is already stored here, so a refused update must leave the old rows and their
    // 70.00 as they were.
    EXPECT_EQ(deferral_balance(deferral.id()), amount("70.00"));
}

// The same books as above, but made on the engine given as parameter, so that each case below runs
// once on SQLite and once on PostgreSQL.
class JournalMix : public testing::TestWithParam<EngineKind> {
protected:
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{books_template(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, JournalMix, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         [](const auto& engine) { return engine.param == EngineKind::Sqlite ? "Sqlite" : "Postgres"; });

TEST_P(JournalMix, AfterAnyMixOfWorkFromTwoWorkstationsEveryFigureIsTheSumOfTheRows) {
    // The seed is fixed, so the same sequence of choices comes back in every run and a failure can
    // be repeated.
    std::mt19937 random(20260314);
    // Gives a number from 0 to count - 1. The count must not be zero, since it is the divisor; the
    // callers make sure that their lists are not empty.
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    const char* customers[] = {"C00001", "C00002", "C00003"};
    std::vector<RecordId> entries;
    int documents = 0;
    // The new fiscal year is open while the previous one is still the VAT year, so that documents go to both.
    const DayNumber first_day = day(1, 1);
    // Names days of the fiscal year that was current before the new year was opened. `day` cannot
    // be used after that call, because it then names days of the year before.
    const auto on = [&](int day_of_month, int month) {
        return day_from_calendar({calendar_date(first_day).year, month, day_of_month}).value();
    };
    open_year_before_vat_is_settled();
    // Two workstations take turns on the same books.
    OtherWorkstation other(database);
    // One random piece of work, run in turn by either workstation on the same list of entries. Of
    // ten outcomes four store a sale, three a collection, two an update and one a deletion; with
    // no entries yet it always stores a sale.
    const auto work = [&] {
        const int action = pick(10);
        if (action < 4 || entries.empty()) {
            const std::string taxable = std::to_string(100 + pick(900)) + ".00";
            const std::string document = std::to_string(++documents);
            const bool deferred = pick(4) == 0;
            // Days stop at 28 so that they exist in every month. The VAT is given as zero and
            // filled in just below at 22%: a taxable of 100.00 gets 22.00.
            auto invoice = sale(customers[pick(3)], taxable, "0.00", document, on(1 + pick(28), 1 + pick(12)),
                                deferred ? "FVD" : "FV", deferred ? VatHandling::Deferred : VatHandling::Immediate);
            fill_vat(invoice);
            if (pick(5) == 0)
                to_previous_year(invoice);
            entries.push_back(must(invoice.insert()));
        } else if (action < 7) {
            db::Scan<DBPARecord> items(OpenItemKey::by_number);
            std::vector<DBPARecord> open;
            for (const DBPARecord& item : items)
                open.push_back(item);
            ASSERT_OK(items.status());
            // Right after a deletion there may be entries but no items. Going on would ask pick()
            // for a number out of zero.
            if (open.empty())
                return;
            const DBPARecord& item = open[pick(static_cast<int>(open.size()))];
            // The amount is not limited to what the item still has open, so repeated collections
            // may take a balance below zero. The sums must hold there too.
            const std::string paid = std::to_string(1 + pick(300)) + ".00";
            const ErrorCode stored =
                receipt(std::string(item.party.view()), paid, std::string(item.document_number.trimmed()),
                        on(1 + pick(28), 1 + pick(12)), "INC", item.year)
                    .insert();
            ASSERT_OK(stored);
            entries.push_back(stored.value());
        } else if (action < 9) {
            db::Request<DBPNRecord> entry;
            const RecordId id = entries[pick(static_cast<int>(entries.size()))];
            ASSERT_OK(entry.load(id));
            // Collections are general entries here and are multiplied by 1 to 3; a sale changes
            // either its customer or its amounts.
            if (entry.record.type.get() == EntryType::General)
                scale_general(entry, 1 + pick(3));
            else if (pick(2) == 0)
                set_sale_party(entry, customers[pick(3)]);
            else {
                set_sale_amounts(entry, std::to_string(50 + pick(900)) + ".00", "0.00");
                fill_vat(entry);
            }
            // A sale whose item holds a collection cannot move to another customer, so that
            // refusal is expected. Any other failure is an error, and a refused update must leave
            // no trace in the final sums.
            const ErrorCode updated = entry.update();
            EXPECT_TRUE(updated.succeeded() || updated == msg::linked_record_has_other_rows) << updated.value();
        } else {
            const std::size_t index = static_cast<std::size_t>(pick(static_cast<int>(entries.size())));
            const ErrorCode removed = db::remove<DBPNRecord>(entries[index]);
            // An entry leaves the list once it is really deleted. One that was refused is still in
            // the books and can be picked again.
            if (removed.succeeded())
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
            else
                EXPECT_EQ(removed, msg::linked_record_has_other_rows);
        }
    };
    // A failed ASSERT inside `work` leaves that lambda alone, so the loop has to look for fatal
    // failures itself.
    for (int step = 0; step < 300 && !HasFatalFailure(); ++step) {
        if (step % 2 == 0)
            work();
        else
            other.run(work);
    }
    // Guards against an empty success: with few entries or items left, the comparison of sums
    // below would prove little.
    EXPECT_GT(db::count(DBPNRecord::archive_code), 60);
    EXPECT_GT(db::count(DBPARecord::archive_code), 20);
    // Compares what the postings kept up to date step by step with what the rows give when added
    // up from nothing. One amount forgotten or counted twice in any step shows here.
    EXPECT_EQ(stored_sums(), sums_of_rows());
}

/// A workstation killed while it stores, changes and deletes invoices that make an item, a deferred-VAT record and an
/// automatic collection leaves each entry with all that it moves, or with none of it.
/// What the writer of the killed workstation tells for each document: its insert, its update and its end.
constexpr int steps_per_document = 4;

TEST_P(JournalMix, AWorkstationKilledWhileItPostsLeavesEachEntryWholeOrAbsent) {
    const bool is_on_file = GetParam() == EngineKind::Sqlite;
    std::mt19937 random(20260315);
    int documents = 0;
    for (int round = 0; round < 12 && !HasFatalFailure(); ++round) {
        // For books kept in a file this process closes its own session before the writer starts,
        // and logs in again after the kill.
        if (is_on_file)
            QRMLogout();
        // The writer stores documents until it is killed: its loop has no end of its own. It opens
        // its own connection and reports 0 once it is ready to work.
        Child writer([&](Child& self) {
            db::Connection own(db::program_definition());
            must(own.open(database.location));
            self.report(0);
            for (int document = documents + 1;; ++document) {
                // The number of a document decides its shape. Even numbers are deferred, multiples
                // of three go to C00002, and those that leave 1 when divided by four are deleted
                // again. Number 6 is deferred and for C00002; number 5 is immediate and gets
                // deleted.
                const bool deferred = document % 2 == 0;
                auto invoice = sale(document % 3 == 0 ? "C00002" : "C00001", "100.00", "22.00",
                                    std::to_string(document), day(1 + document % 28, 3), deferred ? "FVD" : "FV",
                                    deferred ? VatHandling::Deferred : VatHandling::Immediate);
                invoice.record.collection_causal = "INC";
                must(invoice.insert());
                // A report is sent after its step is stored and carries the document as well:
                // document 3 sends 13, 14 and 15, and each of them divided by 4 gives 3 again.
                self.report(steps_per_document * document + 1);
                set_sale_amounts(invoice, "200.00", "44.00");
                must(invoice.update());
                self.report(steps_per_document * document + 2);
                if (document % 4 == 1)
                    must(db::remove<DBPNRecord>(invoice.id()));
                self.report(steps_per_document * document + 3);
            }
        });
        ASSERT_EQ(writer.next_report(), 0);
        // The kill comes while it works, however slow the machine: after its first document, in the middle of a
        // random step of a later one (its insert, its update or its removal).
        const auto document_of = [](int step) { return step / steps_per_document; };
        // Reads 4 to 19 reports. A document sends three, so even the smallest count means that the
        // first document is finished and a second one has been stored.
        for (auto steps = steps_per_document + random() % (4 * steps_per_document); steps > 0; --steps) {
            // No report means that the writer ended by itself, through a failure of its own, and
            // then there is nothing left to kill.
            const std::optional<int> step = writer.next_report();
            ASSERT_TRUE(step) << "round " << round;
            documents = std::max(documents, document_of(*step));
        }
        writer.kill();
        // Reports sent before the kill may still be waiting to be read. They are needed to know
        // the last document told, so that the next round does not use its number again.
        while (const auto done = writer.next_report())
            documents = std::max(documents, document_of(*done));
        // Documents past the last one told may be there or not; their numbers are not used again.
        documents += 2;

        if (is_on_file)
            database.log_in();
        // Stays open until the end of the round, so the sums, links and counts below are read
        // within one transaction.
        const db::Transaction still;
        ASSERT_EQ(stored_sums(), sums_of_rows()) << "round " << round;
        int invoices = 0, collections = 0;
        db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
        for (const DBPNRecord& entry : entries) {
            DBPNRecord linked;
            // Each entry left must have its partner, and the partner must point back. An invoice
            // stored without its collection, or a collection that outlived its invoice, fails
            // here.
            ASSERT_OK(db::read(linked, entry.linked_entry.get())) << "entry " << entry.head.number.get();
            EXPECT_EQ(linked.linked_entry.get(), entry.head.number.get());
            // The automatic collections are general entries and the sales are not, so the type
            // tells them apart.
            ++(entry.type.get() == EntryType::General ? collections : invoices);
        }
        ASSERT_OK(entries.status());
        EXPECT_EQ(invoices, collections);
        // The books are not emptied between rounds, so this counts the invoices of all rounds so
        // far: one item for each, none missing and none left over from a deleted one.
        EXPECT_EQ(db::count(DBPARecord::archive_code), invoices);
        int deferrals = 0;
        db::Scan<DBFDRecord> records(DeferredVatKey::by_number);
        for (const DBFDRecord& record : records) {
            DBPNRecord invoice;
            EXPECT_OK(db::read(invoice, record.journal_entry.get()));
            // An invoice has 22.00 of VAT before its update and 44.00 after it. If the kill fell
            // between the entry and its deferral, one would show the old amount and the other the
            // new.
            EXPECT_EQ(record.vat.second, invoice.vat);
            ++deferrals;
        }
        ASSERT_OK(records.status());
        // Documents with odd numbers make no deferral, so there may be fewer deferrals than
        // invoices but never more.
        EXPECT_LE(deferrals, invoices);
    }
    // Every round stored at least one document before it was killed.
    EXPECT_GE(documents, 12);
}

} // namespace
