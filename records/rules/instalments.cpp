/*
 * Spreads a document's taxable and VAT over the instalments of a payment term and works out the
 * charges that go with them. compute_instalments divides the amounts as the term's split says,
 * dates each instalment through calc_due_day and leaves the rounding differences to the last one.
 * build_due_date_table lays the result out in a table of 12 entries, and pack_instalments turns
 * such a table back into a list. The charge functions stand apart and work on finished instalments
 * or on a plain amount. No state is kept between calls: the rates, brackets and decimals come in
 * with the company rules.
 */
#include "records/rules/instalments.h"

#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

#include <algorithm>

namespace {

/// An interval of a whole number of these days counts in calendar months.
constexpr int days_of_a_month = 30;

/// Month 13 is January of the next year; a day beyond the month's end runs on into the next.
DayNumber day_of(int year, int month, int day) {
    // A month that is too high is brought back: month 14 of 2023 becomes month 2 of 2024. A month
    // below 1 passes through as it is.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return DTDayFromYMD(year, month, day);
}

// Counts months from zero, so that the division gives the years and the remainder the month: 30
// November plus 3 months is 10 + 3 = 13, one year on and month 2. The day is then cut to that
// month's length, which gives 28 or 29 February.
DayNumber add_months(DayNumber day, int months) {
    const CalendarDate date = calendar_date(day);
    const int month = date.month - 1 + months;
    const int year = date.year + month / 12;
    return DTDayFromYMD(year, month % 12 + 1, std::min(date.day, DTDaysInMonth(month % 12 + 1, year)));
}

DayNumber to_fixed_day(DayNumber due, const DueDayRule& rule) {
    const CalendarDate date = calendar_date(due);
    switch (rule.fixed_day_kind) {
        case FixedDayKind::DayOfMonth: {
            // A fixed day left at 0 counts as the 1st.
            const int fixed_day = std::max(rule.fixed_day, 1);
            // A fixed day that the month lacks means its last day: 31 in April is the 30th.
            // Without this test day_of would run on into May.
            if (fixed_day > DTDaysInMonth(date.month, date.year))
                return DTMonthEnd(due);
            // The move is forward: with fixed day 10, the 8th goes to the 10th of the same month
            // and the 12th to the 10th of the next.
            return day_of(date.year, date.month + (date.day > fixed_day ? 1 : 0), fixed_day);
        }
        case FixedDayKind::EndOfMonth: return DTMonthEnd(due);
        case FixedDayKind::MidOrEndOfMonth:
            return date.day <= 15 ? DTDayFromYMD(date.year, date.month, 15) : DTMonthEnd(due);
        default: return due;
    }
}

DayNumber out_of_excluded_months(DayNumber due, const DueDayRule& rule) {
    const auto is_excluded = [&](int month) {
        // The month after December arrives here as 13, and the remainder turns it into January.
        return std::ranges::find(rule.excluded_months, (month - 1) % 12 + 1) != rule.excluded_months.end();
    };
    const CalendarDate date = calendar_date(due);
    if (!is_excluded(date.month))
        return due;
    // Two months at most are excluded, so one further step is enough. With December and January
    // excluded, a day in December tries month 13, then takes 14, which day_of turns into February
    // of the next year.
    int month = date.month + 1;
    if (is_excluded(month))
        ++month;
    return day_of(date.year, month, std::max(rule.postponement_day, 1));
}

struct Split {
    bool carries_vat_in_base = false; ///< the VAT is divided with the taxable
    bool halves_vat = false;          ///< on the first two instalments
    bool first_carries_no_share = false;
    bool is_by_shares = false;
};

// The default, equal parts of taxable and VAT together, also takes any value not listed. No kind
// combines shares from the table with a first instalment that has none.
Split split_of(InstalmentSplit split) {
    switch (split) {
        case InstalmentSplit::VatFirstEqual: return {};
        case InstalmentSplit::VatHalvedEqual: return {.halves_vat = true};
        case InstalmentSplit::VatFirstEqualFromSecond: return {.first_carries_no_share = true};
        case InstalmentSplit::VatHalvedEqualFromSecond: return {.halves_vat = true, .first_carries_no_share = true};
        case InstalmentSplit::VatFirstByShares: return {.is_by_shares = true};
        case InstalmentSplit::VatHalvedByShares: return {.halves_vat = true, .is_by_shares = true};
        case InstalmentSplit::ByShares: return {.carries_vat_in_base = true, .is_by_shares = true};
        default: return {.carries_vat_in_base = true};
    }
}

/// A term may name more instalments than its tables hold: the missing entries count as zero.
template <class Entry>
Entry entry_or_zero(const std::array<Entry, 12>& table, int index) {
    return index < 12 ? table[index] : Entry{};
}

AmountPair divided(const CompanyRules& rules, const AmountPair& amount, int divisor) {
    AmountPair result = amount;
    const Amount by = Amount::from_units(divisor, 0);
    div_amount_cur(rules, by, result.first);
    div_amount_cur(rules, by, result.second);
    return result;
}

/// The stamp on a bill of that amount, in one currency.
Amount stamp_of(const CompanyRules& rules, PaymentKind kind, const Amount& amount, AccountCurrency currency) {
    if (kind == PaymentKind::BankReceipt) {
        // Relies on brackets in ascending order, since the first threshold that reaches the amount
        // decides. An amount equal to a threshold still belongs to that bracket; one above the
        // last carries no stamp.
        for (const BillBracket& bracket : rules.stamp_brackets)
            if (half_of(bracket.threshold, currency) >= amount)
                return half_of(bracket.charge, currency);
        return {};
    }
    constexpr int working_decimals = 4;
    // At 12 per thousand, 1,290.00 euro gives 15.48, which the step below cuts to a stamp of 15.
    Amount stamp =
        cut_quotient(working_decimals, cut_product(working_decimals, amount, rules.stamp_per_thousand), 1000_dec);
    // Stamps are sold in whole euro, and once were in hundreds of lire.
    round_to_step_if_set(Rounding::Cut, stamp, currency == AccountCurrency::Euro ? Amount(1_dec) : Amount(100_dec));
    return rounded(rules.decimals(currency), stamp);
}

} // namespace

DueDateSource due_date_source_of(const TBPGRecord& term) {
    return term.due_day_kind.get() == DueDayKind::Listed ? DueDateSource::Preset : DueDateSource::Computed;
}

// From 10 March, 60 days is 10 May, but 45 days is 24 April, counted day by day.
DayNumber calc_due_day(DayNumber start, int days, const DueDayRule& rule) {
    DayNumber due = start;
    if (days != 0)
        due = days % days_of_a_month == 0 ? add_months(start, days / days_of_a_month) : start + days;
    // The excluded months come last because the fixed day can itself move the due day into one. A
    // day that is moved out takes the postponement day, not the fixed day.
    return out_of_excluded_months(to_fixed_day(due, rule), rule);
}

std::vector<InstalmentEntry> compute_instalments(const CompanyRules& rules, DayNumber start, const AmountPair& taxable,
                                                 const AmountPair& vat, const TBPGRecord& term) {
    // A term that names no instalments still yields one, so back() below is valid.
    const int count = std::max<int>(term.instalment_count, 1);
    const Split split = split_of(term.split);
    AmountPair total = taxable;
    add_amount_pair(rules, vat, total);
    const AmountPair base = split.carries_vat_in_base ? total : taxable;

    AmountPair first_vat = vat, second_vat;
    if (split.halves_vat) {
        // The second half is what the first leaves of the VAT, not another division, so the two
        // add up even when the VAT does not halve evenly.
        first_vat = divided(rules, vat, 2);
        second_vat = vat;
        subtract_amount_pair(rules, first_vat, second_vat);
    }
    // This VAT is already in the base, and would otherwise weigh on the first instalment a second
    // time.
    if (split.carries_vat_in_base)
        first_vat = {};
    // The first instalment takes no part in the division here: 4 instalments share the base in 3.
    // The lower bound avoids dividing by zero when there is one instalment.
    const int sharing = split.first_carries_no_share ? std::max(count - 1, 1) : count;
    const AmountPair equal_share = divided(rules, base, sharing);

    const DueDayRule due_rule{.fixed_day_kind = term.fixed_day_kind,
                              .fixed_day = term.fixed_day,
                              .excluded_months = {static_cast<int>(term.first_excluded_month.get()),
                                                  static_cast<int>(term.second_excluded_month.get())},
                              .postponement_day = rules.postponement_day};
    std::vector<InstalmentEntry> instalments(count);
    AmountPair running;
    int days = 0;
    for (int i = 0; i < count; ++i) {
        // Each interval runs from the instalment before. A listed term has one for each
        // instalment; any other uses the first entry once and the second from then on, so 30 and
        // 60 put three instalments at 30, 90 and 150 days.
        const int interval = term.due_day_kind == DueDayKind::Listed ? entry_or_zero(term.intervals, i).get()
                             : i == 0                                ? term.intervals[0].get()
                                                                     : term.intervals[1].get();
        days += interval;
        InstalmentEntry& instalment = instalments[i];
        // Counted from the start, not from the previous due day, so a short month does not shorten
        // the later ones: 31 January with intervals of 30 gives the end of February, then 31
        // March.
        instalment.due = calc_due_day(start, days, due_rule);

        AmountPair share = equal_share;
        if (split.is_by_shares)
            share = calc_percent_of_halves(rules, entry_or_zero(term.shares, i), base);
        if (i == 0 && split.first_carries_no_share)
            share = {};
        instalment.amount = share;
        if (i == 0)
            add_amount_pair(rules, first_vat, instalment.amount);
        if (i == 1)
            add_amount_pair(rules, second_vat, instalment.amount);
        add_amount_pair(rules, instalment.amount, running);
    }
    // The last instalment takes up whatever the others leave: 100.00 in three parts of 33.33 makes
    // it 33.34. It also collects shares that do not reach the total, the second half of the VAT
    // when there is one instalment, and the base when that one carries no share.
    AmountPair remainder = total;
    subtract_amount_pair(rules, running, remainder);
    add_amount_pair(rules, remainder, instalments.back().amount);
    return instalments;
}

InstalmentTable build_due_date_table(const CompanyRules& rules, DayNumber start, const AmountPair& taxable,
                                     const AmountPair& vat, const TBPGRecord& term) {
    InstalmentTable table{};
    const std::vector<InstalmentEntry> instalments = compute_instalments(rules, start, taxable, vat, term);
    // Entries past the last instalment keep their initial value, and pack_instalments drops those
    // without a due day.
    std::copy_n(instalments.begin(), std::min(instalments.size(), table.size()), table.begin());
    return table;
}

std::vector<InstalmentEntry> pack_instalments(const InstalmentTable& table) {
    std::vector<InstalmentEntry> packed;
    // Gaps in the table close up and the order stays.
    std::ranges::copy_if(table, std::back_inserter(packed),
                         [](const InstalmentEntry& entry) { return entry.due.is_set(); });
    return packed;
}

std::optional<AmountPair> calc_collection_charges(const CompanyRules& rules, PaymentKind kind, int instalments,
                                                  YesNo charged) {
    if (charged != YesNo::Yes)
        return std::nullopt;
    AmountPair charge;
    switch (kind) {
        case PaymentKind::BankReceipt: charge = rules.bank_receipt_charge; break;
        case PaymentKind::Draft: charge = rules.draft_charge; break;
        case PaymentKind::DirectDebit: charge = rules.direct_debit_charge; break;
        default: return std::nullopt;
    }
    // The charge is per instalment, so the count multiplies it in both currencies. A kind without
    // a charge has left above with no value, which is not the same as a charge of zero.
    return calc_pair_times_quantity(rules, Quantity::from_units(instalments, 0), charge);
}

AmountPair sum_instalment_charges(const CompanyRules& rules, PaymentKind kind,
                                  std::span<const InstalmentEntry> instalments) {
    AmountPair sum;
    for (const InstalmentEntry& instalment : instalments) {
        const AmountPair stamp = in_both_currencies([&](AccountCurrency currency) {
            // The stamp is part of the amount that it is paid on.
            const Amount& amount = half_of(instalment.amount, currency);
            // The stamp is worked out twice, as it raises the amount that it is due on. At 12 per
            // thousand, 1,330.00 gives 15.96, cut to 15; 1,345.00 then gives 16.14, so the stamp
            // is 16. There is no third pass.
            const Amount first = stamp_of(rules, kind, amount, currency);
            return stamp_of(rules, kind, rounded_sum(rules.decimals(currency), amount, first), currency);
        });
        add_amount_pair(rules, stamp, sum);
    }
    return sum;
}

std::optional<AmountPair> calc_bracket_charges(const CompanyRules& rules, const AmountPair& amount) {
    for (const ChargeBracket& bracket : rules.charge_brackets) {
        // The brackets must be in ascending order, and a threshold equal to the amount still
        // covers it.
        if (bracket.threshold.second < amount.second)
            continue;
        // A fixed charge in either currency takes precedence over the percentage, which counts
        // when both halves are zero.
        if (!bracket.fixed.first.is_zero() || !bracket.fixed.second.is_zero())
            return bracket.fixed;
        return calc_percent_of_halves(rules, bracket.percentage, amount);
    }
    return std::nullopt;
}
