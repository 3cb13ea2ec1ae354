// What the simulator's subjects of coded archives share: how a step judges the books' answer, and how it finds what a
// killed writer left of its request.
#pragma once

#include "database/database.h"
#include "database/errors.h"
#include "database/scan.h"
#include "tests/database/simulator.h"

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

} // namespace simulator::replies
