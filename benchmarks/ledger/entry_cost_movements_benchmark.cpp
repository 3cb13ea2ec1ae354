// Saving a general entry whose every side is divided among three cost centres, as the journal window saves it: the
// entry's request carries its movement, which is checked with it and stored in its transaction. One of 200 rows
// (1,200 movement rows) may take at most 12 times one of 20. The server waits of a save are printed beside its time.
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/ledger/journal_data.h"
#include "database/posting/ledger/entry_cost_movements.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ledger_data;

constexpr std::array<std::string_view, 3> centres = {"SEDE", "FILIALE", "MAGAZZINO"};
constexpr std::array<std::string_view, 3> shares = {"-33.33", "-33.33", "-33.34"};

/// An entry of `rows` rows of 100.00 between generated accounts, each side divided among the three centres.
db::Request<DBPNRecord> divided_entry(int rows, int number) {
    std::vector<std::string> codes;
    for (int row = 0; row < rows; ++row) {
        codes.push_back(account_code((number * 31 + row * 7) % account_count));
        codes.push_back(account_code((number * 17 + row * 11 + 1) % account_count));
    }
    std::vector<::GeneralRow> typed;
    for (int row = 0; row < rows; ++row)
        typed.push_back({codes[2 * row], "100.00", codes[2 * row + 1], "100.00"});
    db::Request<DBPNRecord> entry = general_entry("GIR", DTToday(), typed);
    db::WholeCostMovement movement;
    movement.record.causal = Text<4>("GIR");
    for (int row = 0; row < rows; ++row)
        for (int side = 1; side <= 2; ++side)
            for (std::size_t share = 0; share < centres.size(); ++share) {
                DBRBRow made{};
                made.cost_centre = Text<16>(centres[share]);
                made.account = Text<10>(codes[2 * row + side - 1]);
                made.amount = entry_amount(side == 1 ? shares[share] : shares[share].substr(1));
                made.journal_row = static_cast<std::int16_t>(row + 1);
                made.journal_side = static_cast<std::int16_t>(side);
                movement.rows.push_back(made);
            }
    db::carry_entry_cost_movement(entry.options, movement);
    return entry;
}

struct SaveFigures {
    double seconds = 0;
    double waits = 0;
};

constexpr int warm_up_entries = 3;
constexpr int measured_entries = 20;

/// The mean of one save, checked and stored as "Accetta" does after the check on leaving the rows, once the first
/// saves have prepared the statements and filled the caches of the code tables. Measured once for each size.
const SaveFigures& figures_of(int rows) {
    static std::map<int, SaveFigures> measured;
    if (const auto found = measured.find(rows); found != measured.end())
        return found->second;
    const TestDatabase database(company_template(), EngineKind::Sqlite);
    int number = 0;
    for (; number < warm_up_entries; ++number)
        must(divided_entry(rows, number).insert());
    SaveFigures figures;
    for (; number < warm_up_entries + measured_entries; ++number) {
        db::Request<DBPNRecord> entry = divided_entry(rows, number);
        const std::uint64_t before = database.connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        must(entry.check_insert());
        must(entry.insert());
        figures.seconds += seconds_since(start);
        figures.waits += static_cast<double>(database.connection.server_waits() - before);
    }
    figures.seconds /= measured_entries;
    figures.waits /= measured_entries;
    return measured[rows] = figures;
}

Comparison::Side time_of(int rows) {
    return measured_once("ledger.entry_cost_movements", "saving a divided entry of " + std::to_string(rows) + " rows",
                         [rows] { return figures_of(rows).seconds; });
}

Comparison::Side waits_of(int rows) {
    return measured_once(
        "ledger.entry_cost_movement_waits", "saving a divided entry of " + std::to_string(rows) + " rows",
        [rows] { return figures_of(rows).waits; }, FigureUnit::Waits);
}

const Comparison divided_entries("ledger.entry_cost_movements", 12, time_of(200), time_of(20));
const Comparison divided_entry_waits("ledger.entry_cost_movement_waits", 12, waits_of(200), waits_of(20));

} // namespace
