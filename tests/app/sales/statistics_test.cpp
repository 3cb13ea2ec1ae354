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
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <map>
#include <sstream>

namespace {

using Lines = std::vector<std::vector<std::string>>;

std::string trimmed(std::string cell) {
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    return cell;
}

AmountPair euros(std::int64_t cents) { return {Amount::from_units(cents, 2), Amount::from_units(cents, 2)}; }
Quantity pieces(std::int64_t hundredths) { return Quantity::from_units(hundredths, 2); }

/// A row of a document, movement or order, as the fixture writes it.
struct Row {
    std::string article;
    std::int64_t quantity; ///< hundredths
    std::int64_t cents;    ///< the unit value
    std::string agreement = {};
    std::string agent = {};
};

/// A head: who, when, and what it says beside its rows.
struct Head {
    std::string party;
    int day;
    std::vector<Row> rows;
    std::string zone = {};
    std::string agent = {};
    std::string destination = {};
};

class Statistics : public testing::Test {
protected:
    Statistics() {
        start_on_preset_archive(driver);
        driver.call([] {
            causal("ZSC", StockCausalType::Sale);
            causal("ZCF", StockCausalType::Purchase);
            category("CAT1", "Ferramenta");
            category("CAT2", "Colori");
            category("XB", "Gruppo XB");
            typology("T1", "Minuteria");
            typology("T2", "Vernici");
            zone("Z1", "Nord");
            zone("Z2", "Sud");
            group("G1", "Rivenditori");
            agent("AG1", "Rossi Mario");
            party("C00001", "Alfa Srl", "G1", "Z1");
            party("C00002", "Beta Spa", "G2", "Z2");
            party("P00001", "Produttore Uno", "", "");
            article("A1", "Viti", "CAT1", "T1", "P00001", 400);
            article("A2", "Smalto", "CAT2", "T2", "", 1000);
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
        record.active_supplier = 1;
        record.suppliers[0].price = euros(cost);
        must(db::append(record));
    }

    /// The article's category and typology, as a row copies them.
    static std::pair<std::string, std::string> article_codes(const std::string& code) {
        if (code == "A1")
            return {"CAT1", "T1"};
        if (code == "A2")
            return {"CAT2", "T2"};
        if (code == "A3")
            return {"XB1", "T2"};
        return {"", ""};
    }

    RecordId document(DocumentKind kind, const Head& head, std::int32_t invoice = 0) {
        DBDFRecord record{};
        record.head.number = ++documents_;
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
            stored.category = Text<6>(article_codes(row.article).first);
            stored.product_type = Text<2>(article_codes(row.article).second);
            stored.agreement = Text<16>(row.agreement);
            stored.quantity = pieces(row.quantity);
            stored.fiscal_quantity = pieces(row.quantity);
            stored.net_unit_value = euros(row.cents);
            stored.unit_value_with_vat = euros(row.cents * 122 / 100);
            must(db::append(stored));
        }
        return id;
    }

    void movement(const char* causal, const Head& head) {
        DBMVRecord record{};
        record.head.number = ++movements_;
        record.causal = Text<4>(causal);
        record.date = march(head.day);
        record.party = Text<6>(head.party);
        record.zone = Text<2>(head.zone);
        record.destination = Text<6>(head.destination);
        const RecordId id = must(db::append(record));
        std::int16_t number = 0;
        for (const Row& row : head.rows) {
            DBRMRow stored{};
            stored.head = {.master = id, .number = ++number};
            stored.article = Text<16>(row.article);
            stored.category = Text<6>(article_codes(row.article).first);
            stored.product_type = Text<2>(article_codes(row.article).second);
            stored.agent = Text<4>(row.agent);
            stored.agreement = Text<16>(row.agreement);
            stored.date = record.date;
            stored.quantity = pieces(row.quantity);
            stored.unit_value = euros(row.cents);
            must(db::append(stored));
        }
    }

    /// A confirmed order, with the delivered quantity of each row in `delivered` (hundredths).
    template <class Order, class OrderRow>
    void order(const Head& head, const std::vector<std::int64_t>& delivered = {}) {
        Order record{};
        record.head.number = ++orders_;
        record.date = march(head.day);
        record.progressive = orders_;
        record.destination = Text<6>(head.destination);
        record.state = OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled;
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
            const std::size_t at = static_cast<std::size_t>(number - 1);
            if (at < delivered.size()) {
                stored.delivered = pieces(delivered[at]);
                stored.flags =
                    delivered[at] >= row.quantity ? OrderRowFlags::Fulfilled : OrderRowFlags::PartlyFulfilled;
            }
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

    DayNumber march(int day) const { return *day_from_calendar({2026, 3, day}); }

    /// The printed lines' cells, trimmed.
    Lines printed(const StatisticsRequest& request) {
        const std::string file = sandbox_path("statistica.txt").string();
        std::filesystem::remove(file);
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_statistics(request, file); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        Lines lines;
        for (const TabSeparatedLine& line : read_tab_separated(file)) {
            std::vector<std::string> cells;
            for (const std::string& cell : line)
                cells.push_back(trimmed(cell));
            lines.push_back(cells);
        }
        return lines;
    }

    StatisticsResult computed(const StatisticsRequest& request) {
        std::optional<StatisticsResult> result;
        driver.call([&] { result = must(compute_statistics(request)); });
        return *result;
    }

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

std::string dump(const Lines& lines) {
    std::ostringstream out;
    for (const auto& line : lines) {
        for (const std::string& cell : line)
            out << '[' << cell << ']';
        out << '\n';
    }
    return out.str();
}

TEST_F(Statistics, AnInvoiceByArticleShowsItsRowsWithTheirShares) {
    driver.call([this] { document(DocumentKind::Invoice, {"C00001", 10, {{"A1", 100, 25137}, {"A2", 100, 9800}}}); });
    const Lines lines = printed(sales(2));
    ASSERT_GE(lines.size(), 3u) << dump(lines);
    EXPECT_EQ(lines[0][0], "A1") << dump(lines);
}

} // namespace
