// The purchase order generation over 10,000 articles and 50,000 open rows of confirmed customers' orders, in orders
// of ten rows, with an order selection, so that both the pass over the articles and the one over the orders' rows
// add to the proposal: it takes at most twelve times the generation of a tenth of the books. The proposal keeps its
// articles by code, so that each row of an order finds its article's line at once. Each side makes its books in a
// process of its own and is timed on them, the fastest of three runs, printed to a text file; the records that a run
// reads are printed beside its time.
#include "app/orders/purchase_generation/purchase_generation.h"
#include "app/program.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int article_count = 10'000;
constexpr int row_count = 50'000;
constexpr int rows_per_order = 10;

std::string article_code(int n) {
    char code[17];
    std::snprintf(code, sizeof code, "ART%06d", n);
    return code;
}

int article_of(int row, int articles) { return (row * 7 + row / rows_per_order * 5003) % articles; }

/// The articles, each short of its minimum stock in one case in three, and the confirmed orders of their customers.
ErrorCode fill_books(int articles, int rows) {
    db::Transaction transaction;
    for (int order = 0; order < rows / rows_per_order; ++order) {
        DBORRecord head{};
        head.date = DTDayFromYMD(2026, 3, 5);
        head.progressive = order + 1;
        head.state = OrderStateFlags::Confirmed;
        const RecordId id = TRY_VALUE(db::append(head));
        for (int n = 0; n < rows_per_order; ++n) {
            const int number = order * rows_per_order + n;
            DBRORow row{};
            row.head.master = id;
            row.head.number = static_cast<std::int16_t>(n + 1);
            row.article = Text<16>(article_code(article_of(number, articles)));
            row.quantity = Quantity::from_units(5 + number % 11, 0);
            row.flags = OrderRowFlags::Counted;
            TRY(db::append(row));
        }
    }
    for (int n = 0; n < articles; ++n) {
        DBMGRecord article{};
        article.code = Text<16>(article_code(n));
        article.description = Text<40>("Articolo " + std::to_string(n));
        article.type = ArticleType::Standard;
        article.is_stocked = YesNo::Yes;
        article.active_supplier = 1;
        article.suppliers[0].code = Text<6>("F00001");
        article.minimum_stock = Quantity::from_units(n % 3 == 0 ? 20 : 0, 0);
        TRY(db::append(article));
    }
    return transaction.commit();
}

/// The books in the program's format, in the current folder.
std::string make_books(int articles, int rows) {
    const db::Location location = db::Location::file(std::filesystem::current_path() / "books.moxl");
    make_preset_books(location, [&] { return fill_books(articles, rows); });
    return location.address;
}

double generation_seconds(int articles, int rows) {
    return in_child([articles, rows] {
        const Sandbox sandbox;
        const std::string books = make_books(articles, rows);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {books});
        double seconds = -1;
        std::int64_t read = 0;
        int entries = 0;
        driver.call([&] {
            const std::string output = (std::filesystem::current_path() / "proposta.txt").string();
            GenaRequest request{.analysis = GenaAnalysis::OrdersAndMinimum};
            request.selection.dnum = 1;
            request.selection.dord = DTDayFromYMD(2026, 3, 14);
            seconds = fastest_of(3, [&] {
                const auto start = std::chrono::steady_clock::now();
                const GenaResult result = run_supplier_order_generation(request, {}, output);
                read = result.figures.records_read;
                entries = result.figures.entries;
                return result.outcome == PrintOutcome::Completed && entries > 0 ? seconds_since(start) : -1.0;
            });
        });
        std::fprintf(stderr,
                     "orders.purchase_generation of %d articles and %d order rows: %lld records read, %d lines, "
                     "%.3f s\n",
                     articles, rows, static_cast<long long>(read), entries, seconds);
        return seconds;
    });
}

const Comparison
    against_tenth("orders.purchase_generation of all the books against a tenth", 12,
                  measured_once("orders.purchase_generation", "the purchase order generation of 50,000 order rows",
                                [] { return generation_seconds(article_count, row_count); }),
                  measured_once("orders.purchase_generation", "the purchase order generation of 5,000 order rows",
                                [] { return generation_seconds(article_count / 10, row_count / 10); }));

} // namespace
