// The list windows of archives and tables: their procedures, and the idle job that carries out a go-to-record request.
#pragma once

#include "app/shell/archive_desc.h"

#include <functional>
#include <string_view>

class ProcedureTable;
void add_list_window_procedures(ProcedureTable& procedures);

/// The place of a list window that has no saved position: the lowest free of 32 cascade slots (slot 0, without
/// taking it, when all are taken), each 10 points further down and right.
struct CascadePlace {
    Point top_left;
    int slot = -1; ///< -1 when it took none
};
CascadePlace take_cascade_slot(const Rect& desk);
void release_cascade_slot(int slot);

/// Adds typed characters to the type-ahead buffer, as a key in the list does.
void type_ahead_key(FourCharCode archive, char character);
/// After half a second without keys: the typed text as a key of the current index, its row selected; a beep when the
/// index has nothing at or after it, or the selection shown does not hold the record found.
void run_type_ahead(ArchiveDesc& archive);

/// The counters again when the database says the archive has changed, at most once a second.
void refresh_list_counters_on_idle(ArchiveDesc& archive, bool table_list);

/// "Consulta" and "Cancella" of the list: they act on the record that the row shows. -1 for no row; a record that
/// another workstation has deleted is told about, and the list is counted again.
ErrorCode consult_list_record(ArchiveDesc& archive);
ErrorCode delete_list_record(ArchiveDesc& archive, bool undelete);

/// Carries out what post_go_to_record asked for; the idle job calls it.
void run_go_to_record_request();
