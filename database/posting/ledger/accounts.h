// The rules of the ledger's archives: customers, suppliers, the chart of accounts, banks, payees and the journal.
#pragma once

#include "database/posting/rules.h"
#include "database/request.h"

namespace db {

/// What a window's insert of a customer or supplier carries when automatic codes are on: the code it sends is only a
/// proposal, and the insert gives the next free number of the company's series. Imports send none and keep their codes.
RequestOptions automatic_party_code();

/// What the journal window's insert of a VAT or EU document carries: a purchase that calls for an integration entry
/// brings it, in the same request. Imports and procedures send none, and write their integrations themselves.
RequestOptions integration_entry_marking();

void add_party_rules(Rules& rules);
void add_chart_rules(Rules& rules);
void add_bank_rules(Rules& rules);
void add_payee_rules(Rules& rules);
void add_cost_movement_rules(Rules& rules);
/// The journal's shapes, checks, numbers and protocols; then what a stored entry moves in the other archives.
void add_journal_rules(Rules& rules);
void add_journal_postings(Rules& rules);
void add_integration_entries(Rules& rules);

} // namespace db
