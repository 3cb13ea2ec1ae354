// What the simulator's subjects of coded archives share: how a step judges the books' answer, and how it finds what a
// killed writer left of its request.
#pragma once

#include "database/database.h"
#include "database/errors.h"
#include "database/scan.h"
#include "tests/database/simulator.h"

#include <functional>
#include <memory>

namespace simulator::replies {

using Outcome = std::function<std::optional<ErrorCode>()>;

inline std::optional<std::string> unexpected(const std::string& what, ErrorCode answer) {
    const std::string reason = last_error_text();
    return what + " answered " + std::to_string(answer.value()) + (reason.empty() ? "" : " (" + reason + ")");
}

/// Whether the answer is the one that the model expects: the refusal itself, or any success.
inline std::optional<std::string> answered_as(const std::string& what, ErrorCode expected, ErrorCode answer) {
    if (expected.failed())
        return answer == expected
                   ? std::nullopt
                   : unexpected(what + ", to be refused with " + std::to_string(expected.value()), answer);
    return answer.failed() ? unexpected(what, answer) : std::nullopt;
}

/// After a killed writer, for a request that the books refuse: they hold nothing of it.
inline Outcome nothing_stored() {
    return [] { return std::optional<ErrorCode>(); };
}

template <class Map>
auto random_key(Random& random, const Map& map) {
    return std::next(map.begin(), random.below(static_cast<int>(map.size())))->first;
}

/// The record whose text field holds the mark, 0 when there is none.
template <class Key, class Record, class Field>
RecordId marked(const Key& key, Field Record::*field, const std::string& mark) {
    db::Scan<Record> records(key);
    RecordId found = 0;
    for (const Record& record : records)
        if (record.*field == Field(mark))
            found = records.id();
    must(records.status());
    return found;
}

/// After a killed writer: the answer of an insert, the new record's id, if the books hold the mark.
template <class Key, class Record, class Field>
Outcome inserted_with(const Key& key, Field Record::*field, const std::string& mark) {
    return [key, field, mark]() -> std::optional<ErrorCode> {
        const RecordId id = marked(key, field, mark);
        return id != 0 ? std::optional<ErrorCode>(ErrorCode(static_cast<int>(id))) : std::nullopt;
    };
}

/// After a killed writer: the answer of a change of that record, if the books hold the mark in it.
template <class Record, class Field>
Outcome changed_to(RecordId id, Field Record::*field, const std::string& mark) {
    return [id, field, mark]() -> std::optional<ErrorCode> {
        Record stored;
        return db::read(stored, id).succeeded() && stored.*field == Field(mark)
                   ? std::optional<ErrorCode>(ErrorCode(static_cast<int>(id)))
                   : std::nullopt;
    };
}

template <class Record>
Outcome deleted(RecordId id) {
    return [id]() -> std::optional<ErrorCode> {
        Record stored;
        return db::read(stored, id) == ER_NO_KEY ? std::optional<ErrorCode>(ok) : std::nullopt;
    };
}

/// After a killed writer: what it left of a store of a new record (`id` 0) or of a change of one, which the mark in
/// the text field tells; nothing, for a store that the books refuse.
template <class Key, class Record, class Field>
Outcome stored_with(ErrorCode expected, RecordId id, const Key& key, Field Record::*field, const std::string& mark) {
    if (expected.failed())
        return nothing_stored();
    return id == 0 ? inserted_with(key, field, mark) : changed_to<Record>(id, field, mark);
}

/// Sends a new record (`id` 0) or a change of the record `id`.
template <class Record>
std::function<ErrorCode()> insert_or_update(std::shared_ptr<db::Request<Record>> sent, RecordId id) {
    return [sent, id] { return id == 0 ? sent->insert() : sent->update(id); };
}

/// Takes the answer to a store into the model, which holds `entry` under `key` once the books accept it.
template <class Map>
auto kept_as(std::string what, ErrorCode expected, Map& model, typename Map::key_type key,
             typename Map::mapped_type entry) {
    return [what = std::move(what), expected, &model, key, entry](ErrorCode answer) -> std::optional<std::string> {
        if (auto fault = answered_as(what, expected, answer); fault || expected.failed())
            return fault;
        model[key] = entry;
        return std::nullopt;
    };
}

/// Takes the answer to a store into the model of an archive that a status counter numbers: a new record (`id` 0) takes
/// the number after `last`, which moves on to it, and the model holds `entry` under its number.
template <class Map>
auto numbered_as(std::string what, ErrorCode expected, Map& model, RecordId id, std::int32_t& last,
                 typename Map::mapped_type entry) {
    return
        [what = std::move(what), expected, &model, id, &last, entry](ErrorCode answer) -> std::optional<std::string> {
            if (auto fault = answered_as(what, expected, answer); fault || expected.failed())
                return fault;
            if (id == 0) {
                if (answer.value() != last + 1)
                    return what + " took the number " + std::to_string(answer.value()) + ", not " +
                           std::to_string(last + 1);
                last = answer.value();
            }
            model[id != 0 ? id : answer.value()] = entry;
            return std::nullopt;
        };
}

/// The deletion of the record `id` (`what` names it), which the model takes by forgetting `key`; where the books are to
/// refuse it with `expected`, they keep the record.
template <class Record, class Map>
Step deletion(const std::string& what, RecordId id, Map& model, typename Map::key_type key, ErrorCode expected = ok) {
    return {
        "deletion of " + what,
        [id] { return db::remove<Record>(id); },
        [what = "a deletion of " + what, expected, &model, key](ErrorCode answer) -> std::optional<std::string> {
            if (auto fault = answered_as(what, expected, answer); fault || expected.failed())
                return fault;
            model.erase(key);
            return std::nullopt;
        },
        expected.failed() ? nothing_stored() : deleted<Record>(id),
    };
}

} // namespace simulator::replies
