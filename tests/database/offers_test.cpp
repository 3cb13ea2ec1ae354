// An offer as the database stores it whoever sends it: numbered by the company's counter, at most 100 rows, and its
// progressive number raising the last number of its type, which nothing else advances.
#include "database/database.h"
#include "records/orders/dbof.h"
#include "records/tables/tbtd.h"
#include "resources/orders/offers.h"
#include "tests/database/support/supplier_order_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

using supplier_order_books::march;
using supplier_order_books::set_status;

std::string books() {
    return R"(TBTD code=PR description=Preventivo kind=8 last_number=4
DBCF code=C00001 name="Cliente Alfa"
)";
}

class Offers : public testing::Test {
protected:
    TestDatabase database{books(), EngineKind::Sqlite, db::program_definition()};
};

DBRYRow offer_row(std::string_view article) {
    DBRYRow row{};
    row.article = Text<16>(article);
    row.quantity = Quantity::from_units(2, 0);
    return row;
}

db::Request<DBOFRecord> offer(std::int32_t progressive, std::size_t rows = 1) {
    db::Request<DBOFRecord> request;
    request.record.document_type = Text<2>("PR");
    request.record.progressive = progressive;
    request.record.customer = Text<6>("C00001");
    request.record.date = march(5);
    request.rows.assign(rows, offer_row("VITE"));
    return request;
}

std::int32_t last_number() {
    TBTDRecord type;
    must(db::required(db::find(type, DocumentTypeKey::by_code, Text<2>("PR"))));
    return type.last_number.get();
}

/// A new offer's number is the counter's next; a higher progressive number becomes the type's last one, a lower one
/// leaves it, and a change to a stored offer raises nothing, so that renumbering an offer by hand draws no number.
TEST_F(Offers, ANewOfferRaisesItsTypesLastNumber) {
    set_status([](SystemStatus& status) { status.last_offer = 40; });
    auto first = offer(7);
    ASSERT_OK(first.insert());
    EXPECT_EQ(first.id(), 41);
    EXPECT_EQ(last_number(), 7);

    auto lower = offer(5);
    ASSERT_OK(lower.insert());
    EXPECT_EQ(lower.id(), 42);
    EXPECT_EQ(last_number(), 7);

    db::Request<DBOFRecord> changed;
    ASSERT_OK(changed.load(first.id()));
    changed.record.progressive = 20;
    ASSERT_OK(changed.update(first.id()));
    EXPECT_EQ(last_number(), 7);

    // An offer of a type that is not there is stored and raises nothing.
    auto untyped = offer(30);
    untyped.record.document_type = Text<2>("ZZ");
    ASSERT_OK(untyped.insert());
    EXPECT_EQ(last_number(), 7);
}

TEST_F(Offers, AnOfferHoldsAtMostOneHundredRows) {
    auto full = offer(1, 100);
    ASSERT_OK(full.insert());
    auto over = offer(2, 101);
    EXPECT_EQ(over.insert(), msg::offer_too_many_rows);
    EXPECT_EQ(last_number(), 4) << "a refused offer raises nothing";
}

} // namespace
