// How often saving a journal entry waits for the server, under the writer's lock: a sale of three rows checked and then
// inserted, as the journal window saves it, waits at most 15 times on PostgreSQL, and one of thirty rows at most 1.5
// times as often. The count does not depend on the machine's load, which is why it drives the work beside the times.
// SQLite counts the same calls and takes the same path, so it is held to the same figure.
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/ledger/journal_data.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/test_database.h"

#include <array>
#include <string>
#include <utility>

namespace {

using namespace ledger_data;

/// What the same saves waited, on either engine, before lookups were kept for the transaction and reads were gathered.
constexpr int waits_before_of_3_rows = 111;
constexpr int waits_before_of_30_rows = 435;

constexpr int warm_up_entries = 10;
constexpr int measured_entries = 40;

/// A sale of that many rows in all: the customer's, one for each revenue account, and the VAT's. Each entry has its
/// own customer and accounts, so that nothing is met twice by chance.
Entry sale_of(int rows, int number) {
    Sale sale{(number * 37) % customer_count, 900'000 + number, {}};
    for (int row = 0; row < rows - 2; ++row) {
        const Cents taxable = 1'000 + 17 * number + row;
        const int rate = std::array{22, 10, 4}[static_cast<std::size_t>(row % 3)];
        const int account = account_count / 2 + (number * 31 + row * 7) % (account_count / 2);
        sale.rows.push_back({account, taxable, rate, (taxable * rate + 50) / 100});
    }
    return {number % 300, std::move(sale)};
}

/// The mean waits of one entry, once the first entries have prepared the statements and filled the caches of the code
/// tables, as they are once a login.
double waits_per_entry(EngineKind engine, int rows) {
    const TestDatabase database(company_template(), engine);
    const DataSet set{calendar_date(DTToday()).year, {}};
    int number = 0;
    for (; number < warm_up_entries; ++number)
        must(save_entry(set, sale_of(rows, number)));
    const std::uint64_t before = database.connection.server_waits();
    for (; number < warm_up_entries + measured_entries; ++number)
        must(save_entry(set, sale_of(rows, number)));
    return static_cast<double>(database.connection.server_waits() - before) / measured_entries;
}

Comparison::Side waits_of(EngineKind engine, int rows) {
    const int before = rows == 3 ? waits_before_of_3_rows : waits_before_of_30_rows;
    const std::string what = "saving a sale of " + std::to_string(rows) + " rows on " +
                             (engine == EngineKind::Postgres ? "PostgreSQL" : "SQLite") + " (" +
                             std::to_string(before) + " times before)";
    return measured_once(
        "ledger.posting_waits", what, [=] { return waits_per_entry(engine, rows); }, FigureUnit::Waits);
}

void one(benchmark::State& state) {
    state.counters["measure"] = 1;
    for (auto _ : state) {
    }
}

const Comparison posting_waits("ledger.posting_waits", 15, waits_of(EngineKind::Postgres, 3), one);
const Comparison posting_waits_on_sqlite("ledger.posting_waits_sqlite", 15, waits_of(EngineKind::Sqlite, 3), one);

const Comparison posting_waits_growth("ledger.posting_waits_growth", 1.5, waits_of(EngineKind::Postgres, 30),
                                      waits_of(EngineKind::Postgres, 3));

} // namespace
