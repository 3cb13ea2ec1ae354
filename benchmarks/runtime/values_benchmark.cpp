/*
 * Compares decimal arithmetic with 128-bit integers, and GrowBuffer with std::vector, over a
 * million steps a run. Both VAT sides take their prices from price_in_cents and round each row's
 * tax to the cent before adding it, so they do the same sum. The append sides start from an empty
 * buffer in every run, so growth is part of the time.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/grow_buffer.h"

namespace {

constexpr int steps = 1'000'000;

// Gives 1 to 100,000 cents: step 1 gives 7,920. The step is widened first because the last
// products, near 7.9 billion, do not fit in 32 bits.
std::int64_t price_in_cents(int step) { return 1 + std::int64_t{step} * 7919 % 100'000; }

void total_vat_with_decimals(benchmark::State& state) {
    std::vector<Amount> prices;
    for (int step = 0; step < steps; ++step)
        prices.push_back(Amount::from_units(price_in_cents(step), 2));
    const Amount rate = 0.22_dec;

    for (auto _ : state) {
        Amount total;
        // Each price is copied because the calls write their result into vat. Four decimals hold
        // the product exactly, so only DNRound rounds: 0.25 gives 0.0550, then 0.06.
        for (Amount vat : prices)
            if (DNMultiply(4, Rounding::Cut, rate, vat).failed() || DNRound(2, Rounding::HalfUp, vat).failed() ||
                DNAdd(2, Rounding::Cut, vat, total).failed())
                state.SkipWithError("the total overflowed");
        benchmark::DoNotOptimize(total);
    }
}

void total_vat_with_integers(benchmark::State& state) {
    std::vector<std::int64_t> prices;
    for (int step = 0; step < steps; ++step)
        prices.push_back(price_in_cents(step));
    __int128 rate = 22;
    // Keeps the compiler from treating the rate as the constant 22.
    benchmark::DoNotOptimize(rate);

    for (auto _ : state) {
        __int128 total = 0;
        // Adding 50 before the division rounds half up for these positive prices: 25 cents give
        // (550 + 50) / 100 = 6.
        for (const std::int64_t price : prices)
            total += (price * rate + 50) / 100;
        benchmark::DoNotOptimize(total);
    }
}

using Row = std::array<char, 100>;

void append_to_grow_buffer(benchmark::State& state) {
    const Row row{};
    for (auto _ : state) {
        GrowBuffer rows(0);
        for (int step = 0; step < steps; ++step)
            if (BFAppend(rows, row).failed())
                state.SkipWithError("out of memory");
        benchmark::DoNotOptimize(rows.bytes().data());
    }
}

void append_to_vector(benchmark::State& state) {
    const Row row{};
    for (auto _ : state) {
        std::vector<char> rows;
        for (int step = 0; step < steps; ++step)
            rows.insert(rows.end(), row.begin(), row.end());
        benchmark::DoNotOptimize(rows.data());
    }
}

const Comparison arithmetic("values.decimal_arithmetic", 10, total_vat_with_decimals, total_vat_with_integers);
const Comparison appending("values.buffer_append", 3, append_to_grow_buffer, append_to_vector);

} // namespace
