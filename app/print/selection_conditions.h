// The selection conditions that narrow what a report, a search or an export reads: one query for each open report
// window, the texts the user types for the fields of its archives, and the conditions compiled and packed from them
// for match_record_filter.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/four_char_code.h"
#include "records/record_filter.h"

#include <memory>
#include <string_view>
#include <vector>

/// Every field of a selection form takes a condition text of this length.
inline constexpr int selection_text_length = 50;

/// One archive of a query: its selection form, the fields that the form offers, and a text for each.
struct SelectionArchive {
    FourCharCode archive = FourCharCode::None;
    int form = 0;
    std::vector<FourCharCode> fields; ///< in the order of the form, and of the texts
    /// 50 characters for each field, blank-padded; also the selection form's data record. The editor's copy of a
    /// query shares them, so that a page the user has left keeps its texts even when the editor is cancelled.
    std::shared_ptr<std::vector<char>> texts;

    std::string_view text(std::size_t field) const;
};

/// The conditions of one archive, in the order of its fields.
struct ArchiveConditions {
    FourCharCode archive = FourCharCode::None;
    std::vector<SelectionCondition> conditions;
};

struct SelectionQuery {
    FourCharCode code = FourCharCode::None; ///< of the window that owns it
    int category = 0;
    int current_archive = 0; ///< from 0: whose page the editor shows
    std::vector<SelectionArchive> archives;
    int chooser_menu = 0;                      ///< the entries that name the archives, in order
    std::vector<ArchiveConditions> conditions; ///< one for each archive that has any, in archive order

    bool has_conditions() const { return !conditions.empty(); }
};

/// The text that cannot be read as the value of its field: the archive and the field, both from 0.
struct SelectionRefusal {
    int archive = -1;
    int field = -1;
};

// ---- The list of queries, from connection to quit ----

void sel_init_queries();
void sel_free_queries();

/// The selection category of a report code (1 to 42), where a second value is the archive or the kind that the
/// window offers; 0 when the code gives none.
int sel_find_category(FourCharCode code, std::uint32_t second = 0);
inline int sel_find_category(FourCharCode code, FourCharCode archive) {
    return sel_find_category(code, code_value(archive));
}

/// Appends a query with blank texts and no conditions; its index, or -1 when the code gives no category. An existing
/// query of the code stays.
int sel_create_query(FourCharCode code, std::uint32_t second = 0);
/// For the search window (`FIND`) and the import and export window (`IEXP`), whose second value is an archive.
inline int sel_create_query(FourCharCode code, FourCharCode archive) {
    return sel_create_query(code, code_value(archive));
}

/// Fills the category's part of a query; -1 for a category outside 1 to 42.
int sel_get_category_archives(int category, SelectionQuery& query);

/// The index of the last query of the code, copied out; -1 when there is none.
int sel_find_query(FourCharCode code, SelectionQuery& query);
/// Stores the query over every one of its code; the index of the last, or -1 when none.
int sel_update_query(const SelectionQuery& query);
/// Removes the first query of the code; -1 when there is none.
int sel_delete_query(FourCharCode code);

// ---- Compiling and packing ----

/// The part of a field that conditions and sorting compare. An amount pair keeps the same value in both currencies:
/// its second half, the euro, is read as one amount, so that it compares by value and not as sixteen bytes of an
/// integer. Any other field is itself.
FormField compared_part(FormField field);

void sel_clear_conditions(SelectionQuery& query);
/// Rebuilds the conditions from the texts. A number, a date or a time that cannot be read is refused with the place
/// of its text, and the conditions stay as they were.
ErrorCode sel_compile_conditions(SelectionQuery& query, SelectionRefusal* refusal = nullptr);
/// One piece of a text, without `~`, into a condition on the field; the options are condition_unsigned for an
/// integer without sign.
ErrorCode sel_parse_condition(std::string_view text, const FormField& field, SelectionCondition& condition,
                              std::uint16_t options = 0);

/// The packed conditions of the code's query, in the buffer; empty, which passes every record, when the code has no
/// query or its query no conditions.
ByteView sel_pack_conditions(FourCharCode code, ByteVector& buffer);
void sel_write_packed(const SelectionQuery& query, ByteVector& buffer);
void sel_free_packed(ByteVector& buffer);
int sel_count_conditions(FourCharCode archive, ByteView packed);

// ---- The editor ----

/// Opens the editor "Selezioni aggiuntive" on a copy of the code's query, or brings it forward. -1 when the window
/// is open, 0 when the code has no query.
int sel_open_editor(FourCharCode code);

class ProcedureTable;
void add_selection_procedures(ProcedureTable& procedures);
