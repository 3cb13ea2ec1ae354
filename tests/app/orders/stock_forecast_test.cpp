// The future stock and the stock availability on the preset company: VITE has 8 in stock in warehouse 01 and 3 in
// warehouse 02, a confirmed customer order takes 10 on 10 March and a confirmed supplier order brings 20 on 15 March.
// The prints go to tab-separated files and are read back.
#include "app/orders/stock_forecast/stock_forecast.h"
#include "app/print/selection_conditions.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

/// The cells of each line, trimmed and joined by "|".
std::vector<std::string> joined(const std::vector<TabSeparatedLine>& lines) {
    std::vector<std::string> joined;
    for (const TabSeparatedLine& line : lines) {
        std::string text;
        // An empty cell keeps its separator, so a missing value shows as `||` and the cells stay
        // countable.
        for (std::size_t i = 0; i < line.size(); ++i)
            text += (i == 0 ? "" : "|") + trimmed_cell(line[i]);
        joined.push_back(text);
    }
    return joined;
}

// Steps back from the end over one separator for each cell: for "a|b|c" and 2 it stops at the
// first `|` and returns "b|c". A line with fewer cells than asked for comes back whole.
std::string last_cells(const std::string& line, int count) {
    std::size_t at = line.size();
    for (int i = 0; i < count && at != std::string::npos && at > 0; ++i)
        at = line.rfind('|', at - 1);
    return at == std::string::npos ? line : line.substr(at + 1);
}

// The constructor stores the same small set of books for each test, which then adds its own orders
// or articles. The helpers that store work directly on the database and belong inside
// `driver.call`. `future_stock` and `availability` make that call themselves, then read the file
// back as joined lines.
class StockForecast : public testing::Test {
protected:
    StockForecast() {
        start_on_preset_archive(driver);
        driver.call([this] {
            // Comes before `store_books`, which stores movements of this archive.
            add_bare_archive_handlers({DBMVRecord::archive_code});
            SystemStatus status;
            must(db::read(status, db::current_company()));
            // Has to be set before the books are stored, because `march` builds their dates from
            // it.
            year_ = status.vat_year.get();
            store_books();
        });
    }

    // The year is that of the preset company, so the expected texts are built from `year_` too and
    // never written out.
    DayNumber march(int day) const { return *day_from_calendar({year_, 3, day}); }
    /// The day that the articles' heads start from while no day is asked for and the stock has not been taken over.
    std::string year_start() const { return "01/01/" + std::to_string(year_); }
    // Pads the day to two digits, as the prints do: 2 gives "02/03/" and 10 gives "10/03/", each
    // followed by the year.
    std::string day_text(int day) const {
        return (day < 10 ? "0" : "") + std::to_string(day) + "/03/" + std::to_string(year_);
    }

    // The article starts without stock; what it has comes from the movements of `load`. Its
    // description is built from the code, so VITE prints as "Articolo VITE".
    void store_article(std::string_view code, std::string_view category = {}) {
        db::Request<DBMGRecord> article;
        article.record.code = Text<16>(code);
        article.record.description = Text<40>(std::string("Articolo ") + std::string(code));
        article.record.category = Text<6>(category);
        article.record.type = ArticleType::Standard;
        article.record.is_stocked = YesNo::Yes;
        must(article.insert());
    }

    // Customers and suppliers go into the same archive, told apart here by the first letter of
    // their codes.
    void store_party(std::string_view code, std::string_view name) {
        db::Request<DBCFRecord> party;
        party.record.code = Text<6>(code);
        party.record.name = Text<40>(name);
        party.record.summary_account = 1;
        must(party.insert());
    }

    void load(std::string_view article, int count, std::string_view warehouse) {
        db::Request<DBMVRecord> movement;
        movement.record.causal = Text<4>("CF");
        movement.record.type = MovementType::Load;
        // The goods come in on 1 March, before the dates of the orders, 2 and 3 March.
        movement.record.date = march(1);
        movement.record.entry_warehouse = Text<2>(warehouse);
        movement.record.entry_deposit = Text<2>("01");
        DBRMRow row{};
        row.article = Text<16>(article);
        // Both quantities get the same count, so a print gives the same figure whichever it takes.
        row.quantity = row.fiscal_quantity = pieces(count);
        movement.rows = {row};
        must(movement.insert());
    }

    /// A confirmed order of C00001 with one row of each quantity, due on the days given.
    RecordId customer_order(std::string_view causal, std::string_view exit_warehouse,
                            std::vector<std::pair<int, int>> rows, std::string_view article = "VITE") {
        db::Request<DBORRecord> order;
        order.record.customer = Text<6>("C00001");
        order.record.date = march(2);
        // Customer and supplier orders draw on one counter, so no two orders of a test share a
        // progressive.
        order.record.progressive = ++progressive_;
        order.record.state = OrderStateFlags::Confirmed;
        order.record.causal = Text<4>(causal);
        order.record.exit_warehouse = Text<2>(exit_warehouse);
        for (const auto& [count, day] : rows) {
            DBRORow row{};
            row.article = Text<16>(article);
            row.quantity = pieces(count);
            // The forecast places a row by this day, not by the order's date, which is the same
            // for all the customer orders.
            row.expected_delivery = march(day);
            row.flags = static_cast<OrderRowFlags>(0xF);
            order.rows.push_back(row);
        }
        return must(order.insert());
    }

    // The counterpart of `customer_order`: one row, goods coming in, and an entry warehouse in
    // place of the exit one. The state can be passed, so that a test can store an order that is
    // not confirmed.
    RecordId supplier_order(std::string_view entry_warehouse, int count, int day, std::string_view article = "VITE",
                            OrderStateFlags state = OrderStateFlags::Confirmed) {
        db::Request<DBAQRecord> order;
        order.record.supplier = Text<6>("F00001");
        order.record.date = march(3);
        order.record.progressive = ++progressive_;
        order.record.state = state;
        order.record.causal = Text<4>("CF");
        order.record.entry_warehouse = Text<2>(entry_warehouse);
        DBRARow row{};
        row.article = Text<16>(article);
        row.quantity = pieces(count);
        row.expected_delivery = march(day);
        row.flags = static_cast<OrderRowFlags>(0xF);
        order.rows = {row};
        return must(order.insert());
    }

    // Articles, parties and warehouse 02 are stored before the movements and orders that name
    // them. In the order of the due days VITE goes from 8 to 8 - 10 = -2, then to -2 + 20 = 18.
    void store_books() {
        store_article("VITE");
        store_party("C00001", "Ferramenta Alfa Srl");
        store_party("F00001", "Viterie Beta Spa");
        db::Request<TBMARecord> warehouse;
        warehouse.record.code = "02";
        warehouse.record.description = Text<40>("Deposito");
        must(warehouse.insert());
        load("VITE", 8, "01");
        load("VITE", 3, "02");
        customer_ = customer_order("SC", "01", {{10, 10}});
        supplier_ = supplier_order("01", 20, 15);
    }

    std::vector<std::string> future_stock(const FutureStockSelection& selection) {
        // Starts as refused, so a print that never ran cannot pass for a completed one. The check
        // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        PrintOutcome outcome = PrintOutcome::Refused;
        const std::string file = sandbox_path("giacenza.txt").string();
        driver.call([&] { outcome = print_future_stock(selection, {}, file); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return joined(read_tab_separated(file));
    }

    std::vector<std::string> availability(const AvailabilitySelection& selection) {
        PrintOutcome outcome = PrintOutcome::Refused;
        const std::string file = sandbox_path("disponibilita.txt").string();
        driver.call([&] { outcome = print_stock_availability(selection, {}, file); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return joined(read_tab_separated(file));
    }

    Driver driver{moxal_main_proc};
    int year_ = 0;
    std::int32_t progressive_ = 0;
    // The prints show these ids as the orders' numbers, so the expected lines are built from them.
    RecordId customer_ = 0, supplier_ = 0;
};

// The `*` in the first cell marks a line that leaves the stock below zero: -2,00 has it, 18,00
// does not. The head starts from 8,00 and not from 11,00, since the 3 pieces of warehouse 02 are
// not counted in it.
TEST_F(StockForecast, TheCustomerTakesTheStockBelowZeroAndTheSupplierBringsItBack) {
    const std::vector<std::string> lines = future_stock({.layout = FutureStockLayout::Normal});
    const std::vector<std::string> expected{
        "VITE|Articolo VITE||" + year_start() + "|8,00",
        "*|" + std::to_string(customer_) + "|" + day_text(2) + "|C00001|Ferramenta Alfa Srl|" + day_text(10) +
            "|-10,00|8,00|-2,00",
        "|" + std::to_string(supplier_) + "|" + day_text(3) + "|F00001|Viterie Beta Spa|" + day_text(15) +
            "|20,00|-2,00|18,00",
    };
    EXPECT_EQ(lines, expected);
    // From 12 March the customer's row is in the stock that the article starts from.
    const std::vector<std::string> later = future_stock({.from_day = march(12)});
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0], "VITE|Articolo VITE||" + day_text(12) + "|-2,00");
    EXPECT_EQ(later[1], expected[2]);
    // Before 12 March the supplier's row is left out.
    EXPECT_EQ(future_stock({.to_day = march(12)}), (std::vector<std::string>{expected[0], expected[1]}));
    // What the orders hold of it is what the articles keep: 10 committed, 20 on order.
    EXPECT_EQ(availability({}), std::vector<std::string>{"VITE|Articolo VITE||8,00|8,00|10,00|20,00|-2,00|18,00"});
}

TEST_F(StockForecast, AnOrderWithoutCausalTakesGoodsOutAndAWarehouseAloneHasItsOwnStock) {
    driver.call([this] {
        const RecordId no_causal = customer_order("", "", {{4, 12}});
        // A row that has delivered more than it ordered has nothing left to deliver.
        const RecordId over = customer_order("SC", "01", {{10, 13}});
        DBRORow row;
        // The row is reached through its order's id and its number in the order, which counts from
        // 1. The id that comes back is what the later write needs.
        const RecordId id = must(db::find(row, CustomerOrderRowKey::by_master, over, std::int16_t(1)));
        row.delivered = pieces(12);
        must(db::put(row, id));
        (void)no_causal;
        // This order loads into 02, yet it also appears when no single warehouse is asked for.
        supplier_order("02", 5, 20);
    });
    // The last three cells: of the article's head its unit, day and starting stock; of a line its quantity and the
    // stock before and after it.
    std::vector<std::string> quantities;
    for (const std::string& line : future_stock({.layout = FutureStockLayout::Normal}))
        quantities.push_back(last_cells(line, 3));
    // The lines follow the due days 10, 12, 13, 15 and 20. The row with 10 ordered and 12
    // delivered shows 0,00 and not 2,00 coming back, so the stock stays at -6,00 across it.
    EXPECT_EQ(quantities,
              (std::vector<std::string>{"|" + year_start() + "|8,00", "-10,00|8,00|-2,00", "-4,00|-2,00|-6,00",
                                        "0,00|-6,00|-6,00", "20,00|-6,00|14,00", "5,00|14,00|19,00"}));
    // Warehouse 02 starts from its own 3 and sees the order that loads into it and the one without a causal.
    quantities.clear();
    for (const std::string& line :
         future_stock({.layout = FutureStockLayout::Normal, .one_warehouse = true, .warehouse = Text<2>("02")}))
        quantities.push_back(last_cells(line, 3));
    // The orders that take from 01 or load into 01 are gone: 3 - 4 = -1, then -1 + 5 = 4.
    EXPECT_EQ(quantities,
              (std::vector<std::string>{"|" + year_start() + "|3,00", "-4,00|3,00|-1,00", "5,00|-1,00|4,00"}));
}

// On the 10th, 10 + 1 = 11 go out and 8 falls to -3; on the 15th, 20 + 3 = 23 come in and bring it
// to 20. The unconfirmed 50 are not in that sum. A joined line leaves number, date and party code
// empty, as no single order stands behind it.
TEST_F(StockForecast, TheSummaryJoinsTheOrdersDueOnOneDay) {
    driver.call([this] {
        customer_order("SC", "01", {{1, 10}});
        supplier_order("01", 3, 15);
        // An order not yet confirmed brings nothing.
        supplier_order("01", 50, 15, "VITE", OrderStateFlags::None);
    });
    const std::vector<std::string> lines = future_stock({});
    const std::vector<std::string> expected{
        "VITE|Articolo VITE||" + year_start() + "|8,00",
        "*||||D I V E R S I|" + day_text(10) + "|-11,00|8,00|-3,00",
        "||||D I V E R S I|" + day_text(15) + "|23,00|-3,00|20,00",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(StockForecast, TheConditionsOnTheArticlesChooseTheRows) {
    ByteVector packed;
    driver.call([&] {
        store_article("BULL");
        customer_order("SC", "01", {{2, 11}}, "BULL");
        // The window's query, with a condition on the articles' codes.
        ASSERT_GE(sel_create_query("GIAF"_cc), 0);
        SelectionQuery query;
        ASSERT_GE(sel_find_query("GIAF"_cc, query), 0);
        // The page is taken by reference, so the text is written into the query itself and not
        // into a copy of the page.
        for (SelectionArchive& page : query.archives) {
            if (page.archive != "DBMG"_cc)
                continue;
            const auto place = std::ranges::find(page.fields, "MGCD"_cc);
            ASSERT_NE(place, page.fields.end());
            // The texts of a page lie one after the other, each field having
            // `selection_text_length` characters. The field at index 2 therefore starts at twice
            // that length.
            const auto start = static_cast<std::size_t>(place - page.fields.begin()) * selection_text_length;
            std::ranges::copy(std::string_view("BULL"), page.texts->begin() + static_cast<std::ptrdiff_t>(start));
        }
        ASSERT_OK(sel_compile_conditions(query));
        // Packing is asked for by the query's code alone, so the changed query has to be put back
        // first, after its conditions are compiled.
        ASSERT_GE(sel_update_query(query), 0);
        (void)sel_pack_conditions("GIAF"_cc, packed);
    });
    // A failed ASSERT in the lambda ends only the lambda. This check stops the test there, since
    // printing without conditions would bring in VITE as well.
    ASSERT_FALSE(packed.empty());
    PrintOutcome outcome = PrintOutcome::Refused;
    const std::string file = sandbox_path("condizioni.txt").string();
    driver.call([&] { outcome = print_future_stock({}, packed, file); });
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<std::string> lines = joined(read_tab_separated(file));
    // One head and one row: VITE has stock and orders too, and is kept out by the condition alone.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "BULL|Articolo BULL||" + year_start() + "|0,00");
    EXPECT_EQ(last_cells(lines[1], 3), "-2,00|0,00|-2,00");
}

TEST_F(StockForecast, TheAvailabilityListsTheArticlesAsTheirRangesSay) {
    driver.call([this] {
        store_article("DADO", "MET02");
        db::Request<DBMGRecord> kit;
        kit.record.code = Text<16>("KIT1");
        kit.record.type = ArticleType::Kit;
        kit.record.is_stocked = YesNo::Yes;
        // With something committed the kit is not a zero article, so its absence from every list
        // below is due to its type.
        kit.record.ordered_by_customers = pieces(1);
        must(kit.insert());
        DBMGRecord vite;
        const RecordId id = must(db::find(vite, ArticleKey::by_code, Text<16>("VITE")));
        // VITE gets MET01 so that it shares the first letters MET with DADO, which has MET02, and
        // comes before it by category.
        vite.category = Text<6>("MET01");
        vite.suppliers[0].code = Text<6>("F00001");
        // A position that names no supplier reads as the first.
        vite.active_supplier = 7;
        must(db::put(vite, id));
    });
    struct Case {
        const char* name;
        AvailabilitySelection selection;
        std::vector<std::string> codes;
    };
    // A category picks by its first letters in the default order, but is the starting point when
    // the list goes by category: from MET02, VITE in MET01 is already past. The limits on the code
    // hold for the code even in the order by description. Both descriptions begin with "Articolo",
    // which comes before E, and yet VITE is listed, because its code comes after E.
    const Case cases[] = {
        {"with stock or orders", {}, {"VITE"}},
        {"with the zero ones too", {.with_zero = true}, {"DADO", "VITE"}},
        {"a category by its first letters", {.with_zero = true, .category = Text<6>("MET")}, {"DADO", "VITE"}},
        {"one category", {.with_zero = true, .category = Text<6>("MET01")}, {"VITE"}},
        {"the first supplier", {.with_zero = true, .supplier = Text<6>("F00001")}, {"VITE"}},
        {"by category from the second",
         {.order = ArticleOrder::ByCategoryAndCode, .with_zero = true, .category = Text<6>("MET02")},
         {"DADO"}},
        {"by code up to DADO", {.with_zero = true, .to_code = Text<16>("DADO")}, {"DADO"}},
        {"by description from E",
         {.order = ArticleOrder::ByDescription, .with_zero = true, .from_code = Text<16>("E")},
         {"VITE"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> codes;
        // The first cell is the article's code, which is all that the cases compare.
        for (const std::string& line : availability(c.selection))
            codes.push_back(line.substr(0, line.find('|')));
        EXPECT_EQ(codes, c.codes) << c.name;
    }
    // With the previous year selected the stock is that year's.
    driver.call([] {
        DBMGRecord vite;
        const RecordId id = must(db::find(vite, ArticleKey::by_code, Text<16>("VITE")));
        // Index 1 is the previous year. Its figures are written directly, without movements, and
        // differ from the 8 of the current year so that the two cannot be confused.
        vite.stock[1].latest.opening_stock.quantity = pieces(4);
        vite.stock[1].latest.in_deposit[0] = pieces(4);
        must(db::put(vite, id));
        // The session is shared by the prints that follow, so the year changes after the cases
        // above have run.
        session().fiscal_year = FiscalYear::Previous;
    });
    // The stock follows the year but the orders do not: 10 and 20 stay, giving 4 - 10 = -6 and -6
    // + 20 = 14.
    EXPECT_EQ(availability({.to_code = Text<16>("VITE")}),
              std::vector<std::string>{"VITE|Articolo VITE||4,00|4,00|10,00|20,00|-6,00|14,00"});
}

} // namespace
