#include "benchmarks/ledger/timed_runs.h"

#include <cstdio>
#include <map>
#include <stdexcept>

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ProgramResult must_run(const std::vector<std::string>& arguments, std::string_view input) {
    ProgramResult result = run_program(arguments, input);
    if (result.exit_code != 0)
        throw std::runtime_error(arguments.front() + ": " + result.errors);
    return result;
}

double mean_seconds(const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    do {
        if (!run())
            return -1;
        ++runs;
    } while (seconds_since(start) < 1.0);
    return seconds_since(start) / runs;
}

Comparison::Side measured_once(std::string area, std::string what, std::function<double()> measure) {
    return [area, what, measure](benchmark::State& state) {
        static std::map<std::string, double> measured;
        auto found = measured.find(area + " " + what);
        if (found == measured.end()) {
            found = measured.emplace(area + " " + what, measure()).first;
            std::printf("%s %s takes %.3f s\n", area.c_str(), what.c_str(), found->second);
        }
        if (found->second < 0)
            state.SkipWithError(("failed: " + what).c_str());
        state.counters["measure"] = found->second;
        for (auto _ : state) {
        }
    };
}
