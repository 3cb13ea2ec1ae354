#include "records/rules/kit_prices.h"

#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/rounding.h"

#include <vector>

namespace {

/// Enough for a price times an amount without cutting either.
constexpr int product_decimals = 6;
/// Each pass brings the total closer or ends the rounding; this only bounds a pass that could go on by a unit at a
/// time over many rows.
constexpr int most_rounding_passes = 20;

const Amount minus_one = Amount::from_units(-1, 0);

AccountCurrency working_currency(const CompanyRules& rules) { return rules.currency_of(rules.selected_year); }

/// One half of the prices, worked out at its currency's decimals.
class KitHalf {
public:
    KitHalf(const CompanyRules& rules, std::span<KitRowPrice> rows, AccountCurrency currency)
        : rules_(rules), rows_(rows), currency_(currency) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].quantity.is_zero() && !takes_component_price(rules, rows[i]))
                repriced_.push_back(i);
    }

    bool has_rows_to_reprice() const { return !repriced_.empty(); }
    int price_decimals() const { return rules_.decimals(currency_, Precision::Prices); }
    int amount_decimals() const { return rules_.decimals(currency_); }

    Amount& price(std::size_t row) { return half_of(rows_[row].price, currency_); }
    Amount value(std::size_t row) const { return half_of(kit_row_value(rules_, rows_[row]), currency_); }

    Amount total() const {
        Amount sum;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            sum = rounded_sum(amount_decimals(), sum, value(i));
        return sum;
    }
    /// What the rows to reprice are worth.
    Amount repriced_total() const {
        Amount sum;
        for (const std::size_t i : repriced_)
            sum = rounded_sum(amount_decimals(), sum, value(i));
        return sum;
    }

    /// Each row to reprice in proportion to its value, so that they are worth `wanted` together; by quantity when
    /// they are worth nothing now.
    void share(const Amount& wanted) {
        const Amount present = repriced_total();
        if (!present.is_zero()) {
            for (const std::size_t i : repriced_)
                price(i) = rounded_quotient(price_decimals(), cut_product(product_decimals, price(i), wanted), present);
            return;
        }
        Quantity units;
        for (const std::size_t i : repriced_)
            add_quantity(rules_, rows_[i].quantity, units);
        const Amount rise = rounded_quotient(price_decimals(), wanted, units);
        for (const std::size_t i : repriced_)
            price(i) = rounded_sum(price_decimals(), price(i), rise);
    }

    /// Brings the total to `target` by what rounding left over: each pass raises the rows in order by what is still
    /// missing, counting what each rise really adds with the row's discount, and stops at the first row after which
    /// nothing is missing. The passes repeat while they come closer; one that does not is undone.
    void round_to(const Amount& target) {
        Amount missing_best = distance(target);
        for (int pass = 0; pass < most_rounding_passes && !missing_best.is_zero(); ++pass) {
            const std::vector<Amount> before = prices();
            Amount missing = rounded_difference(amount_decimals(), target, total());
            for (const std::size_t i : repriced_) {
                const Amount rise = rounded_quotient(price_decimals(), missing, rows_[i].quantity);
                if (rise.is_zero())
                    continue;
                const Amount old_value = value(i);
                price(i) = rounded_sum(price_decimals(), price(i), rise);
                missing = rounded_difference(amount_decimals(), missing,
                                             rounded_difference(amount_decimals(), value(i), old_value));
                if (missing.is_zero())
                    break;
            }
            const Amount missing_now = distance(target);
            if (missing_now >= missing_best) {
                restore(before);
                return;
            }
            missing_best = missing_now;
        }
    }

    /// Each unit price to reprice less what the expression takes off it.
    void apply(const ParsedDiscount& discount) {
        for (const std::size_t i : repriced_)
            price(i) =
                rounded_difference(price_decimals(), price(i),
                                   apply_discount(rules_, discount, nullptr, price(i), currency_, Precision::Prices));
    }

private:
    Amount distance(const Amount& target) const { return rounded_difference(amount_decimals(), target, total()).abs(); }
    std::vector<Amount> prices() {
        std::vector<Amount> kept;
        for (const std::size_t i : repriced_)
            kept.push_back(price(i));
        return kept;
    }
    void restore(const std::vector<Amount>& kept) {
        for (std::size_t n = 0; n < repriced_.size(); ++n)
            price(repriced_[n]) = kept[n];
    }

    const CompanyRules& rules_;
    std::span<KitRowPrice> rows_;
    AccountCurrency currency_;
    std::vector<std::size_t> repriced_;
};

constexpr AccountCurrency both_currencies[] = {AccountCurrency::Lire, AccountCurrency::Euro};

} // namespace

bool takes_component_price(const CompanyRules& rules, const KitRowPrice& row) {
    return half_of(row.price, working_currency(rules)) == minus_one;
}

AmountPair kit_row_value(const CompanyRules& rules, const KitRowPrice& row) {
    const AmountPair& unit = takes_component_price(rules, row) ? row.standing_price : row.price;
    return calc_discounted_amount(rules, unit, row.quantity, row.discount.view());
}

AmountPair kit_total(const CompanyRules& rules, std::span<const KitRowPrice> rows) {
    AmountPair total;
    for (const KitRowPrice& row : rows)
        add_amount_pair(rules, kit_row_value(rules, row), total);
    return total;
}

void reprice_kit_to_total(const CompanyRules& rules, std::span<KitRowPrice> rows, const AmountPair& wanted) {
    for (const AccountCurrency currency : both_currencies) {
        KitHalf half(rules, rows, currency);
        if (!half.has_rows_to_reprice())
            continue;
        const Amount& target = half_of(wanted, currency);
        // The rows that keep their price keep their part of the total.
        const Amount kept = rounded_difference(half.amount_decimals(), half.total(), half.repriced_total());
        half.share(rounded_difference(half.amount_decimals(), target, kept));
        half.round_to(target);
    }
}

ErrorCode reprice_kit_by_variation(const CompanyRules& rules, std::span<KitRowPrice> rows, std::string_view variation,
                                   DiscountText* looked_up) {
    ParsedDiscount parsed;
    parsed.kind = parse_discount_expression(rules, variation, parsed.value, looked_up);
    if (parsed.kind.failed())
        return parsed.kind;
    for (const AccountCurrency currency : both_currencies) {
        KitHalf half(rules, rows, currency);
        const ParsedDiscount discount = discount_in_currency(rules, parsed, currency);
        const Amount before = half.total();
        const Amount repriced = half.repriced_total();
        half.apply(discount);
        if (discount.kind == discount_kind::value_per_unit || !half.has_rows_to_reprice())
            continue;
        // A percentage changes the total as it changes each price: what rounding each row took back is made up.
        const Amount change = apply_discount(rules, discount, nullptr, repriced, currency, Precision::Amounts);
        half.round_to(rounded_difference(half.amount_decimals(), before, change));
    }
    return parsed.kind;
}

std::optional<AmountPair> kit_share_unit_price(const CompanyRules& rules, const AmountPair& value,
                                               const AmountPair& kit_total, const AmountPair& kit_price,
                                               const Quantity& quantity) {
    if (half_of(kit_total, working_currency(rules)).is_zero() || quantity.is_zero())
        return std::nullopt;
    const AmountPair share = in_both_currencies([&](AccountCurrency currency) {
        const Amount total = half_of(kit_total, currency);
        if (total.is_zero())
            return Amount{};
        return rounded_quotient(rules.decimals(currency, Precision::Prices),
                                cut_product(product_decimals, half_of(value, currency), half_of(kit_price, currency)),
                                total);
    });
    return compute_average_price(rules, quantity, share);
}
