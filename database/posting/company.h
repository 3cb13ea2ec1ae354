// The company's rules as the database holds them, for posting rules and whatever else has no login to ask.
#pragma once

#include "database/qrm.h"
#include "records/rules/company_rules.h"

namespace db {

/// Those of the current company.
ErrorCode load_company_rules(CompanyRules& rules, FiscalYear selected = FiscalYear::Current);

/// The last automatic number of customers and suppliers, or of articles: the company's own while it keeps that group
/// of archives apart, else the higher of its own and the one that all companies share.
ErrorCode last_given_number(int company, AutomaticCode which);

/// The DiscountTable of the current connection.
std::optional<DiscountText> find_discount(const Text<2>& code);

/// The rate in the table of currencies; none when it is missing or not positive.
std::optional<Amount> find_euro_rate();

} // namespace db
