// The settings of a company that its figures depend on: currencies, decimals, rate, pricing options and year dates.
#pragma once

#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/core/types.h"

#include <array>
#include <optional>

struct TBUTRecord;

/// Unit prices may have more decimals than amounts.
enum class Precision { Amounts, Prices };

/// Both ends count.
struct DayRange {
    DayNumber first;
    DayNumber last;

    bool contains(DayNumber day) const { return first <= day && day <= last; }

    friend bool operator==(const DayRange&, const DayRange&) = default;
};

struct CurrencyDecimals {
    int amounts = 0;
    int prices = 0;
};

/// A discount or a markup as it is typed and stored; see discounts.h.
using DiscountText = Text<12>;
/// The expression that the table of discounts holds under a code.
using DiscountTable = std::optional<DiscountText> (*)(const Text<2>& code);

inline constexpr Amount lire_per_euro = 1936.27_dec;

/// The first currency is the lira and the second the euro. Whatever is not the euro counts as the lira.
struct CompanyRules {
    CompanyRules() = default;
    CompanyRules(const SystemStatus& status, const TBUTRecord& company, FiscalYear selected = FiscalYear::Current);

    CurrencyDecimals first;
    CurrencyDecimals second;
    int quantity_decimals = 0;
    AccountCurrency current_year_currency = AccountCurrency::Unset;
    AccountCurrency previous_year_currency = AccountCurrency::Unset;
    AccountCurrency price_currency = AccountCurrency::Unset; ///< in which net prices are typed
    Amount exchange_rate = lire_per_euro;                    ///< units of the first currency in one of the second

    FiscalYear selected_year = FiscalYear::Current;
    DayRange current_year;
    DayRange previous_year;
    int vat_year = 0;
    bool has_monthly_vat = false;
    DayNumber last_closed_day; ///< the journal is final up to this day

    bool adds_markup_to_cost = false; ///< otherwise a markup is a margin on the selling price
    PriceRoundingFlags price_rounding = PriceRoundingFlags::None;
    AmountPair price_step;
    int postponement_day = 0; ///< the day of the month of a due date that left an excluded month
    DiscountTable find_discount = nullptr;

    // Charges, from the fixed codes
    std::array<ChargeBracket, 4> charge_brackets{};
    AmountPair bank_receipt_charge;
    AmountPair draft_charge;
    AmountPair direct_debit_charge;
    Percent stamp_per_thousand;
    std::array<BillBracket, 5> stamp_brackets{};

    /// Takes the charges of the company's fixed codes.
    void set_charges(const CompanyFixedData& fixed);

    AccountCurrency currency_of(FiscalYear year) const {
        return year == FiscalYear::Previous ? previous_year_currency : current_year_currency;
    }

    DayRange dates_of(FiscalYear year) const { return year == FiscalYear::Previous ? previous_year : current_year; }

    int decimals(AccountCurrency currency, Precision precision = Precision::Amounts) const {
        const CurrencyDecimals& counts = currency == AccountCurrency::Euro ? second : first;
        return precision == Precision::Prices ? counts.prices : counts.amounts;
    }

    /// What every operation whose name ends in `_cur` rounds to.
    int current_amount_decimals() const { return decimals(currency_of(selected_year)); }
};

inline Amount& half_of(AmountPair& pair, AccountCurrency currency) {
    return currency == AccountCurrency::Euro ? pair.second : pair.first;
}

inline const Amount& half_of(const AmountPair& pair, AccountCurrency currency) {
    return currency == AccountCurrency::Euro ? pair.second : pair.first;
}

/// The pair of what `compute(currency)` gives for each currency.
template <class Compute>
AmountPair in_both_currencies(const Compute& compute) {
    return {compute(AccountCurrency::Lire), compute(AccountCurrency::Euro)};
}
