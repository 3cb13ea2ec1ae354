// A benchmark is a comparison: our code against a baseline in the same run, so that its limit holds on any machine.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

/// Define one at namespace scope. The subject may take `limit` times as long as the baseline, in real time per
/// iteration; a side that sets counters["measure"] is judged by that figure instead. Each side runs in a Sandbox.
struct Comparison {
    using Side = std::function<void(benchmark::State&)>;
    Comparison(std::string name, double limit, Side subject, Side baseline);
};
