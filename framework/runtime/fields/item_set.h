// An item set says how the columns of a delimited text file map onto a record. text_records.h reads and writes by it.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/flags.h"

inline constexpr FourCharCode item_set_resource = "iems"_cc;

enum class SeparatorClass : std::uint8_t { None = 0, EndsField = 1, EndsRecord = 2, Ignored = 4 };
FLAG_ENUM(SeparatorClass);

using SeparatorClasses = std::array<SeparatorClass, 256>;

/// A line feed is always ignored, whatever is said here.
SeparatorClasses separator_classes(std::string_view field_ends = "\t", std::string_view record_ends = "\r",
                                   std::string_view ignored = {});

/// The fields that the columns of a line fill, in order.
using ColumnList = std::vector<FieldPath>;

struct ItemSet {
    SeparatorClasses classes = separator_classes();
    ColumnList default_columns;
    /// For lines that begin with the number of a record type, from 0.
    std::vector<ColumnList> record_types;
    /// Columns that are written but never read back: running totals that posting keeps (balances, stock). A reader
    /// passes over their text and leaves the field as it is. Only paths that are columns of some list are kept in the
    /// block, as a flag of their entries.
    std::vector<FieldPath> import_ignored;

    bool is_import_ignored(const FieldPath& path) const;
};

/// The bytes of an `iems` resource.
ByteVector build_item_set_block(const ItemSet& set);

/// ER_RANGE or ER_PARAM for a damaged block, which leaves `set` as it was.
ErrorCode parse_item_set_block(ByteView block, ItemSet& set);
