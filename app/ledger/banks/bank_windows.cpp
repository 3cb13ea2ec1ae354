/*
 * Finds an archive's open record window through its member, so that callers can set its form's
 * field procedure, reach the form, lock a field or save; the window is looked up afresh on each
 * call.
 */
#include "app/ledger/banks/bank_windows.h"

#include "app/archives/archive_windows.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/members/member_defs.h"
#include "framework/ui/members/members.h"

namespace {

struct OpenWindow {
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;
};

// The dialog pointer is borrowed from the member, so use it at once and don't keep it. A dialog
// marked closed counts as none, even while the member still holds it.
OpenWindow record_window(const ArchiveDesc& archive) {
    const Member* member = SHMemberEntry(archive.record_window);
    if (!member || !member->dialog || member->dialog->closed)
        return {};
    return {member->window, member->dialog.get()};
}

} // namespace

void install_record_field_proc(const ArchiveDesc& archive, FieldProc procedure) {
    if (DialogObject* dialog = record_window(archive).dialog)
        WMSetFormFieldProc(*dialog, "FM01"_cc, std::move(procedure));
}

FormView* record_form(const ArchiveDesc& archive) {
    DialogObject* dialog = record_window(archive).dialog;
    return dialog ? WMGetFormView(*dialog, "FM01"_cc) : nullptr;
}

void set_record_field_editable(const ArchiveDesc& archive, FourCharCode field, bool editable) {
    constexpr std::uint32_t set_option = 0x80000000;
    const auto read_only = static_cast<std::uint32_t>(SlotFlags::Protected);
    // The flag is sent either way: with the high bit it is set, alone it is cleared, which makes
    // the field editable.
    if (DialogObject* dialog = record_window(archive).dialog)
        WMItemOp(*dialog, "FM01"_cc, WMFORM_MSG_FIELD_OPT | WSync, field,
                 editable ? read_only : set_option | read_only);
}

ErrorCode save_record_window_form(FourCharCode archive) {
    const ArchiveDesc* described = find_archive_desc(archive);
    const OpenWindow open = described ? record_window(*described) : OpenWindow{};
    // An unknown archive and a window that is not open give the same error.
    if (!open.dialog)
        return -9999;
    return save_archive_form(open.window, *open.dialog, archive);
}

ErrorCode imported_code_id(FourCharCode archive, ByteView record, std::size_t offset, std::size_t length) {
    // Subspan does not check its bounds: offset 6 and length 6 need 12 bytes, so a 10-byte record
    // stops here.
    if (record.size() < offset + length)
        return ER_NO_KEY;
    return QRMKey2RecID(archive, 1, record.subspan(offset, length));
}
