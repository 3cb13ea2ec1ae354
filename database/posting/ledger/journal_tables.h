// The tables that posting a journal entry reads: its causal, the VAT codes of its rows, the company's fixed codes and
// rules. Every rule of the journal reads them here, so that they are read once per write and not scanned.
#pragma once

#include "database/errors.h"
#include "records/core/tbxf.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbrv.h"

#include <optional>

namespace db {

/// None when the code is blank or not in its table.
std::optional<TBCCRecord> journal_causal(const Text<4>& code);
std::optional<TBAIRecord> journal_vat_code(const Text<4>& code);
/// A failed read is an error, never an empty set of codes.
ErrorCode journal_fixed_codes(CompanyFixedData& codes);
ErrorCode journal_company_rules(CompanyRules& rules);

} // namespace db
