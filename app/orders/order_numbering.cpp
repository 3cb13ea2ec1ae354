/*
 * Draws an order type's next number under the lock on its numbering and opens an order's window
 * for the change that will hold it. The callers get false or 0 when a step does not succeed.
 */
#include "app/orders/order_numbering.h"

#include "resources/orders/supplier_orders.h"

bool lock_order_numbering(const TBTDRecord& type, NumberingLock& numbering) {
    const ErrorCode locked = lock_document_numbering(type, numbering);
    if (locked.value() > 0)
        return true;
    if (locked.value() == 0)
        (void)show_message_by_code(msg::order_number_not_drawn);
    else
        tell_numbering_refusal(locked);
    return false;
}

std::int32_t draw_order_type_number(const std::optional<TBTDRecord>& type, ErrorCode type_missing, DayNumber date) {
    if (!type) {
        (void)show_message_by_code(type_missing);
        return 0;
    }
    NumberingLock numbering;
    if (!lock_order_numbering(*type, numbering))
        return 0;
    const std::int32_t number = numbering.next_number();
    // Handing over the number stores it as used; a 0 here would leave the counter where it was.
    unlock_tbtd_numbering(numbering, number, date);
    return number;
}

bool start_order_editing(ArchiveDesc& archive, const OpenRecordWindow& open) {
    if (archive.window.edit_state == EditState::ReadOnly)
        record_steps::modify_record(open.window, *open.dialog, archive);
    // The state is read again, since modify_record may have left the window read-only.
    return archive.window.edit_state == EditState::Editing || archive.window.edit_state == EditState::New;
}
