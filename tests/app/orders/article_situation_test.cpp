// The article situations on the preset company: a customer's two confirmed orders of one article, 10 at 12,50 with 4
// delivered and 5 at 10,00, leave 11 to deliver worth 125,00 in every exposition and on the article's card, an
// unconfirmed order never shows, and the same holds for the orders to suppliers; the movements that name one order
// are listed apart from those of the other kind's order of the same number.
#include "app/orders/article_situations/article_situations.h"
#include "app/print/selection_conditions.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

// Stores the same small set of orders and movements for a customer and for a supplier, prints them
// through the program to tab-separated files (once to a PDF), and compares the lines read back.
// Work on the archives and the prints runs inside driver.call, which enters the running program;
// the file is then read outside it. The fixture's helpers return the numbers that the database
// gives to each order and movement, and the tests use them to link rows and to build expected
// lines. The constant is the bit that, combined with an order's number in a movement row, makes
// the link mean a supplier order.
constexpr std::int32_t supplier_link = 0x40000000;

// Only the second amount of the pair is filled, and the first stays at its default: 1250 gives
// 12,50 in the second.
AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }
Quantity pieces(int count) { return Quantity::from_units(count, 0); }
// The optional is dereferenced without a check, so the day must be one that March has, 1 to 31.
DayNumber march(int day) { return *day_from_calendar({2026, 3, day}); }

// Serves both the customer's and the supplier's row type, which share these fields, so both sides
// start from equal figures. The net price equals the gross one, so the values expected below are
// plain quantity times price. The expected delivery of 20 March is the fifth cell of each detailed
// line.
template <class Row>
Row order_row(std::string_view article, int ordered, std::int64_t cents) {
    Row row{};
    row.article = Text<16>(article);
    row.description = Text<40>(article);
    row.unit = Text<4>("PZ");
    row.quantity = pieces(ordered);
    row.unit_price = row.net_unit_price = euros(cents);
    row.expected_delivery = march(20);
    return row;
}

// The order argument is stored as it comes, so a caller that means a supplier order must already
// have set the supplier bit. The row's number counts from 1. The date stays blank here and is
// filled by movement().
DBRMRow linked(std::string_view article, int count, std::int32_t order, int order_row) {
    DBRMRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    row.order = order;
    row.order_row = static_cast<std::int16_t>(order_row);
    return row;
}

/// The cells of each line, joined by "|", without the lines' empty ends.
std::vector<std::string> joined(const std::vector<TabSeparatedLine>& lines) {
    std::vector<std::string> out;
    for (TabSeparatedLine line : lines) {
        // Only the empty cells at the end go; those in the middle stay as adjoining bars. A
        // heading whose description is missing therefore becomes just "ZZZZ", while a row without
        // a party's name keeps "C00099||".
        while (!line.empty() && line.back().empty())
            line.pop_back();
        std::string text;
        for (std::size_t cell = 0; cell < line.size(); ++cell)
            text += (cell == 0 ? "" : "|") + line[cell];
        out.push_back(text);
    }
    return out;
}

// Each test starts from the two confirmed orders and one unconfirmed order per side, with 4 pieces
// moved against the first. Tests that add orders rely on the numbers already taken.
class ArticleSituation : public testing::Test {
protected:
    ArticleSituation() {
        start_on_preset_archive(driver);
        driver.call([this] { store_books(); });
    }

    // Kept out of the constructor because googletest's fatal assertions return from the function
    // they stand in, which must be a void one.
    void store_books() {
        for (const auto& [code, name] : {std::pair{"C00001", "Ferramenta Alfa Srl"}, {"F00001", "Viterie Beta Spa"}}) {
            DBCFRecord party{};
            party.code = Text<6>(code);
            party.name = Text<40>(name);
            party.summary_account = 1;
            ASSERT_OK(db::append(party));
        }
        // DADO gets a record but no order, so a test can ask for an article with nothing open or
        // add its own orders of it.
        for (const char* code : {"VITE", "DADO"}) {
            DBMGRecord article{};
            article.code = Text<16>(code);
            article.description = Text<40>(std::string("Articolo ") + code);
            article.type = ArticleType::Standard;
            article.unit = Text<4>("PZ");
            article.is_stocked = YesNo::Yes;
            ASSERT_OK(db::append(article));
        }
        // The order of these inserts fixes the internal numbers that the tests expect. The
        // confirmed orders take 1 and 2 and the unconfirmed one takes 3, so the first customer
        // order added by a test is 4.
        customer_first_ = customer_order(12, {order_row<DBRORow>("VITE", 10, 1250)}, true);
        customer_second_ = customer_order(13, {order_row<DBRORow>("VITE", 5, 1000)}, true);
        // Not confirmed: it shows nowhere.
        (void)customer_order(0, {order_row<DBRORow>("VITE", 7, 900)}, false);
        customer_unload_ = movement("SC", "C00001", {linked("VITE", 4, customer_first_, 1)});

        supplier_first_ = supplier_order(12, {order_row<DBRARow>("VITE", 10, 1250)}, true);
        supplier_second_ = supplier_order(13, {order_row<DBRARow>("VITE", 5, 1000)}, true);
        (void)supplier_order(0, {order_row<DBRARow>("VITE", 7, 900)}, false);
        // The first supplier order has number 1, as the customer's has, so the row stores
        // 0x40000001 where the customer's unload stores 1. Without the bit this load would name
        // the customer order.
        supplier_load_ = movement("CF", "F00001", {linked("VITE", 4, supplier_first_ | supplier_link, 1)});
    }

    // Returns the internal number that the insert gives, which is separate from the progressive
    // number passed in: the first order here is internal 1 and progressive 12. Each order is dated
    // 5 March, and a test that needs another date fills its own request.
    std::int32_t customer_order(std::int32_t progressive, std::vector<DBRORow> rows, bool confirmed) {
        db::Request<DBORRecord> order;
        order.record.customer = Text<6>("C00001");
        order.record.name = Text<40>("Ferramenta Alfa Srl");
        order.record.date = march(5);
        order.record.progressive = progressive;
        order.record.state = confirmed ? OrderStateFlags::Confirmed : OrderStateFlags::None;
        order.rows = std::move(rows);
        return must(order.insert());
    }

    // Mirrors customer_order on the supplier archive with the same date and progressive numbers,
    // so that the expected lines of the two sides differ only in the party.
    std::int32_t supplier_order(std::int32_t progressive, std::vector<DBRARow> rows, bool confirmed) {
        db::Request<DBAQRecord> order;
        order.record.supplier = Text<6>("F00001");
        order.record.name = Text<40>("Viterie Beta Spa");
        order.record.date = march(5);
        order.record.progressive = progressive;
        order.record.state = confirmed ? OrderStateFlags::Confirmed : OrderStateFlags::None;
        order.rows = std::move(rows);
        return must(order.insert());
    }

    std::int32_t movement(std::string_view causal, std::string_view party, std::vector<DBRMRow> rows) {
        db::Request<DBMVRecord> request;
        request.record.causal = Text<4>(causal);
        // SC is an unload, and whatever other causal is passed counts as a load; the callers here
        // use only SC and CF.
        request.record.type = causal == "SC" ? MovementType::Unload : MovementType::Load;
        request.record.date = march(10);
        request.record.party = Text<6>(party);
        request.record.delivery_note = Text<10>("DDT 7");
        // The rows come from linked() without a date, so each takes the 10 March of the head
        // before the insert.
        for (DBRMRow& row : rows)
            row.date = request.record.date;
        request.rows = std::move(rows);
        return must(request.insert());
    }

    // Prints through the program without further conditions and returns the lines of the file. The
    // outcome starts as Refused, so a print that never reports back fails the check.
    std::vector<std::string> situation(OrderSide side, const ArticleSituationSelection& selection) {
        const std::string path = sandbox_path("situazione.txt").string();
        // One test calls this many times on the same path. Removing the file first keeps a print
        // that wrote nothing from passing on the lines of the one before.
        std::filesystem::remove(path);
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_article_situation(side, selection, {}, path); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return joined(read_tab_separated(path));
    }

    // Works as situation() does, but through the print behind the article's card, and on a file of
    // its own, so the two results can be compared as equal lists.
    std::vector<std::string> card(OrderSide side, std::string_view article) {
        const std::string path = sandbox_path("scheda.txt").string();
        std::filesystem::remove(path);
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_article_open_rows(side, Text<16>(article), path); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return joined(read_tab_separated(path));
    }

    // Default member values are set before the constructor's body runs, so the driver is up when
    // the body uses it and the zeros below do not overwrite the numbers that store_books saves.
    Driver driver{moxal_main_proc};
    std::int32_t customer_first_ = 0, customer_second_ = 0, supplier_first_ = 0, supplier_second_ = 0;
    std::int32_t customer_unload_ = 0, supplier_load_ = 0;
};

// Rewrites the first row of an order in place, under the record id it was found by, without going
// through the order's request. The row type cannot be deduced from a lambda, so callers name it.
template <class Row>
void damage_row(std::int32_t order, const std::function<void(Row&)>& change) {
    Row row;
    const RecordId id = must(db::find(row, Row::Key::by_master, order, std::int16_t{1}));
    change(row);
    ASSERT_OK(db::put(row, id));
}

TEST_F(ArticleSituation, EveryExpositionAndTheCardsLeaveElevenToDeliverWorth125) {
    const struct {
        OrderSide side;
        const char* party;
    } sides[] = {{OrderSide::Customers, "C00001|Ferramenta Alfa Srl"},
                 {OrderSide::Suppliers, "F00001|Viterie Beta Spa"}};
    // Ordered, delivered, value delivered, left and value left. 10 + 5 = 15; 4 at 12,50 is 50,00;
    // 6 at 12,50 plus 5 at 10,00 is 75,00 + 50,00 = 125,00. With one article in the report, its
    // total and the general total are the same line, so it is expected twice.
    const std::string totals = "15,00|4,00|50,00|11,00|125,00";
    for (const auto& side : sides) {
        SCOPED_TRACE(side.party);
        const std::string party = side.party;
        // Summed up: one line for the party's two rows, with no order's number or date.
        EXPECT_THAT(situation(side.side, {}),
                    ElementsAre("VITE|Articolo VITE", "||" + party + "|" + totals, totals, totals));
        // The movement counts only against the row it names: order 1 has 4 delivered and 6 left,
        // order 2 has 0 delivered and 5 left. The unconfirmed order 3 would add 7 pieces and must
        // not appear.
        const std::vector<std::string> rows{
            "VITE|Articolo VITE",
            "1|05/03/2026|" + party + "|20/03/2026|10,00|4,00|50,00|6,00|75,00",
            "2|05/03/2026|" + party + "|20/03/2026|5,00|0,00|0,00|5,00|50,00",
            totals,
            totals,
        };
        EXPECT_EQ(situation(side.side, {.summed = false}), rows);
        EXPECT_EQ(card(side.side, "VITE"), rows) << "the article's card";
        // An article without open rows gives no line at all, not even a heading or totals of zero.
        EXPECT_THAT(card(side.side, "DADO"), testing::IsEmpty());
    }
}

TEST_F(ArticleSituation, RowsOverSeveralPagesCountOnceInTheTotals) {
    driver.call([this] {
        // 70 orders of one piece at 1,00 push the rows past one page. Ordered becomes 15 + 70 =
        // 85, left 11 + 70 = 81 and the value left 125,00 + 70,00 = 195,00, while the delivered
        // figures stay. A row counted again at a page break would raise these sums.
        for (int n = 0; n < 70; ++n)
            (void)customer_order(100 + n, {order_row<DBRORow>("VITE", 1, 100)}, true);
    });
    driver.call([] { (void)print_article_situation(OrderSide::Customers, {.summed = false}, {}); });
    print_to_disk(driver, "PDF", "pagine");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("pagine.pdf"));
    // With a single page the test would prove nothing about the break, so it stops here; the check
    // also guarantees that there is a last page to take.
    ASSERT_GE(pages.size(), 2u);
    const std::vector<std::string> last = lines_of(pages.back());
    EXPECT_THAT(last, testing::Contains("Totale articolo 85,00 4,00 50,00 81,00 195,00"));
    EXPECT_THAT(last, testing::Contains("Totale generale 85,00 4,00 50,00 81,00 195,00"));
}

TEST_F(ArticleSituation, RowsAreChosenByTheirMarkTheirOrdersNumberAndDateAndTheirArticle) {
    // A third order of two DADO, all delivered; the unload of 10 March delivers it.
    driver.call([this] {
        // Takes internal number 4, since the fixture has used 1 to 3. Its 2 pieces are all
        // delivered by the movement that follows, so it shows only where delivered rows are asked
        // for.
        const std::int32_t order = customer_order(14, {order_row<DBRORow>("DADO", 2, 300)}, true);
        (void)movement("SC", "C00001", {linked("DADO", 2, order, 1)});
        // Filled by hand because customer_order always dates 5 March. It becomes order 5, dated 25
        // March, and is the only one on the far side of the date limits below.
        db::Request<DBORRecord> late;
        late.record.customer = Text<6>("C00001");
        late.record.date = march(25);
        late.record.progressive = 15;
        late.record.state = OrderStateFlags::Confirmed;
        late.rows = {order_row<DBRORow>("VITE", 1, 100)};
        (void)must(late.insert());
    });
    // Reduces a print to "article number" entries, so each case can state which rows it expects.
    // The recall setting in the session decides whether the limits and the printed number are the
    // internal or the progressive ones; it is set on each call, so no case inherits it from the
    // one before.
    const auto rows_of = [this](ArticleSituationSelection selection, bool progressive = false) {
        driver.call([&] {
            session().status.customer_order_recall =
                progressive ? OrderRecall::ByProgressiveNumber : OrderRecall::ByInternalNumber;
        });
        // Only the detailed print has order numbers, so the cases cannot choose the summed one.
        selection.summed = false;
        std::vector<std::string> found;
        std::string article;
        for (const std::string& line : situation(OrderSide::Customers, selection)) {
            // A heading names the article of the rows after it. A row is known by its order's
            // date, 05/03 or 25/03; the delivery date 20/03 matches neither, and total lines have
            // no date, so they drop out.
            if (line.starts_with("VITE|") || line.starts_with("DADO|"))
                article = line.substr(0, 4);
            else if (line.find("05/03") != std::string::npos || line.find("25/03") != std::string::npos)
                found.push_back(article + " " + line.substr(0, line.find('|')));
        }
        return found;
    };
    // A limit left at its default does not restrict: from_number 2 alone still reaches order 5.
    // The default choice of rows is what is still to deliver, which leaves out DADO 4. In the
    // progressive case 13 to 14 also covers the DADO order, but that one is delivered, so only
    // VITE 13 remains. "E" lies between DADO and VITE, so a lower limit need not be an existing
    // code. Rows come by article first, then by number.
    const struct {
        const char* what;
        ArticleSituationSelection selection;
        bool progressive;
        std::vector<std::string> rows;
    } cases[] = {
        {"what is still to deliver", {}, false, {"VITE 1", "VITE 2", "VITE 5"}},
        {"only what is delivered", {.rows = SituationRows::Fulfilled}, false, {"DADO 4"}},
        {"both", {.rows = SituationRows::Both}, false, {"DADO 4", "VITE 1", "VITE 2", "VITE 5"}},
        {"orders from the second",
         {.rows = SituationRows::Both, .from_number = 2},
         false,
         {"DADO 4", "VITE 2", "VITE 5"}},
        {"orders up to the second", {.to_number = 2}, false, {"VITE 1", "VITE 2"}},
        {"by the progressive numbers", {.from_number = 13, .to_number = 14}, true, {"VITE 13"}},
        {"dated up to 10 March", {.to_date = march(10)}, false, {"VITE 1", "VITE 2"}},
        {"dated from 10 March", {.from_date = march(10)}, false, {"VITE 5"}},
        {"one article",
         {.rows = SituationRows::Both, .from_article = Text<16>("DADO"), .to_article = Text<16>("DADO")},
         false,
         {"DADO 4"}},
        {"from an article on",
         {.rows = SituationRows::Both, .from_article = Text<16>("E")},
         false,
         {"VITE 1", "VITE 2", "VITE 5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows_of(c.selection, c.progressive), c.rows) << c.what;
}

TEST_F(ArticleSituation, AMissingArticleOrPartyShowsOnlyItsCodeAndNothingOfTheOneBefore) {
    driver.call([this] {
        // These become orders 4 and 5. Both are inserted whole and damaged afterwards, so what
        // changes is only the code that the stored row names.
        const std::int32_t third = customer_order(14, {order_row<DBRORow>("VITE", 3, 100)}, true);
        const std::int32_t fourth = customer_order(15, {order_row<DBRORow>("VITE", 2, 100)}, true);
        // Raw writes: the third order's row names a customer and the fourth's an article that have no record.
        damage_row<DBRORow>(third, [](DBRORow& row) { row.customer = Text<6>("C00099"); });
        damage_row<DBRORow>(fourth, [](DBRORow& row) { row.article = Text<16>("ZZZZ"); });
    });
    // The row of C00099 has an empty name instead of the one printed just above it, and ZZZZ,
    // sorted after VITE, has no description. Their quantities still count: VITE has 10 + 5 + 3 =
    // 18 ordered, 14 left and 125,00 + 3,00 = 128,00; ZZZZ adds 2 pieces at 1,00, which makes 20,
    // 16 and 130,00 in general.
    EXPECT_THAT(situation(OrderSide::Customers, {.summed = false}),
                ElementsAre("VITE|Articolo VITE",
                            "1|05/03/2026|C00001|Ferramenta Alfa Srl|20/03/2026|10,00|4,00|50,00|6,00|75,00",
                            "2|05/03/2026|C00001|Ferramenta Alfa Srl|20/03/2026|5,00|0,00|0,00|5,00|50,00",
                            "4|05/03/2026|C00099||20/03/2026|3,00|0,00|0,00|3,00|3,00", "18,00|4,00|50,00|14,00|128,00",
                            "ZZZZ", "5|05/03/2026|C00001|Ferramenta Alfa Srl|20/03/2026|2,00|0,00|0,00|2,00|2,00",
                            "2,00|0,00|0,00|2,00|2,00", "20,00|4,00|50,00|16,00|130,00"));
}

TEST_F(ArticleSituation, AnArticleThatTheConditionsRefusePrintsNothingAndTheOneBeforeItEndsWhole) {
    // An open order of DADO too, which comes before VITE; the conditions take only the articles named "Articolo D...".
    ByteVector packed;
    driver.call([&] {
        (void)customer_order(14, {order_row<DBRORow>("DADO", 2, 300)}, true);
        // The query must exist before it can be found. What follows edits a copy, which is then
        // compiled, stored back and at last packed into the bytes that the print takes.
        ASSERT_GE(sel_create_query("SIAO"_cc), 0);
        SelectionQuery query;
        ASSERT_GE(sel_find_query("SIAO"_cc, query), 0);
        for (SelectionArchive& page : query.archives) {
            if (page.archive != "DBMG"_cc)
                continue;
            const auto place = std::ranges::find(page.fields, "MGDE"_cc);
            ASSERT_NE(place, page.fields.end());
            // The texts of a page lie in one buffer, a slot of selection_text_length characters
            // per field, in the order of the fields. A field at index 2 therefore starts at twice
            // that length. The copy replaces the first ten characters of the slot.
            const auto start = static_cast<std::size_t>(place - page.fields.begin()) * selection_text_length;
            std::ranges::copy(std::string_view("Articolo D"), page.texts->begin() + static_cast<std::ptrdiff_t>(start));
        }
        ASSERT_OK(sel_compile_conditions(query));
        ASSERT_GE(sel_update_query(query), 0);
        (void)sel_pack_conditions("SIAO"_cc, packed);
    });
    // Empty bytes are what the other prints pass for no conditions, so going on with them would
    // test an unfiltered report.
    ASSERT_FALSE(packed.empty());
    const std::string path = sandbox_path("condizioni.txt").string();
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] { outcome = print_article_situation(OrderSide::Customers, {.summed = false}, packed, path); });
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    // The report's total follows the last article printed, though the last one read was refused.
    EXPECT_THAT(joined(read_tab_separated(path)),
                ElementsAre("DADO|Articolo DADO",
                            "4|05/03/2026|C00001|Ferramenta Alfa Srl|20/03/2026|2,00|0,00|0,00|2,00|6,00",
                            "2,00|0,00|0,00|2,00|6,00", "2,00|0,00|0,00|2,00|6,00"));
}

TEST_F(ArticleSituation, TheMovementsOfAnOrderAreThoseThatNameItsKindAndNumber) {
    // Each kind counts its own numbers: the first customer order and the first supplier order share theirs.
    ASSERT_EQ(customer_first_, supplier_first_);
    // Generic because print_order_movement_situation is called with either kind of order record,
    // and the kind of the record decides which links match.
    const auto listed = [this](const auto& order) {
        const std::string path = sandbox_path("movimenti.txt").string();
        std::filesystem::remove(path);
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_order_movement_situation(order, path); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return joined(read_tab_separated(path));
    };
    DBORRecord customer{}, second{};
    DBAQRecord supplier{};
    driver.call([&] {
        ASSERT_OK(db::required(db::find(customer, CustomerOrderKey::by_number, Int32(customer_first_))));
        ASSERT_OK(db::required(db::find(second, CustomerOrderKey::by_number, Int32(customer_second_))));
        ASSERT_OK(db::required(db::find(supplier, SupplierOrderKey::by_number, Int32(supplier_first_))));
    });
    // The movement's number, date, causal and note come first, then the row's number, the article
    // and the 4 pieces. The load to the supplier order of the same number must not add a second
    // line.
    EXPECT_THAT(listed(customer), ElementsAre(std::to_string(customer_unload_) + "|10/03/2026|SC|DDT 7||1|VITE||4,00"));
    EXPECT_THAT(listed(supplier), ElementsAre(std::to_string(supplier_load_) + "|10/03/2026|CF|DDT 7||1|VITE||4,00"));
    EXPECT_THAT(listed(second), testing::IsEmpty()) << "only the heading";

    // A file that cannot be made is told, and the list has not reached it.
    std::filesystem::create_directories(sandbox_path("occupato.txt"));
    // Starts as Completed, the reverse of the other prints, because here the check is that the
    // call changes it. A directory already stands under the file's name, so the file cannot be
    // opened for writing.
    PrintOutcome outcome = PrintOutcome::Completed;
    std::vector<std::string> reported;
    // The collector writes into the local vector, so the previous reporter has to be put back
    // before the test ends.
    const ErrorReporter previous = set_error_reporter(collecting_errors(reported));
    driver.call([&] { outcome = print_order_movement_situation(customer, sandbox_path("occupato.txt").string()); });
    set_error_reporter(previous);
    EXPECT_EQ(reported.size(), 1u) << "the error is told";
    EXPECT_NE(outcome, PrintOutcome::Completed);
}

} // namespace
