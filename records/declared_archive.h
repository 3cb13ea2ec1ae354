// What the resources declare of an archive: the numbers of its windows, its first form, sort menu and columns, its
// scope among companies, its menu command and its selection category. The resource compiler writes one array of
// them, `declared::archives` in "resources/declared_archives.h", with `declared::archive(code)` to name one, from the
// `archive` lines beside the forms.
#pragma once

#include "records/schema.h"

#include <array>
#include <span>
#include <string_view>

struct DeclaredArchive {
    FourCharCode archive = FourCharCode::None;
    /// The menu command that opens its list; None for an archive that only "Apri Archivio" and the lookups open.
    FourCharCode command = FourCharCode::None;
    std::string_view title;
    bool table = false; ///< listed among the code tables
    ArchiveScope scope = ArchiveScope::Company;
    int list_member = 0;
    int record_member = 0;
    int record_layout = 0; ///< the record window's creation record; 0 for an archive without windows of its own
    int form = 0;          ///< the first form page
    int window_layout = 0; ///< the record window's items; 0 for the standard ones
    int sort_menu = 4510;
    std::span<const FourCharCode> columns;
    int list_width = 0;
    int list_height = 0;
    std::uint32_t flags = 0x4;  ///< the bits of the descriptor's ArchiveFlags; the first page by default
    int selection_category = 0; ///< of its own search, import and export
    bool search_only = false;   ///< the category is only that of its search
    int selection_form = 0;
    // A code table's own settings (app/archives/tables_handler.h).
    int notes_key = -1;
    int import_key_length = 0;
    int type_offset = -1;
    int type_base = 0;
    bool zero_type_is_one = false;
    bool type_first = false;
    std::array<int, 4> page_rect{};

    constexpr bool has_windows() const { return record_layout != 0; }
};

/// Null for an archive that the resources do not declare.
constexpr const DeclaredArchive* find_declared_archive(std::span<const DeclaredArchive> all, FourCharCode code) {
    for (const DeclaredArchive& archive : all)
        if (archive.archive == code)
            return &archive;
    return nullptr;
}
