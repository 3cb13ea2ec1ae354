// The yearly VAT communication: the VAT registrations of a period added up over every register into a new record of
// the VAT returns, and the writers that the fiscal declarations share with it.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "records/core/tbut.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbai.h"
#include "records/tables/tbdp.h"
#include "records/tables/tbrv.h"

#include <functional>
#include <span>

struct CompanyRules;
struct VatCommunicationPeriodForm;

/// The ten totals of the communication, in the company's currency of the working year.
struct VatCommunicationTotals {
    Amount sales;
    Amount non_taxable_sales;
    Amount exempt_sales;
    Amount eu_sales;
    Amount purchases;
    Amount non_taxable_purchases;
    Amount exempt_purchases;
    Amount eu_purchases;
    Amount vat_payable;
    Amount vat_deducted;
};

/// The causals whose sales rows only integrate a purchase: the EU sale that makes up an EU purchase, and the reverse
/// charge and self-invoice integrations.
struct IntegrationCausals {
    Text<4> eu_sale;
    Text<4> reverse_charge;
    Text<4> self_invoice;

    static IntegrationCausals of(const CompanyFixedData& fixed) {
        return {fixed.eu_sale_causal, fixed.reverse_charge_causal, fixed.self_invoice_causal};
    }
};

/// Adds one stored row of an entry of the register. Only the rows that carry VAT and count in the VAT totals are
/// added; `code` is the row's VAT code, none when it is missing (the row then counts only as taxable).
ErrorCode add_vat_communication_row(const DBPNRecord& entry, const DBRNRow& row, const TBAIRecord* code,
                                    bool purchases_register, const IntegrationCausals& causals,
                                    VatCommunicationTotals& totals);

/// Every register's entries registered from `from` through `to`, and the deferred VAT that falls due meanwhile. `step`
/// hears each entry read.
ErrorCode add_up_vat_communication(const CompanyRules& rules, const IntegrationCausals& causals, DayNumber from,
                                   DayNumber to, VatCommunicationTotals& totals,
                                   const std::function<void()>& step = {});

/// The new VAT return of the communication: the company's data, the year and the totals in whole units.
TBDPRecord vat_communication_record(const TBUTRecord& company, int vat_year, VatCommunicationTotals totals);

/// Checks and inserts a VAT return through its archive's rules; a failure is also logged on the server. The number
/// that the return took goes into `number` when one is given.
ErrorCode write_vat_model_record(const TBDPRecord& record, std::int32_t* number = nullptr);

/// Writes the number right-aligned in the blank-filled field, rounded to whole units first when asked; a text longer
/// than the field keeps its first characters, which the caller must check. Nothing is terminated.
void put_decimal_right_aligned(std::span<char> field, DecimalView value, bool round_to_units);

/// "Accetta" of the window: adds up the period, writes the return and says so.
void run_vat_communication(const VatCommunicationPeriodForm& options);

void register_vat_communication();
