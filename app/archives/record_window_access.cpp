/*
 * Gives an archive's handler access to its record window without keeping pointers to it. Each
 * function asks open_record_window afresh and does nothing, or returns null or a status, when the
 * window is closed. Saving goes through save_archive_form, which collects the pages and writes the
 * record. CodedArchiveSelectors builds on these helpers to install a field procedure and to open
 * or close the code field.
 */
#include "app/archives/record_window_access.h"

#include "app/archives/archive_windows.h"
#include "app/archives/tables/table_forms.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/member_defs.h"
#include "framework/ui/members/members.h"

#include <algorithm>
#include <cstring>
#include <string>

// Returns both the window and the dialog or neither, so testing the dialog is enough. A dialog
// marked closed counts as gone even while its member still holds it. The pointer belongs to the
// member and must not be kept.
OpenRecordWindow open_record_window(const ArchiveDesc& archive) {
    const Member* member = SHMemberEntry(archive.record_window);
    if (!member || member->window == WindowId::None || !member->dialog || member->dialog->closed)
        return {};
    return {member->window, member->dialog.get()};
}

// A null archive is allowed and treated like a closed window.
void set_record_window_mark(const ArchiveDesc* archive, FourCharCode item, bool on) {
    if (DialogObject* dialog = archive ? open_record_window(*archive).dialog : nullptr)
        Item(*dialog, item).set(on ? 1u : 0u);
}

FormView* record_form(const ArchiveDesc& archive) {
    DialogObject* dialog = open_record_window(archive).dialog;
    return dialog ? WMGetFormView(*dialog, "FM01"_cc) : nullptr;
}

void install_record_field_proc(const ArchiveDesc& archive, FieldProc procedure) {
    if (DialogObject* dialog = open_record_window(archive).dialog)
        WMSetFormFieldProc(*dialog, "FM01"_cc, std::move(procedure));
}

void set_record_field_editable(const ArchiveDesc& archive, FourCharCode field, bool editable) {
    if (FormView* view = record_form(archive))
        set_field_editable(*view, field, editable);
}

// An unknown archive code and a closed window give the same ER_NOT_FOUND.
ErrorCode save_record_window_form(FourCharCode archive) {
    const ArchiveDesc* described = find_archive_desc(archive);
    const OpenRecordWindow open = described ? open_record_window(*described) : OpenRecordWindow{};
    if (!open.dialog)
        return ER_NOT_FOUND;
    return save_archive_form(open.window, *open.dialog, archive);
}

// An empty result and ok differ: empty leaves the event to the page's own procedure, while ok says
// that it has been dealt with.
std::optional<ErrorCode> record_page_event(const FieldCall& call, FourCharCode archive) {
    switch (call.n) {
        case field_event::entered: return ok;
        case field_event::leaving:
        case field_event::selection: {
            // A refusal that the handler's collect has shown already is not shown again.
            const ErrorCode checked = save_record_window_form(archive);
            // ER_CANCELLED becomes the plain refusal; other results, ok included, pass through
            // unchanged.
            return checked == ER_CANCELLED ? ErrorCode(field_answer::refused) : checked;
        }
        default: return std::nullopt;
    }
}

void fill_notes_title(ByteSpan title, std::string_view code, std::string_view description) {
    // The full length of the description counts, before any cut: 12 characters need a title of at
    // least 32 bytes.
    if (title.size() < notes_title_code_length + description.size())
        return;
    // Copied by count, since an empty text may have no characters at all to point at.
    std::copy_n(code.begin(), std::min(code.size(), notes_title_code_length), title.begin());
    // Code and description are cut to their 20 and 40 bytes. Bytes that a shorter text does not
    // reach keep their contents, so the caller must have filled the buffer beforehand.
    std::copy_n(description.begin(), std::min(description.size(), notes_title_description_length),
                title.begin() + notes_title_code_length);
}

void fill_dated_notes_title(ByteSpan title, std::int32_t number, DayNumber day) {
    fill_notes_title(title, std::to_string(number), DTDateToText(day, DateText::Digits));
}

// The base class describes the archive first, so the values set here win over its own.
ErrorCode CodedArchiveSelectors::describe(ArchiveDesc& archive) {
    TRY(ArchiveSelectors::describe(archive));
    archive.copy_window = window_.copy_window;
    archive.key_length = window_.notes_key_length;
    archive.key_offset = 0;
    return ok;
}

// The procedure is copied, not moved, so set_pages can install it again later.
ErrorCode CodedArchiveSelectors::window_created(ArchiveDesc& archive, ByteSpan) {
    if (window_.field_proc)
        install_record_field_proc(archive, window_.field_proc);
    return ok;
}

ErrorCode CodedArchiveSelectors::set_pages(ArchiveDesc& archive) {
    if (window_.field_proc)
        install_record_field_proc(archive, window_.field_proc);
    return ok;
}

// Works as a pair with load: this opens the code field and load closes it, so the field follows
// whichever of the two ran last.
ErrorCode CodedArchiveSelectors::new_record(ArchiveDesc& archive, ByteSpan) {
    if (window_.code_field != FourCharCode::None)
        set_record_field_editable(archive, window_.code_field, true);
    return ok;
}

ErrorCode CodedArchiveSelectors::load(ArchiveDesc& archive) {
    if (window_.code_field != FourCharCode::None)
        set_record_field_editable(archive, window_.code_field, false);
    return ok;
}

DialogObject* RecordWindowPages::dialog() const { return archive ? open_record_window(*archive).dialog : nullptr; }

FormView* RecordWindowPages::page(FourCharCode code) const {
    DialogObject* shown = dialog();
    return shown ? WMGetFormView(*shown, code) : nullptr;
}

// A closed window gives ok here, whereas save_record_window_form answers ER_NOT_FOUND; a caller
// that must know whether anything was stored cannot tell from this result.
ErrorCode RecordWindowPages::save() const {
    const OpenRecordWindow shown = archive ? open_record_window(*archive) : OpenRecordWindow{};
    if (!shown.dialog)
        return ok;
    return save_archive_form(shown.window, *shown.dialog, archive->code);
}
