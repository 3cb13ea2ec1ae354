// Descriptors with 32-bit sizes, for records beyond 65,535 bytes. Each operation is like its narrow counterpart.
#pragma once

#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/field_ref.h"

#include <functional>

/// The members of a group do not follow it: they make a layout of their own, whose place the group's type holds.
struct WideField {
    Stored<FourCharCode> id;
    Stored<FieldType> type;
    UInt32 size;
    UInt32 offset;
    UInt32 count = 1;
};

static_assert(sizeof(WideField) == 18 && alignof(WideField) == 1);

struct WideLayout {
    std::span<const WideField> fields;
    std::size_t record_size = 0;
    /// The places in `fields`, from 0, in the order of their codes. Optional.
    std::span<const std::uint32_t> sorted;
    std::span<const WideLayout* const> groups;
};

struct WideDescriptor {
    const WideLayout& layout;
    ByteSpan record;
};

/// Null for an entry that is not a group, or whose layout is missing.
const WideLayout* FVSubDescriptor(const WideLayout& layout, const WideField& group);

/// An array must be followed by an element number, else ER_PARAM. Where the layout is sorted, the position of a code is
/// its place in that order.
ErrorCode FVFindFieldWide(const WideLayout& layout, const FieldPath& path, WideField& entry);
ErrorCode FVFieldRefWide(FieldRef& field, WideDescriptor descriptor, const FieldPath& path, std::int16_t slot = 0);

void FVClearRecordWide(WideDescriptor descriptor);
ErrorCode FVConvertFieldWide(const WideField& source, ByteView source_record, const WideField& destination,
                             ByteSpan destination_record);

/// Always converts element by element.
void FVCopyMatchingFieldsWide(WideDescriptor source, WideDescriptor destination);

/// Copies the layout's record size in bytes and returns it; ER_PARAM when either side has fewer.
ErrorCode FVSetRecordBytes(ByteView bytes, WideDescriptor descriptor);

void FVFieldsToTextWide(ByteView values, std::span<const WideField> fields, std::span<char> text,
                        std::span<const FieldFormat> formats);

/// Calls `visit` for every element of every field, in every instance of the groups.
void for_each_wide_element(WideDescriptor descriptor, const std::function<void(FieldRef)>& visit);
