/*
 * Checks the list from which open order rows are chosen and pulled into a document or a stock
 * movement. Orders and their rows become FulfilmentEntry lines, a line for the order followed by
 * its open rows. Choosing a line yields the rows to pull, and marking them updates the list so
 * that a later pull offers what is left. Most tests write lines or pulls as short text, so that
 * order and quantities are compared together.
 */
#include "records/rules/fulfilment_list.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// Whole pieces, with no decimals, so quantities can be written as plain integers.
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// Number and progressive get the same value, which is why the order's description reads 7/7
// further down.
DBORRecord order(std::int32_t number, OrderStateFlags state = OrderStateFlags::Confirmed) {
    DBORRecord head{};
    head.head.number = number;
    head.progressive = number;
    head.state = state;
    return head;
}

/// A row of goods (or of text, for a code that begins with "#"): ordered, delivered and not to deliver.
DBRORow row(std::int16_t number, std::string_view article, int ordered = 0, int delivered = 0, int dropped = 0) {
    DBRORow stored{};
    stored.head.number = number;
    stored.article = Text<16>(article);
    stored.quantity = pieces(ordered);
    stored.delivered = pieces(delivered);
    stored.not_deliverable = pieces(dropped);
    return stored;
}

/// The lines as "order/row" with each row's quantity still to deliver; an order's line is "order/0".
std::string shown(const std::vector<FulfilmentEntry>& lines) {
    std::string text;
    for (const FulfilmentEntry& line : lines) {
        text += std::to_string(line.order) + "/" + std::to_string(line.row);
        // The order's line and text rows have no quantity to deliver, so they are written without
        // one.
        if (!line.head_line && !line.is_text())
            text += "=" + std::to_string(DNToInteger(line.to_deliver));
        text += " ";
    }
    return text;
}

// What is left is ordered less delivered less given up: 6 - 2 = 4 is listed, 5 - 1 - 4 = 0 is not.
// The order's line appears only once an open row is found, so text alone does not bring it in.
TEST(FulfilmentList, AnOrderListsItsOpenRowsAfterItsLine) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* name;
        std::vector<DBRORow> rows;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"delivered rows and rows given up are left out",
         {row(1, "VITE", 10, 10), row(2, "DADO", 6, 2), row(3, "BULL", 5, 1, 4)},
         "7/0 7/2=4 "},
        {"more delivered than ordered leaves nothing, not a negative quantity", {row(1, "VITE", 3, 5)}, ""},
        {"a text row ahead of the first open row is left out; one after it is listed",
         {row(1, "#nota iniziale"), row(2, "VITE", 10, 10), row(3, "DADO", 6), row(4, "#nota")},
         "7/0 7/3=6 7/4 "},
        {"an order of text rows and delivered rows lists nothing",
         {row(1, "#nota"), row(2, "VITE", 10, 10), row(3, "#altra")},
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(order_fulfilment_lines(rules, order(7), c.rows, {})), c.expected) << c.name;
}

// An order must be confirmed and not yet fulfilled; one partly fulfilled still qualifies. The
// second argument is the order already in the target, or 0 for none.
TEST(FulfilmentList, OrdersOfferedAndTheirOrder) {
    EXPECT_TRUE(order_offered_for_fulfilment(order(7), 0));
    EXPECT_FALSE(order_offered_for_fulfilment(order(7), 7)) << "the order already in the target";
    EXPECT_FALSE(order_offered_for_fulfilment(order(7, OrderStateFlags::None), 0)) << "not confirmed";
    EXPECT_FALSE(order_offered_for_fulfilment(order(7, OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled), 0));
    EXPECT_TRUE(
        order_offered_for_fulfilment(order(7, OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled), 0));

    const CompanyRules rules = euro_rules();
    std::vector<FulfilmentEntry> list = order_fulfilment_lines(rules, order(9), std::vector{row(1, "VITE", 1)}, {});
    const std::vector<FulfilmentEntry> earlier =
        order_fulfilment_lines(rules, order(3), std::vector{row(2, "DADO", 2)}, {});
    list.insert(list.end(), earlier.begin(), earlier.end());
    // The lines were appended with order 9 before order 3. Sorting by order and then row also
    // keeps each order's line, row 0, ahead of its goods.
    sort_fulfilment_list(list);
    EXPECT_EQ(shown(list), "3/0 3/2=2 9/0 9/1=1 ");
}

TEST(FulfilmentList, TheArticleGivesItsCodeAndAvailability) {
    const CompanyRules rules = euro_rules();
    // Gives a replacement code for one article and a blank for the other. The blank must fall back
    // to the article's own code, not empty the line.
    const FulfilmentArticleLookup lookup = [](const DBORRecord&, const DBRORow& stored) {
        return std::optional<FulfilmentArticle>(FulfilmentArticle{
            .code = Text<16>(stored.article.trimmed() == "VITE" ? "V-ALT" : ""), .available = pieces(3)});
    };
    const std::vector<FulfilmentEntry> lines =
        order_fulfilment_lines(rules, order(7), std::vector{row(1, "VITE", 4), row(2, "DADO", 4)}, lookup);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].code.trimmed(), "Ordine nr.");
    EXPECT_EQ(lines[0].description.trimmed(), "7/7") << "an order without a date shows none";
    EXPECT_EQ(lines[1].code.trimmed(), "V-ALT") << "the customer edition's code in place of the article's";
    EXPECT_EQ(lines[2].code.trimmed(), "DADO");
    EXPECT_EQ(lines[2].available, pieces(3));
}

// A blank title adds up the available titles and those without a class: 5 + 11 = 16, leaving out
// the 7 of the other class. A named title gives its own quantity whatever its class, and an
// unknown one gives zero.
TEST(FulfilmentList, AvailabilityOfTheExitTitleOrOfTheAvailableTitles) {
    const CompanyRules rules = euro_rules();
    DBMGRecord article{};
    auto& titles = article.stock[0].latest.in_deposit;
    titles[0] = pieces(5);  // 01, available
    titles[1] = pieces(7);  // 02, of another class
    titles[4] = pieces(11); // 05, without a class
    DepositClasses classes;
    classes.state[0] = 1;
    classes.state[1] = 2;
    struct Case {
        const char* title;
        int expected;
    };
    for (const Case& c : {Case{"  ", 16}, Case{"02", 7}, Case{"05", 11}, Case{"01", 5}, Case{"XX", 0}})
        EXPECT_EQ(fulfilment_availability(rules, classes, article, 0, Text<2>(c.title)), pieces(c.expected))
            << "title '" << c.title << "'";
    EXPECT_EQ(fulfilment_availability(rules, classes, article, 1, Text<2>("01")), pieces(0))
        << "the previous year's block";
}

/// A list of one order: its line, three rows of goods and a text row between the second and third.
struct PullFixture {
    CompanyRules rules = euro_rules();
    std::vector<DBRORow> rows{row(1, "VITE", 10), row(2, "DADO", 6, 2), row(3, "#nota"), row(4, "BULL", 3)};
    // Built from rules and rows, so it must stay declared after them: members are initialised in
    // order of declaration. Index 0 is the order's line, 1 and 2 are goods, 3 is the text and 4
    // the last goods.
    std::vector<FulfilmentEntry> list = order_fulfilment_lines(rules, order(7), rows, {});

    // Works out the rows and then marks them on the list as taken in full, so calling it again
    // shows what a second choice would bring. A text row comes out with quantity 0.
    std::string pull(std::size_t chosen, FulfilmentTarget target) {
        const std::vector<PulledRow> pulled = fulfilment_rows_to_pull(list, chosen, rows, target);
        mark_fulfilment_pull(rules, list, 7, pulled);
        std::string text;
        for (const PulledRow& taken : pulled)
            text += std::to_string(taken.row) + "=" + std::to_string(DNToInteger(taken.quantity)) + " ";
        return text;
    }
};

// The order's line skips what it cannot take and goes on, while a row's line stops there. Into a
// movement the first gives rows 1, 2 and 4, but starting from row 2 ends at the text. A row
// already taken stops a pull the same way.
TEST(FulfilmentList, APullTakesTheChosenRowsOnceEach) {
    struct Case {
        const char* name;
        // These are positions in the list, not row numbers, although the two agree here because
        // the order's line fills position 0.
        std::vector<std::size_t> chosen; ///< the lines double-clicked in turn; the last one's pull is shown
        FulfilmentTarget target;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the order's line into a document: every open row and the text",
         {0},
         FulfilmentTarget::Document,
         "1=10 2=4 3=0 4=3 "},
        {"the order's line into a movement: no text", {0}, FulfilmentTarget::Movement, "1=10 2=4 4=3 "},
        {"the order's line twice brings nothing the second time", {0, 0}, FulfilmentTarget::Document, ""},
        {"a row's line: that row and the rows after it", {2}, FulfilmentTarget::Document, "2=4 3=0 4=3 "},
        {"a row's line into a movement stops at the text row", {2}, FulfilmentTarget::Movement, "2=4 "},
        {"after the rows up to the text, the order's line brings the rest", {1, 0}, FulfilmentTarget::Movement, "4=3 "},
        {"a row taken stops a later row's pull from before it", {2, 1}, FulfilmentTarget::Document, "1=10 "},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, since pulls change the one they work on.
        PullFixture fixture;
        std::string last;
        for (const std::size_t chosen : c.chosen)
            last = fixture.pull(chosen, c.target);
        EXPECT_EQ(last, c.expected) << c.name;
    }
}

// The target may take less than was offered, so marking goes by the quantity passed in. Taking 3
// of 10 raises taken and delivered to 3 and lowers the rest to 7, and the row stays open for
// another pull.
TEST(FulfilmentList, APullMarksItsLinesWithWhatTheTargetTook) {
    PullFixture fixture;
    // The stock let only 3 of the 10 screws go: the line keeps 7 to deliver, and a second pull offers those.
    mark_fulfilment_pull(fixture.rules, fixture.list, 7, std::vector{PulledRow{1, pieces(3)}});
    const FulfilmentEntry& screws = fixture.list[1];
    EXPECT_EQ(screws.taken, pieces(3));
    EXPECT_EQ(screws.delivered, pieces(3));
    EXPECT_EQ(screws.to_deliver, pieces(7));
    // The movement stops at the text row after DADO, so BULL is not among the rows brought.
    EXPECT_EQ(fixture.pull(1, FulfilmentTarget::Movement), "1=7 2=4 ");
    EXPECT_TRUE(fixture.list[1].to_deliver.is_zero());
    EXPECT_EQ(fixture.list[2].delivered, pieces(6)) << "the 2 delivered before and the 4 taken now";
}

} // namespace
