// "Riconciliazioni Contabili": each customer's and supplier's card balance against the sum of its open items'
// balances, every difference printed and, in a definitive run, posted so that the card agrees with its items.
#pragma once

#include "app/ledger/journal/procedure_entries.h"
#include "records/rules/company_rules.h"

#include <functional>
#include <string>
#include <vector>

struct CompanyFixedData;
struct SystemStatus;

struct Reconciliation {
    Text<6> code;
    Text<40> name;
    Amount items_balance; ///< a supplier's items count with the opposite sign of a customer's
    Amount card_balance;
    Amount difference; ///< card less items
};

/// What the walk could not read: the customer or supplier of an open item, which is then passed over.
struct UnreadParty {
    Text<6> code;
    std::int32_t item = 0;
    ErrorCode error = ok;
};

/// Walks the open items by customer and supplier and gives those whose card differs. A customer or supplier without
/// open items is never looked at. `step` hears each item read; false stops with ER_PRINT_CANCELLED.
ErrorCode collect_reconciliations(const CompanyRules& rules, const SystemStatus& status,
                                  std::vector<Reconciliation>& differences, std::vector<UnreadParty>& unread,
                                  const std::function<bool()>& step = {});

/// The adjusting accounts exist and their causals exist and handle no open items: msg::reconciliation_codes_missing.
ErrorCode check_reconciliation_codes(const CompanyFixedData& fixed);

struct ReconciliationEntry {
    DBPNRecord head;
    DBRNRow row;
};
/// The entry that moves a card by its difference; the sequence number is its document number.
ReconciliationEntry reconciliation_entry(const CompanyRules& rules, const CompanyFixedData& fixed,
                                         const Reconciliation& difference, DayNumber day, int sequence);

/// Posts every difference, all in one transaction: on any failure nothing is written; an entry refused goes to
/// `failure`.
ErrorCode write_reconciliation_entries(const CompanyRules& rules, const CompanyFixedData& fixed,
                                       const std::vector<Reconciliation>& differences, DayNumber day,
                                       ProcedureEntryFailure& failure);

/// The run as the procedure window starts it.
void reconcile_customer_balances(bool definitive, DayNumber day);
