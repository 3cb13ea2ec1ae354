// The order check on books kept by the postings, and on the same books damaged by raw writes: what it lists, that the
// provisional check changes nothing, that the definitive one mends each order and article so that a third check
// finds nothing, and that it leaves and names an order that another workstation holds.
#include "app/orders/order_check/order_check.h"
#include "database/database.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/customer_order_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace customer_order_books;

std::string described(const OrderCheckLine& line) {
    if (line.part == OrderCheckLine::Part::Articles)
        return std::string(line.code.view()) + " " + std::string(line.article.trimmed()) + " " +
               std::to_string(DNToInteger(line.recorded)) + ">" + std::to_string(DNToInteger(line.found));
    return std::string(line.code.view()) + " " + std::to_string(line.order) + "/" + std::to_string(line.order_row) +
           " " + std::string(line.article.trimmed()) + " " + std::to_string(DNToInteger(line.recorded)) + ">" +
           std::to_string(DNToInteger(line.found)) + " mv " + std::to_string(line.movement) + "/" +
           std::to_string(line.movement_row);
}

struct Checked {
    std::vector<std::string> orders;
    std::vector<std::string> articles;
    OrderCheckFigures figures;
};

Checked check(bool definitive) {
    Checked checked;
    const OrderCheckHooks hooks{.line = [&](const OrderCheckLine& line) {
        (line.part == OrderCheckLine::Part::Orders ? checked.orders : checked.articles).push_back(described(line));
        return true;
    }};
    EXPECT_OK(check_orders(definitive, hooks, checked.figures));
    return checked;
}

RecordId movement_row_id(std::int32_t movement, int number) {
    DBRMRow row;
    return must(db::find(row, StockMovementRowKey::by_master, movement, static_cast<std::int16_t>(number)));
}

class OrderCheck : public testing::Test {
protected:
    OrderCheck() {
        // A confirmed customer order of VITE 10 and DADO 4, with a text row between; an unload of 3 VITE names its
        // first row. A confirmed supplier order of BULL 6, of which a load receives 2.
        auto order = customer_order({order_row("VITE", 10), text_row("Consegna al mattino"), order_row("DADO", 4)});
        order.record.state = OrderStateFlags::Confirmed;
        customer_ = must(order.insert());
        auto movement = unload({linked("VITE", 3, customer_, 1)});
        unload_ = must(movement.insert());
        auto purchase = supplier_order_books::supplier_order({supplier_order_books::order_row("BULL", 6)});
        purchase.record.state = OrderStateFlags::Confirmed;
        supplier_ = must(purchase.insert());
        auto received = supplier_order_books::load({supplier_order_books::linked("BULL", 2, supplier_, 1)});
        load_ = must(received.insert());
    }

    template <class Row>
    void damage_row(RecordId order, int number, const std::function<void(Row&)>& change) {
        Row row;
        const RecordId id = must(db::find(row, Row::Key::by_master, order, static_cast<std::int16_t>(number)));
        change(row);
        ASSERT_OK(db::put(row, id));
    }

    void damage_article(std::string_view code, const std::function<void(DBMGRecord&)>& change) {
        DBMGRecord record;
        const RecordId id = must(db::find(record, ArticleKey::by_code, Text<16>(code)));
        change(record);
        ASSERT_OK(db::put(record, id));
    }

    TestDatabase database{books(), EngineKind::Sqlite, definition()};
    RecordId customer_ = 0, supplier_ = 0, unload_ = 0, load_ = 0;
};

TEST_F(OrderCheck, FindsNothingInBooksKeptByThePostings) {
    const Checked checked = check(false);
    EXPECT_TRUE(checked.orders.empty()) << checked.orders.front();
    EXPECT_TRUE(checked.articles.empty()) << checked.articles.front();
    // Two orders, three rows that deliver goods and one of text, two movement rows and the articles.
    EXPECT_GT(checked.figures.records_read, 8);
}

TEST_F(OrderCheck, ListsDamagedBooksChangingNothingAndTheDefinitiveCheckMendsThem) {
    // Raw writes point the unload's row at the row of DADO, make the first row's delivered quantity 5 where its
    // movements bring 3, and put 9 in DADO's committed quantity.
    damage_row<DBRMRow>(unload_, 1, [](DBRMRow& row) { row.order_row = 3; });
    damage_row<DBRORow>(customer_, 1, [](DBRORow& row) { row.delivered = pieces(5); });
    damage_article("DADO", [](DBMGRecord& article) { article.ordered_by_customers = pieces(9); });

    const std::string order = std::to_string(customer_);
    const std::vector<std::string> expected_orders{
        "RMRO " + order + "/1  0>0 mv " + std::to_string(unload_) + "/3",
        "CLI  " + order + "/1 VITE 5>3 mv 0/0",
    };
    // VITE's committed 7 is what its row leaves once the check has corrected it: no line.
    const std::vector<std::string> expected_articles{"CLI  DADO 9>4"};
    for (const bool definitive : {false, true}) {
        SCOPED_TRACE(definitive ? "definitive" : "provisional");
        const Checked checked = check(definitive);
        EXPECT_EQ(checked.orders, expected_orders);
        EXPECT_EQ(checked.articles, expected_articles);
        EXPECT_TRUE(checked.figures.not_written.empty());
        DBRMRow link;
        ASSERT_OK(db::read(link, movement_row_id(unload_, 1)));
        const DBRORow row = row_of(customer_, 1);
        if (!definitive) {
            EXPECT_EQ(link.order_row.get(), 3) << "the provisional check writes nothing";
            EXPECT_EQ(row.delivered, pieces(5));
            EXPECT_EQ(article("DADO").ordered_by_customers, pieces(9));
            continue;
        }
        EXPECT_EQ(link.order_row.get(), 1);
        EXPECT_EQ(row.delivered, pieces(3));
        EXPECT_TRUE(has(row.flags.get(), OrderRowFlags::PartlyFulfilled));
        EXPECT_FALSE(has(row.flags.get(), OrderRowFlags::Fulfilled));
        EXPECT_EQ(article("DADO").ordered_by_customers, pieces(4));
        EXPECT_EQ(article("VITE").ordered_by_customers, pieces(7));
    }
    const Checked third = check(false);
    EXPECT_TRUE(third.orders.empty()) << third.orders.front();
    EXPECT_TRUE(third.articles.empty()) << third.articles.front();
}

TEST_F(OrderCheck, MovementsOfNoRowAndQuantitiesOfNoOpenRowAreListedAndAFulfilledOrderIsMarked) {
    // A load names row 4 of the supplier order, which has one row, with an article that none of its rows holds;
    // the supplier's row has received all but 1 that cannot be delivered; KIT1 keeps nothing and DADO is committed to
    // no supplier row.
    auto stray = supplier_order_books::load({supplier_order_books::linked("DADO", 7, 0, 0)});
    const RecordId stray_load = must(stray.insert());
    damage_row<DBRMRow>(stray_load, 1, [this](DBRMRow& row) {
        row.order = supplier_ | 0x40000000;
        row.order_row = 4;
    });
    damage_row<DBRARow>(supplier_, 1, [](DBRARow& row) {
        row.delivered = pieces(0);
        row.not_deliverable = pieces(1);
    });
    // A supplier order of text alone, which a load names too.
    auto text_only = supplier_order_books::supplier_order({supplier_order_books::text_row("Solo testo")});
    const RecordId text_order = must(text_only.insert());
    auto named = supplier_order_books::load({supplier_order_books::linked("VITE", 1, 0, 0)});
    const RecordId text_load = must(named.insert());
    damage_row<DBRMRow>(text_load, 1, [text_order](DBRMRow& row) {
        row.order = text_order | 0x40000000;
        row.order_row = 1;
    });
    damage_article("BULL", [](DBMGRecord& article) { article.ordered_from_suppliers = pieces(7); });
    damage_article("DADO", [](DBMGRecord& article) { article.ordered_from_suppliers = pieces(7); });
    damage_article("KIT1", [](DBMGRecord& article) { article.ordered_from_suppliers = pieces(3); });

    const std::string order = std::to_string(supplier_);
    const std::vector<std::string> expected_orders{
        "FOR  " + order + "/1 BULL 0>2 mv 0/0",
        "MV F " + order + "/4 DADO 0>7 mv " + std::to_string(stray_load) + "/1",
        "MV F " + std::to_string(text_order) + "/1 VITE 0>1 mv " + std::to_string(text_load) + "/1",
    };
    const std::vector<std::string> expected_articles{"FOR  BULL 7>3", "MG F DADO 7>0"};
    const Checked provisional = check(false);
    EXPECT_EQ(provisional.orders, expected_orders);
    EXPECT_EQ(provisional.articles, expected_articles);

    // The second time the row has received 2 and 3 more cannot be delivered: it is fulfilled, and so the order.
    damage_row<DBRARow>(supplier_, 1, [](DBRARow& row) { row.not_deliverable = pieces(4); });
    const Checked definitive = check(true);
    EXPECT_EQ(definitive.orders, expected_orders);
    EXPECT_EQ(definitive.articles, (std::vector<std::string>{"FOR  BULL 7>0", "MG F DADO 7>0"}));
    const DBRARow row = supplier_order_books::row_of(supplier_, 1);
    EXPECT_EQ(row.delivered, pieces(2));
    EXPECT_TRUE(has(row.flags.get(), OrderRowFlags::Fulfilled));
    const DBAQRecord head = supplier_order_books::stored_order(supplier_).record;
    EXPECT_TRUE(has(head.state.get(), OrderStateFlags::Fulfilled));
    EXPECT_EQ(head.status.get(), OrderStatus::Fulfilled);
    EXPECT_TRUE(article("BULL").ordered_from_suppliers.is_zero());
    EXPECT_EQ(article("KIT1").ordered_from_suppliers, pieces(3)) << "a kit keeps no quantities to check";

    const Checked third = check(false);
    EXPECT_EQ(third.orders, (std::vector<std::string>{expected_orders[1], expected_orders[2]}))
        << "no row to give the stray loads to";
    EXPECT_TRUE(third.articles.empty()) << third.articles.front();
}

TEST_F(OrderCheck, TheDefinitiveCheckLeavesAndNamesWhatAnotherWorkstationHolds) {
    damage_row<DBRORow>(customer_, 1, [](DBRORow& row) { row.delivered = pieces(1); });
    damage_article("BULL", [](DBMGRecord& article) { article.ordered_from_suppliers = pieces(9); });
    DBMGRecord bull;
    const RecordId bull_id = must(db::find(bull, ArticleKey::by_code, Text<16>("BULL")));
    OtherWorkstation other(database);
    std::optional<db::RecordLock> order_lock, article_lock;
    other.run([&] {
        order_lock.emplace(DBORRecord::archive_code, customer_);
        article_lock.emplace(DBMGRecord::archive_code, bull_id);
    });
    ASSERT_OK(order_lock->status());
    ASSERT_OK(article_lock->status());
    const Checked definitive = check(true);
    other.run([&] {
        order_lock.reset();
        article_lock.reset();
    });
    EXPECT_EQ(definitive.figures.not_written,
              (std::vector<std::string>{"Ordine cliente " + std::to_string(customer_), "Articolo BULL"}));
    EXPECT_EQ(row_of(customer_, 1).delivered, pieces(1));
    EXPECT_EQ(article("BULL").ordered_from_suppliers, pieces(9));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(7)) << "the article follows the row as the check finds it";
}

TEST_F(OrderCheck, ItsProgressRunsOverTheOrdersAndTheArticlesAndAProvisionalCheckStopsAmongTheArticles) {
    std::vector<std::int32_t> steps;
    OrderCheckFigures figures;
    ASSERT_OK(check_orders(false,
                           {.progress =
                                [&](std::int32_t read) {
                                    steps.push_back(read);
                                    return true;
                                }},
                           figures));
    // The two orders, then each article, one by one up to the count that the print's progress is given.
    ASSERT_GT(steps.size(), 2U);
    EXPECT_EQ(static_cast<std::int32_t>(steps.size()), count_checked_records());
    for (std::size_t n = 0; n < steps.size(); ++n)
        EXPECT_EQ(steps[n], static_cast<std::int32_t>(n + 1));

    // A stop asked while the articles are read ends the provisional check there, and so does nothing more.
    damage_article("BULL", [](DBMGRecord& article) { article.ordered_from_suppliers = pieces(9); });
    std::vector<std::string> lines;
    ASSERT_OK(check_orders(false,
                           {.line =
                                [&](const OrderCheckLine& line) {
                                    lines.push_back(described(line));
                                    return true;
                                },
                            .progress = [](std::int32_t read) { return read < 3; }},
                           figures));
    EXPECT_TRUE(figures.stopped);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

} // namespace
