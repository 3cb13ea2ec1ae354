// Writes an archive's records, with selection conditions, as a text file that the import reads back without loss.
#pragma once

#include "app/shell/text_exchange.h"
#include "framework/runtime/files/file_spec.h"

#include <optional>

struct TextExportRequest {
    /// Taken in the program folder; none asks the user.
    std::optional<std::string> file_name;
    bool new_file = true;               ///< create or replace; otherwise append to an existing file
    const ItemSet* field_map = nullptr; ///< the chosen fields, for the flat layout
    ByteView conditions;                ///< packed selection conditions; empty for every record
    ExportOptions options;
};

/// The count of records written; what went wrong has been told to the user.
int export_archive_to_text(ArchiveDesc& archive, const TextExportRequest& request);

/// A heading column's title: the field's description in the dictionary, when it has one.
std::optional<std::string> field_heading_text(const FieldPath& path, std::string_view name);
