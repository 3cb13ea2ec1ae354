/*
 * Averages payment delays weighted by amount, and spreads a party's open amounts over the columns
 * of its exposure. An item's account runs from `begin_item` through `note_movement` to `end_item`,
 * which alone feeds the sums of the party and of the run. The exposure starts with the whole
 * credit limit free, and an amount put into a column is taken from the credit in the same call.
 */
#include "app/ledger/open_item_prints/statement_delays.h"

#include "app/ledger/open_item_prints/schedule_figures.h"
#include "records/rules/amounts.h"
#include "records/rules/due_list.h"

namespace {

template <std::size_t N>
void add_wide(DecimalView operand, Decimal<N>& target) {
    (void)DNAdd(ScaleRule::Larger, Rounding::Cut, operand, target);
}

} // namespace

std::optional<int> average_days(DecimalView weighted, DecimalView amount) {
    if (amount.is_zero())
        return std::nullopt;
    // Cut to tenths first, so that the half-up rounding to days sees the exact quotient's first decimal.
    Decimal<16> quotient;
    add_wide(weighted, quotient);
    // 1746 over 100 is 17.46, cut to 17.4 and rounded to 17; rounding to tenths as well would give
    // 17.5 and then 18.
    if (DNDivide(1, Rounding::Cut, amount, quotient).failed() || DNRound(0, Rounding::HalfUp, quotient).failed())
        return std::nullopt;
    return static_cast<int>(DNToInteger(quotient));
}

std::optional<int> PaymentDelays::Sums::average() const {
    if (settled == 0)
        return std::nullopt;
    return average_days(weighted, paid);
}

void PaymentDelays::begin_item(const Amount& total) {
    due_ = total;
    paid_ = {};
    payments_.clear();
}

void PaymentDelays::note_movement(const Amount& amount, int days, bool decreases) {
    if (!decreases) {
        add_wide(amount, due_);
        return;
    }
    add_wide(amount, paid_);
    payments_.push_back({amount, days});
}

std::optional<int> PaymentDelays::end_item() {
    // An item still short of what was due leaves both sums untouched.
    if (due_ > paid_)
        return std::nullopt;
    Wide weighted;
    Wide paid;
    // On an item of 100, payments of 60 after 10 days and 40 after 30 weigh 600 + 1200 = 1800, so
    // its average is 18 days.
    for (const Payment& payment : payments_) {
        Wide product;
        add_wide(payment.amount, product);
        (void)DNMultiply(ScaleRule::Accumulator, Rounding::Cut, Amount::from_units(payment.days, 0), product);
        add_wide(product, weighted);
        add_wide(payment.amount, paid);
    }
    for (Sums* sums : {&party_, &run_}) {
        ++sums->settled;
        add_wide(weighted, sums->weighted);
        add_wide(paid, sums->paid);
    }
    payments_.clear();
    return average_days(weighted, due_);
}

void ExposureSummary::begin(const AmountPair& credit_limit) {
    *this = {};
    credit = credit_limit;
}

void ExposureSummary::add_bank_bills(const CompanyRules& rules, const AmountPair& balance) {
    add_amount_pair(rules, balance, bank_bills);
    subtract_amount_pair(rules, balance, credit);
}

void ExposureSummary::add_due(const CompanyRules& rules, const AmountPair& open, int days) {
    // One half's sign decides for the whole pair.
    if (balance_half(rules, open).is_negative())
        return;
    add_amount_pair(rules, open, days < 1 ? overdue : falling_due[ageing_column(days)]);
    subtract_amount_pair(rules, open, credit);
}
