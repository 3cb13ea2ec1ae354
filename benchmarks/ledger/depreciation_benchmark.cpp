// A definitive depreciation run over books of 10,000 assets, what it does once its print is done: at most twelve times
// the same run over 1,000. The books are the preset company's, filled in one transaction; each measurement makes them
// anew in a process of its own, since a run leaves nothing for the next one of the year. Beside the times, how often
// the run waited for the server, which the machine's load does not disturb.
#include "app/ledger/assets/depreciation_run.h"
#include "app/shell/session_area.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/company_templates.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbce.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"

#include <array>
#include <chrono>

namespace {

std::string preset_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text;
}

constexpr int whole_assets = 10'000;
constexpr int sample_assets = 1'000;

/// Assets of the preset categories, each with a value and a rate of its own, depreciated since last year.
ErrorCode fill_assets(int count, int this_year) {
    constexpr std::array<const char*, 5> categories = {"02", "03", "04", "05", "06"};
    db::Transaction transaction;
    for (int n = 0; n < count; ++n) {
        DBCERecord asset{};
        asset.head.number = (this_year % 100 + 100) * 10'000 + n + 1;
        asset.description = Text<40>("Cespite " + std::to_string(n + 1));
        asset.category = Text<2>(categories[static_cast<std::size_t>(n) % categories.size()]);
        asset.state = AssetState::Active;
        asset.acquired_on = DTDayFromYMD(this_year - 1, 1 + n % 12, 1);
        const Amount value = Amount::from_units(100'000 + 137 * n, 2);
        asset.total_value = asset.depreciable_value = asset.updated_value = {value, value};
        asset.fiscal_rate = asset.normal_rate = Percent::from_units(1'000 + 500 * (n % 3), 2);
        asset.first_year = static_cast<std::int16_t>(this_year - 1);
        asset.group = Text<2>(n % 2 == 0 ? "AA" : "BB");
        TRY(db::append(asset));
    }
    return transaction.commit();
}

enum class Figure { Seconds, Waits };

/// A definitive run's work after its print, on new books of that many assets: the assets collected with their rows,
/// the ground checked, every asset written and the categories posted in one transaction. Below zero when the run did
/// not write every asset.
double one_run(int assets, Figure figure) {
    return in_child([&] {
        const Sandbox sandbox;
        TestCompany company(preset_template());
        const int this_year = 2026;
        must(fill_assets(assets, this_year));
        const CompanyRules rules = company_rules();
        const CompanyFixedData& fixed = session().fixed_data;
        const DepreciationRun run{.definitive = true, .posts_entries = true, .date = DTDayFromYMD(this_year, 12, 31)};
        const std::uint64_t before = company.database.connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        DepreciationYear year;
        ProcedureEntryFailure failure;
        if (collect_depreciation(rules, fixed, year).failed() || check_depreciation_ground(fixed, year).failed() ||
            write_depreciation(rules, fixed, year, run, failure).failed())
            return -1.0;
        const double seconds = seconds_since(start);
        const auto waits = static_cast<double>(company.database.connection.server_waits() - before);
        // Every asset has its row of the year, and each category its entry.
        if (db::count(DBRCRow::archive_code).value() != assets || db::count(DBPNRecord::archive_code).value() != 5)
            return -1.0;
        return figure == Figure::Seconds ? seconds : waits;
    });
}

Comparison::Side run_time(int assets) {
    return measured_once("ledger.depreciation", "a definitive run over " + std::to_string(assets) + " assets",
                         [assets] { return fastest_of(3, [assets] { return one_run(assets, Figure::Seconds); }); });
}

Comparison::Side run_waits(int assets) {
    return measured_once(
        "ledger.depreciation", "the server waits of a definitive run over " + std::to_string(assets) + " assets",
        [assets] { return one_run(assets, Figure::Waits); }, FigureUnit::Waits);
}

const Comparison growth("ledger.depreciation_growth", 12, run_time(whole_assets), run_time(sample_assets));

const Comparison waits_growth("ledger.depreciation_waits_growth", 12, run_waits(whole_assets),
                              run_waits(sample_assets));

} // namespace
