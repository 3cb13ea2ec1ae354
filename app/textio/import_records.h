// Reading and storing the records of an import: the layouts of an archive's kinds, the descriptors they are read
// into, the record that the file's key names, and its deletion, update or write.
#pragma once

#include "app/textio/column_checks.h"
#include "records/schema.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// The handler's record id for the record in the descriptor's buffer, by its key 1: greater than 0, 0 when there is
/// none, or a failure. A handler that answers "no such key" has found none.
ErrorCode find_record_id(ArchiveDesc& archive);

/// The record-layout of each kind of an archive, over which its head and rows are read: the dictionary's layouts for
/// kind 0 (the head, and its rows' archive), the entry layouts of each type for the journal.
struct ArchiveLayouts {
    std::array<std::optional<RecordLayout>, record_kinds> heads;
    std::array<std::optional<RecordLayout>, record_kinds> rows;
    std::vector<std::shared_ptr<void>> owned; ///< the dictionary's tables that the layouts point into

    static ArchiveLayouts of(const ArchiveDesc& archive);
};

/// The descriptor's record of that kind cleared, over its layout.
RecordDescriptor head_descriptor(ArchiveDesc& archive, const RecordLayout& layout);
/// Row `n` (from 0) of that kind, the row buffer grown to hold it; false when it cannot grow.
std::optional<RecordDescriptor> row_descriptor(ArchiveDesc& archive, const RecordLayout& layout, int kind, int n);

/// Whether the archive's records go in the typed lines of its template, each head followed by its rows: an archive with
/// rows but the articles, and always the journal, whose descriptor drops its rows while a day's takings is at hand.
bool is_typed_archive(const ArchiveDesc& archive);

/// The archive's import template (IM and its last two letters) from the dictionary.
ErrorCode load_import_template(FourCharCode archive, ItemSet& set);

/// An empty line, or one that begins with "//": the logs' comments.
bool is_passed_over(const SourceLine& line);

/// Whether a write was refused because another record has the key.
bool is_key_taken(ErrorCode code);
/// The stored record that the descriptor's key 1 names, into `id`, and whether it may be deleted.
ErrorCode check_deletion(ArchiveDesc& archive, RecordId& id);
/// The stored record into the descriptor, its rows too, so that an update that brings none keeps them.
ErrorCode read_stored_record(ArchiveDesc& archive, RecordId id);
/// The write of a new record found its key taken (`taken`): the stored record, with the file's columns read over it,
/// tested as an update. `taken` when no stored record has the key.
ErrorCode check_update(ArchiveDesc& archive, const RecordLayout& head, RecordId& id, bool& is_new, RecordPlace& place,
                       ErrorCode taken, const std::function<std::optional<ReadFailure>(RecordDescriptor)>& read_over);
/// The checked record stored: deleted, or written as new or over the stored one.
ErrorCode store_record(ArchiveDesc& archive, bool deletion, bool is_new, RecordId id);
