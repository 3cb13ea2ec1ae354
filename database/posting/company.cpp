/*
 * Gathers a company's rules from its status, company and fixed-data records, together with the
 * discount and currency lookups they use. A failed record read ends the loading, while a missing
 * euro rate only falls back to a constant.
 */
#include "database/posting/company.h"

#include "database/database.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/core/tbva.h"
#include "records/tables/tbsc.h"

namespace db {

ErrorCode last_given_number(int company, AutomaticCode which) {
    const bool is_party = which == AutomaticCode::Customers;
    SystemStatus status;
    TRY(read(status, company));
    const std::int32_t own = (is_party ? status.last_party_number : status.last_article_number).get();
    if (has(status.separation, is_party ? SeparationFlags::Customers : SeparationFlags::Articles))
        return own;
    CommonData common;
    const ErrorCode found = read(common, 1);
    // Without a common record there is no shared number to compare, so the company's own stands;
    // other failures are returned.
    if (found == ER_NO_KEY)
        return own;
    TRY(found);
    // An own number of 120 and a shared one of 150 give 150.
    return std::max((is_party ? common.last_party_number : common.last_article_number).get(), own);
}

ErrorCode load_company_rules(CompanyRules& rules, FiscalYear selected) {
    SystemStatus status;
    TRY(read(status, current_company()));
    TBUTRecord company;
    TRY(read(company, current_company()));
    CompanyFixedData fixed;
    TRY(read(fixed, current_company()));
    // Assigned only after all three reads succeed, so a failure leaves the caller's rules
    // untouched.
    rules = CompanyRules(status, company, selected);
    rules.set_charges(fixed);
    rules.exchange_rate = find_euro_rate().value_or(lire_per_euro);
    rules.find_discount = find_discount;
    return ok;
}

std::optional<DiscountText> find_discount(const Text<2>& code) {
    TBSCRecord discount;
    if (value_or_reported(find(discount, DiscountKey::by_code, code)) == 0)
        return std::nullopt;
    return discount.expression;
}

std::optional<Amount> find_euro_rate() {
    TBVARecord euro;
    // A zero or negative rate counts as missing, so load_company_rules uses lire_per_euro instead.
    if (value_or_reported(find(euro, CurrencyKey::by_code, "EU")) == 0 || !euro.lire_per_unit.is_positive())
        return std::nullopt;
    return euro.lire_per_unit;
}

} // namespace db
