// The tables of VAT results and returns and the combined nomenclature: the calculations of a VAT return, the numbers
// that new returns and settlements take, and the field procedures of their forms.
#pragma once

#include "app/archives/tables_handler.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbdp.h"

#include <functional>

struct PeriodicVatReturnForm;
struct YearlyVatReturnForm;
struct VatSettlementForm;

/// The VAT payable less the VAT deducted, as a debit or a credit.
void settle_period_vat(const CompanyRules& rules, PeriodicVatReturnForm& model);
void settle_period_vat(const CompanyRules& rules, YearlyVatReturnForm& model);
/// The debit and credit of the period with the variations and what the earlier periods leave: the VAT due or the
/// credit of the period.
void settle_vat_due(const CompanyRules& rules, PeriodicVatReturnForm& model);
/// The VAT due less the special credits and the advance, plus the interest: what is to be paid, and the amount paid
/// proposed equal to it. Nothing when the result is negative.
void settle_vat_to_pay(const CompanyRules& rules, PeriodicVatReturnForm& model);

/// The last numbers of the company's status record, freshly read, plus one.
std::int32_t next_vat_model_number();
std::int32_t next_vat_settlement_number();

/// The credit available for offsetting other taxes less what is used of it.
void compute_residual_credit(const CompanyRules& rules, VatSettlementForm& settlement);

ErrorCode vat_model1_field_proc(FieldCall& call);
ErrorCode vat_model2_field_proc(FieldCall& call);
ErrorCode vat_settlements_field_proc(FieldCall& call);
ErrorCode vat_summaries_field_proc(FieldCall& call);
ErrorCode taxable_amounts_field_proc(FieldCall& call);
ErrorCode nc_chapters_field_proc(FieldCall& call);
ErrorCode nc_headings_field_proc(FieldCall& call);
ErrorCode nc_subheadings_field_proc(FieldCall& call);
ErrorCode nc_details_field_proc(FieldCall& call);

/// Prints the VAT return with that number as its kind asks: the periodic VAT settlements communication, or the yearly
/// VAT communication.
using VatModelPrint = std::function<void(std::int32_t number, VatReturnKind kind)>;
/// The print behind the button "Stampa" of the record window of the VAT returns, which stays dimmed without one.
void set_vat_model_print(VatModelPrint print);

/// The field procedures, record moves and declarations of each table.
void register_vat_returns();
void register_vat_settlements();
void register_vat_nomenclature();
void register_vat_summaries();
/// All of them.
void register_vat_tables();
