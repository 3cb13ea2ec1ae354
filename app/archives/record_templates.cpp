/*
 * Keeps preset field contents for each archive and record type in the preferences file and copies
 * them into the first two pages of a record window. A template is a run of parts, one for each of
 * those pages that the archive has, and each part carries its field table beside its data. Loading
 * checks the stored block and keeps it in `archive.window.record_template`, from which applying
 * reads it; storing builds a new block from the pages. Parts do not name their page, so storing
 * and applying must walk the pages in the same order.
 */
#include "app/archives/record_templates.h"

#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/windows/windows.h"

#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace {

// Bytes 0 and 1 hold the field count, 2 and 3 the data size, and the other eight stay zero.
// Templates already stored depend on this size.
constexpr std::size_t part_header_size = 12;
/// A template holds at most the pages of the master record and of its rows.
constexpr std::span<const RecordPage> template_pages = std::span(record_pages).first<2>();

// Compares the tables byte by byte, so the same fields in another order count as different and are
// then copied one by one.
bool same_fields(FieldTable a, FieldTable b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

} // namespace

// Count and size are written as 16 bits, low byte first: 300 data bytes give 44 and 1. Both must
// therefore stay within 65,535.
ByteVector build_template_part(FieldTable fields, ByteView data) {
    ByteVector part(part_header_size, 0);
    const auto count = static_cast<std::uint16_t>(fields.size());
    const auto size = static_cast<std::uint16_t>(data.size());
    part[0] = static_cast<std::uint8_t>(count & 0xFF);
    part[1] = static_cast<std::uint8_t>(count >> 8);
    part[2] = static_cast<std::uint8_t>(size & 0xFF);
    part[3] = static_cast<std::uint8_t>(size >> 8);
    part.resize(part_header_size + fields.size_bytes() + data.size());
    if (!fields.empty())
        std::memcpy(part.data() + part_header_size, fields.data(), fields.size_bytes());
    if (!data.empty())
        std::memcpy(part.data() + part_header_size + fields.size_bytes(), data.data(), data.size());
    return part;
}

// The parts point into `stored`, which must outlive them and stay unchanged. Empty input gives an
// empty list; a block that is cut short gives nullopt, even if its first parts were whole.
std::optional<std::vector<TemplatePart>> read_template_parts(ByteView stored) {
    std::vector<TemplatePart> parts;
    std::size_t at = 0;
    while (at < stored.size()) {
        if (stored.size() - at < part_header_size)
            return std::nullopt;
        std::uint16_t count = 0, size = 0;
        std::memcpy(&count, stored.data() + at, sizeof count);
        std::memcpy(&size, stored.data() + at + 2, sizeof size);
        const std::size_t table = count * sizeof(FormField);
        // The header check above keeps this subtraction from wrapping below zero. With 100 bytes
        // left, the table and data together may take 88.
        if (stored.size() - at - part_header_size < table + size)
            return std::nullopt;
        const auto* fields = reinterpret_cast<const FormField*>(stored.data() + at + part_header_size);
        parts.push_back({FieldTable(fields, count), stored.subspan(at + part_header_size + table, size)});
        at += part_header_size + table + size;
    }
    return parts;
}

void load_record_template(ArchiveDesc& archive) {
    // Cleared before anything can fail, so that the template of another record type does not stay
    // in use when this one has none.
    archive.window.record_template.clear();
    ResFile file;
    if (open_prefs_file(file).failed())
        return;
    ByteVector stored;
    // The parts are read here only as a test; the raw block is what is kept. An empty one is not,
    // since empty stands for no template.
    if (RFLoadIntoBuffer(file, archive.code, archive.record_type, stored).succeeded() && !stored.empty() &&
        read_template_parts(stored))
        archive.window.record_template = std::move(stored);
    (void)RFCloseFile(file);
}

void free_record_template(ArchiveDesc& archive) { archive.window.record_template.clear(); }

void apply_record_template(ArchiveDesc& archive, WindowId window, DialogObject& dialog) {
    if (archive.window.record_template.empty())
        return;
    // Asked before any page is written. Going on also ends the running edit, and begin_record_edit
    // below needs that because it starts only from None.
    if (confirm_discard_changes(window, dialog, archive, "ULMO"_cc) == 0)
        return;
    const std::optional<std::vector<TemplatePart>> parts = read_template_parts(archive.window.record_template);
    if (!parts)
        return;
    std::size_t next = 0;
    for (const RecordPage& page : template_pages) {
        if (!has(archive.flags, page.flag))
            continue;
        if (next >= parts->size())
            break;
        // The part is used up even if its page turns out to have no data. Otherwise FM02 would be
        // given the part that belongs to FM01.
        const TemplatePart& part = (*parts)[next++];
        const RecordDescriptor image = page_image(dialog, page.item);
        if (image.record.empty())
            continue;
        // A form that has changed since takes only the fields that it still has.
        if (part.data.size() == image.record.size() && same_fields(part.fields, image.fields))
            std::memcpy(image.record.data(), part.data.data(), part.data.size());
        else
            FVCopyMatchingFields(ConstRecordDescriptor(part.fields, part.data), image);
    }
    archive.flags = archive.flags & ~ArchiveFlags::ChangedBySubDialog;
    for (const RecordPage& page : template_pages)
        WMItemOp(dialog, page.item, WMFORM_MSG_UPDATE_FIELD, 0);
    // These two flags tell of the record shown before, so they are taken out of the head that
    // copy_form_to_record will write.
    archive.window.head.flags = archive.window.head.flags.get() & ~(HeadFlags::HasNotes | HeadFlags::MarkedForDeletion);
    begin_record_edit(window, dialog, archive);
}

ErrorCode store_record_template(ArchiveDesc& archive, WindowId window, DialogObject& dialog, bool cancel) {
    ErrorCode status = ok;
    if (!cancel) {
        // What is typed in a field counts; the checks of a whole record do not, since a template is only a part.
        for (const RecordPage& page : template_pages) {
            // Fields are committed before the edit ends and the page images are read; later, text
            // still being typed would be missing from the block. The pointer stays null for a page
            // that the archive lacks.
            FormView* view = nullptr;
            if (has(archive.flags, page.flag))
                WMItemOp(dialog, page.item, WMFORM_MSG_GET_FMDESC, {}, &view);
            if (view)
                (void)FMCommitField(*view, 0);
        }
        (void)end_record_edit(window, dialog, archive, true);
        ByteVector block;
        for (const RecordPage& page : template_pages) {
            if (!has(archive.flags, page.flag))
                continue;
            // A page without data still adds its part, if only a header, which keeps the later
            // parts in step with their pages.
            const RecordDescriptor image = page_image(dialog, page.item);
            const ByteVector part = build_template_part(image.fields, image.record);
            block.insert(block.end(), part.begin(), part.end());
        }
        ResFile file;
        status = open_prefs_file(file);
        if (status.succeeded()) {
            if (const ErrorCode written = RFPutResource(file, archive.code, archive.record_type, block);
                written.failed())
                status = written;
            // The file is closed after a failed write too, but the error of the write is the one
            // returned.
            if (const ErrorCode closed = RFCloseFile(file); closed.failed() && status.succeeded())
                status = closed;
            // The template in memory changes only after both write and close have worked; until
            // then the old one stays in use.
            if (status.succeeded())
                archive.window.record_template = std::move(block);
        }
        // Editing starts again even when the template could not be stored.
        begin_record_edit(window, dialog, archive);
    }
    // Template mode ends in every case: cancelled, stored or failed.
    archive.window.template_mode = false;
    clear_record_modified(dialog);
    if (!archive.window.saved_title.empty())
        WMSetTitle(window, archive.window.saved_title);
    archive.window.saved_title.clear();
    return status;
}

// Call it once for each template entry: a second call before store_record_template would save the
// template's title over the window's own.
void enter_template_title(ArchiveDesc& archive, WindowId window) {
    archive.window.saved_title = WMGetTitle(window).substr(0, 255);
    WMSetTitle(window, to_utf8(program_text("TMPL"_cc) + program_text(archive.code)));
}
