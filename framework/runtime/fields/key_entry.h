// The shape in which indexes take and return a key, and the orders in which they keep keys.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/stored.h"

#include <optional>
#include <string>

/// Any other number orders as Bytes.
enum class KeyType : std::uint8_t {
    Bytes = 0,
    SignAndMagnitude = 1, ///< Keys with the top bit set follow the others, in descending order.
    Unsigned = 2,         ///< As Bytes.
    TextIgnoringCase = 3,
    CountedText = 4, ///< A length byte, then the characters.
    CountedTextIgnoringCase = 5,
    Decimal = 6,       ///< As SignAndMagnitude.
    Document = 7,      ///< A code of 6 characters, a year of 2, a number of 10.
    LeadingNumber = 8, ///< By the digits it starts with; what follows them does not count.
};

/// What must be known of an index to build and compare its keys.
struct KeyShape {
    static constexpr std::size_t longest_text = 99;
    static constexpr std::size_t no_data = 255;

    KeyType type = KeyType::Bytes;
    std::size_t key_length = 0; ///< For a counted text, 0 means longest_text.
    std::size_t data_length = 0;

    constexpr bool is_counted() const {
        return type == KeyType::CountedText || type == KeyType::CountedTextIgnoringCase;
    }
    constexpr std::size_t max_key_length() const { return is_counted() && key_length == 0 ? longest_text : key_length; }
    constexpr std::size_t data_size() const { return data_length == no_data ? 0 : data_length; }
};

struct FIKeyEntry {
    static constexpr std::size_t head_size = 12;

    UInt32 link; ///< The index's own.
    Int32 record_id;
    Int32 aux;                            ///< The position from 1, where the index counts its entries; else 0.
    std::array<std::uint8_t, 100> body{}; ///< The key, then the entry's data.
};

static_assert(sizeof(FIKeyEntry) == 112 && alignof(FIKeyEntry) == 1);

/// Returns the entry's size without data, or ER_RANGE for a key that no entry can hold. A counted text loses its
/// trailing blanks; a fixed key that is too short is filled with blanks if it is a text, else with zeros. With no key,
/// only the record id is set.
ErrorCode FIKeyBuild(const KeyShape& shape, FIKeyEntry& entry, std::optional<ByteView> key, std::int32_t record_id);

/// Returns the size with data.
ErrorCode FIKeyBuildWithData(const KeyShape& shape, FIKeyEntry& entry, std::optional<ByteView> key,
                             std::int32_t record_id, std::optional<ByteView> data);

/// The key without a length byte. Like the data, it is a view into the entry.
std::string_view FIKeyGetText(const KeyShape& shape, const FIKeyEntry& entry);
ByteView FIKeyGetData(const KeyShape& shape, const FIKeyEntry& entry);

constexpr std::int32_t FIKeyGetRecID(const FIKeyEntry& entry) { return entry.record_id; }
constexpr std::int32_t FIKeyGetAux(const FIKeyEntry& entry) { return entry.aux; }

/// Negative when `sought` comes before `key`, zero when they are equal. Both start as an entry's body does, and may run
/// on beyond the key.
int compare_keys(const KeyShape& shape, ByteView sought, ByteView key);
