// A long report to PDF, against one a tenth as long: each page is written out when it ends and nothing of it is kept,
// so the time grows with the rows and no faster.
#include "app/print/output_drivers.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/print/customer_rows.h"

namespace {

constexpr int short_report = 5'000;

/// Prints `rows` rows through the PDF driver into a file of that name.
void pdf_rows(const std::string& path, int rows) {
    const std::unique_ptr<OutputDriver> driver = prn_pdf_driver();
    print_customer_rows(*driver, {.flags = OutputFileFlag::WriteFile, .path = path}, rows);
}

void pdf_side(benchmark::State& state, int rows) {
    for (auto _ : state)
        pdf_rows("report.pdf", rows);
}

const Comparison to_pdf(
    "print.pdf_ten_times_the_rows", 12.0, [](benchmark::State& state) { pdf_side(state, 10 * short_report); },
    [](benchmark::State& state) { pdf_side(state, short_report); });

} // namespace
