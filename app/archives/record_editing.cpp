// The edit states of a record window: a stored record looked at, locked and changed, or a new one typed; the
// buttons that each state offers, and the fields that the user's rights hide or protect.
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_parts.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"

#include <cstring>

// A holder of 0 or less gets the NOWS text with no lookup. When the lookup fails, its error number
// takes the place of the name, so the lock message still has something to show.
std::string lock_holder_name(int holder) {
    if (holder <= 0)
        return program_text("NOWS"_cc);
    ClientSessionRecord record;
    if (const ErrorCode found = QRMClientDataFromNum(record, holder, ClientLookup::ById); found.failed())
        return std::to_string(found.value());
    return workstation_and_user(record);
}

// Moves a record between ReadOnly and Editing and does nothing else to the state. A new record has
// no lock: when end_record_edit calls this with `lock` false in state New, no unlock is made and
// only the field access is sent again.
void lock_record_for_edit(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool lock) {
    if (lock && archive.window.edit_state == EditState::ReadOnly) {
        int holder = 0;
        const ErrorCode locked = QRMLockEx(archive.code, archive.window.record_id, holder);
        // The holder's number is used only in this case. After this or any other failed lock the
        // state stays ReadOnly.
        if (locked == ER_RECORD_LOCKED) {
            (void)show_message_box(TXFormat(program_text("LOCK"_cc), lock_holder_name(holder)), 1, ButtonSet::Error);
        } else if (locked.failed()) {
            show_save_failure(locked);
        } else {
            archive.window.edit_state = EditState::Editing;
            // The record that was locked, by its id: the list may by now show another at its place.
            const RecordId id = archive.window.record_id;
            // The record is shown again once the lock is held. If that fails, the lock is given
            // back and the state returns to ReadOnly, so a lock is not left behind without an
            // edit. The handler hears of EditStarted only when both steps have worked.
            if (show_record_with_rows(window, dialog, archive, id).failed()) {
                (void)QRMUnlock(archive.code, id);
                archive.window.edit_state = EditState::ReadOnly;
            } else {
                (void)archive.handler(archive, ArchiveEvent::EditStarted, {}, {});
            }
        }
    } else if (!lock && archive.window.edit_state == EditState::Editing) {
        (void)QRMUnlock(archive.code, archive.window.record_id);
        archive.window.edit_state = EditState::ReadOnly;
    }
    // Reached on every path, a refused lock included. The -1 keeps the stored access code, so that
    // only the edit state decides what changes on the pages.
    set_record_fields_access(window, dialog, archive, -1);
}

// Starts from None only, so a second call leaves a running edit and its lock alone. A stored
// record opens as ReadOnly and takes no lock yet; an id of 0 means a new record.
void begin_record_edit(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (archive.window.edit_state != EditState::None)
        return;
    Item(dialog, "FM01"_cc).accept(1);
    archive.window.edit_state = archive.window.record_id != 0 ? EditState::ReadOnly : EditState::New;
    set_record_fields_access(window, dialog, archive, -1);
}

// False means that a page refused to end its input; the edit state and the lock are then as
// before. Cancelling sends the pages -1 instead of 0, but an answer above 0 still refuses.
bool end_record_edit(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool cancel) {
    if (archive.window.edit_state == EditState::None)
        return true;
    if (has(archive.flags, ArchiveFlags::RowList))
        WMItemOp(dialog, "VSFM"_cc, WSelect, 1, 0);
    if (has(archive.flags, ArchiveFlags::SecondRowList))
        WMItemOp(dialog, "VSF2"_cc, WSelect, 1, 0);
    bool refused = false;
    for_each_page(archive, [&](FourCharCode page) {
        // Once a page has refused, the flag keeps the pages after it from being asked.
        if (!refused && WMItemOp(dialog, page, WEndaccept, cancel ? -1 : 0).answer > 0)
            refused = true;
    });
    if (refused)
        return false;
    // The lock must go before the state becomes None: lock_record_for_edit unlocks only while the
    // state is Editing, so in the other order the record would stay locked.
    lock_record_for_edit(window, dialog, archive, false);
    archive.window.edit_state = EditState::None;
    return true;
}

void set_record_fields_access(WindowId /*window*/, DialogObject& dialog, ArchiveDesc& archive, int access_code) {
    if (access_code != -1)
        archive.window.access_code = access_code;
    // ReadOnly overrides the stored code without replacing it. With 0 stored, the pages get
    // read_only_access while the record is looked at, and the stored 0 counts again once it is
    // locked for editing.
    const int sent = archive.window.edit_state == EditState::ReadOnly ? read_only_access : archive.window.access_code;
    for_each_page(archive, [&](FourCharCode page) {
        // A code of 0 is replaced on FM01 by the archive's own page 1 code, while the other pages
        // get 0. A nonzero code, say 3, goes to all of them alike.
        const int code = page == "FM01"_cc && sent == 0 ? archive.page1_access_code : sent;
        WMItemOp(dialog, page, WMFORM_MSG_LOCK, static_cast<std::int16_t>(code));
    });
}

// Returns -1 when the caller may go on and 0 when it must stop, either because the user kept the
// changes or because a page refused to end. An unchanged record is closed without a question.
int confirm_discard_changes(WindowId window, DialogObject& dialog, ArchiveDesc& archive, FourCharCode question) {
    if (archive.window.edit_state == EditState::None)
        return -1;
    if (is_record_modified(dialog, archive)) {
        if (confirm_by_code(question, archive.code) != 0)
            return 0;
        clear_record_modified(dialog);
    }
    return end_record_edit(window, dialog, archive, true) ? -1 : 0;
}

// Changes are recorded in two places: the dialog's own mark, and archive flags for what was
// changed outside the form. clear_record_modified resets only the dialog's side.
bool is_record_modified(const DialogObject& dialog, const ArchiveDesc& archive) {
    return has(dialog.modified, Modified::Form) ||
           has(archive.flags, ArchiveFlags::ChangedBySubDialog | ArchiveFlags::NotesChanged);
}

void clear_record_modified(DialogObject& dialog) {
    WMItemOp(dialog, all_items, WClearModified);
    (void)WMSetModified(dialog, Modified::None);
}

void set_record_buttons(WindowId /*window*/, DialogObject& dialog, ArchiveDesc& archive) {
    std::uint32_t mask = 0;
    if (archive.window.template_mode) {
        mask = mask_of(Save) | mask_of(Cancel);
    } else {
        mask = mask_of(Cancel) | mask_of(ElementList);
        if (is_record_modified(dialog, archive) && archive.window.edit_state != EditState::None)
            mask |= mask_of(Save);
        // Positions count from 1, and the one past the last row belongs to no listed record. With
        // 5 rows, position 5 still offers Next and New; position 6 offers Previous but neither of
        // those.
        if (archive.list.list_position > 1)
            mask |= mask_of(Previous);
        if (archive.list.list_position <= archive.list.list_count) {
            mask |= mask_of(Next) | mask_of(New);
            if (archive.window.edit_state != EditState::Editing)
                mask |= mask_of(Modify);
        }
        // A stored record shown by its id, from a lookup or a search, may lie outside the list's rows.
        if (archive.window.edit_state == EditState::ReadOnly && archive.window.record_id != 0)
            mask |= mask_of(Modify);
        // Bits are taken out here, so this must follow the rules that set them. In a fixed table
        // of 5 rows, position 5 loses the Next that it was given above.
        if (is_fixed_table(archive.code)) {
            mask &= ~mask_of(New);
            if (archive.list.list_position >= archive.list.list_count)
                mask &= ~mask_of(Next);
        }
    }
    Item(dialog, "buts"_cc).enable_only(mask);
    Item(dialog, "TMPL"_cc)
        .enable(archive.list.list_position > archive.list.list_count && !archive.window.template_mode);
}

namespace {

/// Each of the archive's settings, in the order the user's rights list them.
template <class Apply>
void for_each_field_setting(const ArchiveDesc& archive, Apply apply) {
    const std::vector<UserSetting>& settings = session().user_settings;
    for (int i = 0; i < archive.user_setting_count; ++i) {
        const std::size_t at = static_cast<std::size_t>(archive.user_setting_first + i);
        // An archive's settings lie next to each other in the list. The loop stops at the list's
        // end or at the first entry of another archive, so a count that is too large applies no
        // foreign setting.
        if (at >= settings.size() || settings[at].code.get() != archive.code)
            break;
        apply(settings[at]);
    }
}

// The setting's `flags` serve here as the code of the dialog item that receives the message;
// `field` names the field within it.
void apply_field_setting(DialogObject& dialog, const UserSetting& setting, FourCharCode field) {
    WMItemOp(dialog, FourCharCode{setting.flags.get()}, WMFORM_MSG_FIELD_OPT, field,
             setting.value.get() | field_options_set);
}

} // namespace

void apply_user_field_settings(ArchiveDesc& archive, DialogObject& dialog) {
    for_each_field_setting(
        archive, [&](const UserSetting& setting) { apply_field_setting(dialog, setting, setting.sub_code.get()); });
}

// Here a setting's sub code is a key into `shared`, not a field: one setting reaches every field
// listed under it. Settings without an entry are passed over, and of two entries with the same key
// only the first counts.
void apply_shared_field_settings(const ArchiveDesc& archive, DialogObject& dialog,
                                 std::span<const SharedFieldSetting> shared) {
    for_each_field_setting(archive, [&](const UserSetting& setting) {
        const auto found = std::ranges::find(shared, setting.sub_code.get(), &SharedFieldSetting::setting);
        if (found != shared.end())
            for (const FourCharCode field : found->fields)
                apply_field_setting(dialog, setting, field);
    });
}

int get_record_state(FourCharCode code) {
    const ArchiveDesc* archive = find_archive_desc(code);
    if (!archive)
        return record_state::no_archive;
    // The id is tested first, so a record that has one counts as stored even if UnsavedDuplicate
    // is set.
    if (archive->window.record_id != 0)
        return record_state::stored;
    return has(archive->flags, ArchiveFlags::UnsavedDuplicate) ? record_state::duplicate : record_state::new_record;
}
