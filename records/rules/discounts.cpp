/*
 * Reads discount expressions and applies them to prices, rows and markups. Parsing yields a kind
 * and a value, where the kind is an error code that also tells a percentage from a value per unit;
 * applying them gives an amount to subtract, negative for a surcharge. Row totals chain the
 * discount, the surcharge and the extra discount in that order, each on what the one before left.
 * Markups use the same expressions, with the result as a gain on the cost. The last functions
 * raise a pair of amounts and bring it to a whole number of steps.
 */
#include "records/rules/discounts.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/archives/rules.h"

#include <algorithm>

namespace {

constexpr Amount hundred = 100_dec;
constexpr int term_decimals = 3;
// The running percentage is cut, not rounded, to this many decimals after each term.
constexpr int chain_decimals = 4;

/// The numbers that a signed amount field accepts: an optional minus, digits, at most one decimal comma. The same rule
/// as the framework's check of signed amounts, without its allocations, since rows run through here by the million.
bool is_signed_amount(std::string_view text) {
    // Only a minus may lead: a plus or a decimal point is refused, while an empty text passes.
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    bool has_comma = false;
    for (const char character : text) {
        if (character == ',' && !has_comma)
            has_comma = true;
        else if (character < '0' || character > '9')
            return false;
    }
    return true;
}

ErrorCode read_number(std::string_view text, int decimals, Amount& value) {
    // The check must come first, because the result of the conversion below is ignored. On failure
    // the value is left as it was.
    if (!is_signed_amount(text))
        return msg::discount_number_invalid;
    (void)DNFromText(decimals, Rounding::HalfUp, text, value);
    return ok;
}

/// The total percentage of a chain such as 10+5-2.
ErrorCode read_chain(std::string_view text, Amount& value) {
    // The text must not be empty; parse_discount_expression returns before this call when it is.
    const bool is_surcharge = text.front() == '-';
    // Holds what remains of 100 after each term. For 10+5-2 it goes 100, 90, 85.5 and 87.21, so
    // the total discount is 12.79 and not 13.
    Amount running = hundred;
    // A leading minus stands for the sign of the whole, so the first term is always a discount.
    char before = '+';
    std::size_t start = text.front() == '-' || text.front() == '+' ? 1 : 0;
    // The equality lets a text that ends in a sign read an empty last term; the loop itself ends
    // at the break.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("+-", start), text.size());
        Amount term;
        TRY(read_number(text.substr(start, end - start), term_decimals, term));
        // A plus before a term takes it off and a minus adds it: 5 gives a factor of 95 after a
        // plus, and 2 gives 102 after a minus.
        const Amount factor = before == '-' ? rounded_sum(term_decimals, hundred, term)
                                            : rounded_difference(term_decimals, hundred, term);
        // A term of exactly 100 is allowed and brings the price to zero; 120 would give -20 and is
        // refused.
        if (factor.is_negative())
            return msg::discount_over_hundred;
        running = cut_quotient(chain_decimals, cut_product(chain_decimals, running, factor), hundred);
        if (end == text.size())
            break;
        before = text[end];
        start = end + 1;
    }
    // The difference is negative for a net reduction. It is turned positive for a discount and
    // kept for a surcharge, so -10 gives -10 and 10 gives 10.
    value = rounded_difference(chain_decimals, running, hundred);
    if (!is_surcharge)
        value = -value;
    return ok;
}

int price_decimals(const CompanyRules& rules) { return rules.decimals(rules.price_currency, Precision::Prices); }

} // namespace

// The first character chooses the form: a slash looks up a code, an equals sign gives a value per
// unit, an asterisk a single percentage, and anything else is a chain. On failure the value stays
// zero.
ErrorCode parse_discount_expression(const CompanyRules& rules, std::string_view expression, Amount& value,
                                    DiscountText* looked_up) {
    value = {};
    // Text beyond the 12 characters of a stored discount is ignored.
    expression = expression.substr(0, DiscountText::size());
    ErrorCode kind = discount_kind::percentage;
    // Declared out here because the expression becomes a view of it after a lookup, and is still
    // read after that block ends.
    DiscountText entry;
    if (!expression.empty() && expression.front() == '/') {
        // Without a lookup function, a code counts as missing.
        const std::optional<DiscountText> found =
            rules.find_discount ? rules.find_discount(Text<2>(expression.substr(1, 2))) : std::nullopt;
        if (!found)
            return msg::discount_code_missing;
        entry = *found;
        // Written before the entry is checked, so the caller gets the text even when the entry is
        // refused. Without a lookup it is not touched.
        if (looked_up)
            *looked_up = entry;
        // A table entry that refers to another would never end.
        if (entry[0] == '/')
            return msg::discount_number_invalid;
        expression = entry.view();
        kind = discount_kind::percentage_from_table;
    }

    expression = without_padding(expression);
    // A blank expression is valid and means a discount of zero.
    if (expression.empty())
        return kind;
    if (expression.front() == '=') {
        // Read at the price decimals of the currency in which net prices are typed. An entry of
        // the table may take this form too, and the kind is then a value per unit, not a
        // percentage from the table.
        TRY(read_number(expression.substr(1), price_decimals(rules), value));
        return discount_kind::value_per_unit;
    }
    if (expression.front() == '*') {
        // The number is taken with its own sign and without the limit of the chain: *120 is
        // accepted where 120 is refused.
        TRY(read_number(expression.substr(1), term_decimals, value));
        return kind;
    }
    TRY(read_chain(expression, value));
    return kind;
}

// For callers that apply one expression to several amounts: the text is read once, and an error
// travels in the kind.
ParsedDiscount parse_discount(const CompanyRules& rules, std::string_view expression) {
    ParsedDiscount parsed;
    parsed.kind = parse_discount_expression(rules, expression, parsed.value);
    if (parsed.kind.failed())
        parsed.value = {};
    return parsed;
}

Amount apply_discount(const CompanyRules& rules, const ParsedDiscount& discount, const Quantity* quantity,
                      const Amount& price, AccountCurrency currency, Precision precision) {
    // An expression that could not be read gives no discount. Callers that must report it have to
    // look at the kind.
    if (discount.kind.failed() || discount.value.is_zero())
        return {};
    if (discount.kind != discount_kind::value_per_unit)
        return calc_percent_of_amount(rules, discount.value, price, ExtraRounding::No, currency, precision);
    // Without a quantity the value is taken once: =2,50 gives 2.50, and with a quantity of 4 it
    // gives 10.00.
    if (quantity == nullptr || quantity->is_zero())
        return discount.value;
    return rounded(rules.decimals(currency, precision), cut_product(chain_decimals, discount.value, *quantity));
}

ParsedDiscount discount_in_currency(const CompanyRules& rules, ParsedDiscount discount, AccountCurrency currency) {
    const auto is_euro = [](AccountCurrency each) { return each == AccountCurrency::Euro; };
    // A percentage holds in either currency, so just a value per unit is converted. The test is
    // euro or not, so an unset currency counts as the lira.
    if (discount.kind != discount_kind::value_per_unit || is_euro(currency) == is_euro(rules.price_currency))
        return discount;
    discount.value =
        is_euro(currency) ? convert_price_to_c2(rules, discount.value) : convert_price_to_c1(rules, discount.value);
    return discount;
}

AmountPair price_less_discount(const CompanyRules& rules, const AmountPair& price, std::string_view expression) {
    const ParsedDiscount parsed = parse_discount(rules, expression);
    return in_both_currencies([&](AccountCurrency currency) {
        const Amount& half = half_of(price, currency);
        // A price that is not set stays zero; a value per unit would otherwise make it negative.
        if (half.is_zero())
            return half;
        // No quantity is passed because this is the price of one unit, from which a value per unit
        // is taken once.
        const Amount discount = apply_discount(rules, discount_in_currency(rules, parsed, currency), nullptr, half,
                                               currency, Precision::Prices);
        return rounded_difference(rules.decimals(currency, Precision::Prices), half, discount);
    });
}

// The result is written in every case and is zero on failure. A percentage that came from the
// table is reported as a plain percentage, so callers need not know where it was found.
ErrorCode calc_expression_discount(const CompanyRules& rules, std::string_view expression, const Quantity* quantity,
                                   const Amount& price, Amount& result, AccountCurrency currency, Precision precision) {
    const ParsedDiscount discount = parse_discount(rules, expression);
    result = apply_discount(rules, discount, quantity, price, currency, precision);
    if (discount.kind.failed())
        return discount.kind;
    return discount.kind == discount_kind::value_per_unit ? discount_kind::value_per_unit : discount_kind::percentage;
}

// Drops the error, so an expression that cannot be read looks the same as no discount.
Amount calc_discount_amount(const CompanyRules& rules, std::string_view expression, const Quantity* quantity,
                            const Amount& price, Precision precision) {
    Amount result;
    (void)calc_expression_discount(rules, expression, quantity, price, result, AccountCurrency::Lire, precision);
    return result;
}

Amount calc_discount_amount2(const CompanyRules& rules, std::string_view expression, const Quantity* quantity,
                             const Amount& price, Precision precision) {
    Amount result;
    (void)calc_expression_discount(rules, expression, quantity, price, result, AccountCurrency::Euro, precision);
    return result;
}

namespace {

AmountPair discount_of_pair(const CompanyRules& rules, const ParsedDiscount& discount, const Quantity* quantity,
                            const AmountPair& amount) {
    return in_both_currencies([&](AccountCurrency currency) {
        return apply_discount(rules, discount, quantity, half_of(amount, currency), currency, Precision::Amounts);
    });
}

/// The row up to the extra discount, and that too; the unit price is left to the caller.
RowTotals totals_before_division(const CompanyRules& rules, const AmountPair& price, const Quantity& quantity,
                                 std::string_view discount, std::string_view extra_discount, const Percent& surcharge) {
    // A price of 10.00, quantity 3, discount 10, surcharge 5 and extra discount 20 give a gross of
    // 30.00, a discount of 3.00, a net of 28.35 and, still undivided in unit, 22.68.
    RowTotals totals;
    totals.gross = calc_pair_times_quantity(rules, quantity, price);
    totals.discount = discount_of_pair(rules, parse_discount(rules, discount), &quantity, totals.gross);
    totals.net = totals.gross;
    subtract_amount_pair(rules, totals.discount, totals.net);
    // The surcharge is computed on the net after the discount, and becomes part of it.
    if (!surcharge.is_zero())
        add_amount_pair(rules, calc_percent_of_halves(rules, surcharge, totals.net), totals.net);
    // From here the extra discount lowers the unit field alone; the net keeps the amount before
    // it.
    totals.unit = totals.net;
    // A field of blanks counts as no extra discount. With no quantity passed, a value per unit is
    // taken once from the whole row.
    if (!without_padding(extra_discount).empty())
        subtract_amount_pair(
            rules, discount_of_pair(rules, parse_discount(rules, extra_discount), nullptr, totals.unit), totals.unit);
    return totals;
}

} // namespace

RowTotals calc_row_totals(const CompanyRules& rules, const AmountPair& price, const Quantity& quantity,
                          std::string_view discount, std::string_view extra_discount, const Percent& surcharge) {
    // Avoids dividing by zero below; all the totals of such a row are zero.
    if (quantity.is_zero())
        return {};
    RowTotals totals = totals_before_division(rules, price, quantity, discount, extra_discount, surcharge);
    // The division comes last, after the discounts on the whole row: 22.68 for a quantity of 3
    // becomes 7.56.
    div_price_pair_by_qty(rules, quantity, totals.unit);
    return totals;
}

AmountPair calc_discounted_amount(const CompanyRules& rules, const AmountPair& price, const Quantity& quantity,
                                  std::string_view discount, std::string_view extra_discount) {
    // Before the division the unit field holds the amount of the whole row, which is what is
    // wanted here.
    return totals_before_division(rules, price, quantity, discount, extra_discount, {}).unit;
}

// A cost of 80 with a markup of 25 gives 100 when it is added to the cost. As a margin it gives 80
// ÷ 0.75 = 106.67, of which a quarter is gain. A markup that cannot be read gives no gain.
Amount calc_price_from_markup(const CompanyRules& rules, const Amount& cost, std::string_view markup,
                              const Amount& step, AccountCurrency currency, MarkupOptions options) {
    Amount price = cost;
    Amount gain;
    (void)calc_expression_discount(rules, markup, nullptr, cost, gain, currency, Precision::Prices);
    if (has(options, MarkupOptions::AddedToCost)) {
        price = rounded_sum(rules.decimals(currency, Precision::Prices), cost, gain);
    } else {
        const int decimals = currency == AccountCurrency::Euro ? 5 : 3;
        const Amount rounded_cost = rounded(decimals, cost);
        const Amount ratio = cut_quotient(decimals, rounded(decimals, gain), rounded_cost);
        const Amount remaining_share = rounded_difference(decimals, 1_dec, ratio);
        // A markup of 100 leaves no share to divide by, so the price stays at the cost.
        if (!rounded_cost.is_zero() && !remaining_share.is_zero())
            div_amount_cur(rules, remaining_share, price);
    }
    // The step comes after the gain, so the final price is the one that is rounded.
    if (has(options, MarkupOptions::RoundUpToStep))
        round_to_step_if_set(Rounding::Up, price, step);
    return price;
}

Amount calc_price_with_markup(const CompanyRules& rules, const Amount& cost, std::string_view markup,
                              const Amount& step, AccountCurrency currency) {
    MarkupOptions options = MarkupOptions::None;
    if (rules.adds_markup_to_cost)
        options |= MarkupOptions::AddedToCost;
    if (has(rules.price_rounding, PriceRoundingFlags::SalePrice))
        options |= MarkupOptions::RoundUpToStep;
    return calc_price_from_markup(rules, cost, markup, step, currency, options);
}

namespace {

Amount to_step(const CompanyRules& rules, const Amount& value, const Amount& step, StepMode mode) {
    // No step means no change, and it also avoids a division by zero.
    if (step.is_zero())
        return value;
    // A whole number of steps: a quotient kept at four decimals would leave nearly every value as it was.
    Amount stepped = rounded_product(rules.current_amount_decimals(), cut_quotient(0, value, step), step);
    // With a step of 0.25, 10.37 holds 41 whole steps and becomes 10.25, and this mode raises it
    // to 10.50. A value of 10.50 is already 42 steps and stays.
    if (mode == StepMode::AddStepWhenChanged && stepped != value)
        stepped = rounded_sum(rules.current_amount_decimals(), stepped, step);
    return stepped;
}

// Each half has its own step, so a zero step in one currency leaves that half alone while the
// other is still rounded.
AmountPair pair_to_step(const CompanyRules& rules, const AmountPair& pair, const AmountPair& step, StepMode mode) {
    return {to_step(rules, pair.first, step.first, mode), to_step(rules, pair.second, step.second, mode)};
}

} // namespace

AmountPair add_percent_with_step(const CompanyRules& rules, const AmountPair& pair, const Percent& percentage,
                                 const AmountPair& step, StepMode mode, Precision precision) {
    // Each half's increase is computed in its own currency, not converted from the other.
    const AmountPair increase = in_both_currencies([&](AccountCurrency currency) {
        return calc_percent_of_amount(rules, percentage, half_of(pair, currency), ExtraRounding::No, currency,
                                      precision);
    });
    return add_pair_with_step(rules, pair, increase, step, mode, precision);
}

AmountPair add_pair_with_step(const CompanyRules& rules, const AmountPair& pair, const AmountPair& increase,
                              const AmountPair& step, StepMode mode, Precision precision) {
    AmountPair result = pair;
    // The precision chooses the addition for prices or the one for amounts; the step is applied
    // afterwards, to the sum and not to the increase.
    if (precision == Precision::Prices)
        add_price_pair(rules, increase, result);
    else
        add_amount_pair(rules, increase, result);
    return pair_to_step(rules, result, step, mode);
}
