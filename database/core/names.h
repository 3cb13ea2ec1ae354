// How records, key entries and facts are named in the engine's three tables. This is the stored format.
#pragma once

#include "database/engine/engine.h"
#include "database/types.h"
#include "records/stored_types.h"

#include <cassert>

namespace db {

inline constexpr int storage_format = 1;

inline constexpr int company_bits = 10;
inline constexpr int id_bits = 32;
inline constexpr int last_company = 999;
inline constexpr int last_archive_number = (1 << (ref_bits - id_bits - company_bits)) - 1;

/// The owner of a store that all companies share.
inline constexpr int shared_owner = 0;

/// An archive's records for one company, or for all.
struct StoreId {
    int archive; ///< the number that the database gave it
    int owner;

    static StoreId of(Ref ref) {
        return {static_cast<int>(ref >> (id_bits + company_bits)),
                static_cast<int>(ref >> id_bits) & ((1 << company_bits) - 1)};
    }

    std::uint32_t number() const { return static_cast<std::uint32_t>(archive << company_bits | owner); }
    Ref ref(RecordId id) const { return Ref{number()} << id_bits | static_cast<std::uint32_t>(id); }
    Ref end_ref() const { return Ref{number() + 1} << id_bits; }
};

inline RecordId id_of(Ref ref) { return static_cast<RecordId>(ref); }

/// Appends the low `size` bytes, the highest first, so that names sort as the numbers do.
inline void append_number(std::string& name, std::uint32_t number, int size) {
    while (size-- > 0)
        name += static_cast<char>(number >> 8 * size);
}

inline std::uint32_t number_in(std::string_view bytes) {
    std::uint32_t number = 0;
    for (const std::uint8_t byte : bytes)
        number = number << 8 | byte;
    return number;
}

/// An entry is this, the encoded key, the record's id and the filing.
inline std::string key_prefix(StoreId store, int key_number) {
    std::string prefix;
    append_number(prefix, store.number(), 4);
    append_number(prefix, key_number, 1);
    return prefix;
}

/// A fact's name is its kind and the numbers listed here.
enum class Fact : char {
    Format = 'F',
    Layout = 'A',        ///< archive code
    KeyDefinition = 'K', ///< archive number, key number
    StoreState = 'S',    ///< store
    RangeNode = 'R',     ///< store, key number, node
    Part = 'P',          ///< store, id, company, and for a warehouse's part the warehouse
    Notes = 'N',         ///< store, id
    Password = 'W',      ///< user
    UserNames = 'U',
    CommonFlags = 'C'
};

inline std::string fact_name(Fact kind, std::initializer_list<std::uint32_t> numbers = {}) {
    std::string name(1, static_cast<char>(kind));
    for (const std::uint32_t number : numbers)
        append_number(name, number, 4);
    return name;
}

inline bool is_warehouse_part(std::string_view name) {
    return name.size() == fact_name(Fact::Part, {0, 0, 0, 0}).size();
}

inline std::uint32_t fact_number(std::string_view name, std::size_t index) {
    return number_in(name.substr(1 + 4 * index, 4));
}

/// As record_in, for a value that is to be changed in place.
template <PlainBytes T>
T& view_as(ByteSpan bytes, std::size_t offset = 0) {
    static_assert(alignof(T) == 1);
    assert(offset + sizeof(T) <= bytes.size());
    return *reinterpret_cast<T*>(bytes.data() + offset);
}

inline ByteVector copy_of(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

} // namespace db
