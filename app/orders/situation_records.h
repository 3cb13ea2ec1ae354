// The records that a situation of the orders reads for its rows, each read from the database once: the order heads,
// the parties and the articles.
#pragma once

#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

/// The records a print reads for its rows, each read from the database once: the rows of one order and one article
/// come in runs, but the orders of one party's articles, or the parties of one article, come back again and again.
template <class Head>
class SituationRecords {
public:
    /// The head of the order, or null when it cannot be read (deleted meanwhile).
    ErrorOr<const Head*> head(std::int32_t number) {
        if (const auto known = heads_.find(number); known != heads_.end())
            return known->second ? &*known->second : nullptr;
        if (heads_.size() >= kept_heads)
            heads_.clear();
        Head head{};
        const ErrorOr<RecordId> found = db::find(head, Head::Key::by_number, Int32(number));
        if (found.failed())
            return found.error();
        std::optional<Head>& kept = heads_[number];
        if (found.value() != 0)
            kept = head;
        return kept ? &*kept : nullptr;
    }

    /// The customer or supplier; one with only its code when it has no record. Whether it has one.
    ErrorOr<bool> party(const Text<6>& code, DBCFRecord& party) {
        return coded(parties_, kept_parties, PartyKey::by_code, code, party);
    }

    /// The article; one with only its code when it has no record.
    ErrorCode article(const Text<16>& code, DBMGRecord& article) {
        return coded(articles_, kept_articles, ArticleKey::by_code, code, article).error();
    }

private:
    template <class Record>
    struct Known {
        Record record;
        bool found = false;
    };
    template <class Record>
    using KnownByCode = std::unordered_map<std::string, Known<Record>>;

    /// The record of the code as `kept` holds it, else as read and then kept; one with only its code when it has
    /// none. Whether it has one.
    template <class Record, class Key, std::size_t N>
    static ErrorOr<bool> coded(KnownByCode<Record>& kept, std::size_t most, Key key, const Text<N>& code,
                               Record& record) {
        std::string text(code.view());
        if (const auto known = kept.find(text); known != kept.end()) {
            record = known->second.record;
            return known->second.found;
        }
        if (kept.size() >= most)
            kept.clear();
        record = Record{};
        const ErrorOr<RecordId> found = db::find(record, key, code);
        if (found.failed())
            return found.error();
        if (found.value() == 0) {
            record = Record{};
            record.code = code;
        }
        kept.emplace(std::move(text), Known<Record>{record, found.value() != 0});
        return found.value() != 0;
    }

    static constexpr std::size_t kept_heads = 4096;
    static constexpr std::size_t kept_parties = 1024;
    static constexpr std::size_t kept_articles = 1024;
    std::unordered_map<std::int32_t, std::optional<Head>> heads_;
    KnownByCode<DBCFRecord> parties_;
    KnownByCode<DBMGRecord> articles_;
};
