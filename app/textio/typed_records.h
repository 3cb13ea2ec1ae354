// What the typed layout does beyond reading lines into records: the short instalments of VAT entries, the cost
// centres of an entry, the lot lines of stock movements and fiscal documents, and the hooks of later packages.
#pragma once

#include "app/exchange/line_source.h"
#include "app/exchange/record_export.h"
#include "app/shell/archive_desc.h"

#include <functional>
#include <string>
#include <vector>

/// The import's twelve 10-byte instalments {code, amount} of a VAT or EU entry (kinds 2 and 3) widened into the
/// entry's table of 18-byte ones, the amount becoming the second-currency half and the first computed from it.
void widen_imported_instalments(ArchiveDesc& archive);
/// The other way, for the export: the short entries filled from the table.
void narrow_instalments_for_export(ArchiveDesc& archive);

/// Every cost-centre code of the entry's rows is in TBCR; msg::discount_code_missing (-2015) for the first that is not.
ErrorCode check_entry_cost_centres(const ArchiveDesc& archive);

/// After a committed journal entry: its cost-centre movement, made again from its rows, their own rules and
/// allocations first.
void generate_cost_centre_movements(ArchiveDesc& archive);

/// Whether the lots (DBLO) and their movements (DBML) have descriptors in this session; until then a lot line is the
/// record's error (msg::import_lots_not_kept), never passed over in silence.
bool lots_are_kept();

/// Gives the next line of the file into its argument; ER_END_OF_FILE when none is left.
using NextLine = std::function<ErrorCode(SourceLine& line)>;

/// Reads the lot lines (type 99) that follow a stored stock movement or fiscal document, starting with `line`, and
/// stores their lot movement; that of a movement imported again takes the place of the one it had. Each line read is
/// appended to `read`, for the logs; empty lines and "//" comments are passed over. Leaves in `line` the first line
/// after them and answers its type (0 for a line that begins with no number; ER_END_OF_FILE when the file ended), or
/// the failure: msg::lots_archive_not_moved, msg::lots_movement_missing, msg::import_lots_not_kept,
/// msg::import_key_too_long for an article or lot code longer than its field, a malformed number, or the store's own.
/// After a failure too the lot lines have been read, and nothing of them is stored.
ErrorCode import_lot_lines(ArchiveDesc& archive, const NextLine& next, SourceLine& line,
                           std::vector<std::string>& read);

inline ErrorCode import_lot_lines(ArchiveDesc& archive, LineSource& source, SourceLine& line,
                                  std::vector<std::string>& read) {
    return import_lot_lines(
        archive, [&source](SourceLine& next) { return source.next(next); }, line, read);
}
