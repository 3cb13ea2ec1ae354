// The customers' list opens, and one customer opens by its code, in about the same time whether the company has
// five thousand customers or ten times as many.
#include "app/archives/list_rows.h"
#include "app/shell/record_io.h"
#include "benchmarks/databases/filled_databases.h"
#include "benchmarks/harness/comparison.h"
#include "database/qrm.h"
#include "records/ledger/dbcf.h"
#include "tests/database/support/test_database.h"

#include <cstdio>

namespace {

constexpr int rows_on_screen = 20;
constexpr int read_ahead = 50;

// A letter and five digits fill the six characters exactly, and the zero padding makes the codes
// sort as the numbers do: 42 gives C00042. Numbers 100,000 apart would share a code, so a count
// must stay below that.
Text<6> customer_code(int number) {
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", number % 100'000);
    return Text<6>(std::string_view(code, 6));
}

FilledDatabases filled("customers");

/// Customers C00001 onwards, each with the fields a list shows and a customer's usual figures.
db::Location customers(int count) {
    // Named by the count, so that each size has a database of its own.
    return filled.with(std::to_string(count), [count] {
        for (int number = 1; number <= count; ++number) {
            DBCFRecord customer;
            customer.code = customer_code(number);
            customer.name = Text<40>("Cliente " + std::to_string(number) + " Srl");
            customer.town = "Forlì";
            // Eleven digits for each customer, as 10000000001 for the first. The sum is beyond a
            // 32-bit int, hence the LL.
            customer.vat_number = Text<12>(std::to_string(10'000'000'000LL + number));
            customer.summary_account = 1;
            must(db::append(customer));
        }
    });
}

ArchiveDesc customer_archive() {
    ArchiveDesc archive;
    archive.code = DBCFRecord::archive_code;
    // Answers ok to every event, so the archive needs no handler of its own here.
    archive.handler = [](ArchiveDesc&, ArchiveEvent, Arg, Arg) { return ErrorCode(ok); };
    archive.largest_record = archive.record_sizes[0] = sizeof(DBCFRecord);
    archive.list.read_ahead_size = read_ahead;
    must(FVFindField(DBCFRecord::layout().fields, "CFCD"_cc, &archive.list.key_field));
    for (const auto& [code, width] : {std::pair{"CFCD"_cc, 6}, {"CFDE"_cc, 30}, {"CFLO"_cc, 20}, {"CFPI"_cc, 11}}) {
        ListColumn column;
        must(FVFindField(DBCFRecord::layout().fields, code, &column.field));
        column.format = FieldFormat(width).word();
        archive.list.columns.push_back(column);
    }
    return archive;
}

// The count comes first because the loop's bound is the record count it leaves in the list. The
// unused number is there only to fit Work, which open_by_code shares.
void open_list(ArchiveDesc& archive, int, benchmark::State& state) {
    must(count_archive_records(archive));
    std::string text;
    bool deleted = false;
    for (int row = 1; row <= rows_on_screen && row <= archive.list.record_count; ++row) {
        if (read_list_record(archive, row).failed()) {
            state.SkipWithError("a row did not read");
            return;
        }
        format_row_text(text, archive.list.columns, list_entry(archive), deleted);
    }
}

/// As the record window opens a code typed in the list: found on its key, then read whole.
void open_by_code(ArchiveDesc& archive, int count, benchmark::State& state) {
    // Two thirds of the way through the codes, so that the customer exists at either size: C03333
    // of 5,000 and C33333 of 50,000.
    const Text<6> code = customer_code(count * 2 / 3);
    RecordSpec spec{};
    // The record is read only if the key was found, since only then does the spec hold an id.
    if (!QRMKeyLocateRecSpec(archive.code, 1, bytes_of(code), spec) || read_archive_record(archive, spec.id).failed())
        state.SkipWithError("the customer did not open");
}

using Work = void (*)(ArchiveDesc& archive, int count, benchmark::State& state);

// The database is filled and opened when the side runs, before the measured loop. The archive is
// built anew in each round, so that no round finds rows that an earlier one had read ahead.
Comparison::Side on(int count, Work work) {
    return [=](benchmark::State& state) {
        db::Connection connection(db::program_definition());
        must(connection.open(customers(count)));
        for (auto _ : state) {
            ArchiveDesc archive = customer_archive();
            work(archive, count, state);
        }
    };
}

// The larger database is the first side and the smaller one the second, in the order the name
// gives them.
const Comparison opening("archives.customers opening the list, 50,000 against 5,000 customers", 2.0,
                         on(50'000, open_list), on(5'000, open_list));
const Comparison by_code("archives.customers opening one customer by code, 50,000 against 5,000 customers", 2.0,
                         on(50'000, open_by_code), on(5'000, open_by_code));

} // namespace
