// A list reads only what it shows: opening it, jumping to its end and a type-ahead search cost about the same on ten
// times as many records, and paging through it reads each record about once.
#include "app/archives/list_rows.h"
#include "app/archives/program_helpers.h"
#include "app/shell/record_io.h"
#include "benchmarks/databases/filled_databases.h"
#include "benchmarks/harness/comparison.h"
#include "database/qrm.h"
#include "records/tables/tbai.h"
#include "tests/database/support/test_database.h"

namespace {

constexpr int rows_on_screen = 20;
constexpr int read_ahead = 50;

// Writes the number in base 36 with the lowest digit first: 0 is AAAA, 1 is BAAA and 37 is BBAA.
// Four places give 1,679,616 different codes, and larger numbers would repeat them.
std::string code_of(int n) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string code;
    for (int i = 0; i < 4; ++i, n /= 36)
        code += letters[n % 36];
    return code;
}

FilledDatabases filled("lists");

/// The VAT rates, `records` of them spread over the whole key range whatever the count.
db::Location vat_rates(int records) {
    return filled.with(std::to_string(records), [records] {
        for (int n = 0; n < records; ++n) {
            TBAIRecord vat;
            // The factor is 7 less than 36 to the fourth and shares no divisor with it, so the
            // codes stay distinct while the count is below that number. Each step goes back by 7:
            // 1 becomes 1,679,609 or 3999, and 2 becomes W999. The product passes the range of int
            // after some 1,200 records, hence the 64 bits.
            vat.code = code_of(static_cast<int>((static_cast<std::int64_t>(n) * 1'679'609) % 1'679'616));
            vat.description = "Aliquota " + std::to_string(n);
            must(db::append(vat));
        }
    });
}

ArchiveDesc vat_list() {
    ArchiveDesc archive;
    archive.code = TBAIRecord::archive_code;
    archive.handler = [](ArchiveDesc&, ArchiveEvent, Arg, Arg) { return ErrorCode(ok); };
    archive.largest_record = archive.record_sizes[0] = sizeof(TBAIRecord);
    archive.list.read_ahead_size = read_ahead;
    FormField code;
    must(FVFindField(TBAIRecord::layout().fields, "AICD"_cc, &code));
    archive.list.key_field = code;
    ListColumn column;
    column.field = code;
    column.format = FieldFormat(6).word();
    // Both columns start as copies of the finished code column; the second then gets the
    // description's field and width.
    archive.list.columns = {column, column};
    must(FVFindField(TBAIRecord::layout().fields, "AIDE"_cc, &archive.list.columns[1].field));
    archive.list.columns[1].format = FieldFormat(30).word();
    return archive;
}

/// The rows of a screen, as the list draws them: read and formatted.
void draw_screen(ArchiveDesc& archive, int first, benchmark::State& state) {
    std::string text;
    bool deleted = false;
    // Rows count from 1, and a screen that reaches past the last record is simply shorter.
    for (int row = first; row < first + rows_on_screen && row <= archive.list.record_count; ++row) {
        if (read_list_record(archive, row).failed()) {
            state.SkipWithError("a row did not read");
            return;
        }
        format_row_text(text, archive.list.columns, list_entry(archive), deleted);
    }
}

using Work = void (*)(ArchiveDesc& archive, benchmark::State& state);

// Filling and opening the database stay outside the measured loop. Each round starts from a new
// archive, with nothing counted or read ahead.
Comparison::Side on(int records, Work work) {
    return [=](benchmark::State& state) {
        db::Connection connection(db::program_definition());
        must(connection.open(vat_rates(records)));
        for (auto _ : state) {
            ArchiveDesc archive = vat_list();
            work(archive, state);
        }
    };
}

void open_and_draw(ArchiveDesc& archive, benchmark::State& state) {
    must(count_archive_records(archive));
    draw_screen(archive, 1, state);
}

void jump_to_end(ArchiveDesc& archive, benchmark::State& state) {
    must(count_archive_records(archive));
    // The last full screen: of 50,000 records, rows 49,981 to 50,000. The maximum keeps the first
    // row at 1 when the list is shorter than a screen.
    draw_screen(archive, std::max(1, archive.list.record_count - rows_on_screen + 1), state);
}

// Only the key is looked up, with no count and no rows. One record in every 1,296 has a code that
// begins with K7, so both sizes hold some.
void type_ahead(ArchiveDesc& archive, benchmark::State& state) {
    std::array<std::uint8_t, 64> key{};
    // The conversion returns the length of the key, and only that many bytes are sought; the zeros
    // behind them are not part of it.
    const int length = must(convert_text_to_field("K7", key, archive.list.key_field));
    RecordSpec spec{};
    if (!QRMKeyLocateRecSpec(archive.code, 1, ByteView(key).first(length), spec))
        state.SkipWithError("nothing found");
}

// In these three comparisons the side with ten times the records comes first.
const Comparison opening("archives.list opening and first page, 500,000 against 50,000 records", 3.0,
                         on(500'000, open_and_draw), on(50'000, open_and_draw));
const Comparison last_row("archives.list jump to the last row, 500,000 against 50,000 records", 3.0,
                          on(500'000, jump_to_end), on(50'000, jump_to_end));
const Comparison search("archives.list type-ahead search, 500,000 against 50,000 records", 3.0, on(500'000, type_ahead),
                        on(50'000, type_ahead));

/// Paging down through 1,000 screens: the records fetched from the database for each one shown.
const Comparison paging(
    "archives.list paging through 1,000 screens, records read for each record shown", 1.2,
    [](benchmark::State& state) {
        db::Connection connection(db::program_definition());
        // The 1,000 screens show 20,000 rows, so 50,000 records leave the paging well short of the
        // end and every screen is full.
        must(connection.open(vat_rates(50'000)));
        double fetched = 0;
        double shown = 0;
        for (auto _ : state) {
            ArchiveDesc archive = vat_list();
            must(count_archive_records(archive));
            for (int screen = 0; screen < 1'000; ++screen) {
                // A first row that differs after the drawing means that another block was read,
                // and its whole count is added. Blocks of 50 that follow each other without
                // overlap would make 400 reads for 20,000 rows, a ratio of 1.0; rows read twice
                // raise it.
                const int first_before = archive.list.read_ahead_first;
                draw_screen(archive, 1 + screen * rows_on_screen, state);
                if (archive.list.read_ahead_first != first_before)
                    fetched += archive.list.read_ahead_count;
                shown += rows_on_screen;
            }
        }
        // The measure is this ratio and not a time.
        state.counters["measure"] = fetched / shown;
    },
    [](benchmark::State& state) {
        // There is nothing to do here: the loop only uses up its iterations, and the counter gives
        // the ideal of one record read for each one shown.
        for (auto _ : state)
            benchmark::DoNotOptimize(state.iterations());
        state.counters["measure"] = 1.0;
    });

} // namespace
