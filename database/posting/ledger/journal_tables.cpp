#include "database/posting/ledger/journal_tables.h"

#include "database/database.h"
#include "database/posting/company.h"

namespace db {

std::optional<TBCCRecord> journal_causal(const Text<4>& code) {
    TBCCRecord causal;
    if (code.is_blank() || find(causal, AccountingCausalKey::by_code, code).failed())
        return std::nullopt;
    return causal;
}

std::optional<TBAIRecord> journal_vat_code(const Text<4>& code) {
    TBAIRecord vat_code;
    if (code.is_blank() || find(vat_code, VatCodeKey::by_code, code).failed())
        return std::nullopt;
    return vat_code;
}

ErrorCode journal_fixed_codes(CompanyFixedData& codes) { return read(codes, current_company()); }

ErrorCode journal_company_rules(CompanyRules& rules) { return load_company_rules(rules); }

} // namespace db
