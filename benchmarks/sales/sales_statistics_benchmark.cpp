// The sales statistics by article into a tab-separated file, by the program logged in to the preset company: over
// 200,000 document rows at most twelve times as long as over 20,000, and at most three times one plain pass over the
// same heads and rows through the client library. A statistic reads each head and its rows once and each article,
// customer and causal once a run, however many rows name them, so it grows with the rows and costs little beyond
// reading them. Each side prints the heads and rows it read beside its time.
#include "app/print/print_state.h"
#include "app/program.h"
#include "app/sales/statistics/statistics.h"
#include "app/shell/session_area.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int rows_per_document = 10;
constexpr int articles = 500;
constexpr int customers = 200;
constexpr int runs = 3;

AmountPair in_euro(int cents) { return {{}, Amount::from_units(cents, 2)}; }

std::string article_code(int n) { return "ART" + std::to_string(10'000 + n); }

/// A fresh preset company with invoices of ten rows each, over the year, written as they are stored.
db::Location books_of(int rows) {
    const db::Location location = fresh_preset_database("sales-statistics-" + std::to_string(rows));
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    db::Transaction transaction;
    TBCMRecord causal{};
    causal.code = "VEN";
    causal.description = "Vendita";
    causal.type = StockCausalType::Sale;
    must(db::append(causal));
    for (int n = 0; n < customers; ++n) {
        DBCFRecord customer{};
        customer.code = Text<6>("C" + std::to_string(10'000 + n));
        customer.name = "Cliente";
        must(db::append(customer));
    }
    for (int n = 0; n < articles; ++n) {
        DBMGRecord article{};
        article.code = Text<16>(article_code(n));
        article.description = "Articolo";
        article.type = ArticleType::Standard;
        article.active_supplier = 1;
        article.suppliers[0].price = in_euro(1'000 + n);
        must(db::append(article));
    }
    const int documents = rows / rows_per_document;
    for (int n = 0; n < documents; ++n) {
        DBDFRecord document{};
        document.head.number = Int32(n + 1);
        document.kind = DocumentKind::Invoice;
        document.number = Int32(n + 1);
        document.date = *day_from_calendar({2025, 1 + n % 12, 1 + n % 28});
        document.customer = Text<6>("C" + std::to_string(10'000 + n % customers));
        document.causal = "VEN";
        const RecordId id = must(db::append(document));
        for (int r = 0; r < rows_per_document; ++r) {
            DBRIRow row{};
            row.head.master = Int32(static_cast<std::int32_t>(id));
            row.head.number = Int16(static_cast<std::int16_t>(r + 1));
            row.article = Text<16>(article_code((n * 7 + r * 13) % articles));
            row.quantity = Quantity::from_units(1 + r, 0);
            row.fiscal_quantity = row.quantity;
            row.net_unit_value = in_euro(1'500 + r);
            must(db::append(row));
        }
    }
    must(transaction.commit());
    return location;
}

StatisticsRequest by_article() {
    return {.kind = StatisticsKind::Sales,
            .first_grouping = 2,
            .goods = StatisticsGoods::Both,
            .movement_kinds = 0xFFF,
            .document_types = SalesDocumentTypes{0x7F}};
}

/// The program on fresh books of that many rows, timing `measure` over `runs` runs after one that warms the pages;
/// below zero when a run failed.
double timed_on_books(int rows, const std::function<bool()>& measure) {
    return in_child([rows, &measure] {
        const db::Location location = books_of(rows);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {location.address});
        double seconds = -1;
        driver.call([&] {
            if (!measure())
                return;
            const auto start = std::chrono::steady_clock::now();
            for (int n = 0; n < runs; ++n)
                if (!measure())
                    return;
            seconds = seconds_since(start) / runs;
        });
        return seconds;
    });
}

double statistics_seconds(int rows) {
    bool told = false;
    const double seconds = timed_on_books(rows, [&] {
        const std::string file = (std::filesystem::current_path() / "statistica.txt").string();
        if (!told) {
            const ErrorOr<StatisticsResult> result = compute_statistics(by_article());
            if (result.failed() || result.value().rows_read != rows)
                return false;
            std::printf("sales.statistics by article over %d rows: %lld heads and %lld rows read, %zu groups\n", rows,
                        static_cast<long long>(result.value().heads_read),
                        static_cast<long long>(result.value().rows_read), result.value().groups.size());
            told = true;
        }
        return print_statistics(by_article(), file) == PrintOutcome::Completed;
    });
    return seconds;
}

/// The heads in the order of their numbers, as a statistic without a from-date reads them, and each one's rows, with
/// each row's value summed: what any statistic must read.
double plain_pass_seconds(int rows) {
    return timed_on_books(rows, [rows] {
        const CompanyRules rules = company_rules();
        db::Scan<DBDFRecord> heads(FiscalDocumentKey::by_number);
        std::vector<DBRIRow> found;
        std::int64_t heads_read = 0, rows_read = 0;
        AmountPair total;
        while (heads.next()) {
            ++heads_read;
            if (db::read_rows(found, heads.id()).failed()) {
                (void)heads.status();
                return false;
            }
            rows_read += static_cast<std::int64_t>(found.size());
            for (const DBRIRow& row : found)
                add_amount_pair(rules, calc_pair_times_quantity(rules, row.quantity, row.net_unit_value), total);
        }
        static bool told = false;
        if (!told) {
            std::printf("sales.statistics plain pass over %d rows: %lld heads and %lld rows read\n", rows,
                        static_cast<long long>(heads_read), static_cast<long long>(rows_read));
            told = true;
        }
        return heads.status().succeeded() && rows_read == rows;
    });
}

const Comparison growth("sales.statistics_growth", 12,
                        measured_once("sales.statistics", "by article over 200,000 rows",
                                      [] { return statistics_seconds(200'000); }),
                        measured_once("sales.statistics", "by article over 20,000 rows",
                                      [] { return statistics_seconds(20'000); }));

const Comparison against_plain_pass("sales.statistics against one plain pass over the rows", 3,
                                    measured_once("sales.statistics", "by article over 200,000 rows",
                                                  [] { return statistics_seconds(200'000); }),
                                    measured_once("sales.statistics", "a plain pass over 200,000 rows",
                                                  [] { return plain_pass_seconds(200'000); }));

} // namespace
