// The order situations on the preset company: one customer with two confirmed orders of one article (10 at 12,50 of
// which 4 delivered, and 5 at 10,00) and an unconfirmed one, and the same for a supplier. Every exposition ends with 11
// to fulfil worth 125,00, the cards agree, an unconfirmed order counts only when asked for, and a party without its
// record or a customer sharing a destination's code never lends its rows or name to another.
#include "app/orders/order_situations/order_situations.h"
#include "app/print/selection_conditions.h"
#include "app/program.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::vector<std::string>>;

// Stores customer and supplier orders, prints their situations and open-row cards to text files or
// PDF, and checks the quantities and values left to fulfil. `store` writes an order and afterwards
// its delivered quantities; the fixture builds the same three orders for one customer and one
// supplier, and single tests add more parties. `printed` and `card` return the print as lines of
// cells, which `to_fulfil` and `joined` reduce to short texts for comparison. Database work and
// prints run inside `driver.call`, and the files are read after it.
DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// Fills both amounts of the pair with the same figure, given in cents: 1250 is 12,50.
AmountPair euros(std::int64_t cents) { return {Amount::from_units(cents, 2), Amount::from_units(cents, 2)}; }

// One row to store. A row that names no delivered quantity has none, and `store` then leaves the
// row as it was inserted.
struct OrderedRow {
    const char* article;
    int ordered;
    std::int64_t cents;
    int delivered = 0;
    DayNumber delivery{};
};

// Works for the rows of both kinds of order, which share these field names. The delivered quantity
// is left out on purpose; `store` writes it later.
template <class Row>
Row row_of(const OrderedRow& ordered) {
    Row row{};
    row.article = Text<16>(ordered.article);
    row.description = Text<40>(ordered.article);
    row.quantity = pieces(ordered.ordered);
    // No discount is stored, so the net price equals the unit price and the value left is simply
    // quantity times price.
    row.unit_price = row.net_unit_price = euros(ordered.cents);
    row.expected_delivery = ordered.delivery;
    row.flags = static_cast<OrderRowFlags>(0xF);
    return row;
}

/// Stores the order as its window does, then writes the delivered quantities as the movements would have.
template <class Head>
RecordId store(Head head, const std::vector<OrderedRow>& rows) {
    using Row = typename decltype(db::Request<Head>::rows)::value_type;
    db::Request<Head> order;
    order.record = head;
    for (const OrderedRow& ordered : rows)
        order.rows.push_back(row_of<Row>(ordered));
    const RecordId id = must(order.insert());
    // The rows have to exist before they can be found by their master, so the deliveries are
    // written after the insert.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].delivered == 0)
            continue;
        Row row;
        // Row numbers start at 1: the element at index 0 is stored as row 1 of the order.
        const RecordId row_id =
            must(db::find(row, Row::Key::by_master, Int32(id), Int16(static_cast<std::int16_t>(i + 1))));
        // Only this field of the row just read changes, and the record is put back under its own
        // id.
        row.delivered = pieces(rows[i].delivered);
        must(db::put(row, row_id));
    }
    return id;
}

void add_party(const char* code, const char* name) {
    DBCFRecord party{};
    party.code = Text<6>(code);
    party.name = Text<40>(name);
    must(db::append(party));
}

// An unconfirmed order is stored with progressive number 0 whatever number is passed. The
// destination is empty unless a test gives one.
RecordId customer_order(const char* customer, std::int32_t progressive, bool confirmed,
                        const std::vector<OrderedRow>& rows, const char* destination = "") {
    DBORRecord head{};
    head.customer = Text<6>(customer);
    head.date = march(5);
    head.progressive = confirmed ? progressive : 0;
    head.destination = Text<6>(destination);
    head.state = confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{};
    return store(head, rows);
}

// The supplier's counterpart, with the same rule for the number of an unconfirmed order and no
// destination.
RecordId supplier_order(const char* supplier, std::int32_t progressive, bool confirmed,
                        const std::vector<OrderedRow>& rows) {
    DBAQRecord head{};
    head.supplier = Text<6>(supplier);
    head.date = march(5);
    head.progressive = confirmed ? progressive : 0;
    head.state = confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{};
    return store(head, rows);
}

class OrderSituation : public testing::Test {
protected:
    // Left to fulfil per party: 10 less 4 is 6 at 12,50, worth 75,00, and 5 at 10,00, worth 50,00,
    // together 11 worth 125,00. The unconfirmed order would add 7 at 1,00. The later order is due
    // first, on the 18th against the 20th, so a print by date does not follow the order numbers.
    OrderSituation() {
        start_on_preset_archive(driver);
        driver.call([] {
            DBMGRecord screw{};
            screw.code = "VITE";
            screw.description = Text<40>("Vite a testa piana");
            must(db::append(screw));
            add_party("C00001", "Ferramenta Alfa");
            add_party("F00001", "Bulloneria Beta");
            customer_order("C00001", 1, true, {{"VITE", 10, 1250, 4, march(20)}});
            customer_order("C00001", 2, true, {{"VITE", 5, 1000, 0, march(18)}});
            customer_order("C00001", 0, false, {{"VITE", 7, 100, 0, march(19)}});
            supplier_order("F00001", 1, true, {{"VITE", 10, 1250, 4, march(20)}});
            supplier_order("F00001", 2, true, {{"VITE", 5, 1000, 0, march(18)}});
            supplier_order("F00001", 0, false, {{"VITE", 7, 100, 0, march(19)}});
        });
    }

    // Prints one situation and returns its lines; `customers` chooses between the customer and the
    // supplier print.
    Lines printed(bool customers, const OrderSituationSelection& selection) {
        const std::string file = sandbox_path("situazione.txt").string();
        // The same path serves every call, so an earlier print is removed first and cannot be read
        // as the result of this one.
        std::filesystem::remove(file);
        // Starts as refused, so that the check below passes only if the print itself reported
        // completion.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            outcome = customers ? print_customer_order_situation(selection, {}, file)
                                : print_supplier_order_situation(selection, {}, file);
        });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read(file);
    }

    // The first letter of the code chooses the card: C for a customer, anything else for a
    // supplier.
    Lines card(const char* code) {
        const std::string file = sandbox_path("scheda.txt").string();
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            outcome = code[0] == 'C' ? print_customer_open_rows(code, file) : print_supplier_open_rows(code, file);
        });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read(file);
    }

    static Lines read(const std::string& file) { return read_trimmed_tab_separated(file); }

    /// The packed "Altre Opzioni" of the window that choose the customers whose name begins with `name`.
    ByteVector customers_named(std::string_view name) {
        ByteVector packed;
        // A failed ASSERT inside this lambda leaves only the lambda, and `packed` then stays
        // empty. That is why the callers check that it is not empty before they print.
        driver.call([&] {
            ASSERT_GE(sel_create_query("SIOR"_cc), 0);
            SelectionQuery query;
            ASSERT_GE(sel_find_query("SIOR"_cc, query), 0);
            // Only the customer archive's page gets a condition; the others stay as the new query
            // has them.
            for (SelectionArchive& page : query.archives) {
                if (page.archive != "DBCF"_cc)
                    continue;
                const auto place = std::ranges::find(page.fields, "CFDE"_cc);
                ASSERT_NE(place, page.fields.end());
                // The texts of a page lie end to end, one slot of `selection_text_length`
                // characters per field, so field n starts at n times that length. The name must
                // fit in one slot, or it would run into the next field's text.
                const auto start = static_cast<std::size_t>(place - page.fields.begin()) * selection_text_length;
                std::ranges::copy(name, page.texts->begin() + static_cast<std::ptrdiff_t>(start));
            }
            // The conditions are compiled from the texts, so this comes after the name has been
            // written. The packing below is given only the query's code, not this local query, so
            // the update has to come first for the condition to be included.
            ASSERT_OK(sel_compile_conditions(query));
            ASSERT_GE(sel_update_query(query), 0);
            (void)sel_pack_conditions("SIOR"_cc, packed);
        });
        return packed;
    }

    Driver driver{moxal_main_proc};
};

/// The last two cells of a line: what is left to fulfil and its value.
std::string to_fulfil(const std::vector<std::string>& line) {
    // A line with fewer than two cells gives an empty text instead of reading before its start. A
    // line ending in "11,00" and "125,00" gives "11,00 125,00".
    return line.size() < 2 ? "" : line[line.size() - 2] + " " + line.back();
}

// The bar is added only once some text is there, so empty cells at the start of a line leave no
// trace: "", "" and "VITE" give "VITE".
std::string joined(const std::vector<std::string>& line) {
    std::string text;
    for (const std::string& cell : line)
        text += (text.empty() ? "" : "|") + cell;
    return text;
}

TEST_F(OrderSituation, EveryExpositionEndsWithWhatIsLeftToFulfilOfTheConfirmedOrders) {
    for (const bool customers : {true, false}) {
        // The expositions are walked by number: customers have six, suppliers five.
        for (int exposition = 1; exposition <= (customers ? 6 : 5); ++exposition) {
            SCOPED_TRACE((customers ? "customers, exposition " : "suppliers, exposition ") +
                         std::to_string(exposition));
            const Lines lines = printed(customers, {.exposition = static_cast<SituationExposition>(exposition)});
            ASSERT_FALSE(lines.empty());
            // Only the last line is compared, because what comes before it differs from one
            // exposition to the next.
            EXPECT_EQ(to_fulfil(lines.back()), "11,00 125,00") << joined(lines.back());
        }
    }
}

// The article's two confirmed orders must merge into one line, 6 and 5 making 11, which can
// therefore carry neither order's number.
TEST_F(OrderSituation, TheSummaryShowsOneLineForTheArticleWithNoOrderNumber) {
    const Lines lines = printed(true, {.exposition = SituationExposition::Summary});
    std::vector<std::string> articles;
    for (const auto& line : lines)
        if (std::find(line.begin(), line.end(), "VITE") != line.end())
            articles.push_back(joined(line));
    // Fatal when the count is not one, since the checks below read the first element.
    ASSERT_EQ(articles.size(), 1u) << (articles.empty() ? "" : articles.back());
    EXPECT_EQ(articles[0].find("|1|"), std::string::npos) << articles[0];
    EXPECT_EQ(articles[0].find("|2|"), std::string::npos) << articles[0];
    EXPECT_NE(articles[0].find("11,00|125,00"), std::string::npos) << articles[0];
}

TEST_F(OrderSituation, AnUnconfirmedOrderCountsOnlyWhenAskedFor) {
    // 11 to fulfil worth 125,00, and 7 worth 7,00 more of the unconfirmed order.
    for (const bool customers : {true, false}) {
        SCOPED_TRACE(customers ? "customers" : "suppliers");
        const Lines with = printed(customers, {.exposition = SituationExposition::Normal, .unconfirmed = true});
        ASSERT_FALSE(with.empty());
        EXPECT_EQ(to_fulfil(with.back()), "18,00 132,00") << joined(with.back());
        // Here `unconfirmed` keeps its default, and the total is back to 11: asking for both kinds
        // of rows does not bring in the unconfirmed order.
        const Lines only_fulfilled = printed(customers, {.rows = SituationRows::Both});
        ASSERT_FALSE(only_fulfilled.empty());
        EXPECT_EQ(to_fulfil(only_fulfilled.back()), "11,00 125,00");
    }
}

// The cards come from print functions of their own, so their totals are checked against the same
// 11 worth 125,00 as the situations.
TEST_F(OrderSituation, TheCardsListTheOpenRowsWithTheSameTotals) {
    for (const char* party : {"C00001", "F00001"}) {
        SCOPED_TRACE(party);
        const Lines lines = card(party);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(to_fulfil(lines.back()), "11,00 125,00") << joined(lines.back());
        int rows = 0;
        // The comparison counts as 1 or 0, so a line is counted once even if the article's code
        // stood in two of its cells.
        for (const auto& line : lines)
            rows += std::find(line.begin(), line.end(), "VITE") != line.end();
        EXPECT_EQ(rows, 2) << "the rows of the two confirmed orders, not the unconfirmed one";
    }
}

TEST_F(OrderSituation, APartyWithoutItsRecordNeitherTakesTheNameBeforeNorJoinsItsTotal) {
    // C00002 has no record; its rows follow C00001's and must not show under "Ferramenta Alfa". C00003 shares the
    // destination code of C00001's order: it starts a group of its own.
    driver.call([] {
        // C00002 is never given to `add_party`; only its order exists. The due dates 25 and 26
        // fall after those of C00001, so the print by date also meets the three customers one
        // after the other, without returning to an earlier one.
        customer_order("C00002", 3, true, {{"VITE", 2, 500, 0, march(25)}});
        add_party("C00003", "Colorificio Gamma");
        customer_order("C00003", 4, true, {{"VITE", 1, 300, 0, march(26)}}, "C00001");
    });
    for (const auto exposition :
         {SituationExposition::Normal, SituationExposition::ByDeliveryDate, SituationExposition::ByDestination}) {
        SCOPED_TRACE(static_cast<int>(exposition));
        const Lines lines = printed(true, {.exposition = exposition});
        int alfa = 0;
        std::vector<std::string> totals;
        for (const auto& line : lines) {
            const std::string text = joined(line);
            alfa += text.find("Ferramenta Alfa") != std::string::npos;
            if (text.find("C00002") != std::string::npos) {
                // The line that shows the code without a record must not carry the name left over
                // from the customer before it.
                EXPECT_EQ(text.find("Ferramenta"), std::string::npos) << text;
            }
            // The feet and the destination totals: the five figures, after the destination's code.
            if (line.size() == 5 || line.size() == 6)
                totals.push_back(to_fulfil(line));
        }
        // Twice would mean that the name was repeated over the rows of another customer.
        EXPECT_EQ(alfa, 1) << "the name heads its own customer once";
        // C00001 11 worth 125,00; C00002 2 worth 10,00; C00003 1 worth 3,00; by destination each with its own.
        const std::vector<std::string> party_totals{"11,00 125,00", "2,00 10,00", "1,00 3,00"};
        // By destination each figure comes twice, once for the destination and once for the
        // customer. C00003's 1,00 stays apart from C00001's 11,00 although its destination has the
        // code C00001. The normal exposition adds the report's total: 11, 2 and 1 make 14, and
        // 125,00, 10,00 and 3,00 make 138,00.
        if (exposition == SituationExposition::ByDestination)
            EXPECT_EQ(totals, (std::vector<std::string>{"11,00 125,00", "11,00 125,00", "2,00 10,00", "2,00 10,00",
                                                        "1,00 3,00", "1,00 3,00"}));
        else if (exposition == SituationExposition::Normal)
            EXPECT_EQ(totals, (std::vector<std::string>{"11,00 125,00", "2,00 10,00", "1,00 3,00", "14,00 138,00"}))
                << "each customer's foot, then the report's";
        else
            EXPECT_EQ(totals, party_totals) << "a foot at every change of customer, by date";
    }
}

TEST_F(OrderSituation, RowsOfOneOrderDueOnOneDayPrintInTheOrderOfTheirRows) {
    // The first pass meets them in the order of their articles, the reverse of their rows.
    driver.call([] {
        // VITE is already stored by the fixture, so only the two other articles are added.
        for (const char* code : {"BULLONE", "DADO"}) {
            DBMGRecord article{};
            article.code = Text<16>(code);
            must(db::append(article));
        }
        add_party("C00003", "Colorificio Gamma");
        customer_order(
            "C00003", 4, true,
            {{"VITE", 1, 100, 0, march(26)}, {"DADO", 1, 100, 0, march(26)}, {"BULLONE", 1, 100, 0, march(26)}});
    });
    for (const auto exposition : {SituationExposition::ByDeliveryDate, SituationExposition::ByDestination}) {
        SCOPED_TRACE(static_cast<int>(exposition));
        std::vector<std::string> articles;
        // Starting from C00003 leaves out the fixture's C00001, whose rows also name VITE and
        // would add to the list.
        for (const auto& line : printed(true, {.exposition = exposition, .from_party = Text<6>("C00003")}))
            for (const char* code : {"VITE", "DADO", "BULLONE"})
                if (std::find(line.begin(), line.end(), code) != line.end())
                    articles.push_back(code);
        // By code the articles would come as BULLONE, DADO, VITE. With the same order and the same
        // day, the row number has to decide, which gives the reverse.
        EXPECT_EQ(articles, (std::vector<std::string>{"VITE", "DADO", "BULLONE"}));
    }
}

// An empty selection is not an error: it still gives one page. The word "Totale" must be missing,
// so not even a total of zero is printed.
TEST_F(OrderSituation, AnEmptySelectionPrintsTheHeadingAlone) {
    // No customer after Z: the page has its heading and the names of the columns, and no row or total.
    driver.call([] { (void)print_customer_order_situation({.from_party = Text<6>("Z")}, {}); });
    print_to_disk(driver, "PDF", "vuota");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("vuota.pdf"));
    // Fatal when the count differs, so the text below is known to come from a single page.
    ASSERT_EQ(pages.size(), 1u);
    const std::string text = text_of_pages(pages);
    EXPECT_NE(text.find("Situazione Ordini Clienti"), std::string::npos) << text;
    EXPECT_NE(text.find("Da evadere"), std::string::npos) << text;
    EXPECT_EQ(text.find("Totale"), std::string::npos) << text;
}

TEST_F(OrderSituation, TheOtherOptionsChooseTheCustomersWhoseRowsArePrinted) {
    // A second customer is needed for the condition to have something to leave out: C00001 is
    // called "Ferramenta Alfa" and does not match.
    driver.call([] {
        add_party("C00003", "Colorificio Gamma");
        customer_order("C00003", 4, true, {{"VITE", 1, 300, 0, march(26)}});
    });
    // "Altre Opzioni" of the window: customers whose name holds "Colorificio".
    const ByteVector packed = customers_named("Colorificio");
    ASSERT_FALSE(packed.empty());
    for (const auto exposition : {SituationExposition::Summary, SituationExposition::ByDeliveryDate}) {
        SCOPED_TRACE(static_cast<int>(exposition));
        const std::string file = sandbox_path("scelti.txt").string();
        driver.call([&] { (void)print_customer_order_situation({.exposition = exposition}, packed, file); });
        const Lines lines = read(file);
        ASSERT_FALSE(lines.empty());
        // The file opens with the chosen customer, so nothing of C00001 was printed ahead of it.
        EXPECT_EQ(joined(lines.front()), "C00003|Colorificio Gamma");
        // C00003's single row, 1 at 3,00. Had the refused customer's rows been added, the total
        // would be 12,00 and 128,00.
        EXPECT_EQ(to_fulfil(lines.back()), "1,00 3,00");
    }
}

// C00003 comes after C00001 in the walk but fails the condition on the name. The last customer
// read is thus not the last one printed, and the closing total must still appear and hold C00001's
// figures alone.
TEST_F(OrderSituation, TheReportsTotalFollowsTheLastCustomerPrintedThoughTheLastOneReadIsRefused) {
    driver.call([] {
        add_party("C00003", "Colorificio Gamma");
        customer_order("C00003", 4, true, {{"VITE", 1, 300, 0, march(26)}});
    });
    const ByteVector packed = customers_named("Ferramenta");
    ASSERT_FALSE(packed.empty());
    // The lines that show C00001's 11 worth 125,00: its groups, its foot where it has one, and the report's total.
    const struct {
        SituationExposition exposition;
        // How many lines must end with these figures. The totals by order have just one, the
        // report's, because C00001's orders taken singly leave 6 worth 75,00 and 5 worth 50,00.
        int lines;
    } cases[] = {{SituationExposition::Summary, 3},
                 {SituationExposition::Normal, 2},
                 {SituationExposition::PartyTotals, 2},
                 {SituationExposition::OrderTotals, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.exposition));
        const std::string file = sandbox_path("scelti.txt").string();
        driver.call([&] { (void)print_customer_order_situation({.exposition = c.exposition}, packed, file); });
        const Lines lines = read(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(to_fulfil(lines.back()), "11,00 125,00") << joined(lines.back());
        // Counting the lines catches a foot that is missing or printed twice, which the check of
        // the last line alone would not notice.
        EXPECT_EQ(std::ranges::count_if(lines, [](const auto& line) { return to_fulfil(line) == "11,00 125,00"; }),
                  c.lines);
    }
}

// Two customers with a page break give two pages, the same two without it a single one. The first
// customer must not cause a break, or there would be an empty page ahead of it.
TEST_F(OrderSituation, WithAPageBreakEachCustomerAfterTheFirstStartsOnANewPage) {
    driver.call([] {
        add_party("C00003", "Colorificio Gamma");
        customer_order("C00003", 4, true, {{"VITE", 1, 300, 0, march(26)}});
    });
    for (const bool page_break : {false, true}) {
        SCOPED_TRACE(page_break ? "page break" : "no page break");
        driver.call([&] {
            (void)print_customer_order_situation({.exposition = SituationExposition::Normal, .page_break = page_break},
                                                 {});
        });
        // Each round has a file name of its own, so the second cannot read the PDF of the first.
        print_to_disk(driver, "PDF", page_break ? "pagine" : "pagina");
        const std::vector<PdfPage> pages = pdf_pages(sandbox_path(page_break ? "pagine.pdf" : "pagina.pdf"));
        ASSERT_EQ(pages.size(), page_break ? 2u : 1u);
        // The last page holds the second customer and the general total in both rounds: the break
        // comes before the customer, and the total does not move to a page of its own.
        EXPECT_TRUE(page_has(pages.back(), "Colorificio Gamma"));
        EXPECT_TRUE(page_has(pages.back(), "Totale Generale"));
    }
}

} // namespace
