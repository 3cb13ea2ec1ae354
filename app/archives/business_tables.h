// The business rules of records/rules/ for the session's company, with the tables they need read from the database.
// A missing table record gives the rule's neutral answer.
#pragma once

#include "records/core/syst.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/instalments.h"
#include "records/rules/posting_dates.h"
#include "records/tables/tbpg.h"

// Causals and VAT

/// The causal of that code; none for a blank code or one that is missing.
std::optional<TBCCRecord> find_tbcc(const Text<4>& code);
/// The causal's type; none when it is missing.
std::optional<CausalType> get_tbcc(const Text<4>& code, TBCCRecord* record = nullptr);
/// A VAT registration may not go before the last protocol of the causal's register.
ErrorCode check_tbcc_register_date(DayNumber day, const Text<4>& causal);
/// 0 when the causal is missing.
int get_tbcm_kind(const Text<4>& code, TBCMRecord* record = nullptr);
/// Zero when the code is missing.
Percent get_vat_rate(const Text<4>& code);
Amount calc_vat_amount(const Text<4>& code, const Amount& vat);

TaxedFee calc_withholding_by_tbqc(const Text<4>& causal, const AmountPair& fee, TBQCRecord* record = nullptr);
AmountPair calc_withholding_by_tbqa(const Text<4>& rate, const AmountPair& base);
Withholding calc_withholding_by_tbqc_rate(const Text<4>& causal, const Percent& share, const AmountPair& fee);

// Dates

/// -1, 0 or 1 against the clock's day.
int compare_with_today(DayNumber day);
FiscalYearClass get_fiscal_year_class(DayNumber day);
/// With the last closed day and the years as the database holds them now.
ErrorCode check_posting_date(DayNumber day, YearEnd end);
ErrorCode check_date_in_fiscal_year(DayNumber day);
/// As the database holds them now. A failure is noted in the error log and leaves `dates` alone.
ErrorCode get_fiscal_year_dates(DayRange& dates, FiscalYear year);

// Payment terms

ErrorCode get_tbpg(const Text<8>& code, TBPGRecord& term);
/// Direct debits only for customers that allow them.
ErrorCode check_tbpg_for_dbcf(const Text<8>& term, const Text<6>& customer);

// Accounts

/// 1 to 10 when the code is one of the control accounts of the fixed codes as the database holds them; else 0.
int find_fixed_account(const Text<10>& code);
ErrorCode check_free_subaccount(const Text<10>& code);
/// Of the group that holds the account; none when its card is missing.
std::optional<AccountNature> get_dbsk_field78(const Text<10>& code);
std::optional<PostingSide> get_dbsk_field80(const Text<10>& code);
/// Whether the fixed codes name the accounts that journal entries need; false when one is missing.
bool check_required_accounts();
/// The same for fiscal documents, when the company's accounts are kept with its documents.
bool check_document_accounts();
/// The number after the last of that kind that the company has given, read afresh from the database; it is not
/// taken.
std::int32_t next_status_number(Stored<std::int32_t> SystemStatus::*last);
/// The next stock movement's number, and the next Intrastat record's; neither is taken.
std::int32_t get_next_systatus_number();
std::int32_t next_intrastat_number();
/// The payment term of a customer or supplier; none when the record is missing.
std::optional<Text<8>> get_cf_field(const Text<6>& party, DBCFRecord* record = nullptr);
/// As records/rules/account_codes.h with no description given: a customer with a category reads them both.
std::optional<std::string> compose_selection_description(std::size_t length, const Text<6>& customer,
                                                         const Text<6>& category, const Text<16>& article);
