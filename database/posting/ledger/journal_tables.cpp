/*
 * Serves the causal, VAT codes, fixed codes and company rules from copies held in memory, going
 * back to the stores when a copy is missing or out of date. Causals and VAT codes go through
 * `cached_code`, one code at a time. Fixed codes and company rules are kept whole in a cache on
 * the session, beside the store stamps they were read under, and a differing stamp makes the next
 * call reload them.
 */
#include "database/posting/ledger/journal_tables.h"

#include "database/core/client.h"
#include "database/database.h"
#include "database/posting/common/stamped_code_cache.h"
#include "database/posting/company.h"
#include "records/core/tbut.h"
#include "records/core/tbva.h"

#include <map>

namespace db {
namespace {

/// The company's fixed codes and rules, each as it was at the stamps of the stores it follows.
struct JournalGroundCache {
    // Empty until a first read succeeds, and an empty optional equals no stamp, so the first call
    // loads.
    std::optional<StoreStamp> fixed_stamp;
    CompanyFixedData fixed;
    /// The company's rules follow the status block, the company, its fixed codes and the currencies.
    std::optional<std::array<StoreStamp, 4>> rules_stamps;
    CompanyRules rules;
};

std::optional<TBCCRecord> read_causal(const Text<4>& code) {
    TBCCRecord causal;
    // An id of 0 means no record was obtained, so the blank `causal` is not passed off as a real
    // one.
    if (value_or_reported(find(causal, AccountingCausalKey::by_code, code)) == 0)
        return std::nullopt;
    return causal;
}

std::optional<TBAIRecord> read_vat_code(const Text<4>& code) {
    TBAIRecord vat_code;
    if (value_or_reported(find(vat_code, VatCodeKey::by_code, code)) == 0)
        return std::nullopt;
    return vat_code;
}

} // namespace

std::optional<TBCCRecord> journal_causal(const Text<4>& code) {
    if (code.is_blank())
        return std::nullopt;
    return cached_code<TBCCRecord>(code.view(), [&] { return read_causal(code); });
}

std::optional<TBAIRecord> journal_vat_code(const Text<4>& code) {
    if (code.is_blank())
        return std::nullopt;
    return cached_code<TBAIRecord>(code.view(), [&] { return read_vat_code(code); });
}

ErrorCode journal_fixed_codes(CompanyFixedData& codes) {
    const std::shared_ptr<Session> session = current_session();
    StoreStamp stamp;
    // With no session to hold the cache, or no stamp to judge it by, the codes are read directly
    // and the cache stays untouched.
    if (!session || read_stamp(*session, CompanyFixedData::archive_code, stamp).failed())
        return read(codes, current_company());
    JournalGroundCache& cache = session->rule_cache<JournalGroundCache>();
    if (cache.fixed_stamp != stamp) {
        TRY(read(cache.fixed, current_company()));
        // Set only after the read succeeds, so a failed one is tried again. The stamp was taken
        // before the read: a write landing between the two costs one more reload, while the
        // reverse order could keep old codes under a new stamp.
        cache.fixed_stamp = stamp;
    }
    codes = cache.fixed;
    return ok;
}

ErrorCode journal_company_rules(CompanyRules& rules) {
    const std::shared_ptr<Session> session = current_session();
    std::array<StoreStamp, 4> stamps;
    const FourCharCode archives[] = {SystemStatus::archive_code, TBUTRecord::archive_code,
                                     CompanyFixedData::archive_code, TBVARecord::archive_code};
    for (std::size_t i = 0; i < stamps.size(); ++i)
        if (!session || read_stamp(*session, archives[i], stamps[i]).failed())
            return load_company_rules(rules);
    JournalGroundCache& cache = session->rule_cache<JournalGroundCache>();
    // The arrays compare element by element, so one changed store out of the four reloads the
    // rules.
    if (cache.rules_stamps != stamps) {
        TRY(load_company_rules(cache.rules));
        cache.rules_stamps = stamps;
    }
    rules = cache.rules;
    return ok;
}

} // namespace db
