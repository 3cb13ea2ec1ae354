#include "benchmarks/harness/measured_figures.h"

#include <cstdio>
#include <map>

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Comparison::Side measured_once(std::string area, std::string what, std::function<double()> measure) {
    return [area, what, measure](benchmark::State& state) {
        static std::map<std::string, double> measured;
        auto found = measured.find(area + " " + what);
        if (found == measured.end()) {
            found = measured.emplace(area + " " + what, measure()).first;
            std::printf("%s %s takes %.3f s\n", area.c_str(), what.c_str(), found->second);
            std::fflush(stdout);
        }
        if (found->second < 0)
            state.SkipWithError(("failed: " + what).c_str());
        state.counters["measure"] = found->second;
        for (auto _ : state) {
        }
    };
}
