// The article window opens an article by its bar code as a cashier scans it: among 50,000 articles it may take at
// most twice as long as among 5,000.
#include "app/archives/articles.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/warehouse/filled_articles.h"
#include "tests/database/support/test_database.h"

#include <cstdio>

namespace {

constexpr int few = 5'000;
constexpr int many = 50'000;

ArticleDatabases filled("barcodes");

constexpr int lookups = 20'000;

/// The code typed is looked for as a code and as an alternative code before its bar code is; the articles come in
/// no order, so that nothing is read twice by chance.
double opening_among(int count) {
    db::Connection connection(db::program_definition());
    must(connection.open(filled.with(count)));
    constexpr std::uint32_t odd_multiplier = 2'654'435'761;
    std::uint32_t step = 0;
    std::uint64_t waits = 0;
    const double fastest = fastest_of(3, [&] {
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        for (int lookup = 0; lookup < lookups; ++lookup) {
            const int number = static_cast<int>(++step * odd_multiplier % static_cast<std::uint32_t>(count));
            Text<16> code = article_barcode(number);
            DBMGRecord article;
            if (!find_dbmg_by_any_code(code, article, ScannerFlags{}) || code != article_code(number))
                return -1.0;
        }
        waits = connection.server_waits() - before;
        return seconds_since(start);
    });
    std::printf("warehouse.article_by_barcode among %d articles an article waits %.1f times for the server\n", count,
                static_cast<double>(waits) / lookups);
    return fastest;
}

Comparison::Side opening(int count) {
    return measured_once("warehouse.article_by_barcode",
                         std::to_string(lookups) + " articles among " + std::to_string(count),
                         [count] { return opening_among(count); });
}

const Comparison article_by_barcode("warehouse.article_by_barcode", 2.0, opening(many), opening(few));

} // namespace
