// "Scadenzario Clienti per Data" into a tab-separated file, run by the program logged in to a company of 100,000 open
// items of 5,000 customers: at most twelve times the same run over 10,000 items of 500 customers, and at most ten
// times the sqlite3 program reading the same items joined with their customers, sorted. The books are made once, as
// the new-company wizard makes them, and filled in one transaction; each measurement starts the program on them.
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/program.h"
#include "app/shell/wizard.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/ledger/due_schedule_data.h"
#include "benchmarks/ledger/timed_runs.h"
#include "database/connection.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using namespace schedule_data;

constexpr int whole_items = 100'000;
constexpr int sample_items = 10'000;
constexpr int items_per_customer = 20;

/// The books of each size, outside the sandboxes, which last only for one measurement.
class Books {
public:
    ~Books() { std::filesystem::remove_all(folder_); }

    struct Made {
        std::string program; ///< the program's database
        std::filesystem::path sqlite;
    };

    const Made& with(int items) {
        if (const auto made = made_.find(items); made != made_.end())
            return made->second;
        const std::filesystem::path folder = folder_ / std::to_string(items);
        std::filesystem::create_directories(folder);
        const DataSet set = generate(items, items / items_per_customer, DTToday());

        db::Location location;
        const int this_year = calendar_date(DTToday()).year;
        must(create_company_archive(default_wizard_settings(this_year), spec_from_native_path(folder.string() + "/"),
                                    location));
        {
            db::Connection connection(db::program_definition());
            must(connection.open(location));
            must(QRMClientSetCurrentAzienda(1));
            must(store(set));
        }

        const std::filesystem::path sqlite = folder / "items.sqlite";
        const std::filesystem::path script = folder / "items.sql";
        write_file(script, sqlite_script(set));
        must_run({"sqlite3", sqlite, ".read " + script.string()});
        return made_[items] = {location.address, sqlite};
    }

private:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("moxal-schedule-" + std::to_string(getpid()));
    std::map<int, Made> made_;
} books;

/// The lines of a text file, each ended by CR, LF or both.
std::size_t lines_in(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    std::size_t lines = 0;
    for (std::size_t n = 0; n < text.size(); ++n)
        if (text[n] == '\r' || (text[n] == '\n' && (n == 0 || text[n - 1] != '\r')))
            ++lines;
    return lines;
}

/// The customers' schedule by date of the print window, all of it, to a text file, by the program logged in to the
/// books: a run to warm the database's pages, then as many as take a second, and their mean. The program registers
/// its commands once a process, so each measurement starts it in a process of its own, as a workstation would.
/// Below zero when a run failed or printed less than every item.
double schedule_seconds(const std::string& database, int items) {
    const std::filesystem::path file = std::filesystem::current_path() / "scadenzario.txt";
    OpenItemsSelection selection;
    selection.kind = OpenItemsReport::CustomerScheduleByDate;
    // A run over the whole book may take longer than one step of a test.
    setenv("MOXAL_STEP_SECONDS", "0", 1);
    Driver driver(moxal_main_proc, {database});
    double mean = -1;
    driver.call([&] {
        const auto run = [&] {
            return print_due_schedule_to_file(selection, {}, 'C', ScheduleMode::ByDate, file.string()) ==
                   PrintOutcome::Completed;
        };
        // Every item has at least one open instalment, and each open instalment a line.
        if (run() && lines_in(file) >= static_cast<std::size_t>(items))
            mean = mean_seconds(run);
    });
    return mean;
}

/// The sqlite3 program reading the sorted join into a text file: a run to warm the file's pages, then as many as take
/// a second, and their mean.
double sqlite_seconds(const std::filesystem::path& database) {
    const auto run = [&] {
        return run_program({"sqlite3", "-separator", "\t", database, ".output items.txt", sorted_items_query})
                   .exit_code == 0;
    };
    return run() ? mean_seconds(run) : -1;
}

Comparison::Side schedule_by_date(int items) {
    return measured_once("ledger.due_schedule", "the schedule by date of " + std::to_string(items) + " items", [items] {
        // The books are made here, before the fork, and kept for every measurement that reads them.
        const std::string& database = books.with(items).program;
        return in_child([&] { return schedule_seconds(database, items); });
    });
}

Comparison::Side sorted_in_sqlite(int items) {
    return measured_once("ledger.due_schedule", "sqlite3 on " + std::to_string(items) + " items",
                         [items] { return sqlite_seconds(books.with(items).sqlite); });
}

const Comparison growth("ledger.due_schedule_growth", 12, schedule_by_date(whole_items),
                        schedule_by_date(sample_items));

const Comparison against_sqlite("ledger.due_schedule against a sorted join in sqlite3", 10,
                                schedule_by_date(whole_items), sorted_in_sqlite(whole_items));

} // namespace
