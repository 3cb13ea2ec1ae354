/*
 * Works out the journal's row figures from the arguments alone, keeping nothing between calls. The
 * row forms call these functions as fields are committed, then write the results back and refresh
 * the totals themselves.
 */
#include "app/ledger/journal/journal_row_figures.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "resources/ledger/journal.h"

bool is_unused_side(const Text<10>& account) { return account.trimmed() == unused_side_code; }

RowVat propose_row_vat(const CompanyRules& rules, const Amount& typed, const Percent& rate, bool gross) {
    if (!gross)
        return {typed, calc_rounded_percent_cur(rules, rate, typed)};
    const Amount vat = calc_included_percent(rules, rate, typed, AccountCurrency::Euro);
    // The taxable is what remains after the VAT, so both add up to the typed amount: 122.00 at 22%
    // gives 22.00 and 100.00.
    return {diff_amounts(rules, typed, vat), vat};
}

std::optional<Amount> balancing_credit(const Amount& imbalance, const Amount& credit, const Text<10>& credit_account) {
    // A blank side is stored as "#": neither takes an amount.
    if (imbalance.is_zero() || !credit.is_zero() || credit_account.is_blank() || is_unused_side(credit_account))
        return std::nullopt;
    // The sign is kept: a negative imbalance becomes a negative credit.
    return imbalance;
}

// A zero control total counts as not typed and never warns.
ErrorCode check_control_total(const Amount& control, const Amount& total) {
    return !control.is_zero() && control != total ? msg::control_total_differs : ok;
}

DayNumber clamped_document_date(DayNumber registration, DayNumber document) {
    return document > registration ? registration : document;
}

int row_form_columns(EntryType type) {
    switch (type) {
        case EntryType::General: return 7;
        case EntryType::VatDocument: return 6;
        case EntryType::EuDocument: return 7;
        case EntryType::Takings: return 5;
        case EntryType::DailyTakings: return 0;
    }
    return 0;
}

RowPlace row_place(int field_number, int columns) {
    // Daily takings have 0 columns, which would divide by zero below; column 0 marks no field.
    if (field_number < 1 || columns < 1)
        return {};
    // With 7 columns, field 9 lies in row 1, column 2.
    return {(field_number - 1) / columns, (field_number - 1) % columns + 1};
}

// Pages count from 0: row 4 of page 2 shows 205.
int shown_row_number(int row, int page) { return row + 1 + 100 * page; }

Amount summary_balance(const CompanyRules& rules, const Amount& balance, const ProgressiveTotals* previous) {
    if (!previous)
        return balance;
    return sum_amounts(rules, balance, diff_amounts(rules, previous->debit, previous->credit));
}
