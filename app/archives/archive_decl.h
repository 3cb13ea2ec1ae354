// One short declaration per archive: the numbers of its windows, its sort menu and its default columns, from which
// its descriptor and its window creation records follow, made from the archive's `archive` line in the resources;
// and the handler base whose selectors do nothing until an archive overrides them.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/platform/graphics/geometry.h"
#include "records/declared_archive.h"

#include <span>
#include <string_view>
#include <vector>

/// The window definitions that every declared archive shares.
inline constexpr int archive_list_layout = 2500;        ///< the list of an archive
inline constexpr int table_list_layout = 2002;          ///< the list of a code table
inline constexpr int record_window_layout = 12900;      ///< the standard record window of one page
inline constexpr int rows_record_window_layout = 12901; ///< the same with a page of rows

/// The creation record of an archive's list window is numbered 10000 below that of its record window.
constexpr int list_layout_of(int record_layout) { return record_layout - 10000; }

struct ArchiveDecl {
    FourCharCode archive = FourCharCode::None;
    /// The menu command that opens its list: the archive's own code, or four letters of their own for a table; None
    /// for an archive that only "Apri Archivio" and the lookups open.
    FourCharCode command = FourCharCode::None;
    std::string_view title; ///< of both windows
    int list_member = 0;
    int record_member = 0;
    int record_layout = 0;             ///< the record window's creation record
    int form = 0;                      ///< its first form page
    int window_layout = 0;             ///< the record window's items; 0 for the standard ones
    int sort_menu = 4510;              ///< the pop-up entries that name its indexes
    std::vector<FourCharCode> columns; ///< shown in a list that has no saved columns
    Size list_size{};                  ///< the list window's first size, for a list wider or longer than most
    ArchiveFlags flags = ArchiveFlags::Page1;
    bool table = true; ///< listed in the table list, else the archive list

    int list_layout() const { return list_layout_of(record_layout); }
    /// `MX` and the archive's last two letters.
    FourCharCode list_code() const;
    /// The table's own code, or `FM` and the archive's last two letters.
    FourCharCode record_code() const;
};

/// The declaration that the resources give an archive: `archive_declaration(declared::archive("DBPE"_cc))`, with
/// "resources/declared_archives.h".
ArchiveDecl archive_declaration(const DeclaredArchive& declared);

/// Registers the two window creation records; a later declaration of the same archive replaces the first.
void declare_archive(ArchiveDecl declaration);
/// Null for an archive that nobody declared.
const ArchiveDecl* find_archive_decl(FourCharCode archive);
/// In the order they were declared.
std::span<const ArchiveDecl> declared_archives();

/// The archive that a list or record window's member code names: `MX`, `FM` or `KO` and the last two letters of an
/// archive that the resources declare (`MXCF`, `FMCF`, `KOCF` give `DBCF`), a code table's own code, or `MX` and its
/// last two letters for one with a list; else the archive whose declaration names that window. None when it names none.
FourCharCode archive_of_window_code(FourCharCode code);

/// What every declared archive's descriptor gets at login: windows, layouts, sort menu, first form and flags.
void describe_declared_archive(ArchiveDesc& archive, const ArchiveDecl& declaration);

/// Puts the two members of each declared archive into the tree: the list window's under the main member, the record
/// window's beneath it, which takes the record commands (1024 to 1027) through the record window's member procedure.
/// Call it once the tree is loaded; a number that another member holds already is refused with ER_DUPLICATE, and the
/// other archives are placed all the same.
ErrorCode connect_declared_members();

/// An archive's handler as named selectors, each with the arguments of its event. Each one does nothing and answers
/// ok until an archive overrides it.
class ArchiveSelectors {
public:
    virtual ~ArchiveSelectors() = default;

    /// The descriptor's static fields; the default is the archive's declaration.
    virtual ErrorCode describe(ArchiveDesc& archive);
    virtual ErrorCode window_created(ArchiveDesc&, ByteSpan /*data_record*/) { return ok; }
    virtual ErrorCode type_changed(ArchiveDesc&, int /*type*/) { return ok; }
    /// `from_record` after a read, else the dialog's choice in its data record: the record type.
    virtual ErrorOr<int> record_type(ArchiveDesc&, bool /*from_record*/, ByteView /*data_record*/) { return 1; }
    virtual ErrorCode new_record(ArchiveDesc&, ByteSpan /*data_record*/) { return ok; }
    virtual ErrorCode load(ArchiveDesc&) { return ok; }
    virtual ErrorCode collect(ArchiveDesc&) { return ok; }
    /// The key word, with its modifier bits.
    virtual ErrorCode key(ArchiveDesc&, std::uint32_t /*key*/) { return ok; }
    virtual ErrorCode set_pages(ArchiveDesc&) { return ok; }
    virtual ErrorCode reset(ArchiveDesc&) { return ok; }
    virtual ErrorCode item(ArchiveDesc&, int /*value*/, FourCharCode /*item*/) { return ok; }
    virtual ErrorCode window_closing(ArchiveDesc&) { return ok; }
    virtual ErrorCode release(ArchiveDesc&) { return ok; }
    /// `title` is 60 bytes, to fill with the record's code and description.
    virtual ErrorCode notes_title(ArchiveDesc&, ByteSpan /*title*/) { return ok; }
    virtual ErrorCode duplicated(ArchiveDesc&) { return ok; }
    virtual ErrorCode edit_started(ArchiveDesc&) { return ok; }
    virtual ErrorCode sub_dialog_confirmed(ArchiveDesc&, FourCharCode /*dialog*/) { return ok; }
    virtual ErrorCode before_save(ArchiveDesc&) { return ok; }
    virtual ErrorCode saved(ArchiveDesc&, bool /*inserted*/) { return ok; }
    /// The record id of the stored record whose key 1 equals that of the record that an import has read, 0 when there
    /// is none, or the failure. Every archive answers by its key 1.
    virtual ErrorOr<RecordId> find_key(ArchiveDesc& archive, ByteView record);
    virtual ErrorCode before_delete(ArchiveDesc&, RecordId) { return ok; }
    virtual ErrorCode deleted(ArchiveDesc&) { return ok; }
    virtual ErrorCode sub_dialog_cancelled(ArchiveDesc&, FourCharCode /*dialog*/) { return ok; }
    virtual ErrorCode currency_toggled(ArchiveDesc&, bool /*second*/) { return ok; }
    virtual ErrorCode init_row(ArchiveDesc&, ByteSpan /*row*/) { return ok; }
    virtual ErrorCode rows_grown(ArchiveDesc&, int /*old_count*/, int /*new_count*/) { return ok; }
    virtual ErrorCode modifiers_changed(ArchiveDesc&, std::uint32_t /*mask*/) { return ok; }
    virtual ErrorCode page_changed(ArchiveDesc&, int /*page*/, int /*page_count*/) { return ok; }

    /// Calls the selector that the event names, with its arguments taken out of the generic ones; the answer of a
    /// selector that gives a value is that value, or its failure.
    ErrorCode dispatch(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second);
};
