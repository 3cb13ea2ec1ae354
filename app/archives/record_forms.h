// Page 1 of a record window and the archive's master record: each is copied into the other by field codes, and the
// questions that a record window asks about an archive.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/fields/record_descriptor.h"

class DialogObject;

/// The pages of a record window and the flags that say whether an archive's window has each.
struct RecordPage {
    FourCharCode item;
    ArchiveFlags flag;
};
inline constexpr RecordPage record_pages[] = {{"FM01"_cc, ArchiveFlags::Page1},
                                              {"FM02"_cc, ArchiveFlags::Page2},
                                              {"FM03"_cc, ArchiveFlags::Page3},
                                              {"FM04"_cc, ArchiveFlags::Page4}};

/// The layout of the archive's master records as the dictionary describes it; no fields when it has none.
RecordLayout archive_record_layout(FourCharCode archive);

/// The fields and data of that page of the window.
RecordDescriptor page_image(DialogObject& dialog, FourCharCode page);

/// The record as page 1 shows it: the fields that the page shows as typed, the others as `record` holds them.
void take_shown_fields(DialogObject& dialog, const FieldTable& fields, ByteSpan record);
template <DescribedRecord Record>
void take_shown_fields(DialogObject& dialog, Record& record) {
    take_shown_fields(dialog, Record::layout().fields, writable_bytes_of(record));
}

/// An edit gives back every field that page 1 does not show: the record is built from that page over a cleared one,
/// and the builders, an import or another package may have stored what the page leaves out. Those fields of `record`
/// take their bytes from `loaded`; its first `head_size` bytes, the program's own, stay.
void keep_unshown_fields(DialogObject& dialog, const FieldTable& fields, std::size_t head_size, ByteView loaded,
                         ByteSpan record);
template <DescribedRecord Record>
void keep_unshown_fields(DialogObject& dialog, const Record& loaded, Record& record) {
    keep_unshown_fields(dialog, Record::layout().fields, sizeof loaded.head, bytes_of(loaded),
                        writable_bytes_of(record));
}

/// Page 1 into the master record: the record is cleared, takes the fields that both have, and keeps its head.
void copy_form_to_record(ArchiveDesc& archive, DialogObject& dialog);
/// The master record into page 1; the descriptor takes the record's head.
void copy_record_to_form(ArchiveDesc& archive, DialogObject& dialog);

/// Page 1 into the record, then the handler completes it. A failure refuses the save: ER_CANCELLED when the handler
/// has told the user why, any other code to be shown.
ErrorCode collect_record_form(ArchiveDesc& archive, WindowId window, DialogObject& dialog);
/// The record into page 1, the notes button as the record's notes say, what the handler derives, and every page drawn.
ErrorCode show_record_form(ArchiveDesc& archive, WindowId window, DialogObject& dialog);

/// The archive's name, ": " and the question of that text code; 0 when the user chose "Continua".
int confirm_by_code(FourCharCode question, FourCharCode archive);
