// The rows of an archive's list: their text from the chosen columns, the drawing procedure of the list item with its
// header and its clicks, the index that a column stands for, and the copy of a cell to the clipboard.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/controls/list_control.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class DialogObject;

/// The descriptor as a window keeps it between events: it expires when the session releases the descriptors, as a
/// lost connection does, and the window then closes rather than reach a freed descriptor.
std::weak_ptr<ArchiveDesc> keep_archive_desc(const ArchiveDesc* archive);

/// The text of a row: a blank, then each column padded to its width and two blanks, until 253 characters are reached.
/// Windows-1252; its length. `deleted` tells whether the record is marked deleted.
int format_row_text(std::string& text, std::span<const ListColumn> columns, ByteView record, bool& deleted);

/// The record as the first `count` columns show it, each after its title: "Numero 12, Data 10/03/2025, Causale FV",
/// for a question that must name it. Windows-1252; empty cells are left out.
std::string record_named_by_columns(std::span<const ListColumn> columns, ByteView record, std::size_t count);

/// The pixel width of the columns in the list's font, for its horizontal scrolling.
int get_list_columns_width(std::span<const ListColumn> columns);

/// The column under a point of the header (x in the content's coordinates), from 1; 0 for none.
int hit_list_header_column(const Rect& header, Point where, std::span<const ListColumn> columns);

/// ER_RANGE when the list has no column n.
ErrorCode get_list_column_field(const ArchiveDesc& archive, int n, FormField& field);
/// The column whose field entry is this one, from 1; 0 for none.
int find_list_column_of_field(const ArchiveDesc& archive, const FormField& field);
/// The index whose key is this field, from 1; 0 for none.
int find_index_of_field(const ArchiveDesc& archive, const FormField& field);
/// The key field of the current index, into the descriptor; unchanged when the dictionary does not name it.
void load_index_key_field(ArchiveDesc& archive);
/// The number of indexes that the dictionary names for the archive, and their names.
int count_archive_indexes(FourCharCode archive);
std::vector<std::string> archive_index_names(FourCharCode archive);

/// Orders the rows by another index: the key field and the sorted column follow it, and the rows drawn or read ahead
/// are dropped. Draws nothing.
void order_list_by_index(ArchiveDesc& archive, int index);
/// Switches the list to another index and redraws it.
void set_list_index(DialogObject& dialog, ArchiveDesc& archive, int index);

/// The first column of a row (0: the current one) as plain text on the clipboard; false when there is none.
bool copy_list_cell_to_clipboard(ArchiveDesc& archive, int row);

/// What a hit test over the header found: 1 a column that orders by an index, 2 a column of a shown selection.
void set_header_hover(int hover);

/// What the list windows install on their `INDX`.
ListAnswer archive_list_paint_proc(ArchiveDesc& archive, ListCall& call);

/// The drawing pieces, which other lists of records share.
struct RowLook {
    bool deleted = false;
    int price_direction = 0; ///< of an article: the last price change, -1, 0 or +1
    bool greyed = false;
};
/// How a record's row is drawn: greyed when it is marked deleted, and for an article the direction of its last price
/// change and whether it is withdrawn.
RowLook row_look(const ArchiveDesc& archive, ByteView record, bool deleted);
void draw_list_row(ListCall& call, const std::string& text, const RowLook& look);
void draw_list_header(ListCall& call, std::span<const ListColumn> columns, int shaded_column);
void draw_list_column_lines(ListCall& call, std::span<const ListColumn> columns);
void draw_list_left_edge(ListCall& call);
/// The dotted line along the bottom of a row, which every row has, blank or not.
void draw_list_row_line(ListCall& call);
/// Selecting and deselecting a row, for a list that draws its own highlight: the row inverted, a pixel higher.
void invert_list_row(ListCall& call);
