// The cost-centre movement that an entry of the journal window carries: stored with the entry, put in place of the
// one it had (keeping its number) when the entry changes, taken away when no row is allocated any more or the entry
// is deleted; and an entry sent without one, as a procedure or an import sends it, leaves its movement alone.
#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/entry_cost_movements.h"
#include "database/posting/ledger/journal_posting.h"
#include "records/ledger/cost_centres.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

namespace {

using namespace journal_books;

DBRBRow share(std::string_view centre, std::string_view figure, int journal_row = 2) {
    DBRBRow made{};
    made.cost_centre = Text<16>(centre);
    made.account = Text<10>("07.01.001");
    made.amount = amount(figure);
    made.journal_row = static_cast<std::int16_t>(journal_row);
    made.journal_side = 1;
    return made;
}

db::RequestOptions carrying(std::vector<DBRBRow> rows, db::RequestOptions options = {}) {
    db::WholeCostMovement movement;
    movement.record.causal = Text<4>("FA");
    movement.rows = std::move(rows);
    db::carry_entry_cost_movement(options, movement);
    return options;
}

/// Centre and amount of each row of the entry's movement, with the movement's number; 0 and none without one.
std::pair<std::int32_t, std::vector<std::string>> movement_of(std::int32_t entry) {
    db::WholeCostMovement movement;
    if (must(db::find_entry_cost_movement(entry, &movement)) == 0)
        return {0, {}};
    std::vector<std::string> rows;
    for (const DBRBRow& row : movement.rows) {
        EXPECT_EQ(row.journal_entry.get(), entry);
        rows.push_back(std::string(row.cost_centre.trimmed()) + " " + DNToText(row.amount));
    }
    EXPECT_EQ(movement.record.journal_entry.get(), entry);
    return {movement.record.head.number.get(), rows};
}

class EntryCostMovements : public testing::Test {
protected:
    TestDatabase database{books_template()};
};

TEST_F(EntryCostMovements, FollowTheEntryThroughItsChangesAndItsDeletion) {
    auto invoice = purchase("F00001", "100.00", "22.00", "A7", day(5, 3));
    invoice.options = carrying({share("SEDE", "-33.33"), share("FILIALE", "-33.33"), share("MAGAZZINO", "-33.34")});
    ASSERT_OK(invoice.check_insert());
    EXPECT_EQ(db::count(DBMCRecord::archive_code), 0) << "a check stores nothing";
    must(invoice.insert());
    const std::int32_t entry = invoice.record.head.number.get();

    auto [number, rows] = movement_of(entry);
    EXPECT_NE(number, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"SEDE -33,33", "FILIALE -33,33", "MAGAZZINO -33,34"}));
    db::WholeCostMovement stored;
    ASSERT_NE(must(db::find_entry_cost_movement(entry, &stored)), 0);
    EXPECT_EQ(stored.record.date, invoice.record.date) << "the head follows the entry as stored";
    EXPECT_EQ(stored.record.protocol.get(), invoice.record.protocol.get());

    // Changed to one centre, the entry keeps one movement, of the same number.
    invoice.options = carrying({share("SEDE", "-200.00")});
    ASSERT_OK(invoice.update());
    EXPECT_EQ(movement_of(entry), std::pair(number, std::vector<std::string>{"SEDE -200,00"}));
    EXPECT_EQ(db::count(DBMCRecord::archive_code), 1);

    // Sent as a procedure sends it, without a movement: the movement stays.
    invoice.options = {};
    ASSERT_OK(invoice.update());
    EXPECT_EQ(movement_of(entry).second, std::vector<std::string>{"SEDE -200,00"});

    // No row allocated any more: no movement.
    invoice.options = carrying({});
    ASSERT_OK(invoice.update());
    EXPECT_EQ(db::count(DBMCRecord::archive_code), 0);

    invoice.options = carrying({share("SEDE", "-100.00")});
    ASSERT_OK(invoice.update());
    ASSERT_EQ(db::count(DBMCRecord::archive_code), 1);
    ASSERT_OK(db::remove<DBPNRecord>(invoice.id()));
    EXPECT_EQ(db::count(DBMCRecord::archive_code), 0) << "deleted with its entry";
    EXPECT_EQ(db::count(DBRBRow::archive_code), 0);
}

TEST_F(EntryCostMovements, AMovementKeptByAnEntrySentWithoutOneTakesTheEntrysNewDayAndProtocol) {
    auto invoice = purchase("F00001", "100.00", "22.00", "A7", day(5, 3));
    invoice.options = carrying({share("SEDE", "-60.00"), share("FILIALE", "-40.00")});
    must(invoice.insert());
    const std::int32_t entry = invoice.record.head.number.get();
    const auto before = movement_of(entry);

    // As a procedure sends it, without a movement: another day and another protocol.
    invoice.options = {};
    invoice.record.date = day(9, 3);
    for (DBRNRow& row : invoice.rows)
        row.date = day(9, 3);
    invoice.record.protocol = 7;
    ASSERT_OK(invoice.update());
    db::WholeCostMovement stored;
    ASSERT_NE(must(db::find_entry_cost_movement(entry, &stored)), 0);
    EXPECT_EQ(stored.record.date, day(9, 3));
    EXPECT_EQ(stored.record.protocol.get(), 7);
    for (const DBRBRow& row : stored.rows)
        EXPECT_EQ(row.date, day(9, 3)) << "the reports find the rows by the movement's day";
    EXPECT_EQ(movement_of(entry), before) << "with its number and its rows";
    EXPECT_EQ(db::count(DBMCRecord::archive_code), 1);
}

TEST_F(EntryCostMovements, TravelWithTheIntegrationMarkAndKeepEveryRow) {
    // An EU purchase, which brings its sale to the integration customer; its shares reach the movement, past a
    // hundred rows.
    auto invoice = purchase("F00001", "150.00", "33.00", "E8", day(6, 3));
    invoice.record.type = EntryType::EuDocument;
    invoice.record.flags = EntryFlags::VatDocument | EntryFlags::EuDocument;
    invoice.rows.erase(invoice.rows.begin());
    invoice.rows[0].credit = "F00001";
    invoice.rows[0].credit_amount = amount("150.00");
    invoice.rows[1].debit = "04.01.002";
    invoice.rows[1].credit = "C99001";
    invoice.rows[1].credit_amount = amount("33.00");
    std::vector<DBRBRow> shares;
    for (int row = 1; row <= 150; ++row)
        shares.push_back(share("SEDE", "-1.00", row));
    invoice.options = carrying(shares, db::integration_entry_marking());
    must(invoice.insert());

    EXPECT_EQ(db::count(DBPNRecord::archive_code), 2) << "the sale came with the purchase";
    const auto [number, rows] = movement_of(invoice.record.head.number.get());
    EXPECT_EQ(rows.size(), 150u);
    EXPECT_EQ(db::count(DBMCRecord::archive_code), 1) << "the sale, sent without lists, has no movement";
    EXPECT_FALSE(db::carried_entry_cost_movement(db::integration_entry_marking().extra));
}

} // namespace
