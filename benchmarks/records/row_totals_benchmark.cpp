// A document's rows are totalled by the million in reports and recalculations: the rules may cost little more than
// the decimal operations they are made of, and must allocate nothing.
#include "benchmarks/harness/comparison.h"
#include "records/rules/discounts.h"
#include "tests/records/euro_company.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Raised by the operator new at the end, which replaces the global one for the whole program, so
// allocations of any thread count; hence the atomic.
std::atomic<long> allocations{0};

/// A row of the invoice, varied a little so that nothing is computed once.
struct Row {
    AmountPair price;
    Quantity quantity;
};

// The remainders by 7, 11 and 5 share no factor, so 385 different rows pass before one comes back.
// The first price is in whole units, the second has two decimals: 23913 and 12.35, with a quantity
// of 7.00, when all three remainders are 0.
Row row_of(int number) {
    return {{Amount::from_units(23913 + number % 7, 0), Amount::from_units(1235 + number % 11, 2)},
            Quantity::from_units(700 + number % 5, 2)};
}

void rules_side(benchmark::State& state) {
    const CompanyRules rules = euro_rules();
    const Text<12> discount("10+5");
    int number = 0;
    // Read after the rules and the discount text are made, so that only what the loop allocates
    // can make the check below fail.
    const long before = allocations;
    for (auto _ : state) {
        const Row row = row_of(++number);
        RowTotals totals = calc_row_totals(rules, row.price, row.quantity, discount.view());
        benchmark::DoNotOptimize(totals);
    }
    if (allocations != before)
        state.SkipWithError("the row totals allocated memory");
}

/// The same decimal operations, written out for this one expression.
void plain_side(benchmark::State& state) {
    int number = 0;
    const Amount hundred = 100_dec;
    for (auto _ : state) {
        const Row row = row_of(++number);
        Amount first_term, second_term;
        (void)DNFromText(3, Rounding::HalfUp, "10", first_term);
        (void)DNFromText(3, Rounding::HalfUp, "5", second_term);
        Amount running = hundred;
        // The discounts apply one after the other, not as a sum. For 10+5, running goes from 100
        // to 90, then to 90 × 95 / 100 = 85.5; less 100 and negated, that leaves 14.5 as the
        // single percentage.
        for (const Amount* term : {&first_term, &second_term}) {
            Amount factor = hundred;
            (void)DNSubtract(3, Rounding::HalfUp, *term, factor);
            (void)DNMultiply(4, Rounding::Cut, factor, running);
            (void)DNDivide(4, Rounding::Cut, hundred, running);
        }
        Amount percentage = running;
        (void)DNSubtract(4, Rounding::HalfUp, hundred, percentage);
        DNNegate(percentage);

        RowTotals totals;
        const int decimals[2] = {0, 2};
        const Amount* prices[2] = {&row.price.first, &row.price.second};
        Amount* halves[4][2] = {{&totals.gross.first, &totals.gross.second},
                                {&totals.discount.first, &totals.discount.second},
                                {&totals.net.first, &totals.net.second},
                                {&totals.unit.first, &totals.unit.second}};
        // With 12.35 and 7.00 the second half gives a gross of 86.45, a discount of 12.54 and a
        // net of 73.91. The discount is rounded before it is subtracted, so gross less discount is
        // exactly the net.
        for (int half = 0; half < 2; ++half) {
            Amount gross = *prices[half];
            (void)DNMultiply(decimals[half], Rounding::HalfUp, row.quantity, gross);
            Amount discount = gross;
            (void)DNMultiply(2, Rounding::HalfUp, percentage, discount);
            (void)DNDivide(4, Rounding::Cut, hundred, discount);
            (void)DNRound(decimals[half], Rounding::HalfUp, discount);
            Amount net = gross;
            (void)DNSubtract(decimals[half], Rounding::HalfUp, discount, net);
            Amount divisor = row.quantity;
            (void)DNRound(4, Rounding::HalfUp, divisor);
            // The unit price comes from the rounded net, cut at one decimal more than it keeps and
            // then rounded: 73.91 / 7 is cut to 10.558 and becomes 10.56.
            Amount unit = net;
            (void)DNDivide(decimals[half] + 1, Rounding::Cut, divisor, unit);
            (void)DNRound(decimals[half], Rounding::HalfUp, unit);
            *halves[0][half] = gross;
            *halves[1][half] = discount;
            *halves[2][half] = net;
            *halves[3][half] = unit;
        }
        benchmark::DoNotOptimize(totals);
    }
}

const Comparison row_totals("rules.row_totals of 10+5", 3.0, rules_side, plain_side);

} // namespace

// A request for zero bytes must still yield a non-null pointer, which malloc(0) does not promise,
// so one byte is asked for. The standard array form calls this one, so arrays are counted too.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

// Blocks come from malloc above, so both forms must give them back with free; replacing new alone
// would leave the pair mismatched.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
