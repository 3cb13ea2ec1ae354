// The table lookup and the archive lookup: small lists in which a user finds the element or record whose code goes
// into a field, or browses a table or an archive from a record window.
#pragma once

#include "app/archives/archive_windows.h"
#include "framework/ui/members/procedure_table.h"

/// The archive that a lookup searches for a code of the calling field: lots and open items have their own names.
FourCharCode lookup_search_archive(FourCharCode requested);

/// What a lookup writes into its calling field for the record given, by the archive's registration; nullopt when the
/// archive registered nothing and has no `code` field, so that the row's first column is taken.
std::optional<std::string> lookup_result_from_record(FourCharCode archive, ByteView record);

/// The first column of a drawn row (from its second character, `column_width` wide), at most `length` characters; a
/// value drawn at the right of the column, as a number is, without the blanks before it.
std::string first_column_of_row(std::string_view row, int length, int column_width = 0);

/// The open-items lookup's text from a row as drawn: the year and the number, `open_item_code_length` characters.
inline constexpr int open_item_code_length = 12;
std::string open_item_code_of_row(std::string_view row);

void add_lookup_procedures(ProcedureTable& procedures);
