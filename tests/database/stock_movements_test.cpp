// The stock movements, as the database checks, completes and posts them whoever sends the request.
#include "database/posting/company.h"
#include "database/qrm.h"
#include "database/request_block.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/rules/causals.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/rules.h"
#include "resources/warehouse/movements.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <random>
#include <set>

namespace {

/// A causal of each type for own goods (O1 to O12) and for goods of third parties (T1 to T12), a second warehouse,
/// three standard articles, one more stored with no type as an import may leave it, a kit, and a supplier and a
/// customer with their zones.
std::string books() {
    // Only warehouse 02 is written here, while the tests also count on a warehouse 01, which they
    // expect as the default when a movement names none.
    std::string text = "TBMA code=02 description=\"Deposito\"\n";
    // The number in a causal's code is its type, so O6 and T6 both have type 6 and differ only in
    // whose goods they move. type_of reads the type back from the code, so the two must change
    // together.
    for (int type = 1; type <= 12; ++type)
        for (const auto& [prefix, goods] : {std::pair{"O", 1}, {"T", 2}})
            text += "TBCM code=" + std::string(prefix) + std::to_string(type) +
                    " description=Causale goods=" + std::to_string(goods) + " type=" + std::to_string(type) + "\n";
    text += R"(DBMG code=VITE description="Vite 4x20" type=1
DBMG code=DADO description="Dado M4" type=1
DBMG code=BULLONE description="Bullone M8" type=1
DBMG code=KIT1 description="Kit di fissaggio" type=2
DBMG code=PERNO description="Perno senza tipo"
DBMX article=VITE quantity=3
DBCF code=F00001 name="Fornitore Beta" zone=NO
DBCF code=C00001 name="Cliente Alfa" zone=SU
)";
    return text;
}

// The day must exist in March, because the result of the conversion is taken without a check.
DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }

Amount euro(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}

// The count is an int, so the overflow tests, whose quantities run to hundreds of billions, call
// Quantity::from_units themselves.
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

/// A row of `count` pieces at `value` euro each, in the article's own unit.
DBRMRow row(std::string_view article, int count, std::string_view value) {
    // Starting from a zeroed row leaves the unit, the order, the year and the article number
    // blank, so a test sets just the field that it is about.
    DBRMRow row{};
    row.article = Text<16>(article);
    // Both quantities get the same count, as the unit is the article's own. The stock follows the
    // fiscal one, so a test that sells by another unit must set the fiscal quantity and value
    // itself.
    row.quantity = row.fiscal_quantity = pieces(count);
    row.unit_value.second = row.fiscal_unit_value.second = euro(value);
    return row;
}

// Reads the number after the prefix letter: 1 to 4 load, 5 to 10 unload, 11 moves between deposits
// and 12 between warehouses, so "O6" gives Unload. A code with no number there makes std::stoi
// throw, which is why the case with causal "ZZ" sets it after the request is built.
MovementType type_of(std::string_view causal) {
    const int type = std::stoi(std::string(causal.substr(1)));
    return type <= 4    ? MovementType::Load
           : type <= 10 ? MovementType::Unload
           : type == 11 ? MovementType::DepositTransfer
                        : MovementType::WarehouseTransfer;
}

// Builds the request without sending it. The type is made to agree with the causal, since the
// database refuses a pair that does not fit; warehouses, deposits, party and zone stay blank
// unless the test fills them.
db::Request<DBMVRecord> movement(std::string_view causal, DayNumber day, std::vector<DBRMRow> rows) {
    db::Request<DBMVRecord> request;
    request.record.causal = Text<4>(causal);
    request.record.type = type_of(causal);
    request.record.date = day;
    request.rows = std::move(rows);
    return request;
}

// Each test gets its own fresh books, so a closed day or a movement left by one test cannot reach
// another.
class StockMovements : public testing::Test {
protected:
    // Runs once the members are built, so the rules are read from the books that the database
    // member has just opened.
    void SetUp() override { must(db::load_company_rules(rules)); }

    TestDatabase database{books()};
    CompanyRules rules;
};

// Reads the article again on every call and returns a copy, so a block taken before a request can
// be held against one taken after it. Year 0 is the current year and 1 the previous one; a missing
// article counts as a failure, not as an empty block.
ProgressiveBlock block_of(std::string_view article, std::string_view warehouse = "01", int year = 0) {
    DBMGRecord record;
    must(db::required(db::find(record, warehouse_from_code(warehouse), ArticleKey::by_code, Text<16>(article))));
    return record.stock[year].latest;
}

// The article is looked up without a warehouse here, unlike in block_of, because this total is
// kept under the article's recalculation figures and not in a warehouse's block.
StockTotal extra_total_of(std::string_view article, int year = 0) {
    DBMGRecord record;
    must(db::required(db::find(record, ArticleKey::by_code, Text<16>(article))));
    return record.recalculation[year].purchases_without_agreement;
}

/// Field by field, by value: a zero that was posted and taken back keeps the scale of its decimals.
std::vector<std::string> differences(const ProgressiveBlock& a, const ProgressiveBlock& b) {
    // One line is added for each field that differs. Callers compare the list with an empty one
    // instead of testing a bool, so that a failing test prints the fields and both their values.
    std::vector<std::string> found;
    const auto compare = [&](std::string_view name, DecimalView x, DecimalView y) {
        if (!(x == y))
            found.push_back(std::string(name) + ": " + DNToText(x) + " / " + DNToText(y));
    };
    // Holds both currency sides of a value, so a posting that touched the wrong side would show
    // even though the tests fill only the euro side.
    const auto total = [&](std::string_view name, const StockTotal& x, const StockTotal& y) {
        compare(std::string(name) + " quantity", x.quantity, y.quantity);
        compare(std::string(name) + " value", x.value.first, y.value.first);
        compare(std::string(name) + " value in euro", x.value.second, y.value.second);
    };
    total("opening stock", a.opening_stock, b.opening_stock);
    total("purchases", a.purchases, b.purchases);
    total("other loads", a.other_loads, b.other_loads);
    total("sales", a.sales, b.sales);
    total("other unloads", a.other_unloads, b.other_unloads);
    compare("transferred in", a.transferred_in, b.transferred_in);
    compare("transferred out", a.transferred_out, b.transferred_out);
    // For the two costs only the euro side is compared.
    compare("previous cost", a.previous_cost.second, b.previous_cost.second);
    compare("last cost", a.last_cost.second, b.last_cost.second);
    // The first tuple is spelled out because the type of the list is deduced from it; the braces
    // after it could not give one by themselves.
    for (const auto& [name, x, y] :
         {std::tuple{"previous purchase", a.previous_purchase_date, b.previous_purchase_date},
          {"last purchase", a.last_purchase_date, b.last_purchase_date},
          {"last unload", a.last_unload_date, b.last_unload_date}})
        if (x != y)
            found.push_back(std::string(name) + ": " + std::to_string(x.value()) + " / " + std::to_string(y.value()));
    for (int slot = 0; slot < static_cast<int>(a.in_deposit.size()); ++slot)
        compare("deposit " + std::to_string(slot), a.in_deposit[slot], b.in_deposit[slot]);
    compare("own goods", a.own_goods, b.own_goods);
    compare("goods of third parties", a.third_party_goods, b.third_party_goods);
    return found;
}

/// The block as the stock verification rebuilds it from every stored row of the article and year.
ProgressiveBlock rebuilt(const CompanyRules& rules, std::string_view article, std::string_view warehouse, int year) {
    // Starts from zero and only ever adds, so nothing that was wrongly taken back in the stored
    // block can find its way into the rebuilt one.
    ProgressiveBlock block{};
    const Stored<FiscalYear> fiscal_year = year == 0 ? FiscalYear::Current : FiscalYear::Previous;
    // The scan is limited to the article and the year but not to the warehouse; rows of other
    // warehouses are left out below, by way of their movement's head.
    db::Scan<DBRMRow> rows(StockMovementRowKey::by_article, Text<16>(article), fiscal_year);
    for (const DBRMRow& row : rows) {
        // The row does not carry the causal or the warehouses, so its head is read for each row.
        DBMVRecord head;
        must(db::read(head, row.head.master));
        TBCMRecord causal;
        // A row counts only if its causal exists and its movement touches this warehouse. The
        // search also fills the causal whose kind is needed for the posting, so it has to come
        // first.
        if (must(db::find(causal, StockCausalKey::by_code, head.causal)) == 0 ||
            !concerns_warehouse(head, Text<2>(warehouse)))
            continue;
        post_movement_row(rules, head, row, block, Text<2>(warehouse), get_movement_deposits(head),
                          get_tbcm_kind(causal), PostingSign::Add);
    }
    // A scan that broke off would end the loop just like one that ran out of rows, and the block
    // would be short without a word; the status tells the two apart.
    must(rows.status());
    return block;
}

TEST_F(StockMovements, PurchasesAndSalesMoveTheStockAndTheLastCosts) {
    // Causals of type 2 post to the purchases and those of type 6 to the sales, which is what the
    // expected totals below rest on.
    ASSERT_OK(movement("O2", march(10), {row("VITE", 10, "5.00")}).insert());
    auto late_purchase = movement("O2", march(20), {row("VITE", 20, "6.00")});
    ASSERT_OK(late_purchase.insert());
    ASSERT_OK(movement("O6", march(22), {row("VITE", 12, "9.00")}).insert());

    ProgressiveBlock block = block_of("VITE");
    // 10 + 20 bought less 12 sold leaves 18. The purchases are worth 10 x 5.00 + 20 x 6.00 =
    // 170.00 and the sales 12 x 9.00 = 108.00.
    EXPECT_EQ(compute_stock_quantity(rules, block), pieces(18));
    EXPECT_EQ(block.purchases.quantity, pieces(30));
    EXPECT_EQ(block.purchases.value.second, euro("170.00"));
    EXPECT_EQ(block.sales.quantity, pieces(12));
    EXPECT_EQ(block.sales.value.second, euro("108.00"));
    EXPECT_EQ(block.last_cost.second, euro("6.00"));
    EXPECT_EQ(block.previous_cost.second, euro("5.00"));
    EXPECT_EQ(block.last_unload_date, march(22));
    EXPECT_EQ(extra_total_of("VITE").value.second, euro("170.00")) << "purchases that name no agreement";

    // Dated back between the two, it becomes the cost before the last.
    ASSERT_OK(movement("O2", march(15), {row("VITE", 5, "5.50")}).insert());
    block = block_of("VITE");
    // The costs follow the dates of the movements and not the order of entry: the purchase of 15
    // March came in last, but the one of 20 March still gives the last cost.
    EXPECT_EQ(block.last_cost.second, euro("6.00"));
    EXPECT_EQ(block.previous_cost.second, euro("5.50"));
    EXPECT_EQ(block.previous_purchase_date, march(15));

    // Removing the latest purchase moves both costs back by one. The 5.00 of 10 March had already
    // been displaced from both, so it has to be found again among the movements that remain.
    ASSERT_OK(db::remove<DBMVRecord>(late_purchase.id()));
    block = block_of("VITE");
    // 10 + 5 bought less 12 sold leaves 3, and the purchases fall to 50.00 + 27.50 = 77.50.
    EXPECT_EQ(compute_stock_quantity(rules, block), pieces(3));
    EXPECT_EQ(block.purchases.quantity, pieces(15));
    EXPECT_EQ(block.purchases.value.second, euro("77.50"));
    EXPECT_EQ(block.last_cost.second, euro("5.50"));
    EXPECT_EQ(block.previous_cost.second, euro("5.00"));
    EXPECT_EQ(block.last_purchase_date, march(15));
    EXPECT_EQ(differences(block, rebuilt(rules, "VITE", "01", 0)), std::vector<std::string>());
}

TEST_F(StockMovements, AnArticleWithNoTypeKeepsStockAndAKitKeepsNone) {
    // Nothing was loaded before, so the sale takes PERNO to -3: the books accept a stock below
    // zero. The kit's row is accepted in the same movement but posts nothing.
    auto sale = movement("O6", march(10), {row("PERNO", 3, "2.00"), row("KIT1", 2, "9.00")});
    ASSERT_OK(sale.insert());
    EXPECT_EQ(compute_stock_quantity(rules, block_of("PERNO")), pieces(-3));
    EXPECT_TRUE(compute_stock_quantity(rules, block_of("KIT1")).is_zero());
    ASSERT_OK(db::remove<DBMVRecord>(sale.id()));
    EXPECT_TRUE(compute_stock_quantity(rules, block_of("PERNO")).is_zero());
}

TEST_F(StockMovements, AChangeTakesBackWhatWasStoredAndPostsTheNewRows) {
    auto purchase = movement("O2", march(10), {row("VITE", 10, "5.00"), row("DADO", 4, "1.00")});
    ASSERT_OK(purchase.insert());
    // The new rows replace the stored ones as a whole. VITE drops out, and DADO changes its
    // quantity, its cost and, through the head, its warehouse, so the old posting must be taken
    // back where it was made and not where the new one goes.
    purchase.rows = {row("DADO", 7, "1.10")};
    purchase.record.entry_warehouse = Text<2>("02");
    ASSERT_OK(purchase.update());

    EXPECT_EQ(differences(block_of("VITE"), rebuilt(rules, "VITE", "01", 0)), std::vector<std::string>());
    EXPECT_TRUE(compute_stock_quantity(rules, block_of("VITE")).is_zero());
    // The 4 pieces first bought must be gone from warehouse 01, while the 7 new ones stand in 02
    // alone.
    EXPECT_TRUE(compute_stock_quantity(rules, block_of("DADO")).is_zero());
    EXPECT_EQ(block_of("DADO", "02").purchases.quantity, pieces(7));
    EXPECT_EQ(block_of("DADO", "02").last_cost.second, euro("1.10"));
    EXPECT_FALSE(block_of("VITE").last_purchase_date.is_set()) << "no purchase is left to date it";
}

/// The window converts cartons into the article's own unit; the stock counts that.
TEST_F(StockMovements, CartonsPostTheirPiecesAndLongMovementsSurviveSaveAndReload) {
    // Two cartons at 24.00 and 24 pieces at 2.00 are both worth 48.00, so the value agrees either
    // way and it is the quantity, 24 and not 2, that shows which unit was posted.
    DBRMRow cartons = row("VITE", 2, "24.00");
    cartons.unit = "CT";
    cartons.fiscal_quantity = pieces(24);
    cartons.fiscal_unit_value.second = euro("2.00");
    ASSERT_OK(movement("O2", march(10), {cartons}).insert());
    EXPECT_EQ(block_of("VITE").purchases.quantity, pieces(24));
    EXPECT_EQ(block_of("VITE").purchases.value.second, euro("48.00"));

    std::vector<DBRMRow> rows;
    // Odd numbers go to VITE and even ones to DADO, each row with as many pieces as its number, so
    // a lost, doubled or misplaced row shows up in the reload or in the total.
    for (int i = 1; i <= 250; ++i)
        rows.push_back(row(i % 2 ? "VITE" : "DADO", i, "1.00"));
    // Type 4 posts to the other loads, which keeps these rows apart from the purchases of the
    // cartons above.
    auto long_one = movement("O4", march(11), rows);
    ASSERT_OK(long_one.insert());
    db::Request<DBMVRecord> reloaded;
    ASSERT_OK(reloaded.load(long_one.id()));
    ASSERT_EQ(reloaded.rows.size(), 250u);
    for (int i = 1; i <= 250; ++i) {
        // Rows are numbered from 1 in the order in which they were sent, and come back in that
        // order.
        EXPECT_EQ(reloaded.rows[i - 1].head.number.get(), i);
        EXPECT_EQ(reloaded.rows[i - 1].fiscal_quantity, pieces(i));
    }
    // DADO gets 2 + 4 + ... + 250, which is 2 x (1 + ... + 125) = 125 x 126 = 15750.
    EXPECT_EQ(block_of("DADO").other_loads.quantity, pieces(125 * 126));
}

TEST_F(StockMovements, TheDatabaseCompletesWhatTheMovementLeavesBlank) {
    auto purchase = movement("T1", march(10), {row("VITE", 1, "1.00"), row("NONE", 1, "1.00")});
    purchase.record.party = "F00001";
    // Only this row names an order, and that is enough for the head to be stored as linked to one.
    purchase.rows[1].order = 0x40000000 + 57;
    ASSERT_OK(purchase.insert());
    db::Request<DBMVRecord> stored;
    ASSERT_OK(stored.load(purchase.id()));
    EXPECT_EQ(stored.record.entry_warehouse, Text<2>("01")) << "the reference warehouse";
    EXPECT_EQ(stored.record.entry_deposit, Text<2>("50")) << "the first title of third parties' goods";
    // The head was sent without a zone; this one comes from the supplier F00001.
    EXPECT_EQ(stored.record.zone, Text<2>("NO"));
    EXPECT_EQ(stored.record.flags.get(), MovementFlags::ThirdPartyGoods | MovementFlags::OrderLinked);
    EXPECT_EQ(stored.rows[0].date, march(10));
    EXPECT_EQ(stored.rows[0].article_number.get(), must(db::find_id(ArticleKey::by_code, Text<16>("VITE"))));
    EXPECT_EQ(stored.rows[1].article_number.get(), 0) << "a missing article is stored and posts nothing";
    EXPECT_EQ(stored.rows[0].flags.get(), MovementRowFlags::ThirdPartyGoods);
    EXPECT_EQ(block_of("VITE").third_party_goods, pieces(1));

    // Imports send year word 2 for the previous year; the head's flag decides.
    auto previous = movement("O11", march(12), {row("VITE", 3, "0")});
    previous.record.flags = MovementFlags::PreviousYear;
    // Only the deposit that the goods leave is given; the one they enter stays blank for the
    // database to fill with 01.
    previous.record.exit_deposit = "02";
    previous.rows[0].year = static_cast<FiscalYear>(2);
    ASSERT_OK(previous.insert());
    ASSERT_OK(stored.load(previous.id()));
    EXPECT_EQ(stored.record.exit_warehouse, stored.record.entry_warehouse) << "a deposit transfer stays in one";
    EXPECT_EQ(stored.record.entry_deposit, Text<2>("01"));
    EXPECT_EQ(stored.rows[0].year.get(), FiscalYear::Previous);
    EXPECT_EQ(stored.rows[0].flags.get(), MovementRowFlags::PreviousYear);
    const ProgressiveBlock last_year = block_of("VITE", "01", 1);
    // Slot 0 belongs to title 01 and slot 1 to 02: the 3 pieces enter one and leave the other, so
    // the deposits change while the stock stays at zero.
    EXPECT_EQ(last_year.in_deposit[0], pieces(3));
    EXPECT_EQ(last_year.in_deposit[1], -pieces(3));
    EXPECT_TRUE(compute_stock_quantity(rules, last_year).is_zero());
}

// Reads the stored status before changing it, so that the fields the caller does not touch, such
// as the last movement number, are written back as they were.
void set_status(const std::function<void(SystemStatus&)>& change) {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    change(status);
    must(QRMWrite_Systatus(status));
}

TEST_F(StockMovements, ARefusedRequestChangesNothing) {
    // Both movements are stored before the days are closed, since one dated 1 March would be
    // refused afterwards. The generated one may be inserted freely; it is later changes and
    // deletions that are refused.
    auto closed = movement("O2", march(1), {row("VITE", 1, "1.00")});
    auto generated = movement("O2", march(12), {row("VITE", 1, "1.00")});
    generated.record.flags = MovementFlags::Generated;
    ASSERT_OK(closed.insert());
    ASSERT_OK(generated.insert());
    // The closing day is itself closed: the case dated 5 March is refused, while those of 12 March
    // get past this rule.
    set_status([](SystemStatus& status) { status.last_closed_stock_day = march(5); });
    const ProgressiveBlock before = block_of("VITE");
    const SystemStatus status_before = [] {
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        return status;
    }();

    // Takes the request by value and edits the copy, so the stored requests keep their own state
    // and number and can serve several cases.
    const auto with = [](db::Request<DBMVRecord> request, const std::function<void(db::Request<DBMVRecord>&)>& edit) {
        edit(request);
        return request;
    };
    DBRMRow huge = row("VITE", 1, "1.00");
    // This single row is worth about 10 to the 20th euro, so it is refused without any help from
    // the stock that is already there.
    huge.fiscal_quantity = Quantity::from_units(999'999'999'999, 0);
    huge.fiscal_unit_value.second = euro("99999999.00");
    // Each case breaks one rule, and most have no rows because the head alone decides. An update
    // is held to the stored date as well as the new one: moving a movement out of the closed days
    // is refused like moving one into them. For the generated movement the closed day is answered
    // before its tie to a document.
    const struct {
        std::string_view case_name;
        db::Request<DBMVRecord> request;
        bool is_update;
        ErrorCode expected;
    } cases[] = {
        {"no date", movement("O2", DayNumber(), {row("VITE", 1, "1.00")}), false, msg::movement_day_missing},
        {"closed day", movement("O2", march(5), {row("VITE", 1, "1.00")}), false, msg::movement_day_closed},
        {"moved into the closed days", with(generated, [](auto& r) { r.record.date = march(4); }), true,
         msg::movement_closed},
        {"changed in the closed days", with(closed, [](auto& r) { r.record.date = march(20); }), true,
         msg::movement_closed},
        {"changed out of its document", generated, true, msg::movement_of_document},
        {"a sale as a load", with(movement("O6", march(12), {}), [](auto& r) { r.record.type = MovementType::Load; }),
         false, msg::causal_does_not_fit_document},
        {"a causal nobody has", with(movement("O2", march(12), {}), [](auto& r) { r.record.causal = "ZZ"; }), false,
         msg::causal_does_not_fit_document},
        {"a warehouse nobody has",
         with(movement("O2", march(12), {}), [](auto& r) { r.record.entry_warehouse = "09"; }), false,
         msg::warehouse_missing},
        {"the other end of a transfer",
         with(movement("O12", march(12), {}),
              [](auto& r) {
                  // The exit warehouse is a valid one, so the refusal can only come from the entry
                  // side.
                  r.record.exit_warehouse = "01";
                  r.record.entry_warehouse = "09";
              }),
         false, msg::warehouse_missing},
        {"a title between the groups",
         with(movement("O2", march(12), {}), [](auto& r) { r.record.entry_deposit = "40"; }), false,
         msg::discount_code_missing},
        {"a title that is no number",
         with(movement("O6", march(12), {}), [](auto& r) { r.record.exit_deposit = "A1"; }), false,
         msg::discount_code_missing},
        {"a value too large", movement("O2", march(12), {huge}), false, msg::stock_total_overflow},
    };
    for (const auto& [name, request, is_update, expected] : cases) {
        // The check, which sends nothing, must give the same answer as the store itself.
        EXPECT_EQ(is_update ? request.check_update() : request.check_insert(), expected) << name;
        // Sending may write into the request, and the cases are constant, so a copy is sent.
        auto sent = request;
        EXPECT_EQ(is_update ? sent.update() : sent.insert(), expected) << name;
    }
    EXPECT_EQ(db::remove<DBMVRecord>(closed.id()), msg::movement_closed);
    EXPECT_EQ(db::remove<DBMVRecord>(generated.id()), msg::movement_of_document);

    // The two movements stored at the start are the only ones; no refused insert left a head
    // behind.
    EXPECT_EQ(db::count("DBMV"_cc), 2);
    EXPECT_EQ(differences(block_of("VITE"), before), std::vector<std::string>());
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    EXPECT_EQ(status.last_stock_movement.get(), status_before.last_stock_movement.get()) << "no number was used";
}

TEST_F(StockMovements, TotalsThatWouldOverflowRefuseTheStore) {
    DBRMRow big = row("VITE", 1, "0");
    // The value is zero, so it is the quantity that overflows here and not the amount.
    big.fiscal_quantity = Quantity::from_units(600'000'000'000, 0);
    ASSERT_OK(movement("O2", march(10), {big}).insert());
    const ProgressiveBlock before = block_of("VITE");
    // The same row was accepted once above, so each is valid alone; it is the sum, 600 billion
    // stored and 1,200 billion more, that is refused. The unchanged block shows that the first of
    // the two rows was not left posted.
    EXPECT_EQ(movement("O2", march(11), {big, big}).insert(), msg::stock_total_overflow);
    EXPECT_EQ(differences(block_of("VITE"), before), std::vector<std::string>());
}

TEST(StockMovementFailures, AStoreThatFailsHalfWayLeavesTheBooksAsTheyWere) {
    // The flag is shared because the posting lives in the definition given to the database, while
    // the test must still be able to switch it on and off.
    const auto fails = std::make_shared<bool>(false);
    db::Definition definition = db::program_definition();
    // Added behind the program's own postings for this archive, so that a failure comes when there
    // is already work to undo. The definition must be complete before the database is opened with
    // it.
    definition.rules.of("DBMV"_cc).postings.push_back(
        [fails](const auto&...) { return *fails ? ErrorCode(ER_STORAGE_FAILED) : ok; });
    TestDatabase database(books(), EngineKind::Sqlite, definition);
    auto purchase = movement("O2", march(10), {row("VITE", 10, "5.00")});
    ASSERT_OK(purchase.insert());
    const ProgressiveBlock before = block_of("VITE");

    *fails = true;
    // The change would both alter VITE and bring in DADO, so a half-done store would show in
    // either article.
    purchase.rows = {row("VITE", 3, "7.00"), row("DADO", 1, "1.00")};
    // Update, insert and delete are each made to fail, as each has its own work to undo; the error
    // must reach the caller unchanged.
    EXPECT_EQ(purchase.update(), ER_STORAGE_FAILED);
    EXPECT_EQ(movement("O6", march(11), {row("VITE", 1, "9.00")}).insert(), ER_STORAGE_FAILED);
    EXPECT_EQ(db::remove<DBMVRecord>(purchase.id()), ER_STORAGE_FAILED);
    *fails = false;

    EXPECT_EQ(differences(block_of("VITE"), before), std::vector<std::string>());
    EXPECT_TRUE(block_of("DADO").purchases.quantity.is_zero());
    EXPECT_EQ(db::count("DBMV"_cc), 1);
    db::Request<DBMVRecord> stored;
    ASSERT_OK(stored.load(purchase.id()));
    EXPECT_EQ(stored.rows.size(), 1u);
}

TEST_F(StockMovements, ARawDeletionTakesBackTheStockButATakeOverDoesNot) {
    auto sale = movement("O6", march(2), {row("VITE", 4, "9.00")});
    ASSERT_OK(sale.insert());
    // This call goes by archive and record number instead of through the typed removal, and the
    // stock must be taken back all the same.
    ASSERT_OK(QRMKillArchFromRecID("DBMV"_cc, sale.id()));
    EXPECT_TRUE(block_of("VITE").sales.quantity.is_zero());
    EXPECT_FALSE(block_of("VITE").last_unload_date.is_set());

    auto closed = movement("O2", march(1), {row("VITE", 10, "5.00")});
    auto killed = movement("O2", march(1), {row("VITE", 1, "5.00")});
    ASSERT_OK(closed.insert());
    ASSERT_OK(killed.insert());
    set_status([](SystemStatus& status) { status.last_closed_stock_day = march(5); });
    // While this flag is set, both ways of deleting pass although 1 March is closed, and neither
    // touches the stock. It is cleared again before the checks.
    ASSERT_OK(QRMSetCommonFlag(8));
    EXPECT_OK(db::remove<DBMVRecord>(closed.id()));
    EXPECT_OK(QRMKillArchFromRecID("DBMV"_cc, killed.id()));
    ASSERT_OK(QRMClearCommonFlag(8));
    EXPECT_EQ(db::count("DBMV"_cc), 0);
    // The movements are gone but their 10 + 1 pieces remain.
    EXPECT_EQ(block_of("VITE").purchases.quantity, pieces(11));
}

/// A deposit transfer leaves the article without stock, which alone would not keep it.
TEST_F(StockMovements, WhatAMovementNamesStays) {
    auto transfer = movement("O11", march(10), {row("DADO", 1, "1.00")});
    transfer.record.entry_deposit = "02";
    transfer.record.party = "C00001";
    ASSERT_OK(transfer.insert());
    const auto id = [](std::string_view code) { return must(db::find_id(ArticleKey::by_code, Text<16>(code))); };
    const auto party = [](std::string_view code) { return must(db::find_id(PartyKey::by_code, Text<6>(code))); };
    EXPECT_EQ(db::remove<DBMGRecord>(id("DADO")), msg::article_in_movement);
    // Asks whether the record could be deleted without deleting it, so the same party or article
    // can be asked about again. F00001, which no movement names, shows that the refusal comes from
    // the movement.
    EXPECT_EQ(QRMAskDelete("DBCF"_cc, party("C00001")), msg::party_in_movement);
    EXPECT_OK(QRMAskDelete("DBCF"_cc, party("F00001")));

    DBLORecord lot{};
    lot.article = "BULLONE";
    lot.identifier = "L1";
    // Asked before and after the lot is stored, so that the lot is the one thing that can have
    // changed the answer.
    EXPECT_OK(QRMAskDelete("DBMG"_cc, id("BULLONE")));
    ASSERT_OK(db::append(lot));
    EXPECT_EQ(QRMAskDelete("DBMG"_cc, id("BULLONE")), msg::article_in_movement) << "a lot names it";
}

/// Random inserts, changes and deletes over every kind, both warehouses and both years: each block is what a rebuild
/// from the stored rows gives.
void expect_blocks_equal_a_rebuild_after_a_random_run(const CompanyRules& rules, int steps) {
    // The seed is fixed, so a failing run can be repeated. Each pick moves the sequence on: a pick
    // added or dropped anywhere changes every step after it.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::array<std::string_view, 3> articles{"VITE", "DADO", "KIT1"};
    const std::array<std::string_view, 2> warehouses{"01", "02"};
    // The blank title leaves the choice to the database. Titles are drawn without regard to whose
    // goods the causal moves.
    const std::array<std::string_view, 4> titles{"01", "02", "50", "  "};
    std::vector<RecordId> stored;
    for (int step = 0; step < steps; ++step) {
        const std::string causal = std::string(pick(2) ? "O" : "T") + std::to_string(1 + pick(12));
        auto request = movement(causal, march(1 + pick(28)), {});
        request.record.exit_warehouse = Text<2>(warehouses[pick(2)]);
        request.record.entry_warehouse = Text<2>(warehouses[pick(2)]);
        request.record.exit_deposit = Text<2>(titles[pick(4)]);
        request.record.entry_deposit = Text<2>(titles[pick(4)]);
        if (pick(3) == 0)
            request.record.flags = MovementFlags::PreviousYear;
        // One to three rows, which may name the same article twice; about one in four has no
        // value.
        for (int rows = 1 + pick(3); rows > 0; --rows)
            request.rows.push_back(row(articles[pick(3)], 1 + pick(20), pick(4) ? "2.35" : "0"));
        // With nothing stored the step must insert. Otherwise half the steps insert, a quarter
        // change and a quarter delete. An update's answer is ignored: the rebuild reads whatever
        // is stored, so a refusal must merely have left the blocks alone.
        const int action = stored.empty() ? 0 : pick(4);
        if (action <= 1) {
            const ErrorCode inserted = request.insert();
            if (inserted.succeeded())
                stored.push_back(request.id());
        } else if (action == 2) {
            (void)request.update(stored[pick(static_cast<int>(stored.size()))]);
        } else {
            const std::size_t at = pick(static_cast<int>(stored.size()));
            // A delete must always succeed here, since no day is closed and no movement is marked
            // as generated.
            ASSERT_OK(db::remove<DBMVRecord>(stored[at])) << step;
            // The number is forgotten along with the movement, or a later step would pick one that
            // no longer exists.
            stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // Guards against an empty proof: if most inserts were refused, the blocks would agree with
    // their rebuilds while holding next to nothing. Were none refused, 300 steps would leave about
    // 75 movements.
    ASSERT_GT(stored.size(), 20u);
    for (const std::string_view article : {"VITE", "DADO"})
        for (const std::string_view warehouse : warehouses)
            for (int year = 0; year < 2; ++year)
                EXPECT_EQ(differences(block_of(article, warehouse, year), rebuilt(rules, article, warehouse, year)),
                          std::vector<std::string>())
                    << article << " in " << warehouse << ", year " << year;
    EXPECT_TRUE(compute_stock_quantity(rules, block_of("KIT1")).is_zero()) << "a kit keeps no stock";
}

TEST_F(StockMovements, EveryBlockEqualsARebuildAfterARandomRun) {
    expect_blocks_equal_a_rebuild_after_a_random_run(rules, 300);
}

TEST(StockMovementsOnAServer, EveryBlockEqualsARebuildAfterARandomRun) {
    // Opened here because the fixture does not ask for this engine, and before the rules, which
    // are read from the open books.
    TestDatabase database(books(), EngineKind::Postgres);
    CompanyRules rules;
    must(db::load_company_rules(rules));
    expect_blocks_equal_a_rebuild_after_a_random_run(rules, 150);
}

} // namespace
