/*
 * Checks the rules for the rows of an order: where new rows go, which fields may change, and what
 * prices and quantities follow. The placement functions take a list of rows in use, counted from
 * 0, and return what has to move and whether a page must be added; they change nothing themselves,
 * so the caller has to make the room before writing. The rest covers received quantities, currency
 * conversion of list prices, the quantity on order, availability and proposed purchase prices.
 */
#include "records/rules/article_prices.h"
#include "records/rules/order_rows.h"
#include "resources/orders/order_rows.h"
#include "resources/orders/order_rules.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

/// A store of rows drawn as text: 'x' a row in use, '.' a blank one; the rest of `size` rows is blank.
std::vector<RowInUse> store(std::string_view drawn, int size = order_page_rows) {
    // `drawn` must not be longer than `size`: the loop writes by index without a check.
    std::vector<RowInUse> used(static_cast<std::size_t>(size), 0);
    for (std::size_t n = 0; n < drawn.size(); ++n)
        used[n] = drawn[n] == 'x' ? 1 : 0;
    return used;
}

/// Rows 0 to `count` - 1 in use.
std::vector<RowInUse> filled(int count, int size = order_page_rows) {
    // `count` must not exceed `size`, for the same reason as in store().
    std::vector<RowInUse> used(static_cast<std::size_t>(size), 0);
    for (int n = 0; n < count; ++n)
        used[static_cast<std::size_t>(n)] = 1;
    return used;
}

Quantity qty(std::int64_t units) { return Quantity::from_units(units * 100, 2); }

// The count is rounded up: 41 characters need a second row, and 1024 / 40 = 25.6 gives 26. An
// empty text takes no row.
TEST(OrderRows, TextRowsTakeFortyCharactersEach) {
    const struct {
        std::size_t length;
        int rows;
    } cases[] = {{0, 0}, {1, 1}, {40, 1}, {41, 2}, {81, 3}, {1024, 26}};
    for (const auto& each : cases)
        EXPECT_EQ(count_order_text_rows(each.length), each.rows) << each.length;
}

TEST(OrderRows, DescriptionLinesMoveTheRowsBelowAndGrowTheStore) {
    struct Case {
        const char* name;
        std::vector<RowInUse> used;
        int current, taken, lines;
        // First the pages to add, then the shift: first row to move, the row after the last one to
        // move, and the distance. {0, {2, 6, 2}} moves rows 2 to 5 down by two without a new page;
        // an empty value means that the lines fit as things are.
        RowRoom room;
    };
    // The block starts at `current` and already holds `taken` rows, so the rows below start at
    // current + taken and move by lines - taken. On the second page that is 120 + 2 = 122 and 15 -
    // 2 = 13. Rows in use up to 150 then end at 163, within the 200; those up to 195 would end at
    // 208, so a page is added. At row 99 nothing lies below: a page is added and nothing moves.
    const Case cases[] = {
        {"as many lines as taken: nothing moves", store("xxxx"), 1, 2, 2, {}},
        {"fewer lines: blanked in place, nothing moves up", store("xxxxx"), 0, 4, 2, {}},
        {"more lines over blank rows: nothing to move", store("xx"), 1, 1, 3, {}},
        {"more lines: the rows below move down", store("xxxx.x"), 1, 1, 3, {0, {2, 6, 2}}},
        // 98 rows in use and two blank: the two new lines fit without a page.
        {"the store's last blank rows take them", filled(98), 5, 1, 3, {0, {6, 98, 2}}},
        {"a full page gets another", filled(100), 5, 1, 3, {1, {6, 100, 2}}},
        {"the block at the store's end", filled(100), 99, 1, 4, {1, {}}},
        {"on the second page", filled(150, 200), 120, 2, 15, {0, {122, 150, 13}}},
        {"a second page nearly full", filled(195, 200), 120, 2, 15, {1, {122, 195, 13}}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(room_for_description_lines(each.used, each.current, each.taken, each.lines), each.room) << each.name;
}

TEST(OrderRows, TextRowsGoRightAfterTheCurrentRow) {
    struct Case {
        const char* name;
        std::vector<RowInUse> used;
        int current, lines;
        RowRoom room;
    };
    // The current row is kept, so writing starts at current + 1. In "xx.x..x" three lines want
    // rows 2 to 4 and row 3 is in use: everything from 2 up to the last row in use moves by the
    // full three, gaps included. From row 99 the lines land on a new page with nothing to move,
    // and no lines ask for no page even when the store is full.
    const Case cases[] = {
        {"blank rows below", store("xx"), 1, 3, {}},
        {"a row in the way: all below move", store("xx.x..x"), 1, 3, {0, {2, 7, 3}}},
        {"the last row of a page", filled(100), 99, 2, {1, {}}},
        {"a full page", filled(100), 10, 3, {1, {11, 100, 3}}},
        {"nothing to write", filled(100), 10, 0, {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(room_for_text_rows(each.used, each.current, each.lines), each.room) << each.name;
}

TEST(OrderRows, AKitFitsItsPageOrChangesNothing) {
    struct Case {
        const char* name;
        std::vector<RowInUse> used;
        int current, needed;
        // nullopt refuses the kit, while an empty RowShift accepts it with nothing to move; the
        // two must not be taken for each other.
        std::optional<RowShift> room;
    };
    // `needed` includes the kit's own row, so rows below move by needed - 1: five rows from row 1
    // push row 2 onwards down by four. Five rows from 95 end at 99, the last row, but from 97 they
    // would need row 101. With 97 rows in use a shift of four would reach 101 rows, one too many;
    // with 95 it reaches 99. A kit of one row needs no room even on a full page.
    const Case cases[] = {
        // The kit's row holds its code while the room is counted: it is the kit's first row, not in the way.
        {"on blank rows, the kit's own row in use", store("xxx"), 2, 5, RowShift{}},
        {"rows in the way move down", store("xxxxx"), 1, 5, RowShift{2, 5, 4}},
        {"a gap is not enough: all below move", store("xx.xx.x"), 1, 3, RowShift{2, 7, 2}},
        {"past the page's end", store("x"), 97, 5, std::nullopt},
        {"exactly to the page's end", store(""), 95, 5, RowShift{}},
        {"no room at the page's end", filled(97), 10, 5, std::nullopt},
        {"just room at the page's end", filled(95), 10, 5, RowShift{11, 95, 4}},
        {"a kit of one row", filled(100), 10, 1, RowShift{}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(room_for_kit_rows(each.used, each.current, each.needed), each.room) << each.name;
}

TEST(OrderRows, AnOrderOfOnePageTakesOnlyTheRoomItHas) {
    // A customer's order holds at most 100 rows: what would need another page leaves the rows as they were.
    EXPECT_EQ(within_one_page(room_for_description_lines(filled(98), 5, 1, 3)), (RowShift{6, 98, 2}));
    // The fourth line makes the shift 3, and 98 + 3 = 101 needs a second page; the case above
    // stops at exactly 100.
    EXPECT_EQ(within_one_page(room_for_description_lines(filled(98), 5, 1, 4)), std::nullopt);
    // An empty shift, not nullopt: the lines fit on blank rows and nothing has to move.
    EXPECT_EQ(within_one_page(room_for_text_rows(store("xx"), 1, 3)), RowShift{});
    // Two lines after row 98 would take rows 99 and 100, and 99 is the last index of a page.
    EXPECT_EQ(within_one_page(room_for_text_rows(store(""), 98, 2)), std::nullopt) << "past row 100";
    EXPECT_EQ(within_one_page(room_for_text_rows(filled(97), 10, 3)), (RowShift{11, 97, 3}));
    EXPECT_EQ(within_one_page(room_for_text_rows(filled(97), 10, 4)), std::nullopt);
}

TEST(OrderRows, OneTextRowTakesTheFirstBlankRowAfterTheCurrentOne) {
    struct Case {
        const char* name;
        std::vector<RowInUse> used;
        int current;
        // The index counts from 0, while the case names speak of rows from 1: "rows 2 to 100" are
        // indexes 1 to 99.
        std::optional<int> row;
    };
    const Case cases[] = {
        {"the next row", store("xx"), 1, 2},
        {"past the rows in use", store("xxx.x"), 0, 3},
        {"the last row of the page", filled(99), 10, 99},
        {"rows 2 to 100 in use",
         [] {
             std::vector<RowInUse> used = filled(100);
             // Row 0 is blank but is the current row itself. The search starts after it and does
             // not wrap round, so it finds nothing.
             used[0] = 0;
             return used;
         }(),
         0, std::nullopt},
        {"nothing after the last row", store(""), 99, std::nullopt},
    };
    for (const Case& each : cases)
        EXPECT_EQ(first_blank_row_after(each.used, each.current), each.row) << each.name;
}

TEST(OrderRows, ReceivedRowsKeepTheirArticleAndQuantity) {
    struct Case {
        const char* name;
        RowFieldAccess access;
        ErrorCode refusal;
    };
    // The two bases differ in code_field alone. A received row refuses changes to both code and
    // quantity; a received order locks the code of its loaded rows but lets their quantity change.
    const RowFieldAccess code{.code_or_quantity = true, .code_field = true, .row_has_code = true};
    const RowFieldAccess quantity{.code_or_quantity = true, .row_has_code = true};
    // Takes the base by value, so a case changes its own copy and the shared one stays as it is
    // for the next.
    const auto with = [](RowFieldAccess access, auto change) {
        change(access);
        return access;
    };
    // Two separate grounds for refusal with their own messages: quantity_differs concerns the row
    // itself, order_received the whole order. The second holds for rows with a code whose position
    // is below loaded_rows, so with 5 loaded, position 4 is locked and 5 is free. The price case
    // sets neither field flag and passes, and refusals_off overrides both grounds.
    const Case cases[] = {
        {"an open row", code, ok},
        {"a received row's code", with(code, [](RowFieldAccess& a) { a.quantity_differs = true; }),
         msg::order_row_received},
        {"a received row's quantity", with(quantity, [](RowFieldAccess& a) { a.quantity_differs = true; }),
         msg::order_row_received},
        {"a received row's price", RowFieldAccess{.row_has_code = true, .quantity_differs = true}, ok},
        {"a loaded row of a received order",
         with(code, [](RowFieldAccess& a) { a.order_received = true, a.position = 4, a.loaded_rows = 5; }),
         msg::received_order_row_locked},
        // The row after the last one loaded was never received against.
        {"the first new row of a received order",
         with(code, [](RowFieldAccess& a) { a.order_received = true, a.position = 5, a.loaded_rows = 5; }), ok},
        {"a loaded row on the second page",
         with(code, [](RowFieldAccess& a) { a.order_received = true, a.position = 120, a.loaded_rows = 130; }),
         msg::received_order_row_locked},
        {"a blank row of a received order",
         with(code, [](RowFieldAccess& a) { a.order_received = true, a.row_has_code = false, a.loaded_rows = 5; }), ok},
        {"the quantity of a loaded row of a received order",
         with(quantity, [](RowFieldAccess& a) { a.order_received = true, a.loaded_rows = 5; }), ok},
        {"refusals off",
         with(code, [](RowFieldAccess& a) { a.quantity_differs = a.order_received = a.refusals_off = true; }), ok},
    };
    for (const Case& each : cases)
        EXPECT_EQ(row_field_refusal(each.access), each.refusal) << each.name;
}

TEST(OrderRows, WhatIsLeftToReceiveIsNeverNegative) {
    const CompanyRules rules = euro_rules();
    EXPECT_EQ(quantity_to_receive(rules, qty(10), qty(4), qty(1)), qty(5));
    EXPECT_EQ(quantity_to_receive(rules, qty(10), qty(10), {}), Quantity{});
    EXPECT_EQ(quantity_to_receive(rules, qty(10), qty(12), qty(1)), Quantity{});
}

class PriceListConversion : public ::testing::Test {
protected:
    /// Lire with no decimals, euro with two; a price of 1.000 lire and 5,00 euro.
    CompanyRules rules = euro_rules();
    const AmountPair article_price{1000_dec, 5_dec};
    // A rate without a code stands for the company's own currency, in which no conversion takes
    // place.
    const CurrencyRate none{};
    // The rate is the number of lire for one unit of the currency: lire are divided by it, and
    // foreign prices multiplied by it to get back to lire.
    const CurrencyRate dollar{Text<2>("US"), Amount(1800_dec)};
    const CurrencyRate franc{Text<2>("FS"), Amount(1200_dec)};
    // Has a code, so a conversion is called for, but its rate of zero makes that impossible.
    const CurrencyRate broken{Text<2>("XX"), Amount{}};
};

TEST_F(PriceListConversion, OnlyTheFirstHalfGoesIntoTheOrdersCurrency) {
    struct Case {
        const char* name;
        std::optional<ListedPrice> listed;
        CurrencyRate order;
        AmountPair price;
    };
    // With no decimals in the first half, 1000 / 1800 = 0.56 rounds to 1, and 3600 / 1800 gives 2.
    // The second half passes through untouched, be it the article's 5 or the list's 7. A list in
    // the order's own currency is not converted there and back, so its 3 stays exact.
    const Case cases[] = {
        {"no list, no currency", std::nullopt, none, {1000_dec, 5_dec}},
        {"no list, an order in dollars", std::nullopt, dollar, {1_dec, 5_dec}},
        {"a list in the company's currency", ListedPrice{{2000_dec, 7_dec}, none}, none, {2000_dec, 7_dec}},
        {"a list in the company's currency, an order in dollars",
         ListedPrice{{3600_dec, 7_dec}, none},
         dollar,
         {2_dec, 7_dec}},
        {"a list in the order's currency", ListedPrice{{3_dec, 7_dec}, dollar}, dollar, {3_dec, 7_dec}},
        // 3 francs are 3.600 lire, which are 2 dollars.
        {"a list in francs, an order in dollars", ListedPrice{{3_dec, 7_dec}, franc}, dollar, {2_dec, 7_dec}},
        // An order in the company's currency leaves a foreign list's price as it stands.
        {"a list in francs, an order in the company's currency",
         ListedPrice{{3_dec, 7_dec}, franc},
         none,
         {3_dec, 7_dec}},
    };
    for (const Case& each : cases) {
        const ConvertedPrice converted = convert_price_list_price(rules, article_price, each.listed, each.order);
        EXPECT_EQ(converted.price, each.price) << each.name;
        EXPECT_EQ(converted.warning, ok) << each.name;
    }
}

TEST_F(PriceListConversion, ARateOfZeroLeavesThePriceWithAWarning) {
    const ConvertedPrice order = convert_price_list_price(rules, article_price, std::nullopt, broken);
    EXPECT_EQ(order.price, article_price);
    EXPECT_EQ(order.warning, msg::exchange_rate_zero);
    // The order's dollar rate is good here, but the list's is zero. The price is left whole at 3:
    // dividing it by 1800 without first turning it into lire would give a meaningless amount.
    const ConvertedPrice list =
        convert_price_list_price(rules, article_price, ListedPrice{{3_dec, 7_dec}, broken}, dollar);
    EXPECT_EQ(list.price, (AmountPair{3_dec, 7_dec}));
    EXPECT_EQ(list.warning, msg::exchange_rate_zero);
}

TEST(OrderRows, TheQuantityOnOrderFollowsTheOpenOrder) {
    const CompanyRules rules = euro_rules();
    // The loaded values are those the article's total already includes when the row is counted.
    // The update takes the loaded quantity off the loaded article and adds the new quantity to the
    // present one.
    const OnOrderRow counted_row{.article_id = 7,
                                 .loaded_article_id = 7,
                                 .quantity = qty(12),
                                 .loaded_quantity = qty(10),
                                 .counted = true,
                                 .in_use = true};
    OnOrderRow second = counted_row;
    second.quantity = qty(3);
    second.loaded_quantity = qty(2);
    OnOrderRow uncounted = counted_row;
    uncounted.counted = false;
    OnOrderRow changed_article = counted_row;
    changed_article.article_id = 8;
    OnOrderRow unused = counted_row;
    unused.in_use = false;
    struct Case {
        const char* name;
        std::vector<OnOrderRow> rows;
        std::int32_t article;
        std::optional<Quantity> on_order;
    };
    // All cases start from 100 on order. The raised row gives 100 - 10 + 12 = 102, and the second
    // row a further - 2 + 3 = 103. Uncounted, nothing comes off and 100 + 12 = 112. With the
    // article changed from 7 to 8, article 7 loses its 10 and article 8 gains 12. For article -1
    // the answer is zero, while for 0 there is no answer at all.
    const Case cases[] = {
        {"a confirmed row raised by 2", {counted_row}, 7, qty(102)},
        {"two rows of the article", {counted_row, second}, 7, qty(103)},
        // Neither an unconfirmed order nor a copy was ever counted: nothing comes off.
        {"an order that the article never counted", {uncounted}, 7, qty(112)},
        {"the row moved to another article", {changed_article}, 7, qty(90)},
        {"the other article gains it", {changed_article}, 8, qty(112)},
        {"a row not in use", {unused}, 7, qty(100)},
        {"a kit's text row", {counted_row}, -1, Quantity{}},
        {"no article", {counted_row}, 0, std::nullopt},
    };
    for (const Case& each : cases)
        EXPECT_EQ(on_order_after_order(rules, qty(100), each.rows, each.article), each.on_order) << each.name;
}

TEST(OrderRows, AvailabilityAndFutureStock) {
    // Available is 20 - 25 = -5 and stays negative, unlike the quantity left to receive; future
    // adds the 8 on order to it, giving 3.
    const RowAvailability figures = compute_row_availability(euro_rules(), qty(20), qty(25), qty(8));
    EXPECT_EQ(figures.stock, qty(20));
    EXPECT_EQ(figures.available, qty(-5));
    EXPECT_EQ(figures.on_order, qty(8));
    EXPECT_EQ(figures.future, qty(3));
}

TEST(OrderRows, APurchaseIsProposedByTheCompanysChoice) {
    // The second supplier has a discount and the first has none, which is what tells the variable
    // mode's two outcomes apart.
    DBMGRecord article{};
    article.list_price = {{}, 20_dec};
    article.suppliers[0].price = {{}, 15_dec};
    article.suppliers[1].price = {{}, 14_dec};
    article.suppliers[1].discount = DiscountText("30");
    struct Case {
        const char* name;
        int active;
        ProposedPurchasePrice mode;
        Amount price;
        const char* discount;
    };
    // The list price goes with the active supplier's discount, the purchase price with none.
    // Variable takes the first pair if that supplier has a discount and the second if not: 20 less
    // 30 for supplier 2, a plain 15 for supplier 1.
    const Case cases[] = {
        {"list price", 2, ProposedPurchasePrice::ListPrice, 20_dec, "30"},
        {"purchase price", 2, ProposedPurchasePrice::PurchasePrice, 14_dec, ""},
        {"variable, with a discount", 2, ProposedPurchasePrice::Variable, 20_dec, "30"},
        {"variable, without one", 1, ProposedPurchasePrice::Variable, 15_dec, ""},
        // An index outside 1 to 3 reads as the first supplier, never the bytes after the three.
        {"an active supplier of 0", 0, ProposedPurchasePrice::PurchasePrice, 15_dec, ""},
        {"an active supplier of 9", 9, ProposedPurchasePrice::PurchasePrice, 15_dec, ""},
    };
    for (const Case& each : cases) {
        // The article is shared by the cases; this is the one field that changes between them, and
        // it is set anew each time.
        article.active_supplier = static_cast<std::int16_t>(each.active);
        const ProposedPurchase proposed = proposed_purchase_price(article, each.mode);
        EXPECT_EQ(proposed.price.second, each.price) << each.name;
        EXPECT_EQ(proposed.discount, DiscountText(each.discount)) << each.name;
    }
}

} // namespace
