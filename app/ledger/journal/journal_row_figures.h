// The figures that the journal's head and row forms work out while an entry is typed: a row's VAT, the amount that
// balances a general entry, the control total, the document date that may not pass the registration date, the place
// of a field in a row form, the VAT that a document's instalments share out and the balance of an account summary.
// None of them reads the database or a window.
#pragma once

#include "records/ledger/balances.h"
#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcc.h"

#include <optional>

/// The account that stands for a side of a row that is not used; that side holds no amount.
inline constexpr std::string_view unused_side_code = "#";
bool is_unused_side(const Text<10>& account);

struct RowVat {
    Amount taxable;
    Amount vat;
};
/// The VAT of a VAT document's row at its code's rate. With `gross` the typed amount includes the VAT, which is split
/// off at the second currency's decimals and leaves the taxable; otherwise the VAT is added to the typed taxable,
/// rounded in the selected year's currency.
RowVat propose_row_vat(const CompanyRules& rules, const Amount& typed, const Percent& rate, bool gross);

/// The credit amount that a general row takes once its debit amount is typed: the entry's imbalance, while the entry
/// does not balance, the row's credit amount is zero and its credit side names an account. None otherwise.
std::optional<Amount> balancing_credit(const Amount& imbalance, const Amount& credit, const Text<10>& credit_account);

/// The warning msg::control_total_differs when a control total was typed and the entry's total is another one.
ErrorCode check_control_total(const Amount& control, const Amount& total);

/// A document is not dated after its registration: a later document date comes back to the registration date.
DayNumber clamped_document_date(DayNumber registration, DayNumber document);

/// Where a field of a row form lies: its row from 0 and its column from 1.
struct RowPlace {
    int row = 0;
    int column = 0;

    friend bool operator==(const RowPlace&, const RowPlace&) = default;
};
/// The fields of one row of the type's row form; 0 for the daily takings, which have no rows.
int row_form_columns(EntryType type);
/// Of the field numbered from 1 across the rows.
RowPlace row_place(int field_number, int columns);
/// The row number that the head shows: from 1, counted across the pages of 100 rows.
int shown_row_number(int row, int page);

/// The balance that an account summary shows: the year's balance and, when given, what the previous year left
/// (its debit less its credit).
Amount summary_balance(const CompanyRules& rules, const Amount& balance, const ProgressiveTotals* previous);
