/*
 * Values a stock by LIFO and FIFO with `LayerValuation`, which takes loads and unloads one at a
 * time and gives the layer after each. One test runs short lists of moves and checks the last
 * layer against fixed figures. The other feeds in 400 generated moves and compares the rows with
 * `walked`, a slower second calculation that goes back over the earlier rows. The order of the
 * moves matters, since both values depend on which loads came last.
 */
#include "records/rules/amounts.h"
#include "records/rules/stock_valuation.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <random>

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

/// A row: a load of a quantity at a unit value, or an unload (no unit value).
struct Move {
    Quantity quantity;
    std::optional<Amount> unit_value;
};
Move in(const Quantity& quantity, const Amount& unit_value) { return {quantity, unit_value}; }
Move out(const Quantity& quantity) { return {quantity, std::nullopt}; }

MovementLayer value_rows(const CompanyRules& rules, const std::vector<Move>& moves) {
    LayerValuation valuation(rules);
    for (const Move& move : moves) {
        if (move.unit_value)
            (void)valuation.load(move.quantity, euro(*move.unit_value));
        else
            (void)valuation.unload(move.quantity);
    }
    return valuation.last();
}

TEST(StockValuation, LifoTakesTheNewestIncreasesAndFifoKeepsTheNewestLoads) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* what;
        std::vector<Move> moves;
        Quantity stock;
        Amount lifo, fifo;
    };
    // In the first case 15 go out and 5 remain. LIFO takes back the 10 at 7 and then 5 of those at
    // 5, leaving 5 × 5 = 25; FIFO keeps goods of the newest load, 5 × 7 = 35.
    const Case cases[] = {
        {"two loads and an unload", {in(10_dec, 5_dec), in(10_dec, 7_dec), out(15_dec)}, 5_dec, 25_dec, 35_dec},
        {"loads only", {in(10_dec, 5_dec), in(10_dec, 7_dec)}, 20_dec, 120_dec, 120_dec},
        {"an unload between the loads", {in(10_dec, 5_dec), out(4_dec), in(10_dec, 7_dec)}, 16_dec, 100_dec, 100_dec},
        {"a decrease over two increases",
         {in(10_dec, 5_dec), in(10_dec, 7_dec), in(10_dec, 9_dec), out(25_dec)},
         5_dec,
         25_dec,
         45_dec},
        {"the stock given back after it fell",
         {in(10_dec, 5_dec), out(10_dec), in(3_dec, 8_dec)},
         3_dec,
         24_dec,
         24_dec},
        {"a first unload", {out(4_dec)}, -4_dec, 0_dec, 0_dec},
        {"a partial unload keeps the part of the first load",
         {in(10_dec, 5_dec), in(10_dec, 7_dec), out(5_dec)},
         15_dec,
         85_dec,
         95_dec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MovementLayer last = value_rows(rules, c.moves);
        EXPECT_EQ(last.stock, c.stock);
        EXPECT_EQ(last.lifo.second, c.lifo);
        EXPECT_EQ(last.fifo.second, c.fifo);
    }
}

/// The rules as a bookkeeper applies them, walking back over every earlier row for each one.
std::vector<MovementLayer> walked(const CompanyRules& rules, const std::vector<Move>& moves) {
    std::vector<MovementLayer> layers;
    for (const Move& move : moves) {
        MovementLayer layer;
        const MovementLayer* before = layers.empty() ? nullptr : &layers.back();
        if (move.unit_value) {
            layer.loaded = move.quantity;
            layer.unit_value = euro(*move.unit_value);
        } else {
            layer.unloaded = move.quantity;
            // An unload has no price of its own and carries on that of the row before.
            layer.unit_value = before ? before->unit_value : AmountPair{};
        }
        layer.stock = before ? before->stock : Quantity();
        add_quantity(rules, layer.loaded, layer.stock);
        subtract_quantity(rules, layer.unloaded, layer.stock);
        // The increment is the change in stock since the row before, negative for an unload; for
        // the first row it is the stock itself.
        layer.increment = layer.stock;
        if (before)
            subtract_quantity(rules, before->stock, layer.increment);
        const std::size_t k = layers.size();
        if (k == 0) {
            if (layer.stock.is_positive())
                layer.lifo = layer.fifo = calc_pair_times_quantity(rules, layer.stock, layer.unit_value);
            layers.push_back(layer);
            continue;
        }
        // FIFO: the stock from the most recent loads backwards.
        if (layer.loaded >= layer.stock) {
            layer.fifo = calc_pair_times_quantity(rules, layer.stock, layer.unit_value);
        } else {
            Quantity remaining = layer.stock;
            // The current row is not in `layers` yet, so index `k` stands for it. Testing before
            // decrementing lets the unsigned index reach 0 and stop there.
            for (std::size_t j = k + 1; j-- > 0 && !remaining.is_zero();) {
                const MovementLayer& from = j == k ? layer : layers[j];
                const Quantity taken = from.loaded <= remaining ? from.loaded : remaining;
                add_amount_pair(rules, calc_pair_times_quantity(rules, taken, from.unit_value), layer.fifo);
                subtract_quantity(rules, taken, remaining);
                // A load used only in part has covered the rest of the stock. An unload has 0
                // loaded and 0 taken, so the walk passes over it.
                if (taken != from.loaded)
                    break;
            }
        }
        // LIFO: an increase is a new layer; a decrease takes the most recent increases back.
        layer.lifo = before->lifo;
        if (!layer.increment.is_negative()) {
            add_amount_pair(rules, calc_pair_times_quantity(rules, layer.increment, layer.unit_value), layer.lifo);
        } else {
            // `z` adds up the increments backwards and `x` is the highest level it has reached.
            // Only a rise above `x` takes goods from a layer, so increases used up by earlier
            // unloads are skipped. For increments 10, 10, -8, -5, `z` goes from -5 to -13, then to
            // -3, taking 2 from the second load, then to 0, taking 3 from the first.
            Quantity x = layer.increment;
            Quantity z = layer.increment;
            for (std::size_t j = k; j-- > 0;) {
                add_quantity(rules, layers[j].increment, z);
                if (z.is_positive())
                    z = Quantity();
                if (z > x) {
                    Quantity taken = z;
                    subtract_quantity(rules, x, taken);
                    subtract_amount_pair(rules, calc_pair_times_quantity(rules, taken, layers[j].unit_value),
                                         layer.lifo);
                    x = z;
                }
                if (z.is_zero())
                    break;
            }
        }
        layers.push_back(layer);
    }
    return layers;
}

TEST(StockValuation, EachRowAgreesWithTheWalkBackOverEveryEarlierRow) {
    const CompanyRules rules = euro_rules();
    // The fixed seed gives the same moves on each run. About three in five are loads, of 1 to 30
    // units at 0.01 to 9.00 each.
    std::mt19937 random(48);
    std::vector<Move> moves;
    for (int i = 0; i < 400; ++i) {
        const Quantity quantity = Quantity::from_units(static_cast<std::int64_t>(1 + random() % 30), 0);
        if (random() % 5 < 3)
            moves.push_back(in(quantity, Amount::from_units(static_cast<std::int64_t>(1 + random() % 900), 2)));
        else
            moves.push_back(out(quantity));
    }
    const std::vector<MovementLayer> expected = walked(rules, moves);
    LayerValuation valuation(rules);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const MovementLayer& layer = moves[i].unit_value ? valuation.load(moves[i].quantity, euro(*moves[i].unit_value))
                                                         : valuation.unload(moves[i].quantity);
        SCOPED_TRACE(testing::Message() << "row " << i);
        ASSERT_EQ(layer.stock, expected[i].stock);
        // `walked` can hold a negative FIFO value here: after an unload to a stock of -4, `loaded`
        // is 0 and so not below the stock, and -4 is multiplied by the unit value.
        if (!layer.stock.is_positive())
            continue; // the lists show no value there
        ASSERT_EQ(layer.fifo.second, expected[i].fifo.second);
        ASSERT_EQ(layer.lifo.second, expected[i].lifo.second);
    }
}

} // namespace
