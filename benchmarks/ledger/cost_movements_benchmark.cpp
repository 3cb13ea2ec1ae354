// The cost-centre movements of imported journal entries, each a cost of one row shared by three centres: those of
// 10,000 entries take at most twelve times those of 1,000. The count of the server's waits is printed beside the time,
// as it does not depend on the machine's load. The program runs logged in to a preset company of its own, in a
// process of its own, and every movement must arrive.
#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "app/shell/wizard.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/connection.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbcr.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int small_count = 1'000;
constexpr int large_count = 10'000;
constexpr std::array<const char*, 3> centres = {"SEDE", "FILIALE", "MAGAZZINO"};

/// A transport cost paid from the bank, its row's own allocation giving each centre its part, as an import brings it.
void fill_entry(ArchiveDesc& journal, int number, DayNumber day) {
    GeneralEntry head{};
    head.type = EntryType::General;
    head.date = head.document_date = day;
    head.causal = "GIR";
    GeneralEntryRow row{};
    row.debit = "21.01.001";
    row.credit = "05.02.001";
    row.debit_amount = row.credit_amount = Amount::from_units(30'000 + number % 900, 2);
    row.description = "Trasporti";
    for (std::size_t i = 0; i < centres.size(); ++i) {
        row.allocations[i].cost_centre = Text<16>(centres[i]);
        row.allocations[i].amount = Amount::from_units(10'000 + (i == 0 ? number % 900 : 0), 2);
    }
    journal.window.record.assign(sizeof head, 0);
    std::memcpy(journal.window.record.data(), &head, sizeof head);
    journal.window.rows.assign(sizeof row, 0);
    std::memcpy(journal.window.rows.data(), &row, sizeof row);
    journal.window.rows_in_use = journal.window.rows_allocated = 1;
    journal.window.head.number = number;
}

/// The seconds that the movements of `count` entries take; below zero when one did not arrive.
double movements_seconds(int count) {
    return in_child([count]() -> double {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("moxal-cost-movements-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        db::Location location;
        const int this_year = calendar_date(DTToday()).year;
        must(create_company_archive(default_wizard_settings(this_year), spec_from_native_path(folder.string() + "/"),
                                    location));
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        double seconds = -1;
        {
            Driver driver(moxal_main_proc, {location.address});
            driver.call([&] {
                const DayNumber day = DTToday();
                must(db::modify<SystemStatus>(db::current_company(), [day](SystemStatus& status) {
                    status.uses_cost_centres = 1;
                    status.cost_centres_since = day;
                }));
                session().status.uses_cost_centres = 1;
                session().status.cost_centres_since = day;
                for (const char* code : centres) {
                    TBCRRecord centre{};
                    centre.code = Text<16>(code);
                    centre.description = Text<40>(code);
                    must(db::append(centre));
                }
                ArchiveDesc journal;
                journal.code = DBPNRecord::archive_code;
                journal.window.record_kind = static_cast<int>(EntryType::General);
                db::Connection* connection = db::Connection::current();
                const std::uint64_t waits_before = connection ? connection->server_waits() : 0;
                const auto start = std::chrono::steady_clock::now();
                for (int number = 1; number <= count; ++number) {
                    fill_entry(journal, number, day);
                    generate_cost_movement_from_entry_plain(journal, true);
                }
                const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::uint64_t waits = connection ? connection->server_waits() - waits_before : 0;
                std::printf("ledger.cost_movements_growth %d entries take %.3f s and %llu server waits\n", count, taken,
                            static_cast<unsigned long long>(waits));
                const ErrorCode stored = db::count(DBMCRecord::archive_code);
                if (stored.value() != count) {
                    std::fprintf(stderr, "%d entries gave %d cost-centre movements\n", count, stored.value());
                    return;
                }
                seconds = taken;
            });
        }
        std::filesystem::remove_all(folder);
        return seconds;
    });
}

const Comparison growth("ledger.cost_movements_growth", 12,
                        measured_once("ledger.cost_movements_growth", "the movements of 10,000 imported entries",
                                      [] { return movements_seconds(large_count); }),
                        measured_once("ledger.cost_movements_growth", "the movements of 1,000 imported entries",
                                      [] { return movements_seconds(small_count); }));

} // namespace
