// The storing of a definitive VAT settlement: its record, its totals per register and rate, the purchases for resale
// of its period, the company's VAT balances and the collection rows of the cash-accounting items open for over a year,
// all in one transaction.
#pragma once

#include "app/fiscal/settlement/settlement_data.h"
#include "records/core/syst.h"
#include "records/tables/tblq.h"

/// What a settlement that reached the end of its print stores.
struct SettlementToStore {
    TBLQRecord record;
    const SettlementData* data = nullptr;
    SettlementFigures figures;
    /// The takings of each register, in the order of `data->registers`.
    Amount takings;
    Amount apportioned_vat;
    Amount credit_used_now;
    /// The company's marks when the run began: a store refuses once another workstation has moved them.
    DayNumber last_settlement_date;
    int vat_year = 0;
    /// Of the causal that the collection rows of the items open for over a year are posted with.
    Text<4> overdue_causal;
};

/// The settlement's record as the print shows it, not yet numbered.
TBLQRecord prepare_settlement_record(const CompanyRules& rules, const SystemStatus& status,
                                     const SettlementFigures& figures, const Text<30>& description, DayNumber first_day,
                                     DayNumber last_day);

/// Whether the settlement closes the VAT year: its last day is 31 December of the VAT year.
bool closes_vat_year(const SystemStatus& status, DayNumber last_day);

/// Stores the settlement whole, or nothing of it; the settlement's number. msg::settlement_changed_meanwhile when
/// another settlement was stored or the VAT year moved since the run began. The session's status block is read again
/// afterwards, whatever the result.
ErrorCode store_settlement(const CompanyRules& rules, const SettlementToStore& settlement);
