// The small values that the database calls take and give.
#pragma once

#include "framework/runtime/stored.h"
#include "framework/runtime/text.h"

#include <string_view>

/// A master's id is its number, from 1, and never changes.
using RecordId = std::int32_t;

/// The two characters of a warehouse's code, the first in the high byte.
enum class Warehouse : std::uint16_t {
    Reference = 0 ///< the connection's reference warehouse, or the company's first one while none is set
};

constexpr Warehouse warehouse_from_code(std::string_view code) {
    const auto character = [&](std::size_t i) { return static_cast<std::uint8_t>(i < code.size() ? code[i] : ' '); };
    return static_cast<Warehouse>(character(0) << 8 | character(1));
}

/// The warehouse that a stored code names; a blank code names the reference one.
constexpr Warehouse warehouse_of(const Text<2>& code) {
    return code.is_blank() ? Warehouse::Reference : warehouse_from_code(code.view());
}

struct RecordSpec {
    Int32 id;
    Int32 position; ///< in the key that was searched, from 1; 0 for a row
};
static_assert(sizeof(RecordSpec) == 8);

/// What the activity journal records by itself. The events of procedures are four-character codes.
enum class JournalEvent : std::int32_t {
    RawInsert = 2,
    RawUpdate = 4,
    Insert = 8,
    Update = 10,
    Delete = 11,
    Login = 38,
    Logout = 39,
    RawDelete = 42
};

/// Where an inserted record's number comes from.
enum class NumberChoice : std::uint8_t {
    Next,
    Keep ///< for imports: a number other than 0 is kept, and raises the counter
};
