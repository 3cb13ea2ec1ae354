// Record templates: the values that a user keeps for the new records of an archive and record type, stored in the
// workstation's preferences file and put into the pages of a new record.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <optional>
#include <vector>

class DialogObject;

/// The template of the current record type, into the descriptor; none when there is none or it is damaged.
void load_record_template(ArchiveDesc& archive);
void free_record_template(ArchiveDesc& archive);
/// Puts the template into the pages of a new record, after asking about changes not saved.
void apply_record_template(ArchiveDesc& archive, WindowId window, DialogObject& dialog);
/// Writes the pages as the template unless cancelled, and leaves template mode. The status of the preferences file.
ErrorCode store_record_template(ArchiveDesc& archive, WindowId window, DialogObject& dialog, bool cancel);
/// The window's title becomes "Modello di" and the archive's name, until template mode ends.
void enter_template_title(ArchiveDesc& archive, WindowId window);

/// The stored form of a template: for each page, the count and size, two positions, the field table and the data.
ByteVector build_template_part(FieldTable fields, ByteView data);
struct TemplatePart {
    FieldTable fields;
    ByteView data;
};
/// The parts of a stored template, or none when it is damaged.
std::optional<std::vector<TemplatePart>> read_template_parts(ByteView stored);
