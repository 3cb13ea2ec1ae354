/*
 * Carries a record between page 1 of the window and the archive's master buffer, matching fields
 * by code and not by position. Showing fills the page from the buffer, then lets the archive's
 * handler load the rest; collecting rebuilds the buffer from the page, then lets the handler
 * complete it. Both directions share the head kept in `archive.window`: showing takes it out of
 * the record and collecting writes it back, so it must be right before a record is collected.
 */
#include "app/archives/record_forms.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/shell/cursors.h"

#include <cstring>
#include <map>

namespace {

constexpr int notes_picture = 2598;
constexpr int no_notes_picture = 2599;

/// The dictionary stays the same from start to quit, so each layout is read once.
const ArchiveLayout& stored_layout(FourCharCode archive) {
    static std::map<FourCharCode, ArchiveLayout> layouts;
    // A layout that could not be read is stored empty and tried again at the next call. Map
    // entries do not move when others are added, so the returned reference stays valid.
    if (const auto known = layouts.find(archive); known != layouts.end() && !known->second.fields.empty())
        return known->second;
    return layouts[archive] = load_archive_layout(archive).value_or(ArchiveLayout{});
}

// The buffer grows to the archive's largest record and is not shrunk here. Growing may move the
// bytes, so take the span again instead of keeping an old one.
ByteSpan master_record(ArchiveDesc& archive) {
    if (archive.window.record.size() < static_cast<std::size_t>(archive.largest_record))
        archive.window.record.resize(archive.largest_record);
    return archive.window.record;
}

} // namespace

RecordLayout archive_record_layout(FourCharCode archive) { return stored_layout(archive).layout(); }

// The descriptor refers to the page's own data: copy_record_to_form fills the page by writing
// through it. Callers test for an empty record before they copy.
RecordDescriptor page_image(DialogObject& dialog, FourCharCode page) {
    RecordDescriptor image;
    WMItemOp(dialog, page, WMFORM_MSG_GET_DATAIMAGE, {}, &image);
    return image;
}

void take_shown_fields(DialogObject& dialog, const FieldTable& fields, ByteSpan record) {
    const RecordDescriptor image = page_image(dialog, "FM01"_cc);
    if (!image.record.empty())
        FVCopyMatchingFields(image, RecordDescriptor(fields, record));
}

void keep_unshown_fields(DialogObject& dialog, const FieldTable& fields, std::size_t head_size, ByteView loaded,
                         ByteSpan record) {
    const RecordDescriptor page = page_image(dialog, "FM01"_cc);
    for (const FormField& field : fields) {
        const std::size_t offset = field.offset.get();
        const std::size_t end = offset + std::size_t{field.size.get()} * field.count.get();
        // A field is copied whole or not at all. One at offset 40 with size 4 and count 3 ends at
        // 52, so both buffers need at least 52 bytes; a field that starts inside the head is left
        // alone.
        if (offset < head_size || end > record.size() || end > loaded.size() ||
            FVFindField(page.fields, field.id.get()).succeeded())
            continue;
        std::memcpy(record.data() + offset, loaded.data() + offset, end - offset);
    }
}

void copy_form_to_record(ArchiveDesc& archive, DialogObject& dialog) {
    const RecordDescriptor image = page_image(dialog, "FM01"_cc);
    const RecordDescriptor record(archive_record_layout(archive.code).fields, master_record(archive));
    // Clearing first keeps values of the previous record out of fields that the page lacks. The
    // head is written last because both this and the field copy could overwrite it.
    FVClearRecord(record);
    if (!image.record.empty())
        FVCopyMatchingFields(image, record);
    // The head belongs to the program: no form can change it.
    std::memcpy(archive.window.record.data(), &archive.window.head,
                std::min(sizeof archive.window.head, archive.window.record.size()));
}

void copy_record_to_form(ArchiveDesc& archive, DialogObject& dialog) {
    const RecordDescriptor image = page_image(dialog, "FM01"_cc);
    const ByteSpan bytes = master_record(archive);
    if (!image.record.empty())
        FVCopyMatchingFields(ConstRecordDescriptor(archive_record_layout(archive.code).fields, bytes), image);
    std::memcpy(&archive.window.head, bytes.data(), std::min(sizeof archive.window.head, bytes.size()));
}

ErrorCode collect_record_form(ArchiveDesc& archive, WindowId /*window*/, DialogObject& dialog) {
    copy_form_to_record(archive, dialog);
    return archive.handler(archive, ArchiveEvent::Collect, {}, {});
}

ErrorCode show_record_form(ArchiveDesc& archive, WindowId /*window*/, DialogObject& dialog) {
    const CursorScope busy(Cursor::Wait);
    copy_record_to_form(archive, dialog);
    const Item notes(dialog, "NOTE"_cc);
    notes.enable();
    ErrorCode shown = ok;
    {
        // What the archive's own loading redraws lands in this window, not in the one the record was opened from.
        const PortScope port(dialog.window);
        shown = archive.handler(archive, ArchiveEvent::Load, {}, {});
    }
    // Chosen after the handler has run, so a notes flag that it changes while loading counts. A
    // failed load still gets its button and pages drawn before the error is returned.
    notes.set_picture(has(archive.window.head.flags.get(), HeadFlags::HasNotes) ? notes_picture : no_notes_picture);
    for (const RecordPage& page : record_pages)
        if (has(archive.flags, page.flag))
            WMItemOp(dialog, page.item, WMFORM_MSG_UPDATE_FIELD, 0);
    return shown;
}

int confirm_by_code(FourCharCode question, FourCharCode archive) {
    std::string text = program_text(question);
    if (archive != FourCharCode::None)
        text = program_text(archive) + ": " + text;
    return show_message_box(text, 1, ButtonSet::Confirm);
}
