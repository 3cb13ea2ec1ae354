// The columns that each archive's list shows, kept between logins and, per workstation, in the preferences file.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"

#include <array>
#include <optional>
#include <span>

class ResFile;

/// One column as kept: the field's path through the dictionary's description of the record (its length, then its
/// steps) and its format word, whose low byte is the width in characters.
struct CachedColumn {
    UInt32 kind; ///< 1 a field, 2 an element of it, 3 a field in a group, 4 an element of that
    std::array<UInt32, 8> steps;
    UInt32 format;

    static CachedColumn of(const FieldPath& path, std::uint32_t format);
    FieldPath path() const;
};
static_assert(sizeof(CachedColumn) == 40);

/// An archive's columns: a run of the pool.
struct CachedArchive {
    Stored<FourCharCode> archive; ///< none ends the table
    UInt16 first;
    UInt16 count;
};
static_assert(sizeof(CachedArchive) == 8);

/// As stored, resource SHIX 1.
struct ListLayouts {
    static constexpr std::uint32_t current_version = 0x10019;
    static constexpr std::uint32_t previous_version = 0x10018;
    static constexpr std::size_t archive_capacity = 96;
    static constexpr std::size_t column_capacity = 512;

    UInt32 version;
    std::array<CachedArchive, archive_capacity> archives;
    std::array<CachedColumn, column_capacity> columns;

    /// The position of the archive's entry; -1 when it has none, and so neither gets columns nor keeps them.
    int find(FourCharCode archive) const;
    std::span<const CachedColumn> columns_of(FourCharCode archive) const;
    std::span<CachedColumn> columns_of(FourCharCode archive);
};
static_assert(sizeof(ListLayouts) == 21252);

/// Filled by the logout, archive after archive, in the order of the session's archives: each takes the pool from
/// where the one before ended, and once the pool is full the later ones keep fewer columns, or none.
class ListLayoutWriter {
public:
    explicit ListLayoutWriter(ListLayouts& layouts) : layouts_(layouts) {}
    /// An archive without an entry keeps nothing. Returns how many columns it kept.
    std::size_t keep(FourCharCode archive, std::span<const CachedColumn> columns);

private:
    ListLayouts& layouts_;
    std::size_t used_ = 0;
};

/// The workstation's, from start to quit.
ListLayouts& list_layouts();

/// Brings the layouts of the version before up to date: the list of the relevant operations gets its five columns.
/// Refuses a block whose archives are not where that version had them.
ErrorCode upgrade_list_layouts(ListLayouts& layouts);

/// The layouts as stored: the current version as it is, the previous one upgraded, any other none.
std::optional<ListLayouts> list_layouts_from(ByteView stored);

/// From the preferences file; what it lacks, or holds of another version, is taken from the dictionary's defaults and
/// written back.
ErrorCode read_list_layouts(ResFile& prefs);
ErrorCode write_list_layouts(ResFile& prefs);
