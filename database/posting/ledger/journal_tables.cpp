#include "database/posting/ledger/journal_tables.h"

#include "database/core/client.h"
#include "database/database.h"
#include "database/posting/company.h"
#include "records/core/tbut.h"
#include "records/core/tbva.h"

#include <map>

namespace db {
namespace {

/// A store's change stamp moves with every change to it, whoever makes it. Within a transaction it is read from
/// memory, so that checking it before each use costs no read of the engine.
struct StoreStamp {
    int company = 0;
    std::uint32_t store = 0;
    std::uint32_t stamp = 0;

    friend bool operator==(const StoreStamp&, const StoreStamp&) = default;
};

ErrorCode read_stamp(Session& session, FourCharCode archive, StoreStamp& stamp) {
    Store store;
    TRY(session.open_store(archive, store));
    StoreState state;
    TRY(store.read_state(state));
    stamp = {session.company, store.id().number(), state.stamp.get()};
    return ok;
}

/// Records of one table by code, absent ones included, as they were at one stamp.
template <class Record>
struct CodeCache {
    std::optional<StoreStamp> stamp;
    std::map<std::string, std::optional<Record>, std::less<>> records;
};

struct JournalTablesCache {
    CodeCache<TBCCRecord> causals;
    CodeCache<TBAIRecord> vat_codes;
    std::optional<StoreStamp> fixed_stamp;
    CompanyFixedData fixed;
    /// The company's rules follow the status block, the company, its fixed codes and the currencies.
    std::optional<std::array<StoreStamp, 4>> rules_stamps;
    CompanyRules rules;
};

JournalTablesCache& cache_of(Session& session) {
    std::shared_ptr<void>& slot = session.rule_caches["journal tables"];
    if (!slot)
        slot = std::make_shared<JournalTablesCache>();
    return *static_cast<JournalTablesCache*>(slot.get());
}

template <class Record, class Read>
std::optional<Record> cached_code(FourCharCode archive, CodeCache<Record> JournalTablesCache::*member,
                                  std::string_view code, const Read& read_record) {
    const std::shared_ptr<Session> session = current_session();
    StoreStamp stamp;
    if (!session || read_stamp(*session, archive, stamp).failed())
        return read_record();
    CodeCache<Record>& cache = cache_of(*session).*member;
    if (cache.stamp != stamp) {
        cache.records.clear();
        cache.stamp = stamp;
    }
    if (const auto found = cache.records.find(code); found != cache.records.end())
        return found->second;
    std::optional<Record> record = read_record();
    // A failed read is no absent record, and is not kept.
    if (record || session->storage.status().succeeded())
        cache.records.emplace(std::string(code), record);
    return record;
}

std::optional<TBCCRecord> read_causal(const Text<4>& code) {
    TBCCRecord causal;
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
    return cached_code(TBCCRecord::archive_code, &JournalTablesCache::causals, code.view(),
                       [&] { return read_causal(code); });
}

std::optional<TBAIRecord> journal_vat_code(const Text<4>& code) {
    if (code.is_blank())
        return std::nullopt;
    return cached_code(TBAIRecord::archive_code, &JournalTablesCache::vat_codes, code.view(),
                       [&] { return read_vat_code(code); });
}

ErrorCode journal_fixed_codes(CompanyFixedData& codes) {
    const std::shared_ptr<Session> session = current_session();
    StoreStamp stamp;
    if (!session || read_stamp(*session, CompanyFixedData::archive_code, stamp).failed())
        return read(codes, current_company());
    JournalTablesCache& cache = cache_of(*session);
    if (cache.fixed_stamp != stamp) {
        TRY(read(cache.fixed, current_company()));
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
    JournalTablesCache& cache = cache_of(*session);
    if (cache.rules_stamps != stamps) {
        TRY(load_company_rules(cache.rules));
        cache.rules_stamps = stamps;
    }
    rules = cache.rules;
    return ok;
}

} // namespace db
