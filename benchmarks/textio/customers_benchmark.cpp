// A hundred thousand customers with ten columns come in from a TAB-separated file that another program wrote, through
// the import run silent and committed, against the same records inserted directly in one transaction; and go out again
// through the export of those columns, against a scan of the customers writing the same padded columns. The import
// also tells how far the resident memory rose above what it was before, beside half of the file, so that a reader
// sees that it does not grow with the file.
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/textio/field_lists.h"
#include "app/textio/text_export.h"
#include "app/textio/text_import.h"
#include "benchmarks/textio/customer_data.h"
#include "benchmarks/textio/run_figures.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/files/folders.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int customer_count = 100'000;
// Enough to fill the database's page cache, which a tenth of the file does not: past it the peak stays put.
constexpr int memory_sample = customer_count / 2;

const std::filesystem::path& customer_file(int count) {
    static std::map<int, std::filesystem::path> files;
    auto found = files.find(count);
    if (found == files.end()) {
        const std::filesystem::path path = run_path("clienti-" + std::to_string(count) + ".txt");
        customer_data::write_customer_file(path, count);
        found = files.emplace(count, path).first;
    }
    return found->second;
}

/// The silent, committed import of the file into a fresh preset company, as the unattended exchange runs it; the
/// memory is how far the peak of the resident set rose above what was resident before.
ChildFigures import_through_program(int count) {
    const std::filesystem::path& input = customer_file(count);
    return in_child([&] {
        const db::Location location = fresh_preset_database("imported-" + std::to_string(count));
        ChildFigures run;
        let_steps_take_long();
        Driver driver(moxal_main_proc, {location.address});
        driver.call([&] {
            ArchiveDesc* archive = find_archive_desc(DBCFRecord::archive_code);
            if (!archive) {
                std::fprintf(stderr, "the customers have no descriptor\n");
                return;
            }
            const std::vector<ExchangeField> chosen = customer_data::columns();
            const ItemSet map = build_import_field_map(chosen);
            const int stored_before = db::count(DBCFRecord::archive_code).value();
            ResidentMemory::reset_peak();
            const long resident_before = ResidentMemory::current_kib();
            const Clock::time_point start = Clock::now();
            const ImportTotals totals = import_archive_from_text(spec_from_native_path(input.string()), *archive, {},
                                                                 map, {.commit = true, .silent = true});
            const double seconds = seconds_since(start);
            const long growth = ResidentMemory::peak_kib() - resident_before;
            const int stored = db::count(DBCFRecord::archive_code).value() - stored_before;
            if (totals.imported != count || totals.errors != 0 || stored != count) {
                std::fprintf(stderr, "the import of %d customers gave %d imported, %d errors, %d stored\n", count,
                             totals.imported, totals.errors, stored);
                return;
            }
            run = {seconds, static_cast<double>(growth)};
        });
        return run;
    });
}

const ChildFigures& imported(int count) {
    static std::map<int, ChildFigures> runs;
    auto found = runs.find(count);
    if (found == runs.end())
        found = runs.emplace(count, import_through_program(count)).first;
    return found->second;
}

/// Told beside the ratio, with no limit: the growth of the whole file, and of half of it, beside their sizes.
void tell_import_memory() {
    static const bool told = [] {
        const ChildFigures& whole = imported(customer_count);
        const ChildFigures& half = imported(memory_sample);
        const auto mib = [](double bytes) { return bytes / (1024 * 1024); };
        std::printf("textio.import_customers peak resident growth: %.1f MiB for %d customers (a file of %.1f MiB), "
                    "%.1f MiB for %d (%.1f MiB)\n",
                    mib(whole.memory_kib * 1024), customer_count,
                    mib(static_cast<double>(std::filesystem::file_size(customer_file(customer_count)))),
                    mib(half.memory_kib * 1024), memory_sample,
                    mib(static_cast<double>(std::filesystem::file_size(customer_file(memory_sample)))));
        std::fflush(stdout);
        return true;
    }();
    (void)told;
}

struct InsertRun {
    double seconds = -1;
    db::Location location;
};

/// The same customers as requests of their own, through the archive's rules, inside one transaction.
InsertRun insert_directly() {
    InsertRun run{.location = fresh_preset_database("inserted")};
    db::Connection connection(db::program_definition());
    must(connection.open(run.location));
    const Clock::time_point start = Clock::now();
    db::Transaction transaction;
    for (int n = 0; n < customer_count; ++n) {
        db::Request<DBCFRecord> request;
        request.record = customer_data::customer(n);
        if (const ErrorCode inserted = request.insert(); inserted.failed()) {
            std::fprintf(stderr, "customer %d was not inserted: %d\n", n, inserted.value());
            return run;
        }
    }
    if (transaction.commit().failed())
        return run;
    run.seconds = seconds_since(start);
    return run;
}

const InsertRun& inserted() {
    static const InsertRun run = insert_directly();
    return run;
}

int line_count(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

/// The export of the ten columns to a file of the program folder, started and confirmed as a user does.
double export_through_program() {
    if (inserted().seconds < 0)
        return -1;
    return in_child([] {
               let_steps_take_long();
               Driver driver(moxal_main_proc, {inserted().location.address});
               ItemSet map;
               int written = -1, stored = 0;
               const Clock::time_point start = Clock::now();
               driver.call([&] {
                   ArchiveDesc* archive = find_archive_desc(DBCFRecord::archive_code);
                   if (!archive)
                       return;
                   const std::vector<ExchangeField> chosen = customer_data::columns();
                   map = build_import_field_map(chosen);
                   stored = db::count(DBCFRecord::archive_code).value();
                   written = export_archive_to_text(*archive, {.file_name = "clienti.txt", .field_map = &map});
               });
               DialogDriver(driver, driver.window("Elaborazione")).press("Continua");
               const double seconds = seconds_since(start);
               if (const std::optional<AlertState> alert = driver.alert())
                   driver.answer(alert->buttons.front());
               std::string output;
               if (native_path(program_folder().with_name("clienti.txt"), output).failed())
                   return ChildFigures{};
               if (stored < customer_count || written != stored || !std::filesystem::exists(output) ||
                   line_count(output) != stored) {
                   std::fprintf(stderr, "the export wrote %d of %d customers, %d lines in %s\n", written, stored,
                                std::filesystem::exists(output) ? line_count(output) : -1, output.c_str());
                   return ChildFigures{};
               }
               return ChildFigures{.seconds = seconds};
           })
        .seconds;
}

/// The customers by code, the same columns padded as the export pads them, into a file.
double scan_to_file() {
    if (inserted().seconds < 0)
        return -1;
    db::Connection connection(db::program_definition());
    must(connection.open(inserted().location));
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen("scanned.txt", "wb");
    if (!file)
        return -1;
    std::string line;
    int written = 0;
    db::Scan<DBCFRecord> customers(PartyKey::by_code);
    for (const DBCFRecord& customer : customers) {
        line.clear();
        customer_data::append_export_line(line, customer);
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
            break;
        ++written;
    }
    const bool scanned = customers.status().succeeded();
    if (std::fclose(file) != 0 || !scanned || written < customer_count)
        return -1;
    return seconds_since(start);
}

const Comparison importing("textio.import_customers", 5,
                           measured_once("textio.import_customers", "the import of 100,000 customers",
                                         [] {
                                             const double seconds = imported(customer_count).seconds;
                                             if (seconds < 0)
                                                 return seconds;
                                             tell_import_memory();
                                             return seconds;
                                         }),
                           measured_once("textio.import_customers", "the same inserts in one transaction",
                                         [] { return inserted().seconds; }));

const Comparison exporting("textio.export_customers", 3,
                           measured_once("textio.export_customers", "the export of 100,000 customers",
                                         export_through_program),
                           measured_once("textio.export_customers", "a scan writing the same columns", scan_to_file));

} // namespace
