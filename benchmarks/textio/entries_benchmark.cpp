// Journal entries of four rows come in through the typed layout of their import template, ten times as many against
// a tenth: the time may grow with the count, but not faster. Each import goes into a fresh preset company from a file
// that the template's own writer made, and every entry must arrive.
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "app/textio/text_import.h"
#include "benchmarks/textio/run_figures.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/text_records.h"
#include "records/ledger/dbpn.h"
#include "tests/driver/driver.h"

#include <array>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int small_count = 5'000;
constexpr int large_count = 50'000;

struct Entry {
    GeneralEntry head;
    std::array<GeneralEntryRow, 4> rows;
};

Amount euro_cents(std::int64_t cents) { return Amount::from_units(cents, 2); }

/// A transfer of two amounts from the bank and the postal account to stationery and packing, dated through the year
/// from its first day to today.
Entry entry(int n, int count, DayNumber first_day, int days) {
    Entry made{};
    made.head.type = EntryType::General;
    made.head.date = made.head.document_date =
        first_day + static_cast<int>(static_cast<std::int64_t>(n) * days / count);
    made.head.causal = "GIR";
    made.head.document_number = Text<10>(std::to_string(n + 1));
    const Amount first = euro_cents(1'000 + n % 9'000), second = euro_cents(500 + n % 700);
    struct Side {
        const char* debit;
        const char* credit;
        Amount amount;
    };
    const std::array<Side, 4> sides = {Side{"20.02.003", "#", first}, Side{"21.01.005", "#", second},
                                       Side{"#", "05.02.001", first}, Side{"#", "05.02.003", second}};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        GeneralEntryRow& row = made.rows[i];
        row.debit = Text<10>(sides[i].debit);
        row.credit = Text<10>(sides[i].credit);
        (std::string_view(sides[i].debit) == "#" ? row.credit_amount : row.debit_amount) = sides[i].amount;
        row.description = "Giroconto";
    }
    return made;
}

/// The entries as the import reads them: a head line of type 1 and its four row lines of type 2, written through the
/// journal's import template.
ErrorCode write_entry_file(const FileSpec& spec, int count) {
    ItemSet items;
    TRY(FMLoadItemSet(items, data_dictionary().file, "IMPN"_cc));
    FileHandle file = FACreateAndOpen(spec, FileMode::Open | FileMode::DeleteFirst | FileMode::Write);
    if (!file)
        return FAGetLastError(file);
    const CalendarDate today = calendar_date(DTToday());
    const DayNumber first_day = DTDayFromYMD(today.year, 1, 1);
    const int days = DTToday() - first_day + 1;
    for (int n = 0; n < count; ++n) {
        const Entry made = entry(n, count, first_day, days);
        TRY(FMWriteTextRecordEx(items, file, ConstRecordDescriptor(made.head), 1));
        for (const GeneralEntryRow& row : made.rows)
            TRY(FMWriteTextRecordEx(items, file, ConstRecordDescriptor(row), 2));
    }
    return FACloseFile(file);
}

/// The file's silent, committed import into a fresh preset company; below zero when an entry did not arrive.
double import_entries(int count) {
    return in_child([count] {
               const db::Location location = fresh_preset_database("entries-" + std::to_string(count));
               const std::filesystem::path input = run_path("prima-nota-" + std::to_string(count) + ".txt");
               ChildFigures run;
               let_steps_take_long();
               Driver driver(moxal_main_proc, {location.address});
               driver.call([&] {
                   const FileSpec spec = spec_from_native_path(input.string());
                   ArchiveDesc* archive = find_archive_desc(DBPNRecord::archive_code);
                   if (!archive) {
                       std::fprintf(stderr, "the journal has no descriptor\n");
                       return;
                   }
                   if (const ErrorCode written = write_entry_file(spec, count); written.failed()) {
                       std::fprintf(stderr, "the entries' file was not written: %d\n", written.value());
                       return;
                   }
                   const Clock::time_point start = Clock::now();
                   const double processor_start = processor_seconds();
                   const ImportTotals totals =
                       import_archive_from_text(spec, *archive, {}, {}, {.commit = true, .silent = true});
                   const double seconds = seconds_since(start);
                   std::printf("textio.import_entries_growth %d entries take %.3f s, %.3f s of them on the processor\n",
                               count, seconds, processor_seconds() - processor_start);
                   const ErrorCode stored = db::count(DBPNRecord::archive_code);
                   if (totals.imported != count || totals.errors != 0 || stored.value() != count) {
                       std::fprintf(stderr, "the import of %d entries gave %d imported, %d errors, %d stored\n", count,
                                    totals.imported, totals.errors, stored.value());
                       return;
                   }
                   run.seconds = seconds;
               });
               return run;
           })
        .seconds;
}

// Each side is the fastest of three imports, as other work on the machine slows a single one by a third at times, and
// the longer one more often: the processor time printed beside each tells how much.
const Comparison growth("textio.import_entries_growth", 12,
                        measured_once("textio.import_entries_growth", "the fastest of 3 imports of 50,000 entries",
                                      [] { return fastest_of(3, [] { return import_entries(large_count); }); }),
                        measured_once("textio.import_entries_growth", "the fastest of 3 imports of 5,000 entries",
                                      [] { return fastest_of(3, [] { return import_entries(small_count); }); }));

} // namespace
