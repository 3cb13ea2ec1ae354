// The selection conditions that reports and searches apply to records.
#pragma once

#include "framework/runtime/fields/field_ref.h"
#include "framework/runtime/four_char_code.h"

/// Texts are compared without regard to case; the first four and Between look at as many characters as the value has.
enum class ConditionOperator : std::int32_t {
    Less = 1,
    LessOrEqual = 2,
    Greater = 3,
    GreaterOrEqual = 4,
    Equal = 5,
    Between = 6,
    BeginsWith = 7,
    NotEqual = 8,
    Contains = 9,
    OneOf = 10
};

/// Bits of SelectionCondition::options.
inline constexpr std::uint16_t condition_unsigned = 0x0001; ///< an integer without sign, such as a flags word

struct SelectionCondition {
    using Value = std::array<std::uint8_t, 50>; ///< in the field's stored form

    Stored<ConditionOperator> operation;
    Stored<FieldType> field_type;
    UInt16 options; ///< condition_unsigned, or 0
    Int32 field_offset;
    Int32 field_size;
    Value first{};
    Int32 first_length;
    Value second{};
    Int32 second_length; ///< for OneOf: the length of the list in its first condition, 0 in the others
    Stored<FourCharCode> field_code;
};
static_assert(sizeof(SelectionCondition) == 128);

/// Packed conditions are an Int32 count, that many of these entries, and the conditions that they point to.
struct PackedConditionsEntry {
    Stored<FourCharCode> archive;
    Int32 count;
    Int32 offset; ///< from the start of the block
};
static_assert(sizeof(PackedConditionsEntry) == 12);

/// A view into the block; empty when it has none for the archive, or is malformed.
std::span<const SelectionCondition> archive_conditions(FourCharCode archive, ByteView packed_conditions);

/// Whether the block is whole and the archive's conditions lie within a record of that size.
bool are_conditions_valid(FourCharCode archive, std::size_t record_size, ByteView packed_conditions);

/// An empty block passes every record; conditions that are not valid pass none.
bool match_record_filter(FourCharCode archive, ByteView record, ByteView packed_conditions);
