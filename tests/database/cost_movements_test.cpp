// What the database keeps true of the cost-centre movements: every row carries its movement's date, so that the
// reports find the rows of an account and a centre in date order.
#include "database/database.h"
#include "records/ledger/cost_centres.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

namespace {

using namespace journal_books;
using Movement = db::Request<DBMCRecord>;

// The date is left at zero, so the dates that the test reads back come from the store and not from
// the sender.
DBRBRow row(std::string_view centre, std::string_view account, std::string_view figure) {
    DBRBRow made{};
    made.cost_centre = Text<16>(centre);
    made.account = Text<10>(account);
    made.amount = amount(figure);
    return made;
}

class CostMovements : public testing::Test {
protected:
    TestDatabase database{books_template()};
};

TEST_F(CostMovements, EveryRowTakesItsMovementsDateAlsoWhenTheDateChanges) {
    Movement movement;
    movement.record.date = day(10, 2);
    movement.rows = {row("SEDE", "0701001", "-600.00"), row("FILIALE", "0701001", "-50.00")};
    must(movement.insert());
    // The earlier movement is stored second, so rows found in date order cannot owe that order to
    // their insertion.
    Movement earlier;
    earlier.record.date = day(5, 1);
    earlier.rows = {row("SEDE", "0701001", "-10.00")};
    must(earlier.insert());

    std::vector<std::pair<std::string, DayNumber>> found;
    // The key is given only as far as the centre: the date orders what it finds, and the FILIALE
    // row of the same account stays out.
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_account, Text<10>("0701001"), Text<16>("SEDE"));
    for (const DBRBRow& stored : rows)
        found.emplace_back(std::string(stored.cost_centre.trimmed()), stored.date);
    must(rows.status());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, DayNumber>>{{"SEDE", day(5, 1)}, {"SEDE", day(10, 2)}}));

    // Only the head's date changes in the request; its rows are sent again untouched, and both
    // must come back with the new date.
    movement.record.date = day(20, 3);
    must(movement.update());
    std::vector<DBRBRow> stored;
    must(db::read_rows(stored, movement.record.head.number.get()));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].date, day(20, 3));
    EXPECT_EQ(stored[1].date, day(20, 3));
}

} // namespace
