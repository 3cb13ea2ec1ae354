// A list's selection: its records loaded to be sorted by any column, the removal of a deleted row, and the list copy
// window, a frozen copy of a list.
#pragma once

#include "app/shell/archive_desc.h"

/// Sorts the loaded records, ascending, by the field (an amount pair by its euro half); nothing when they are not
/// loaded or the type has no order.
void sort_selection_records(ArchiveDesc& archive, const FormField& field);
/// How two values of a field compare, by its type: -1, 0 or 1; nullopt for a type that has no order.
/// Whether values of the type have an order that compare_field_values gives.
bool has_order(FieldType type);
std::optional<int> compare_field_values(const FormField& field, ByteView a, ByteView b);
/// The current row's entry leaves the shown selection (and its loaded records).
void remove_selection_entry(ArchiveDesc& archive);
/// The row of the shown selection that holds the record, from 1; 0 when it holds none.
int find_selection_row(const ArchiveDesc& archive, RecordId id);

class ProcedureTable;
void add_list_copy_procedures(ProcedureTable& procedures);
/// Opens the copy window of the list, at the place given.
void open_list_copy_window(ArchiveDesc& archive, const Rect& rect);
