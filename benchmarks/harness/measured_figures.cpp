/*
 * Times work by the steady clock and wraps a figure taken once as a side of a comparison.
 */
#include "benchmarks/harness/measured_figures.h"

#include <cstdio>
#include <map>

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double fastest_of(int runs, const std::function<double()>& measure) {
    double fastest = -1;
    for (int run = 0; run < runs; ++run) {
        const double figure = measure();
        // A negative figure means failure and ends the runs at once, so a good run cannot hide it.
        if (figure < 0)
            return figure;
        if (fastest < 0 || figure < fastest)
            fastest = figure;
    }
    return fastest;
}

Comparison::Side measured_once(std::string area, std::string what, std::function<double()> measure, FigureUnit unit) {
    return [area, what, measure, unit](benchmark::State& state) {
        // One map serves every side made here, keyed by area and description. Two comparisons that
        // share a side, or repeated calls by the library, thus measure and print it once; two
        // different measurements need different texts.
        static std::map<std::string, double> measured;
        auto found = measured.find(area + " " + what);
        if (found == measured.end()) {
            found = measured.emplace(area + " " + what, measure()).first;
            if (unit == FigureUnit::Seconds)
                std::printf("%s %s takes %.3f s\n", area.c_str(), what.c_str(), found->second);
            else if (unit == FigureUnit::Waits)
                std::printf("%s %s waits %.1f times\n", area.c_str(), what.c_str(), found->second);
            else
                std::printf("%s %s needs %.1f MiB\n", area.c_str(), what.c_str(), found->second / 1024);
            std::fflush(stdout);
        }
        if (found->second < 0)
            state.SkipWithError(("failed: " + what).c_str());
        // The harness judges this counter, so the empty loop below only lets the library finish
        // its iterations.
        state.counters["measure"] = found->second;
        for (auto _ : state) {
        }
    };
}
