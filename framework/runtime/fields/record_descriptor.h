// Records described field by field, so that forms, reports and imports reach a value by its code.
#pragma once

#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/field_ref.h"

#include <functional>

/// One field, array or group of a record. The members of a group follow its header, with the offsets that they have in
/// the record for the group's first instance.
struct FormField {
    Stored<FourCharCode> id;
    Stored<FieldType> type;
    UInt16 size; ///< Of one element, or from one instance of a group to the next.
    UInt16 offset;
    UInt16 count = 1;

    /// The first element in a record. It has no bytes if it lies outside the record.
    FieldRef in(ByteSpan record) const;
    ConstFieldRef in(ByteView record) const;
};

static_assert(sizeof(FormField) == 12 && alignof(FormField) == 1);

using FieldTable = std::span<const FormField>;

/// How a kind of record is built. It does not own its entries.
struct RecordLayout {
    FieldTable fields;
    std::size_t record_size = 0;
};

/// A struct that knows its layout, through `static RecordLayout layout()`, can be passed wherever a descriptor is.
template <class T>
concept DescribedRecord = requires {
    { T::layout() } -> std::convertible_to<RecordLayout>;
};

/// A layout over one record. No operation touches a field that lies outside `record`.
struct RecordDescriptor {
    RecordDescriptor() = default;
    RecordDescriptor(FieldTable table, ByteSpan bytes) : fields(table), record(bytes) {}
    RecordDescriptor(const RecordLayout& layout, ByteSpan bytes) : RecordDescriptor(layout.fields, bytes) {}

    template <DescribedRecord T>
    requires(!std::is_const_v<T>) RecordDescriptor(T& described)
        : RecordDescriptor(T::layout(), writable_bytes_of(described)) {}

    FieldTable fields;
    ByteSpan record;
};

/// The same over a record that is only read.
struct ConstRecordDescriptor {
    ConstRecordDescriptor() = default;
    ConstRecordDescriptor(FieldTable table, ByteView bytes) : fields(table), record(bytes) {}
    ConstRecordDescriptor(const RecordLayout& layout, ByteView bytes) : ConstRecordDescriptor(layout.fields, bytes) {}
    ConstRecordDescriptor(const RecordDescriptor& other) : ConstRecordDescriptor(other.fields, other.record) {}

    template <DescribedRecord T>
    ConstRecordDescriptor(const T& described) : ConstRecordDescriptor(T::layout(), bytes_of(described)) {}

    FieldTable fields;
    ByteView record;
};

/// The field's position from 1, or ER_NOT_FOUND. A code finds its first entry, the members of groups included.
ErrorCode FVFindField(FieldTable fields, FieldKey key, FormField* entry = nullptr);

/// The position of the path's first field, ER_NOT_FOUND, or ER_RANGE for an element that does not exist. The entry is
/// that of the path's last field, with the offset of the element meant; the first one where the path names none.
ErrorCode FVFindFieldPath(FieldTable fields, const FieldPath& path, FormField& entry);
ErrorCode FVFindFieldPathEx(FieldTable fields, FieldKey key, FormField& entry, std::span<const FieldKey> further);

/// ER_PARAM when the record has no such field.
ErrorCode FVFieldRef(FieldRef& field, RecordDescriptor descriptor, FieldKey key, std::int16_t slot = 0);
ErrorCode FVFieldRef(ConstFieldRef& field, ConstRecordDescriptor descriptor, FieldKey key);
ErrorCode FVFieldRefPath(FieldRef& field, RecordDescriptor descriptor, const FieldPath& path, std::int16_t slot = 0);
ErrorCode FVFieldRefPath(ConstFieldRef& field, ConstRecordDescriptor descriptor, const FieldPath& path);

/// Blanks in the texts, zeros in the numbers. Bytes that no field describes stay as they are.
void FVClearRecord(RecordDescriptor descriptor);

/// Converts every field whose code both records have, and passes over those that FVConvertValue refuses. The instances
/// of a group after its first are copied only when they have the same size on both sides.
void FVCopyMatchingFields(ConstRecordDescriptor source, RecordDescriptor destination);

/// One element met by FVForEachField.
struct FieldVisit {
    const RecordDescriptor& descriptor;
    const FormField& entry;
    int element; ///< From 1.
    FieldRef field;
    const FieldVisit* group; ///< The instance that holds a member; null at the top.
};

/// Visits every element of every field, a group instance by instance. An answer other than `ok` ends the walk and is
/// returned.
ErrorCode FVForEachField(RecordDescriptor descriptor, const std::function<ErrorCode(const FieldVisit&)>& visit);
