// The prints of the movement open in its window: the movement itself (LIMV) and the summary of its values by
// counter-entry account and VAT code (PTMV).
#pragma once

#include "app/shell/archive_desc.h"
#include "records/warehouse/dbmv.h"

#include <span>
#include <string>

/// With `counterpart`, the summary follows in the same job.
void print_movement(ArchiveDesc& movements, bool counterpart);
void print_movement_counterpart(ArchiveDesc& movements);

/// The same of a movement and its rows as given; `tab_separated_file` sends the print there, without the dialog.
/// Whether the print reached its end.
bool print_movement_record(const DBMVRecord& head, std::span<const DBRMRow> rows, bool counterpart,
                           const std::string& tab_separated_file = {});
bool print_movement_counterpart_record(const DBMVRecord& head, std::span<const DBRMRow> rows,
                                       const std::string& tab_separated_file = {});
