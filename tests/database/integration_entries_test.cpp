// The integration entry that an EU purchase brings: stored with the purchase in one request, or refused with it.
#include "database/posting/ledger/accounts.h"
#include "records/core/syst.h"
#include "records/ledger/dbpa.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbrv.h"
#include "resources/ledger/journal_postings.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/processes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

namespace {

using namespace journal_books;

// Each test body runs once per engine listed below, on a database built from the books_template()
// text.
class IntegrationEntries : public testing::TestWithParam<EngineKind> {
protected:
    // Members are constructed in order of declaration, so the fixed date is in place before the
    // database is built.
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{books_template(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, IntegrationEntries, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

/// As the journal window sends it: cost T / supplier T, then EU VAT ΣV / integration customer ΣV.
Entry eu_purchase() {
    auto invoice = purchase("F00001", "1000.00", "220.00", "E1", day(5, 3));
    invoice.record.type = EntryType::EuDocument;
    invoice.record.flags = EntryFlags::VatDocument | EntryFlags::EuDocument;
    // purchase() lays out supplier, cost and VAT rows in that order. Dropping the first leaves
    // cost at index 0 and VAT at index 1, which the assignments below rely on, and takes the
    // supplier's 1220.00 credit with it.
    invoice.rows.erase(invoice.rows.begin());
    invoice.rows[0].credit = "F00001";
    invoice.rows[0].credit_amount = amount("1000.00");
    invoice.rows[1].debit = "04.01.002";
    // This is the card that the extra books name as eu_customer.
    invoice.rows[1].credit = "C99001";
    invoice.rows[1].credit_amount = amount("220.00");
    invoice.options = db::integration_entry_marking();
    return invoice;
}

std::int32_t last_entry_number() {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    return status.last_journal_entry.get();
}

std::int32_t last_protocol(std::string_view vat_register) {
    TBRVRecord found;
    must(db::required(db::find(found, VatRegisterKey::by_code, Text<2>(vat_register))));
    return found.last_protocol.get();
}

TEST_P(IntegrationEntries, AnEuPurchaseIsStoredWithItsSaleToTheIntegrationCustomer) {
    auto invoice = eu_purchase();
    ASSERT_OK(invoice.check_insert());
    // The check alone must leave the journal empty.
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 0);
    const RecordId id = must(invoice.insert());

    ASSERT_EQ(db::count(DBPNRecord::archive_code), 2);
    DBPNRecord sale;
    // The sale is stored right after the purchase, so its id is the next one.
    ASSERT_OK(db::read(sale, id + 1));
    EXPECT_EQ(sale.causal, "FVCE");
    EXPECT_EQ(sale.type.get(), EntryType::EuDocument);
    EXPECT_EQ(sale.vat_register, "V1");
    EXPECT_EQ(sale.protocol.get(), 1);
    EXPECT_EQ(sale.document_number, "E1");
    EXPECT_EQ(balance_of("F00001"), amount("-1000.00"));
    // The purchase credits 220.00 to this customer, so a zero balance shows that the sale debited
    // the same 220.00.
    EXPECT_EQ(balance_of("C99001"), Amount());
    EXPECT_EQ(balance_of("04.01.002"), amount("220.00"));
    EXPECT_EQ(db::count(DBPARecord::archive_code), 1);
    EXPECT_EQ(stored_sums(), sums_of_rows());

    // A change of the purchase brings no second sale.
    invoice.record.document_date = day(4, 3);
    ASSERT_OK(invoice.update());
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 2);
}

TEST_P(IntegrationEntries, APurchaseWhoseIntegrationIsRefusedIsNotStoredAndSaysWhy) {
    TBCCRecord causal;
    const RecordId causal_id = must(db::required(db::find(causal, AccountingCausalKey::by_code, Text<4>("FVCE"))));
    ASSERT_OK(QRMKillArchFromRecID(TBCCRecord::archive_code, causal_id));
    // Taken after the causal is deleted and before the first attempt, so that any difference at
    // the end comes from the refused inserts.
    const auto start = figures();
    const std::int32_t purchases = last_protocol("A1"), sales = last_protocol("V1");

    auto invoice = eu_purchase();
    EXPECT_EQ(invoice.check_insert(), msg::integration_causal_not_in_table);
    EXPECT_EQ(invoice.insert(), msg::integration_causal_not_in_table);
    CompanyFixedData fixed;
    ASSERT_OK(db::read(fixed, db::current_company()));
    // The FVCE causal is still deleted here, yet the message changes: a blank code is reported as
    // such and not as a code absent from the table.
    fixed.eu_sale_causal = Text<4>();
    ASSERT_OK(db::put(fixed, db::current_company()));
    EXPECT_EQ(invoice.check_insert(), msg::integration_causal_missing);
    EXPECT_EQ(invoice.insert(), msg::integration_causal_missing);

    EXPECT_EQ(db::count(DBPNRecord::archive_code), 0);
    EXPECT_EQ(db::count(DBPARecord::archive_code), 0);
    EXPECT_EQ(figures(), start);
    EXPECT_EQ(last_entry_number(), 0);
    // Both registers are compared with their earlier numbers, because a refusal must not use up a
    // protocol on either side.
    EXPECT_EQ(last_protocol("A1"), purchases);
    EXPECT_EQ(last_protocol("V1"), sales);
    // Without the mark, as an import sends it, the purchase goes alone.
    invoice.options = {};
    // The sale causal is still blank and FVCE still deleted, so success here shows that an
    // unmarked purchase does not depend on them.
    EXPECT_EQ(invoice.insert(), 1);
    EXPECT_EQ(db::count(DBPNRecord::archive_code), 1);
}

} // namespace
