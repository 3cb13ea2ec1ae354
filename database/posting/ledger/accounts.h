// What the requests of the ledger's archives carry for their rules. The rules themselves are added by the functions
// that the archives' declarations name (`rules=`).
#pragma once

#include "database/posting/rules.h"
#include "database/request.h"
#include "records/core/tbxf.h"

namespace db {

/// What a window's insert of a customer or supplier carries when automatic codes are on: the code it sends is only a
/// proposal, and the insert gives the next free number of the company's series. Imports send none and keep their codes.
RequestOptions automatic_party_code();

/// What the journal window's insert of a VAT or EU document carries: a purchase that calls for an integration entry
/// brings it, in the same request. Imports and procedures send none, and write their integrations themselves.
RequestOptions integration_entry_marking();

/// A control account holds the sums of its customers' or suppliers' figures. While it holds some, another account in
/// its place would leave them behind, and an account with figures of its own would add them to theirs: the fixed
/// codes keep it until the customers or suppliers have moved to another one.
ErrorCode check_control_account_changes(const CompanyFixedData& stored, const CompanyFixedData& changed);

} // namespace db
