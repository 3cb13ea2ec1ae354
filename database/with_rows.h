// A master record together with its rows, typed and as plain bytes.
#pragma once

#include "framework/runtime/bytes.h"

#include <algorithm>
#include <cassert>

namespace db {

/// The row type of a record that has no rows.
struct NoRow {
    std::uint8_t unused = 0;
};

template <class Record>
struct RowTypeOf : std::type_identity<NoRow> {};

template <class Record>
requires requires { typename Record::Row; }
struct RowTypeOf<Record> : std::type_identity<typename Record::Row> {};

struct RecordBytes {
    ByteVector record;
    ByteVector rows; ///< one after another
};

template <class Record, class Row = typename RowTypeOf<Record>::type>
struct WithRows {
    Record record{};
    std::vector<Row> rows;

    static WithRows from_bytes(const RecordBytes& bytes) {
        assert(bytes.record.size() == sizeof(Record) && bytes.rows.size() % sizeof(Row) == 0);
        WithRows typed;
        std::ranges::copy(bytes.record, writable_bytes_of(typed.record).begin());
        typed.rows.resize(bytes.rows.size() / sizeof(Row));
        std::ranges::copy(bytes.rows, reinterpret_cast<std::uint8_t*>(typed.rows.data()));
        return typed;
    }

    RecordBytes to_bytes() const {
        const ByteView head = bytes_of(record);
        const auto* first_row = reinterpret_cast<const std::uint8_t*>(rows.data());
        return {{head.begin(), head.end()}, {first_row, first_row + rows.size() * sizeof(Row)}};
    }
};

} // namespace db
