#include "framework/runtime/fields/field_ref.h"

#include <algorithm>
#include <cstring>

void clear_field(FieldRef field) { std::ranges::fill(field.bytes, is_numeric(field.type) ? 0 : ' '); }

ErrorCode FVSetFieldBytes(ByteView bytes, FieldRef field) {
    if (bytes.size() < field.bytes.size())
        return ER_PARAM;
    if (!field.bytes.empty())
        std::memmove(field.bytes.data(), bytes.data(), field.bytes.size());
    return static_cast<std::int32_t>(field.bytes.size());
}

std::uint32_t FVRefTypeWord(const FieldRef& field) {
    return static_cast<std::uint32_t>(field.slot) << 16 | to_underlying(field.type);
}

void FVSetRefTypeWord(FieldRef& field, std::uint32_t word) {
    field.type = static_cast<FieldType>(word & 0xFFFF);
    field.slot = static_cast<std::int16_t>(word >> 16);
}

std::uint8_t FVXorChecksum(ByteView bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : bytes)
        sum ^= byte;
    return sum;
}
