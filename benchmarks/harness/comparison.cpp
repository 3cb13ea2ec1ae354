/*
 * Collects the comparisons constructed at namespace scope, then runs those matching the optional
 * pattern and prints ratio, limit and verdict for each. Both sides go through the benchmark
 * library one at a time, with Stopwatch catching the figure instead of printing a report. The exit
 * code is 1 as soon as one case misses its limit.
 */
#include "benchmarks/harness/comparison.h"

#include "tests/support/sandbox.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <vector>

namespace {

struct Case {
    std::string name;
    double limit;
    Comparison::Side subject;
    Comparison::Side baseline;
};

std::vector<Case>& all_cases() {
    // Built on first use, so constants in other source files can register whatever order they are
    // initialized in.
    static std::vector<Case> cases;
    return cases;
}

struct Stopwatch : benchmark::BenchmarkReporter {
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        const Run& run = runs.front();
        if (run.error_occurred)
            std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        else if (const auto counter = run.counters.find("measure"); counter != run.counters.end())
            figure = counter->second;
        else
            figure = run.GetAdjustedRealTime();
    }

    // Stays NaN when a run fails. The ratio is then NaN too, its comparison with the limit is
    // false, and the case counts as missed.
    double figure = NAN;
};

double measure(const std::string& name, const Comparison::Side& side) {
    // Drops the side measured before, since the pattern "." below runs everything registered.
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark(name.c_str(), [&](benchmark::State& state) {
        const Sandbox sandbox;
        side(state);
    })->UseRealTime();
    Stopwatch stopwatch;
    benchmark::RunSpecifiedBenchmarks(&stopwatch, ".");
    return stopwatch.figure;
}

} // namespace

Comparison::Comparison(std::string name, double limit, Side subject, Side baseline) {
    all_cases().push_back({std::move(name), limit, std::move(subject), std::move(baseline)});
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the library's own flags, so what remains first is the
    // pattern; it may match any part of a name.
    const std::regex filter(argc > 1 ? argv[1] : ".");
    bool all_met = true;
    for (const Case& each : all_cases()) {
        if (!std::regex_search(each.name, filter))
            continue;
        const double ratio = measure(each.name, each.subject) / measure(each.name, each.baseline);
        const bool met = ratio <= each.limit;
        std::printf("%s %.2f %g %s\n", each.name.c_str(), ratio, each.limit, met ? "ok" : "MISSED");
        std::fflush(stdout);
        all_met = all_met && met;
    }
    return all_met ? 0 : 1;
}
