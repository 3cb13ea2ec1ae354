// The statistics on the preset company: the sales of an invoice by article with their shares, a delivery note that
// counts once before and once after it is invoiced, every grouping of the four statistics against a decimal
// computation, a ranking of the best 48 of 60 groups, the reports of two levels, the warehouse's sign and stock
// analysis, the orders' fulfilment, credit notes, the code range and the groups whose record is gone.
#include "app/print/print_state.h"
#include "app/program.h"
#include "app/sales/statistics/statistics.h"
#include "app/sales/statistics/two_level.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbct.h"
#include "records/tables/tbrg.h"
#include "records/tables/tbtp.h"
#include "records/tables/tbzo.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

using Lines = std::vector<std::vector<std::string>>;

// Takes cents and puts them in both halves of the pair, so euros(25137) is 251,37 in either
// currency.
AmountPair euros(std::int64_t cents) { return {Amount::from_units(cents, 2), Amount::from_units(cents, 2)}; }
// Takes hundredths, not whole pieces: pieces(300) is 3,00.
Quantity pieces(std::int64_t hundredths) { return Quantity::from_units(hundredths, 2); }

/// A row of a document, movement or order, as the fixture writes it.
struct Row {
    // The order of the fields matters, because the tests fill rows by position: {"A1", 100, 25137}
    // is one piece at 251,37.
    std::string article;
    std::int64_t quantity; ///< hundredths
    std::int64_t cents;    ///< the unit value
    std::string agreement = {};
    // Read by movement() and by the customers' orders. document() ignores it, since the sales take
    // their agent from the head.
    std::string agent = {};
    // Only movement() reads this, turning it into a flag of the stored row.
    bool of_others = false; ///< goods of third parties
};

/// A head: who, when, and what it says beside its rows.
struct Head {
    // Heads are filled by position as well: party, day, rows, then zone, agent and destination. A
    // field inserted in between would shift the values of seeded_heads.
    std::string party;
    int day;
    std::vector<Row> rows;
    // Stored by document() and movement(). The orders leave it out, and their zone is expected
    // from the party's record.
    std::string zone = {};
    std::string agent = {};
    std::string destination = {};
    // The two warehouses matter to movement() alone, and stay blank unless a test sets them.
    std::string exit_warehouse = {};
    std::string entry_warehouse = {};
};

// The constructor seeds tables, parties and articles, and the helpers add documents, movements and
// orders inside driver.call. A test then reads results either as printed cells, through printed(),
// or as numbers, through computed().
class Statistics : public testing::Test {
protected:
    Statistics() {
        start_on_preset_archive(driver);
        driver.call([] {
            causal("ZSC", StockCausalType::Sale);
            causal("ZCF", StockCausalType::Purchase);
            category("CAT1", "Ferramenta");
            category("CAT2", "Colori");
            // XB is the beginning of A3's category XB1, which has no record of its own. The
            // grouping on the first two characters and the one on the whole category thus meet
            // different cases.
            category("XB", "Gruppo XB");
            typology("T1", "Minuteria");
            typology("T2", "Vernici");
            zone("Z1", "Nord");
            zone("Z2", "Sud");
            group("G1", "Rivenditori");
            agent("AG1", "Rossi Mario");
            party("C00001", "Alfa Srl", "G1", "Z1");
            // The group G2 is not in the table, unlike G1, so a group whose record is missing
            // turns up as soon as the sales are grouped by it.
            party("C00002", "Beta Spa", "G2", "Z2");
            party("P00001", "Produttore Uno", "", "");
            article("A1", "Viti", "CAT1", "T1", "P00001", 400);
            article("A2", "Smalto", "CAT2", "T2", "", 1000);
            // A3 is the odd article: neither its category XB1 nor its producer P00009 has a
            // record, and its cost is zero.
            article("A3", "Pennelli", "XB1", "T2", "P00009", 0);
            DBACRecord agreement{};
            agreement.code = Text<16>("ACC1");
            agreement.description = Text<40>("Accordo uno");
            must(db::append(agreement));
        });
    }

    static void causal(const char* code, StockCausalType type) {
        TBCMRecord record{};
        record.code = Text<4>(code);
        record.description = Text<40>(code);
        record.type = type;
        record.goods = CausalGoods::Own;
        must(db::append(record));
    }
    static void category(const char* code, const char* description) {
        TBCTRecord record{};
        record.code = Text<6>(code);
        record.description = Text<40>(description);
        must(db::append(record));
    }
    static void typology(const char* code, const char* description) {
        TBTPRecord record{};
        record.code = Text<2>(code);
        record.description = Text<40>(description);
        must(db::append(record));
    }
    static void zone(const char* code, const char* description) {
        TBZORecord record{};
        record.code = Text<2>(code);
        record.description = Text<40>(description);
        must(db::append(record));
    }
    static void group(const char* code, const char* description) {
        TBRGRecord record{};
        record.code = Text<4>(code);
        record.description = Text<40>(description);
        must(db::append(record));
    }
    static void agent(const char* code, const char* name) {
        DBAGRecord record{};
        record.code = Text<4>(code);
        record.name = Text<40>(name);
        must(db::append(record));
    }
    static void party(const char* code, const char* name, const char* group, const char* zone) {
        DBCFRecord record{};
        record.code = Text<6>(code);
        record.name = Text<40>(name);
        record.group = Text<4>(group);
        record.zone = Text<2>(zone);
        must(db::append(record));
    }
    static void article(const char* code, const char* description, const char* category, const char* typology,
                        const char* producer, std::int64_t cost) {
        DBMGRecord record{};
        record.code = Text<16>(code);
        record.description = Text<40>(description);
        record.category = Text<6>(category);
        record.product_type = Text<2>(typology);
        record.producer = Text<6>(producer);
        record.type = ArticleType::Standard;
        // Supplier 1 is slot 0 of the array. The costs and margins of the two-level detail come
        // from its price, for example 3 pieces of A1 at 4,00 cost 12,00.
        record.active_supplier = 1;
        record.suppliers[0].price = euros(cost);
        must(db::append(record));
    }

    /// The article's category and typology, as a row copies them.
    static std::pair<std::string, std::string> article_codes(const std::string& code) {
        // Must agree with the articles stored by the constructor and with known_articles below, or
        // the program and the model would group the same row differently. A code that is not an
        // article gets blanks.
        if (code == "A1")
            return {"CAT1", "T1"};
        if (code == "A2")
            return {"CAT2", "T2"};
        if (code == "A3")
            return {"XB1", "T2"};
        return {"", ""};
    }

    // Returns the identifier of the head so that a test can read it again and change it, as is
    // done to mark a delivery note invoiced. An invoice number of 0 leaves the document not
    // invoiced.
    RecordId document(DocumentKind kind, const Head& head, std::int32_t invoice = 0) {
        DBDFRecord record{};
        record.head.number = ++documents_;
        // The counter belongs to the fixture, so every test numbers its documents from 1. The test
        // of the outputs relies on that.
        record.kind = kind;
        record.number = documents_;
        record.date = march(head.day);
        record.customer = Text<6>(head.party);
        record.zone = Text<2>(head.zone);
        record.agent = Text<4>(head.agent);
        record.destination = Text<6>(head.destination);
        record.causal = Text<4>("ZSC");
        record.invoice_number = invoice;
        const RecordId id = must(db::append(record));
        std::int16_t number = 0;
        for (const Row& row : head.rows) {
            DBRIRow stored{};
            stored.head = {.master = id, .number = ++number};
            stored.article = Text<16>(row.article);
            // Category and typology are copied into the row, not left to be looked up from the
            // article.
            stored.category = Text<6>(article_codes(row.article).first);
            stored.product_type = Text<2>(article_codes(row.article).second);
            stored.agreement = Text<16>(row.agreement);
            stored.quantity = pieces(row.quantity);
            stored.fiscal_quantity = pieces(row.quantity);
            stored.net_unit_value = euros(row.cents);
            // Adds 22 percent in whole cents and cuts the remainder: 333 becomes 40626 / 100 =
            // 406.
            stored.unit_value_with_vat = euros(row.cents * 122 / 100);
            must(db::append(stored));
        }
        return id;
    }

    // The causal decides whether the rows are loads or unloads. The head names the party and the
    // warehouses, while the agent and the agreement come from each row.
    void movement(const char* causal, const Head& head) {
        DBMVRecord record{};
        record.head.number = ++movements_;
        record.causal = Text<4>(causal);
        record.date = march(head.day);
        record.party = Text<6>(head.party);
        record.zone = Text<2>(head.zone);
        record.destination = Text<6>(head.destination);
        record.exit_warehouse = Text<2>(head.exit_warehouse);
        record.entry_warehouse = Text<2>(head.entry_warehouse);
        const RecordId id = must(db::append(record));
        std::int16_t number = 0;
        for (const Row& row : head.rows) {
            DBRMRow stored{};
            // The mark of others' goods is set row by row, so one movement may mix both kinds.
            // Without it the flags stay zero.
            if (row.of_others)
                stored.flags = MovementRowFlags::ThirdPartyGoods;
            stored.head = {.master = id, .number = ++number};
            stored.article = Text<16>(row.article);
            stored.category = Text<6>(article_codes(row.article).first);
            stored.product_type = Text<2>(article_codes(row.article).second);
            stored.agent = Text<4>(row.agent);
            stored.agreement = Text<16>(row.agreement);
            // The row repeats the date of its head, so the two have to be kept equal.
            stored.date = record.date;
            stored.quantity = pieces(row.quantity);
            stored.unit_value = euros(row.cents);
            must(db::append(stored));
        }
    }

    /// A confirmed order, with the delivered and the undeliverable quantity of each row (hundredths).
    template <class Order, class OrderRow>
    void order(const Head& head, const std::vector<std::pair<std::int64_t, std::int64_t>>& delivered = {}) {
        Order record{};
        record.head.number = ++orders_;
        record.date = march(head.day);
        // The progressive number equals the head's number and starts from 1 in each test, which is
        // why an order is expected to appear as "n. 1".
        record.progressive = orders_;
        record.destination = Text<6>(head.destination);
        // Every order written here is confirmed, so a request for unconfirmed orders alone finds
        // nothing.
        record.state = OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled;
        // The two order records name their party in different fields. The choice has to be made at
        // compile time, because the branch for the other type would not compile.
        if constexpr (std::is_same_v<Order, DBORRecord>)
            record.customer = Text<6>(head.party);
        else
            record.supplier = Text<6>(head.party);
        const RecordId id = must(db::append(record));
        std::int16_t number = 0;
        for (const Row& row : head.rows) {
            OrderRow stored{};
            stored.head = {.master = id, .number = ++number};
            stored.article = Text<16>(row.article);
            stored.quantity = pieces(row.quantity);
            stored.net_unit_price = euros(row.cents);
            stored.agreement = Text<16>(row.agreement);
            // The row number was already advanced when the head was filled in, so one is taken off
            // to get back to the index of the pair. Rows beyond the end of the list stay
            // undelivered and unflagged.
            const std::size_t at = static_cast<std::size_t>(number - 1);
            if (at < delivered.size()) {
                stored.delivered = pieces(delivered[at].first);
                stored.not_deliverable = pieces(delivered[at].second);
                // A row is fulfilled once the delivered and the undeliverable quantity together
                // reach the ordered one. With 1000 ordered, 400 delivered and 100 undeliverable
                // the sum is 500, so it is partly fulfilled.
                stored.flags = delivered[at].first + delivered[at].second >= row.quantity
                                   ? OrderRowFlags::Fulfilled
                                   : OrderRowFlags::PartlyFulfilled;
            }
            // Only the customers' rows copy the category, the typology and the agent. The
            // suppliers' rows carry just the party.
            if constexpr (std::is_same_v<OrderRow, DBRORow>) {
                stored.category = Text<6>(article_codes(row.article).first);
                stored.product_type = Text<2>(article_codes(row.article).second);
                stored.agent = Text<4>(row.agent);
                stored.customer = Text<6>(head.party);
            } else {
                stored.supplier = Text<6>(head.party);
            }
            must(db::append(stored));
        }
    }

    // Dereferenced without a check: the day must lie between 1 and 31.
    DayNumber march(int day) const { return *day_from_calendar({2026, 3, day}); }

    /// The printed lines' cells, trimmed.
    Lines printed(const StatisticsRequest& request) {
        const std::string file = sandbox_path("statistica.txt").string();
        // The previous output is removed first, so a print that writes nothing cannot pass on the
        // lines of an earlier one.
        std::filesystem::remove(file);
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_statistics(request, file); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return read_trimmed_tab_separated(file);
    }

    // Skips the print and gives the numbers themselves, which the tests compare as amounts and
    // quantities instead of as text. The optional holds the result until it is back outside the
    // call.
    StatisticsResult computed(const StatisticsRequest& request) {
        std::optional<StatisticsResult> result;
        driver.call([&] { result = must(compute_statistics(request)); });
        return *result;
    }

    // No bounds and no dates, with every kind and type ticked. Tests for the other statistics
    // start from this request too and replace its kind.
    static StatisticsRequest sales(int grouping) {
        return {.kind = StatisticsKind::Sales,
                .first_grouping = grouping,
                .goods = StatisticsGoods::Both,
                .movement_kinds = 0xFFF,
                .document_types = SalesDocumentTypes{0x7F}};
    }

    Driver driver{moxal_main_proc};
    std::int32_t documents_ = 0;
    std::int32_t movements_ = 0;
    std::int32_t orders_ = 0;
};

// Shows the cells in brackets, one line each, for the message of a failed check, so that blank
// cells stay visible.
std::string dump(const Lines& lines) {
    std::ostringstream out;
    for (const auto& line : lines) {
        for (const std::string& cell : line)
            out << '[' << cell << ']';
        out << '\n';
    }
    return out.str();
}

/// The key, value and share of each group's line, and the totals' line as it stands.
Lines groups_of(const Lines& lines, std::size_t value_cell) {
    Lines groups;
    // The last line, which holds the totals, is left out. Writing the condition as i + 1 < size
    // also copes with an empty list, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        groups.push_back({lines[i].at(0), lines[i].at(value_cell), lines[i].at(value_cell + 1)});
    return groups;
}

TEST_F(Statistics, AnInvoiceByArticleShowsItsRowsWithTheirSharesAndADeliveryNoteCountsOnce) {
    driver.call([this] { document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 100, 25137}, {"A2", 100, 9800}}}); });
    // Shares are cut, not rounded: 251,37 of 349,37 is 71,9495 percent and shows as 71,94, while
    // 98,00 is 28,0505 and shows as 28,05. They add up to 99,99.
    const Lines invoice = {{"A1", "251,37", "71,94"}, {"A2", "98,00", "28,05"}};
    EXPECT_EQ(groups_of(printed(sales(2)), 4), invoice);

    // On paper, with the heading that names the grouping, the kinds and the types ticked.
    driver.call([] { (void)print_statistics(sales(2)); });
    print_to_disk(driver, "PDF", "vendite");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("vendite.pdf"));
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(page_has(pages[0], "A1 Viti 1,00 1,00 251,37 71,94")) << text_of_pages(pages);
    // The request gives no dates, so both ends of the period shown are the day of the only
    // document.
    EXPECT_TRUE(page_has(pages[0], "Articoli - dal 10/03/2026 al 10/03/2026")) << text_of_pages(pages);
    // Every type and kind ticked is said in a word, and the margin's column titled as the company computes it.
    EXPECT_TRUE(page_has(pages[0], "Documenti: tutti")) << text_of_pages(pages);
    EXPECT_TRUE(page_has(pages[0], "Movimenti: tutti")) << text_of_pages(pages);
    // The totals add the fiscal quantity too.
    EXPECT_TRUE(page_has(pages[0], "Totale selezionato 2,00 2,00 349,37")) << text_of_pages(pages);
    EXPECT_TRUE(page_has(pages[0], "Totale generale 2,00 2,00 349,37")) << text_of_pages(pages);
    EXPECT_TRUE(page_has(pages[0], "%Marg.")) << text_of_pages(pages);
    EXPECT_TRUE(page_has(pages.back(), "%Marg.: margine sul prezzo")) << text_of_pages(pages);
    std::filesystem::create_directories(build_path("screenshots"));
    std::filesystem::copy_file(sandbox_path("vendite.pdf"), build_path("screenshots/sales_statistics.pdf"),
                               std::filesystem::copy_options::overwrite_existing);

    // A delivery note of 10,00 counts while it is not invoiced; once its invoice is there, the invoice counts instead.
    RecordId note = 0;
    driver.call([&] { note = document(DocumentKind::DeliveryNote, {"C00001", 11, {{"A3", 100, 1000}}}); });
    const Lines with_note = printed(sales(4));
    ASSERT_EQ(with_note.size(), 2u) << dump(with_note);
    // 349,37 of the invoice plus the 10,00 of the note.
    EXPECT_EQ(with_note[0][4], "359,37");
    driver.call([&] {
        DBDFRecord head{};
        must(db::read(head, note));
        // Any invoice number other than 0 marks the note as invoiced. Were it still counted next
        // to the new invoice, the total would be 369,37.
        head.invoice_number = 99;
        must(db::put(head, note));
        document(DocumentKind::Invoice, {"C00001", 12, {{"A3", 100, 1000}}});
    });
    const Lines invoiced = printed(sales(4));
    ASSERT_EQ(invoiced.size(), 2u) << dump(invoiced);
    EXPECT_EQ(invoiced[0][4], "359,37");
    // Without the box of the delivery notes, the note not yet invoiced is left out.
    StatisticsRequest invoices_only = sales(4);
    invoices_only.document_types = SalesDocumentTypes::Invoices;
    // A further note of 5,00 that is not invoiced: had it been taken, the total would read 364,37.
    driver.call([&] { document(DocumentKind::DeliveryNote, {"C00001", 13, {{"A3", 100, 500}}}); });
    EXPECT_EQ(printed(invoices_only)[0][4], "359,37");
}

TEST_F(Statistics, ACreditNoteSubtractsAndTheCodeRangeAppliesToTheGroupingKey) {
    driver.call([this] {
        document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 500, 300}}});
        document(DocumentKind::CreditNote, {"C00001", 11, {{"A1", 200, 500}}});
        document(DocumentKind::Invoice, {"C00002", 12, {{"A2", 100, 700}}});
        party("F00001", "Gamma Snc", "", "");
        document(DocumentKind::Invoice, {"F00001", 12, {{"A2", 100, 800}}});
        document(DocumentKind::Invoice, {"F", 12, {{"A2", 100, 900}}});
    });
    // 5 pieces at 3,00 less 2 pieces at 5,00.
    const StatisticsResult by_article = computed(sales(2));
    ASSERT_EQ(by_article.groups.size(), 2u);
    EXPECT_EQ(by_article.groups[0].quantity, pieces(300));
    EXPECT_EQ(by_article.groups[0].value, euros(500));
    // From C to F over the customer's six characters: F00001 lies after "F     ", F itself does not.
    StatisticsRequest range = sales(4);
    range.from_code = Text<16>("C");
    range.to_code = Text<16>("F");
    const StatisticsResult customers = computed(range);
    std::vector<std::string> keys;
    for (const StatisticsGroup& group : customers.groups)
        keys.push_back(trimmed_cell(group.key));
    EXPECT_EQ(keys, (std::vector<std::string>{"C00001", "C00002", "F"}));
    // The overall total is taken before the range: the share is of every customer's sales.
    EXPECT_EQ(customers.overall.value, euros(500 + 700 + 800 + 900));
    EXPECT_EQ(customers.selected.value, euros(500 + 700 + 900));
}

TEST_F(Statistics, ARowWhoseGroupingRecordIsGoneGoesToTheBlankGroup) {
    // Grouped by the customers' groups, a customer that is gone has no group: its rows do not join the group of the
    // row before them.
    driver.call([this] {
        document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 100, 1000}}});
        // C00009 has no record, so the group of its customer cannot be found. Its 20,00 must stay
        // apart from the 10,00 of G1, in a group with a blank key that sorts first.
        document(DocumentKind::Invoice, {"C00009", 10, {{"A1", 100, 2000}}});
    });
    const StatisticsResult result = computed(sales(7));
    ASSERT_EQ(result.groups.size(), 2u);
    EXPECT_EQ(trimmed_cell(result.groups[0].key), "");
    EXPECT_EQ(result.groups[0].value, euros(2000));
    EXPECT_EQ(result.groups[0].description, "Raggruppamento non in tabella");
    EXPECT_EQ(trimmed_cell(result.groups[1].key), "G1");
    EXPECT_EQ(result.groups[1].value, euros(1000));

    // By article, a descriptive row and an article that is gone print their texts and still count.
    driver.call([this] { document(DocumentKind::Invoice, {"C00001", 11, {{"#RIGA", 100, 100}, {"A9", 100, 200}}}); });
    const StatisticsResult articles = computed(sales(2));
    // The keys are #RIGA, A1 and A9 in this order. A1 gathers the 30,00 of the first two invoices,
    // which with 1,00 and 2,00 makes the 33,00 selected.
    ASSERT_EQ(articles.groups.size(), 3u);
    EXPECT_EQ(articles.groups[0].description, "Riga descrittiva");
    EXPECT_EQ(articles.groups[0].value, euros(100));
    EXPECT_EQ(articles.groups[2].description, "Articolo non in archivio");
    EXPECT_EQ(articles.selected.value, euros(3300));
}

// ---- Every grouping against a decimal computation ----

/// What the fixture knows of its articles and parties, to give each row its key by itself.
struct Known {
    std::string category, typology, producer;
};
// A second account of what the constructor stores, used to work out the expected keys. A change to
// an article there has to be repeated here and in article_codes(). A4 is absent because it has no
// record.
const std::map<std::string, Known> known_articles = {
    {"A1", {"CAT1", "T1", "P00001"}}, {"A2", {"CAT2", "T2", ""}}, {"A3", {"XB1", "T2", "P00009"}}};
// Group and zone of each customer. C00003 is missing here as it is in the archive, and so falls
// under blank keys.
const std::map<std::string, std::pair<std::string, std::string>> known_parties = {{"C00001", {"G1", "Z1"}},
                                                                                  {"C00002", {"G2", "Z2"}}};

/// The heads of the seeded company: the same parties, days and rows for each archive, with a gone article (A4) and a
/// gone customer (C00003).
const std::vector<Head> seeded_heads = {
    {"C00001", 2, {{"A1", 150, 333, "ACC1", "AG1"}, {"A2", 100, 1999}}, "Z1", "AG1", "D00001"},
    {"C00002", 3, {{"A2", 275, 1234, "", "AG1"}, {"A3", 50, 4567, "ACC1"}}, "Z2", "", ""},
    {"C00003", 4, {{"A4", 300, 125, "", "AG2"}, {"A1", 10, 99999}}, "", "AG2", "D00001"},
    {"C00001", 5, {{"A3", 1, 33333, "ACC2", "AG2"}}, "Z1", "AG1", "C00002"},
    {"C00002", 7, {{"A1", 1234, 77, "", ""}, {"A4", 100, 500, "ACC1", "AG1"}, {"A2", 33, 303}}, "Z2", "AG1", ""},
    {"C00001", 9, {{"A2", 1000, 1, "ACC2"}}, "", "", "D00002"},
};

std::string cut(const std::string& text, std::size_t length) { return text.substr(0, std::min(length, text.size())); }

/// The key a row has under each grouping of each statistic, from what the fixture wrote.
std::string expected_key(StatisticsKind kind, int grouping, const Head& head, const Row& row) {
    // Missing articles and parties give blank keys instead of an error, which is also what the
    // program must do. Groupings are counted from 1, hence the subtraction when the list is read.
    const auto article = known_articles.find(row.article);
    const Known found = article != known_articles.end() ? article->second : Known{};
    const auto party = known_parties.find(head.party);
    const std::string party_group = party != known_parties.end() ? party->second.first : "";
    const std::string party_zone = party != known_parties.end() ? party->second.second : "";
    switch (kind) {
        case StatisticsKind::Sales:
        case StatisticsKind::Warehouse: {
            // The same grouping takes the agent from the head in the sales and from the row in the
            // warehouse. The seeded heads and rows often name different agents, so a mix-up would
            // show.
            const std::string agent = kind == StatisticsKind::Sales ? head.agent : row.agent;
            const std::array<std::string, 11> keys = {
                found.category, row.article,    found.typology,         head.party,      head.zone, agent, party_group,
                row.agreement,  found.producer, cut(found.category, 2), head.destination};
            return keys[static_cast<std::size_t>(grouping) - 1];
        }
        case StatisticsKind::CustomerOrders: {
            // The orders number their groupings differently: agent and agreement come fifth and
            // sixth, and the zone is the party's own, not one written on the head.
            const std::array<std::string, 11> keys = {
                found.category,  row.article, found.typology, head.party,     row.agent,
                row.agreement,   party_group, party_zone,     found.producer, cut(found.category, 2),
                head.destination};
            return keys[static_cast<std::size_t>(grouping) - 1];
        }
        case StatisticsKind::SupplierOrders: {
            // Ten keys instead of eleven, as there is no agent here, and the article comes first.
            // The grouping passed must not exceed 10.
            const std::array<std::string, 10> keys = {
                row.article, head.party, row.agreement,  found.category,         found.typology,
                party_group, party_zone, found.producer, cut(found.category, 2), head.destination};
            return keys[static_cast<std::size_t>(grouping) - 1];
        }
    }
    return {};
}

/// Below a thousand euros, as the print shows it.
std::string euro_text(std::int64_t cents) {
    // Writes no sign and no separator of thousands, so it is valid from 0 to 99999 cents. The
    // two-digit fill turns 2505 into 25,05 and not 25,5.
    std::ostringstream text;
    text << cents / 100 << ',' << std::setw(2) << std::setfill('0') << cents % 100;
    return text.str();
}

// The same value with a point, as the script's input wants it: 150 becomes 1.50.
std::string decimal_text(std::int64_t hundredths) {
    std::ostringstream text;
    text << hundredths / 100 << '.' << std::setw(2) << std::setfill('0') << hundredths % 100;
    return text.str();
}

TEST_F(Statistics, EveryGroupingOfTheFourStatisticsGivesTheSumsOfADecimalComputation) {
    // The same heads become invoices, sales movements, customers' orders and suppliers' orders, so
    // one set of rows feeds all four statistics. What differs is where each takes its keys from.
    driver.call([this] {
        for (const Head& head : seeded_heads) {
            document(DocumentKind::Invoice, head);
            movement("ZSC", head);
            order<DBORRecord, DBRORow>(head);
            order<DBAQRecord, DBRARow>(head);
        }
    });
    const struct {
        StatisticsKind kind;
        int groupings;
        std::size_t value_cell; ///< the fiscal quantity precedes the value in the sales
    } statistics[] = {{StatisticsKind::Sales, 11, 4},
                      {StatisticsKind::Warehouse, 11, 3},
                      {StatisticsKind::CustomerOrders, 11, 3},
                      {StatisticsKind::SupplierOrders, 10, 3}};
    for (const auto& statistic : statistics)
        for (int grouping = 1; grouping <= statistic.groupings; ++grouping) {
            // One line for each row, with its key, quantity, unit value and a flag, goes to the
            // script. The script does the sums apart from the program, and its text has to match
            // the printed cells exactly.
            std::string rows;
            for (const Head& head : seeded_heads)
                for (const Row& row : head.rows)
                    rows += expected_key(statistic.kind, grouping, head, row) + "\t" + decimal_text(row.quantity) +
                            "\t" + decimal_text(row.cents) + "\t" + (grouping <= 2 ? "1" : "0") + "\n";
            const ProgramResult expected = run_python("tests/app/sales/statistics_model.py", {}, rows);
            ASSERT_EQ(expected.exit_code, 0) << expected.errors;
            StatisticsRequest request = sales(grouping);
            request.kind = statistic.kind;
            // With both choices taken an order row counts for its whole quantity, which is what
            // the rows sent to the script contain. The sales and the warehouse are given the same
            // value.
            request.fulfilment = OrderFulfilment::Both;
            std::string got;
            const Lines lines = printed(request);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::vector<std::string>& line = lines[i];
                // Each line before the last is a group, from which key, quantity, value and share
                // are taken. The last holds the totals, of which only the quantity is compared.
                if (i + 1 < lines.size())
                    got += line.at(0) + "\t" + line.at(2) + "\t" + line.at(statistic.value_cell) + "\t" +
                           line.at(statistic.value_cell + 1) + "\n";
                else // the sales' totals have the fiscal quantity beside the quantity
                    got += line.at(0) + "\t" + line.at(statistic.kind == StatisticsKind::Sales ? 2 : 1) + "\n";
            }
            // The whole text is compared at once, so the order of the groups is checked along with
            // their sums.
            EXPECT_EQ(got, expected.output)
                << code_to_text(statistics_code(statistic.kind)) << " grouping " << grouping;
        }
}

TEST_F(Statistics, ARankingOf60GroupsListsTheBest48InOrder) {
    // Customers K00 to K59 with values that repeat every 25, so that equal values rank in key order; a credit note
    // makes one group negative and a free row another zero: neither is ever listed.
    std::vector<std::pair<std::int64_t, std::string>> expected;
    driver.call([&] {
        for (int i = 0; i < 60; ++i) {
            // The leading zero keeps the order of the texts the same as that of the numbers, K09
            // before K10, which the ranking of equal values depends on.
            const std::string customer = "K" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            // Values run from 1,00 to 25,00 and repeat every 25 customers: K01, K26 and K51 all
            // have 18,00. They also stay within what euro_text() can write.
            const std::int64_t cents = i == 7 ? 0 : (i * 17 % 25 + 1) * 100;
            document(i == 11 ? DocumentKind::CreditNote : DocumentKind::Invoice, {customer, 10, {{"A1", 100, cents}}});
            if (i != 7 && i != 11)
                expected.emplace_back(cents, customer);
        }
    });
    // The sort has to be stable, since equal values must keep the order of their keys in which
    // they were added.
    std::ranges::stable_sort(expected, [](const auto& a, const auto& b) { return a.first > b.first; });
    // 58 customers have a positive value, so cutting the list to the ranking's size really leaves
    // some out.
    expected.resize(ranking_size);
    StatisticsRequest request = sales(4);
    request.ranking = true;
    const Lines lines = printed(request);
    ASSERT_EQ(lines.size(), expected.size() + 1) << dump(lines);
    std::int64_t listed = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i][0], expected[i].second) << i;
        EXPECT_EQ(lines[i][4], euro_text(expected[i].first)) << i;
        listed += expected[i].first;
    }
    // The selected total of a ranking is that of the groups listed.
    EXPECT_EQ(computed(request).selected.value, euros(listed));
}

TEST_F(Statistics, TwoLevelsListTheirLinesUnderEachGroupWithItsTotal) {
    driver.call([this] {
        document(DocumentKind::Invoice, {"C00001", 12, {{"A1", 100, 1000}, {"A2", 200, 500}}});
        document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 300, 1000}}});
        document(DocumentKind::Invoice, {"C00002", 11, {{"A1", 100, 4000}}, "", "AG1"});
        document(DocumentKind::Invoice, {"C00002", 11, {{"A2", 100, 2000}}});
    });
    // By customer, then by agent: the documents without agent are one group of the second level.
    StatisticsRequest request = sales(4);
    // The second grouping is written one higher than the same grouping at the first level: the
    // agent is 6 there and 7 here.
    request.second_grouping = 7;
    std::optional<TwoLevelResult> result;
    driver.call([&] { result = must(compute_two_levels(request)); });
    ASSERT_EQ(result->blocks.size(), 2u);
    EXPECT_EQ(result->blocks[0].lines.size(), 1u);
    EXPECT_EQ(result->blocks[0].total.value, euros(5000));
    // 50,00 of 110,00. The first customer has 10,00 + 10,00 from one invoice and 30,00 from the
    // other.
    EXPECT_EQ(result->blocks[0].total.share.second, 45.45_dec);
    ASSERT_EQ(result->blocks[1].lines.size(), 2u);
    // The blank agent sorts before AG1, so the documents without one come first.
    EXPECT_EQ(trimmed_cell(result->blocks[1].lines[0].group.key), "");
    EXPECT_EQ(trimmed_cell(result->blocks[1].lines[1].group.key), "AG1");
    EXPECT_EQ(result->blocks[1].lines[1].group.description, "Rossi Mario");
    EXPECT_EQ(result->grand_total.value, euros(11000));
    EXPECT_EQ(result->grand_total.share.second, 100.00_dec);

    // By customer and article with the detail: a line for each row, in date order, with its cost and margin.
    request.second_grouping = 3;
    request.detail = StatisticsDetail::Detail;
    driver.call([&] { result = must(compute_two_levels(request)); });
    ASSERT_EQ(result->blocks[0].lines.size(), 3u);
    // The invoice of the 10th was stored after that of the 12th, so this shows that the lines are
    // sorted by date and not left in the order of storage.
    EXPECT_EQ(result->blocks[0].lines[0].date, march(10));
    EXPECT_EQ(result->blocks[0].lines[1].date, march(12));
    EXPECT_EQ(result->blocks[0].lines[0].group.value, euros(3000));
    // Three pieces of A1 at a cost of 4,00. The total below adds one more A1 at 4,00 and two A2 at
    // 10,00, which makes 36,00.
    EXPECT_EQ(result->blocks[0].lines[0].group.cost, euros(1200));
    EXPECT_EQ(result->blocks[0].total.cost, euros(1200 + 400 + 2000));

    // The summary prints only the groups of the first level and their totals.
    request.detail = StatisticsDetail::Summary;
    driver.call([&] { result = must(compute_two_levels(request)); });
    // The lines vanish but the totals must still be computed from them: 40,00 and 20,00 give the
    // second customer 60,00.
    EXPECT_TRUE(result->blocks[0].lines.empty());
    EXPECT_EQ(result->blocks[1].total.value, euros(6000));
    const Lines lines = printed(request);
    ASSERT_EQ(lines.size(), 3u) << dump(lines);
    EXPECT_EQ(lines[2][0], "Totale generale") << dump(lines);
    request.detail = StatisticsDetail::Detail;
    driver.call([&] { (void)print_statistics(request); });
    print_to_disk(driver, "PDF", "due_livelli");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("due_livelli.pdf"));
    ASSERT_FALSE(pages.empty());
    // The cost is 5 pieces of A1 at 4,00 and 3 of A2 at 10,00, thus 50,00. The margin is taken on
    // the price: 60 / 110 is 54,545 percent, shown as 54,55.
    EXPECT_TRUE(page_has(pages[0], "Totale generale 110,00 100,00 50,00 54,55")) << text_of_pages(pages);
    std::filesystem::create_directories(build_path("screenshots"));
    std::filesystem::copy_file(sandbox_path("due_livelli.pdf"),
                               build_path("screenshots/sales_statistics_two_levels.pdf"),
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(Statistics, TheWarehouseCountsLoadsAgainstWithTheSignAndAnalysesTheStock) {
    // An opening load of 10 pieces at 2,00 and a sale of 4 at 3,00.
    driver.call([this] {
        causal("ZGI", StockCausalType::OpeningStock);
        movement("ZGI", {"", 1, {{"A1", 1000, 200}}});
        movement("ZSC", {"C00001", 5, {{"A1", 400, 300}}});
    });
    StatisticsRequest request{.kind = StatisticsKind::Warehouse, .first_grouping = 2, .movement_kinds = 0xFFF};
    request.use_sign = true;
    StatisticsResult result = computed(request);
    ASSERT_EQ(result.groups.size(), 1u);
    // With the sign, unloads add and loads subtract: 4 - 10 = -6 pieces, and 12,00 - 20,00 = -8,00
    // in value.
    EXPECT_EQ(result.groups[0].quantity, pieces(-600));
    EXPECT_EQ(result.groups[0].value, euros(-800));

    // The sign is switched off again before the stock analysis, which turns the difference round:
    // what was loaded less what was unloaded, so 6 pieces and 8,00.
    request.use_sign = false;
    request.by_stock = true;
    result = computed(request);
    ASSERT_EQ(result.groups.size(), 1u);
    const StatisticsGroup& group = result.groups[0];
    EXPECT_EQ(group.loaded_quantity, pieces(1000));
    EXPECT_EQ(group.quantity, pieces(600));
    EXPECT_EQ(group.loaded_value, euros(2000));
    EXPECT_EQ(group.unloaded_value, euros(1200));
    EXPECT_EQ(group.value, euros(800));
    EXPECT_EQ(group.average_load_cost, euros(200));
    // The 6 pieces left are valued at the average load cost of 2,00, which gives 12,00. This
    // differs from the 8,00 of the group's value, the plain difference of the two sums.
    EXPECT_EQ(group.stock_value, euros(1200));
    EXPECT_EQ(group.unloaded_quantity, pieces(400));
    // Sold at 3,00 on average against a load cost of 2,00: the gain of 1,00 is half of the cost.
    // It is measured on the cost here, not on the price.
    EXPECT_EQ(group.markup.second, 50.00_dec);
    EXPECT_EQ(group.average_sale_price, euros(300));
    EXPECT_EQ(result.average_markup.second, 50.00_dec);
    EXPECT_EQ(printed(request).size(), 2u);
    driver.call([&] { (void)print_statistics(request); });
    print_to_disk(driver, "PDF", "giacenza");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("giacenza.pdf"));
    ASSERT_FALSE(pages.empty());
    // In order: pieces loaded, unloaded and left, average load cost, value of the stock, value
    // loaded and unloaded, average sale price and markup.
    EXPECT_TRUE(page_has(pages[0], "A1 Viti 10,00 4,00 6,00 2,00 12,00 20,00 12,00 3,00 50,00"))
        << text_of_pages(pages);
    // The totals have their average sale price too.
    EXPECT_TRUE(page_has(pages[0], "Selezionato 10,00 4,00 6,00 2,00 12,00 20,00 12,00 3,00 50,00 100,00"))
        << text_of_pages(pages);
    EXPECT_TRUE(page_has(pages[0], "Generale 10,00 4,00 6,00 2,00 12,00 20,00 12,00 3,00 100,00"))
        << text_of_pages(pages);
    std::filesystem::create_directories(build_path("screenshots"));
    std::filesystem::copy_file(sandbox_path("giacenza.pdf"), build_path("screenshots/warehouse_statistics_stock.pdf"),
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(Statistics, AnOrderRowCountsWhatItsFulfilmentChoiceTakes) {
    // 10 ordered, 4 delivered and 1 that will not be: 5 are still to deliver, 4 were delivered.
    driver.call([this] { order<DBORRecord, DBRORow>({"C00001", 10, {{"A1", 1000, 100}}}, {{400, 100}}); });
    const struct {
        OrderFulfilment fulfilment;
        std::int64_t quantity;
    } cases[] = {{OrderFulfilment::Fulfilled, 400}, {OrderFulfilment::ToFulfil, 500}, {OrderFulfilment::Both, 1000}};
    for (const auto& c : cases) {
        StatisticsRequest request{.kind = StatisticsKind::CustomerOrders, .first_grouping = 2};
        request.fulfilment = c.fulfilment;
        const StatisticsResult result = computed(request);
        ASSERT_EQ(result.groups.size(), 1u) << static_cast<int>(c.fulfilment);
        EXPECT_EQ(result.groups[0].quantity, pieces(c.quantity)) << static_cast<int>(c.fulfilment);
        // The unit price is 1,00, so the hundredths of a piece and the cents are the same number
        // and one figure checks both.
        EXPECT_EQ(result.groups[0].value, euros(c.quantity)) << static_cast<int>(c.fulfilment);
    }
    // An order to confirm counts only when those are asked for.
    StatisticsRequest unconfirmed{.kind = StatisticsKind::CustomerOrders, .first_grouping = 2};
    unconfirmed.fulfilment = OrderFulfilment::Both;
    unconfirmed.confirmed = false;
    // The only order is confirmed, so asking for the unconfirmed alone has to leave no group at
    // all.
    unconfirmed.unconfirmed = true;
    EXPECT_TRUE(computed(unconfirmed).groups.empty());
}

TEST_F(Statistics, TheDetailOfTwoLevelsNamesAnOrderByTheNumberTheCompanyShowsItBy) {
    driver.call([this] { order<DBAQRecord, DBRARow>({"F00001", 10, {{"A1", 100, 100}}}); });
    StatisticsRequest request{.kind = StatisticsKind::SupplierOrders, .first_grouping = 2, .second_grouping = 3};
    request.fulfilment = OrderFulfilment::Both;
    request.detail = StatisticsDetail::Detail;
    std::optional<TwoLevelResult> result;
    // Without the company's rule, the progressive number; with it, what the rule gives.
    for (const auto& [number, shown] : {std::pair(std::int32_t{0}, "1"), std::pair(std::int32_t{4711}, "4711")}) {
        // Number 0 stands for a company without a rule and leaves the function empty, so the
        // progressive number 1 is expected. Otherwise the rule must be handed the whole head of a
        // supplier's order, which its size confirms.
        request.order_number = number == 0 ? std::function<std::int32_t(ByteView)>() : [number](ByteView head) {
            EXPECT_EQ(head.size(), sizeof(DBAQRecord));
            return number;
        };
        driver.call([&] { result = must(compute_two_levels(request)); });
        ASSERT_EQ(result->blocks.size(), 1u);
        ASSERT_EQ(result->blocks[0].lines.size(), 1u);
        EXPECT_TRUE(result->blocks[0].lines[0].document.starts_with("n. " + std::string(shown) + " del"))
            << result->blocks[0].lines[0].document;
    }
}

TEST_F(Statistics, TheWindowRefusesAFromDateAfterTheToDateAndPrintsOnceTheyAreRight) {
    driver.call([this] { document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 100, 25137}, {"A2", 100, 9800}}}); });
    driver.menu("STVE"_cc);
    DialogDriver window(driver, driver.window("Statistiche di Vendita"));
    window.choose("GRP1", "Articoli di Magazzino");
    FormDriver form(driver, window);
    form.enter("DDAT", "20/03/2026");
    // Tab leaves the field, so the date is complete before the next one is entered.
    driver.key("Tab");
    form.enter("ADAT", "10/03/2026");
    driver.key("Tab");
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/sales_statistics_window.png").string(), window.window());
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("data iniziale"), std::string::npos) << driver.alert()->text;
    driver.answer("Correggi");
    // What was typed stays, shown as it is typed while the caret is in it.
    std::string typed = form.text("DDAT");
    // The slashes are removed before comparing, so the check holds whether or not the field shows
    // them while it is being edited.
    std::erase(typed, '/');
    EXPECT_EQ(typed, "20032026");
    // Only the first date is corrected. The last stays at the 10th, the day of the invoice, so the
    // lines found below also show that the closing day is included.
    form.enter("DDAT", "01/03/2026");
    driver.key("Tab");
    window.press("Accetta");
    print_to_disk(driver, "PDF", "vendite");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("vendite.pdf"));
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(page_has(pages[0], "A2 Smalto 1,00 1,00 98,00 28,05")) << text_of_pages(pages);
}

TEST_F(Statistics, AnEmptySelectionPrintsItsTotalsAtZero) {
    const Lines lines = printed(sales(4));
    // With no document there are no groups, and the totals' line is the only one printed.
    ASSERT_EQ(lines.size(), 1u) << dump(lines);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"", "", "0,00", "0,00", "", "", "", "", "0,00", "0,00"}))
        << dump(lines);
}

TEST_F(Statistics, PairsOfGroupingsGiveTheSumsOfADecimalComputation) {
    driver.call([this] {
        for (const Head& head : seeded_heads) {
            document(DocumentKind::Invoice, head);
            movement("ZSC", head);
        }
    });
    const struct {
        StatisticsKind kind;
        int first;
        int second;
        const char* from; ///< over the first key
        const char* to;
    } pairs[] = {{StatisticsKind::Sales, 4, 2, "", ""},     {StatisticsKind::Sales, 2, 5, "A2", ""},
                 {StatisticsKind::Sales, 7, 11, "", "G1"},  {StatisticsKind::Sales, 1, 6, "CAT", "CAT9"},
                 {StatisticsKind::Warehouse, 6, 4, "", ""}, {StatisticsKind::Warehouse, 9, 8, "P", ""}};
    for (const auto& pair : pairs) {
        std::string rows;
        for (const Head& head : seeded_heads)
            for (const Row& row : head.rows) {
                const std::string first = expected_key(pair.kind, pair.first, head, row);
                // Fills with blanks up to the length and never shortens, since the longer of the
                // two sizes is used. A blank key can then be compared with a bound of any length.
                const auto padded = [](std::string key, std::size_t length) {
                    key.resize(std::max(key.size(), length), ' ');
                    return key;
                };
                const std::string bound_from = pair.from, bound_to = pair.to;
                // The lower bound is compared over 16 characters, the upper one only over its own
                // length. With "CAT9" the key CAT2 stays in, while XB1 is left out as greater.
                if ((!bound_from.empty() && padded(first, 16) < padded(bound_from, 16).substr(0, 16)) ||
                    (!bound_to.empty() && padded(first, bound_to.size()).substr(0, bound_to.size()) > bound_to))
                    continue;
                rows += first + "/" + expected_key(pair.kind, pair.second, head, row) + "\t" +
                        decimal_text(row.quantity) + "\t" + decimal_text(row.cents) + "\t1\n";
            }
        const ProgramResult expected = run_python("tests/app/sales/statistics_model.py", {}, rows);
        ASSERT_EQ(expected.exit_code, 0) << expected.errors;
        StatisticsRequest request = sales(pair.first);
        request.kind = pair.kind;
        // Turns a grouping number into the form the second level uses, where each is one higher.
        request.second_grouping = pair.second + 1;
        request.from_code = Text<16>(pair.from);
        request.to_code = Text<16>(pair.to);
        std::optional<TwoLevelResult> result;
        driver.call([&] { result = must(compute_two_levels(request)); });
        std::string got;
        for (const TwoLevelBlock& block : result->blocks)
            for (const TwoLevelLine& line : block.lines)
                got += trimmed_cell(block.heading.key) + "/" + trimmed_cell(line.group.key) + "\t" +
                       TXFormat("%F", line.group.quantity) + "\t" + TXFormat("%F", line.group.value.second) + "\t\n";
        // The shares of the lines are the model's own; the program prints shares only beside the totals.
        std::string model;
        std::istringstream lines(expected.output);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t last_tab = line.rfind('\t');
            // Lines with three tabs are the groups, while the totals have fewer and are dropped.
            // Of each group the share after the last tab is cut and the tab itself kept, to match
            // the lines built above.
            if (std::count(line.begin(), line.end(), '\t') == 3)
                model += line.substr(0, last_tab + 1) + "\n";
        }
        // Without this check two empty texts would count as equal, and a program that found
        // nothing would pass.
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(got, model) << code_to_text(statistics_code(pair.kind)) << " " << pair.first << "/" << pair.second;
    }
}

/// What an output saw of a run.
struct Watched {
    // Kept apart from the output, which hands its notes to this object owned by the test, so they
    // can still be read once the run is over.
    std::vector<std::string> rows;
    std::vector<std::string> groups;
    // Stays empty until finish() is called, so its presence proves that the run reached the end.
    std::optional<StatisticsEnd> end;
};

// Records what each call receives and answers ok, so that it leaves the run undisturbed. It holds
// a reference, and the object it writes to must outlive it.
class WatchingOutput : public StatisticsOutput {
public:
    explicit WatchingOutput(Watched& watched) : watched_(watched) {}
    void row(const StatisticsRow& row) override {
        // Reads the row and the head as those of a sales document, so the class may be registered
        // for the sales only.
        watched_.rows.push_back(std::string(row.row_as<DBRIRow>().article.trimmed()) + " " +
                                std::to_string(row.head_as<DBDFRecord>().number.get()));
    }
    ErrorCode group(const StatisticsGroup& group) override {
        watched_.groups.push_back(trimmed_cell(group.key));
        return ok;
    }
    ErrorCode finish(const StatisticsEnd& end) override {
        watched_.end = end;
        return ok;
    }

private:
    Watched& watched_;
};

TEST_F(Statistics, AnOutputSeesTheRowsTakenAndEveryGroupAsItCloses) {
    // 3 groups, of which a ranking lists the two with a value: the output sees all three.
    Watched watched;
    driver.call([&] {
        // A2 has a quantity but no value. The ranking leaves it out, while the output must still
        // be told of it.
        document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 100, 1000}, {"A2", 100, 0}}});
        document(DocumentKind::Invoice, {"C00002", 11, {{"A3", 100, 500}}});
        program_registry().amend([&] {
            // The function is asked with each request and gives an output only if it wants that
            // run. A null pointer declines, which is how the first print below stays unwatched.
            add_statistics_output(StatisticsKind::Sales, [&](const StatisticsRequest& request) {
                // Not "#" nor "$", which ask for the partners' files that the program installs.
                return request.from_code.view().starts_with('!') ? std::make_unique<WatchingOutput>(watched) : nullptr;
            });
        });
    });
    StatisticsRequest request = sales(2);
    request.ranking = true;
    // Two ranked groups and the totals.
    EXPECT_EQ(printed(request).size(), 3u);
    EXPECT_TRUE(watched.rows.empty()) << "asked for by the code range only";
    // "!" comes before letters and digits, so as a lower bound it excludes none of the three
    // articles while it calls the output in.
    request.from_code = Text<16>("!");
    EXPECT_EQ(printed(request).size(), 3u);
    // Each row is noted as its article and the number of its document. The numbers are 1 and 2
    // because the fixture counts anew in each test.
    EXPECT_EQ(watched.rows, (std::vector<std::string>{"A1 1", "A2 1", "A3 2"}));
    EXPECT_EQ(watched.groups, (std::vector<std::string>{"A1", "A2", "A3"}));
    ASSERT_TRUE(watched.end);
    EXPECT_TRUE(watched.end->dialog_accepted);
    EXPECT_TRUE(watched.end->completed);
}

TEST_F(Statistics, TheWarehouseAndOrderWindowsPrintTheirStatistics) {
    driver.call([this] {
        causal("ZGI", StockCausalType::OpeningStock);
        movement("ZGI", {"", 1, {{"A1", 1000, 200}}});
        movement("ZSC", {"C00001", 5, {{"A1", 400, 300}, {"A2", 100, 1250}}});
        order<DBORRecord, DBRORow>({"C00002", 6, {{"A2", 300, 1000}}});
    });
    // The warehouse takes its sales by default: the opening load is not among them.
    driver.menu("STMG"_cc);
    {
        DialogDriver window(driver, driver.window("Statistiche di Magazzino"));
        window.choose("GRP1", "Articoli di Magazzino");
        window.press("Accetta");
    }
    print_to_disk(driver, "PDF", "magazzino");
    std::vector<PdfPage> pages = pdf_pages(sandbox_path("magazzino.pdf"));
    ASSERT_FALSE(pages.empty());
    // 4 pieces at 3,00 are 12,00 of a total of 24,50, or 48,979 percent, again cut to 48,97. Had
    // the opening load been counted, quantity and shares would differ.
    EXPECT_TRUE(page_has(pages[0], "A1 Viti 4,00 12,00 48,97")) << text_of_pages(pages);
    EXPECT_TRUE(page_has(pages[0], "A2 Smalto 1,00 12,50 51,02")) << text_of_pages(pages);
    // The window is still there after its print and is closed here before the next one is opened
    // from the menu.
    DialogDriver(driver, driver.window("Statistiche di Magazzino")).press("Annulla");

    driver.menu("STOR"_cc);
    {
        DialogDriver window(driver, driver.window("Statistiche degli Ordini Clienti"));
        window.choose("GRP1", "Clienti");
        // Nothing of this order has been delivered. Taking both choices counts it in full, 3
        // pieces at 10,00.
        window.choose("STAT", "Entrambi");
        window.press("Accetta");
    }
    print_to_disk(driver, "PDF", "ordini");
    pages = pdf_pages(sandbox_path("ordini.pdf"));
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(page_has(pages[0], "C00002 Beta Spa 30,00 100,00")) << text_of_pages(pages);
}

TEST_F(Statistics, OneWarehouseTakesTheLoadsIntoItAndTheUnloadsOutOfItOfTheGoodsChosen) {
    driver.call([this] {
        // The unit values double from one movement to the next, 1,00 to 16,00, with one piece
        // each. Any sum therefore tells exactly which movements were counted.
        const auto moved = [this](const char* causal, const char* exit, const char* entry, std::int64_t cents,
                                  bool others) {
            Head head{"C00001", 3, {{"A1", 100, cents}}};
            head.rows[0].of_others = others;
            head.exit_warehouse = exit;
            head.entry_warehouse = entry;
            movement(causal, head);
        };
        moved("ZCF", "", "01", 100, false);   // a load into 01
        moved("ZSC", "01", "", 200, false);   // an unload out of 01
        moved("ZSC", "02", "", 400, false);   // another warehouse's
        moved("ZCF", "01", "02", 800, false); // a load into 02, though it names 01 as its exit
        moved("ZSC", "01", "", 1600, true);   // goods of others
    });
    StatisticsRequest request{.kind = StatisticsKind::Warehouse, .first_grouping = 2, .movement_kinds = 0xFFF};
    request.one_warehouse = true;
    request.warehouse = Text<2>("01");
    // 1,00 + 2,00: the load into 01 and the unload out of it. The request names no goods, and the
    // movement with goods of others is left out.
    EXPECT_EQ(computed(request).overall.value, euros(300));
    request.goods = StatisticsGoods::OfOthers;
    // Still for warehouse 01, only the last movement is left.
    EXPECT_EQ(computed(request).overall.value, euros(1600));
    request.goods = StatisticsGoods::Both;
    request.one_warehouse = false;
    // Without the limit of one warehouse all five count: 1 + 2 + 4 + 8 + 16 = 31,00.
    EXPECT_EQ(computed(request).overall.value, euros(3100));
}

} // namespace
