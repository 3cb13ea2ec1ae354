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

    /// The customer or supplier; one with only its code when it has no record.
    ErrorOr<bool> party(const Text<6>& code, DBCFRecord& party) {
        if (const auto known = parties_.find(std::string(code.view())); known != parties_.end()) {
            party = known->second.record;
            return known->second.found;
        }
        if (parties_.size() >= kept_parties)
            parties_.clear();
        party = DBCFRecord{};
        const ErrorOr<RecordId> found = db::find(party, PartyKey::by_code, code);
        if (found.failed())
            return found.error();
        if (found.value() == 0) {
            party = DBCFRecord{};
            party.code = code;
        }
        parties_.emplace(std::string(code.view()), KnownParty{party, found.value() != 0});
        return found.value() != 0;
    }

    /// The article; one with only its code when it has no record.
    ErrorCode article(const Text<16>& code, DBMGRecord& article) {
        if (const auto known = articles_.find(std::string(code.view())); known != articles_.end()) {
            article = known->second;
            return ok;
        }
        if (articles_.size() >= kept_articles)
            articles_.clear();
        article = DBMGRecord{};
        const ErrorOr<RecordId> found = db::find(article, ArticleKey::by_code, code);
        if (found.failed())
            return found.error();
        if (found.value() == 0) {
            article = DBMGRecord{};
            article.code = code;
        }
        articles_.emplace(std::string(code.view()), article);
        return ok;
    }

private:
    struct KnownParty {
        DBCFRecord record;
        bool found = false;
    };

    static constexpr std::size_t kept_heads = 4096;
    static constexpr std::size_t kept_parties = 1024;
    static constexpr std::size_t kept_articles = 1024;
    std::unordered_map<std::int32_t, std::optional<Head>> heads_;
    std::unordered_map<std::string, KnownParty> parties_;
    std::unordered_map<std::string, DBMGRecord> articles_;
};
