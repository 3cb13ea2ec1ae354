// How resources, tree nodes and list items are named.
#pragma once

#include "framework/runtime/four_char_code.h"

/// A number or a four-character code, which share one range.
class ResourceId {
public:
    constexpr ResourceId() = default;
    constexpr ResourceId(std::int32_t number) : value_(number) {}
    constexpr ResourceId(FourCharCode code) : value_(static_cast<std::int32_t>(code)) {}

    constexpr std::int32_t value() const { return value_; }
    constexpr FourCharCode code() const { return static_cast<FourCharCode>(value_); }
    constexpr bool is_code() const { return code_value(code()) >= first_code; }

    friend constexpr bool operator==(ResourceId, ResourceId) = default;

private:
    static constexpr std::uint32_t first_code = 0x01000000;

    std::int32_t value_ = 0;
};

inline constexpr FourCharCode any_type{0xFFFFFFFF};
inline constexpr ResourceId any_id = -1;

constexpr bool matches_resource(FourCharCode type, ResourceId id, FourCharCode wanted_type, ResourceId wanted_id) {
    return (wanted_type == any_type || type == wanted_type) && (wanted_id == any_id || id == wanted_id);
}

/// A type and an id as one key of an index.
constexpr std::uint64_t resource_key(FourCharCode type, ResourceId id) {
    return std::uint64_t{code_value(type)} << 32 | code_value(id.code());
}
