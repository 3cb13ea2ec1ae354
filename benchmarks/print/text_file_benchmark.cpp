// A long list printed to a text file: the print engine's placing of bands, its character grid and its file may cost
// little more than formatting the values and writing them out.
#include "app/print/output_drivers.h"
#include "benchmarks/harness/comparison.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "tests/app/print/layout_bytes.h"

namespace {

constexpr int row_count = 100'000;
// Both sides take their formats from these two words, so the comparison weighs the same formatting
// work.
constexpr std::uint32_t code_format = FieldFormat(8).word();
constexpr std::uint32_t amount_format =
    FieldFormat(14, FormatFlag::AlignRight | FormatFlag::Separators).with_decimals(2).word();

LayoutHandle rows_layout() {
    BandBuilder row("ROWS"_cc, BandFlag::Floating, {0, 0, 0, 12}, 0, 1);
    row.field("CODE"_cc, FieldType::Text, 8);
    row.field("IMPO"_cc, FieldType::Decimal, 8);
    // The image names its fields by position, in the order they were added above: 1 is the code, 2
    // the amount. Adding a field before them shifts these numbers.
    row.image(joined({image_field(1, code_format), image_text(" "), image_field(2, amount_format)}));
    LayoutBuilder builder("ROWS"_cc, 1, "Righe");
    builder.detail("ROWS"_cc).add(std::move(row));
    LayoutHandle layout;
    if (PrintLayout::from_stored(stored_layout(builder), layout).failed())
        std::abort();
    return layout;
}

// The engine side hands over the raw bytes of these members, so their types have to match the
// fields declared in rows_layout: a text of 8 and a decimal of 8.
struct RowValues {
    Text<8> code;
    Amount amount;
};

// Row 12,345 gives the code A2372, as 12,345 less 9,973 is 2,372, and the amount 123.45. A code
// has at most five characters and so fits its eight.
RowValues row_of(int number) { return {Text<8>("A" + std::to_string(number % 9973)), Amount::from_units(number, 2)}; }

void engine_side(benchmark::State& state) {
    const LayoutHandle layout = rows_layout();
    for (auto _ : state) {
        // Driver and job are new in every iteration, so the time includes starting the job and
        // ending it; the layout is built before the loop and is not timed.
        const auto driver = make_text_file_driver();
        PrintContext job;
        PMInitJob(job, "Righe");
        OutputRecord output = PMInitOutputRecord();
        output.path = "righe.txt";
        if (PMStartNewJob(job, *driver, &output).failed() || PMAttachLayout(job, *layout).failed() ||
            PMNewPage(job).failed())
            state.SkipWithError("the job did not start");
        BandReference band;
        (void)PMGetBandRecord(job, "ROWS"_cc, band);
        // The two fields are looked up by code once per job. Inside the loop only their bytes
        // change, so the lookup does not weigh on each row.
        FieldRef code, amount;
        (void)FVFieldRef(code, band.record, "CODE"_cc);
        (void)FVFieldRef(amount, band.record, "IMPO"_cc);
        for (int number = 1; number <= row_count; ++number) {
            const RowValues row = row_of(number);
            (void)FVSetFieldBytes(bytes_of(row.code), code);
            (void)FVSetFieldBytes(bytes_of(row.amount), amount);
            (void)PMPrintBand(job, detail_band);
        }
        (void)PMPrintPageFooter(job, FooterFlag::None);
        (void)PMEndPage(job);
        if (PMEndJob(job).failed())
            state.SkipWithError("the job failed");
    }
}

/// The same values formatted and written, line by line, with no pages.
void plain_side(benchmark::State& state) {
    for (auto _ : state) {
        AtomicFile file;
        if (file.open(spec_from_native_path("righe.txt")).failed())
            state.SkipWithError("no file");
        std::string pending;
        for (int number = 1; number <= row_count; ++number) {
            const RowValues row = row_of(number);
            pending += FVValueToText(field_of(row.code), FieldFormat::from_word(code_format));
            pending += ' ';
            pending += FVValueToText(field_of(row.amount), FieldFormat::from_word(amount_format));
            pending += "\r\n";
            // Lines are gathered into blocks of about 64 KiB, so that the file calls stay few
            // beside the formatting. What is left below that size is written after the loop, and
            // has to be before the commit.
            if (pending.size() >= 64 * 1024) {
                (void)FAWriteExact(file.file(), pending);
                pending.clear();
            }
        }
        (void)FAWriteExact(file.file(), pending);
        if (file.commit().failed())
            state.SkipWithError("the file failed");
    }
}

// The engine comes first and the plain loop second: the first may take at most five times as long.
const Comparison text_file("print.text file of 100,000 rows", 5.0, engine_side, plain_side);

} // namespace
