// Which columns each archive's list shows: the cache that keeps them between logins and in the preferences, the walk
// over the fields that the dictionary describes, and the windows in which the user chooses columns and their widths.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/ui/members/procedure_table.h"

#include <functional>
#include <string_view>

/// The columns of one archive in the cache: where they begin in the pool, and how many.
struct ColumnCacheEntry {
    Stored<FourCharCode> archive;
    UInt16 first;
    UInt16 count;
};
static_assert(sizeof(ColumnCacheEntry) == 8);

struct CachedColumn {
    DictionaryPath path;
    UInt32 format; ///< 0 takes the dictionary's
};
static_assert(sizeof(CachedColumn) == 40);

/// The list layouts as the preferences keep them. A zero archive code ends the table.
struct ListLayouts {
    static constexpr std::uint32_t current_version = 0x10019;
    static constexpr std::uint32_t previous_version = 0x10018;
    static constexpr std::size_t archive_count = 96;
    static constexpr std::size_t column_count = 512;

    UInt32 version;
    std::array<ColumnCacheEntry, archive_count> archives{};
    std::array<CachedColumn, column_count> columns{};
};
static_assert(sizeof(ListLayouts) == 21252);

/// Every archive's columns while the program runs: read from the preferences at start, written back at quit.
struct ColumnCache {
    ListLayouts layouts{};
    int columns_in_use = 0; ///< while saving at logout
};
ColumnCache& column_cache();

/// The place of the archive's entry, or -1.
int find_cached_columns(FourCharCode archive);

/// 0x10018 gains the entry of the intrastat list; -1 when the block is not of that shape.
ErrorCode upgrade_list_layouts(ListLayouts& layouts);
/// What a stored block gives: the current version as it is, the previous one upgraded, anything else the defaults
/// (which may be empty: then the cache is empty).
ListLayouts list_layouts_from(ByteView stored, ByteView defaults);

/// At start, from the preferences file; a block that was not current is written back as it is now read.
ErrorCode load_list_layouts();
/// At quit.
ErrorCode save_list_layouts();

/// The leading columns that the chooser never removes.
int fixed_list_columns(FourCharCode archive);

/// A field as the chooser offers it: its layout entry (at the element's offset), where the dictionary describes it,
/// the dictionary's format and its title. The answer is the number of fields it accepts.
using DictionaryFieldVisitor =
    std::function<int(const FormField& entry, const DictionaryPath& path, FieldFormat format, std::string_view title)>;
/// Visits every element of every described field of the layout, a repeated group instance by instance; fields that
/// the dictionary does not describe are passed over. Returns how many the visitor accepted.
ErrorCode walk_dictionary_fields(const RecordLayout& layout, const DictionaryFieldVisitor& visit);

/// The column of that field, titled and formatted from the dictionary; "?" and the field's size when it is not
/// described. None when the layout has no such field.
std::optional<ListColumn> build_list_column(const RecordLayout& layout, const DictionaryPath& path,
                                            std::uint32_t cached_format);

/// The dictionary's format of a field, widened where needed for the column's title to show whole.
FieldFormat format_fitting_title(FieldFormat format, std::string_view title);

/// The column dialog's check of a typed width: what the format word becomes, or none when the width is refused.
std::optional<std::uint32_t> format_with_width(std::uint32_t format, std::string_view typed);

void add_column_chooser_procedures(ProcedureTable& procedures);
