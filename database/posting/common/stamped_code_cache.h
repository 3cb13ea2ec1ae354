// What a rule keeps of a table of codes from one request to the next: each record as it was at one change stamp of its
// store, so that a causal or a VAT code is read once while nobody changes its table.
#pragma once

#include "database/core/client.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace db {

/// A store as one company sees it, at one change stamp. The stamp moves with every change to the store, whoever
/// makes it; within a transaction, and in a check request, it is read from memory.
struct StoreStamp {
    int company = 0;
    std::uint32_t store = 0;
    std::uint32_t stamp = 0;

    friend bool operator==(const StoreStamp&, const StoreStamp&) = default;
};

/// The current stamp of the archive's store.
ErrorCode read_stamp(Session& session, FourCharCode archive, StoreStamp& stamp);

/// The records of one table by code, absent ones included, as they were at one stamp of its store. One lives in the
/// session for each record type (`Session::rule_cache`), for as long as the login.
///
///     std::optional<TBCCRecord> journal_causal(const Text<4>& code) {
///         return cached_code<TBCCRecord>(code.view(), [&] { return read_causal(code); });
///     }
template <class Record>
class StampedCodeCache {
public:
    /// The record kept for the code if the store is still at that stamp; else forgets all and answers nothing.
    const std::optional<Record>* find(const StoreStamp& stamp, std::string_view code) {
        if (stamp_ != stamp) {
            records_.clear();
            stamp_ = stamp;
        }
        const auto found = records_.find(code);
        return found == records_.end() ? nullptr : &found->second;
    }

    void keep(std::string_view code, const std::optional<Record>& record) {
        records_.emplace(std::string(code), record);
    }

private:
    std::optional<StoreStamp> stamp_;
    std::map<std::string, std::optional<Record>, std::less<>> records_;
};

/// The failure that has doomed the current transaction, or ok: what a read that found nothing may have met.
inline ErrorCode reads_status() {
    const std::shared_ptr<Session> session = current_session();
    return session ? session->storage.status() : ok;
}

/// The record with that code from the current session's cache of its table, read by `read` when it is not there. A
/// failed read is no absent record, and is not kept. Without a session, or a stamp, it just reads.
template <class Record, class Read>
std::optional<Record> cached_code(std::string_view code, const Read& read) {
    const std::shared_ptr<Session> session = current_session();
    StoreStamp stamp;
    if (!session || read_stamp(*session, Record::archive_code, stamp).failed())
        return read();
    StampedCodeCache<Record>& cache = session->rule_cache<StampedCodeCache<Record>>();
    if (const std::optional<Record>* kept = cache.find(stamp, code))
        return *kept;
    std::optional<Record> record = read();
    if (record || session->storage.status().succeeded())
        cache.keep(code, record);
    return record;
}

} // namespace db
