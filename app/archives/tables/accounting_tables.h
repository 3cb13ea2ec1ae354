// The company's accounting tables: their form rules, the record parts that their forms show otherwise, and prints.
#pragma once

#include "app/archives/tables_handler.h"
#include "records/tables/tbpg.h"

/// How a payment term's form splits its stored calculation word: the kind (1 total in equal parts, 2 VAT and
/// taxable apart, 3 by the percentages), and for kind 2 where the VAT goes and how the taxable is divided.
struct PaymentCalculation {
    int kind = 1;
    int vat = 1;     ///< 1 on the first instalment, 2 halved on the first two
    int taxable = 1; ///< 1 equal, 2 equal from the second instalment, 3 by the percentages
};
InstalmentSplit pack_payment_calc_type(const PaymentCalculation& calculation);
PaymentCalculation unpack_payment_calc_type(InstalmentSplit split);

ErrorCode payment_terms_field_proc(FieldCall& call);
void register_payment_terms();

ErrorCode accounting_causals_field_proc(FieldCall& call);
void register_accounting_causals();

ErrorCode vat_registers_field_proc(FieldCall& call);
void register_vat_registers();

/// A fiscal year from start to end: refused when it ends before it starts or touches more than 24 calendar months.
/// A missing date passes.
ErrorCode check_fiscal_year_span(DayNumber start, DayNumber end);
ErrorCode companies_field_proc(FieldCall& call);
void register_companies();

ErrorCode account_groupings_field_proc(FieldCall& call);
ErrorCode asset_categories_field_proc(FieldCall& call);
ErrorCode withholding_rates_field_proc(FieldCall& call);
ErrorCode jobs_field_proc(FieldCall& call);
ErrorCode withholding_causals_field_proc(FieldCall& call);
ErrorCode cost_centres_field_proc(FieldCall& call);
void register_simple_accounting_tables();

ErrorCode cf_groups_field_proc(FieldCall& call);
ErrorCode cf_subgroups_field_proc(FieldCall& call);
void register_party_groups();

ErrorCode eec_groupings_field_proc(FieldCall& call);
void register_eec_groupings();

void register_accounting_prints();

/// Field procedures, record moves and print variants of these tables.
void register_accounting_tables();
