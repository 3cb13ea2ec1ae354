// Spooling a long report, against one a tenth as long: the spool keeps one page in memory, so the time grows with the
// rows and no faster. And going to a far page of a spool file, against going to the second one: the page index gives
// the page's place, so no page before it is read.
#include "app/print/spool.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/print/customer_rows.h"

#include <filesystem>

namespace {

constexpr int short_report = 20'000;
constexpr int far_page = 2'000;

/// Prints `rows` rows through the spool driver into a file of that name.
void spool_rows(const std::string& path, int rows) {
    const std::unique_ptr<OutputDriver> driver = make_spool_driver();
    print_customer_rows(*driver, {.flags = OutputFileFlag::WriteFile | OutputFileFlag::DisposeAtEnd, .path = path},
                        rows);
}

void spool_side(benchmark::State& state, int rows) {
    for (auto _ : state)
        spool_rows("report.PMSP", rows);
}

/// A report of more than `far_page` pages, made once for the run.
const std::string& long_report() {
    static const std::string path = [] {
        const std::string made = (std::filesystem::temp_directory_path() / "moxal-benchmark-report.PMSP").string();
        spool_rows(made, 70 * (far_page + 1));
        return made;
    }();
    return path;
}

void go_to_page(benchmark::State& state, int page) {
    OutputDriver driver;
    Spool spool;
    must(PMOpenSpoolFile(spool, long_report(), driver, SpoolFlag::None));
    for (auto _ : state) {
        must(PMSpoolGotoPage(spool, false, 1));
        must(PMSpoolGotoPage(spool, false, page));
    }
}

const Comparison spooling(
    "print.spool_ten_times_the_rows", 12.0, [](benchmark::State& state) { spool_side(state, 10 * short_report); },
    [](benchmark::State& state) { spool_side(state, short_report); });

const Comparison far_pages(
    "print.spool_far_page", 1.5, [](benchmark::State& state) { go_to_page(state, far_page); },
    [](benchmark::State& state) { go_to_page(state, 2); });

} // namespace
