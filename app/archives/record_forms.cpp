#include "app/archives/record_forms.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/cursors.h"

#include <cstring>
#include <map>

namespace {

/// Count and record size, then two words that the dictionary leaves for the reader, before the fields.
constexpr std::size_t layout_header_size = 12;

constexpr int notes_picture = 2598;
constexpr int no_notes_picture = 2599;

struct StoredLayout {
    std::vector<FormField> fields;
    std::size_t record_size = 0;
};

/// The dictionary stays the same from start to quit, so each layout is read once.
const StoredLayout& stored_layout(FourCharCode archive) {
    static std::map<FourCharCode, StoredLayout> layouts;
    if (const auto known = layouts.find(archive); known != layouts.end() && !known->second.fields.empty())
        return known->second;
    StoredLayout layout;
    ByteVector bytes;
    const FourCharCode id = code_from_text("RL" + code_to_text(archive).substr(2));
    ResFile& dictionary = data_dictionary().file;
    if (dictionary.is_open() && RFLoadIntoBuffer(dictionary, "qrmc"_cc, id, bytes).succeeded() &&
        bytes.size() >= layout_header_size) {
        std::uint16_t count = 0, size = 0;
        std::memcpy(&count, bytes.data(), sizeof count);
        std::memcpy(&size, bytes.data() + 2, sizeof size);
        if (layout_header_size + count * sizeof(FormField) <= bytes.size()) {
            layout.record_size = size;
            layout.fields.resize(count);
            std::memcpy(layout.fields.data(), bytes.data() + layout_header_size, count * sizeof(FormField));
        }
    }
    return layouts[archive] = std::move(layout);
}

RecordDescriptor page_image(DialogObject& dialog, FourCharCode page) {
    RecordDescriptor image;
    WMItemOp(dialog, page, WMFORM_MSG_GET_DATAIMAGE, {}, &image);
    return image;
}

ByteSpan master_record(ArchiveDesc& archive) {
    if (archive.record.size() < static_cast<std::size_t>(archive.largest_record))
        archive.record.resize(archive.largest_record);
    return archive.record;
}

} // namespace

RecordLayout archive_record_layout(FourCharCode archive) {
    const StoredLayout& layout = stored_layout(archive);
    return {layout.fields, layout.record_size};
}

void copy_form_to_record(ArchiveDesc& archive, DialogObject& dialog) {
    const RecordDescriptor image = page_image(dialog, "FM01"_cc);
    const RecordDescriptor record(archive_record_layout(archive.code).fields, master_record(archive));
    FVClearRecord(record);
    if (!image.record.empty())
        FVCopyMatchingFields(image, record);
    // The head belongs to the program: no form can change it.
    std::memcpy(archive.record.data(), &archive.head, std::min(sizeof archive.head, archive.record.size()));
}

void copy_record_to_form(ArchiveDesc& archive, DialogObject& dialog) {
    const RecordDescriptor image = page_image(dialog, "FM01"_cc);
    const ByteSpan bytes = master_record(archive);
    if (!image.record.empty())
        FVCopyMatchingFields(ConstRecordDescriptor(archive_record_layout(archive.code).fields, bytes), image);
    std::memcpy(&archive.head, bytes.data(), std::min(sizeof archive.head, bytes.size()));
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
    const ErrorCode shown = archive.handler(archive, ArchiveEvent::Load, {}, {});
    notes.set_picture(has(archive.head.flags.get(), HeadFlags::HasNotes) ? notes_picture : no_notes_picture);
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
