// Writes an archive's record with its rows as the typed lines of its import template: the lines that the import
// reads back.
#pragma once

#include "app/exchange/record_layouts.h"
#include "app/shell/archive_desc.h"
#include "framework/runtime/fields/item_set.h"
#include "framework/runtime/fields/text_records.h"

/// The record type of the lines that give a stock movement's or a fiscal document's lots.
inline constexpr int lot_line_type = 99;

/// The typed lines of a record of kind k: its head is of type 2k - 1 (1 for kind 0), its rows of the type after it.
constexpr int head_line_type(int kind) { return kind == 0 ? 1 : 2 * kind - 1; }
/// The kind whose head lines are of that type, in an archive of several kinds (the journal's entry types).
constexpr int kind_of_head_line(int type) { return type / 2 + 1; }

struct RecordExportOptions {
    bool all_records = false;  ///< "Esporta tutte le schede": also the rows of open items that a journal entry made
    bool lots = false;         ///< the lot lines (type 99) after a stock movement or a fiscal document
    bool repeat_heads = false; ///< every row line begins with the head's type and fields; the head has no line
};

/// The descriptor's record (of its record kind k: head type 2k - 1, 1 for kind 0) and each row in use (type 2k).
ErrorCode export_record_with_rows(ArchiveDesc& archive, const ItemSet& items, FileHandle& file,
                                  RecordExportOptions options);
/// The same over the layouts of the record's kind, which a run over many records loads once.
ErrorCode export_record_with_rows(ArchiveDesc& archive, const ItemSet& items, FileHandle& file,
                                  RecordExportOptions options, const CarriedLayouts& layouts);
