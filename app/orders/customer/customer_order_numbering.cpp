// The numbers of an order from a customer: the internal number that the company's counter gives it, and the
// progressive number of its type, drawn only when the order is confirmed, by "Conferma" or after "Stampa". A number
// drawn for a save that fails stays with the window for the next try; one printed on an order that the user does not
// confirm goes back to the type, for the next order.
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/order_numbering.h"
#include "app/orders/order_window.h"
#include "app/sales/documents/numbering.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/scoped_flag.h"
#include "framework/ui/dialogs/item.h"
#include "resources/database/messages.h"
#include "resources/orders/customer_orders.h"
#include "resources/orders/supplier_orders.h"
#include "resources/sales/definitive_print.h"

namespace {

/// A second "Stampa" while one runs (from a box's wait, say) does nothing.
struct OrderPrintState {
    bool busy = false;
};

/// The order takes the number: shown, marked confirmed and saved. Should the save fail, the window keeps the number,
/// so that the next save stores it without drawing another.
bool confirm_with_number(CustomerOrderWindowState& state, std::int32_t number) {
    const OpenRecordWindow open = open_record_window(*state.archive);
    FormView* head = order_head_form(state);
    if (!open.dialog || !head || !start_order_editing(*state.archive, open))
        return false;
    show(*head, "ORNP"_cc, Int32(number));
    state.confirmed = true;
    state.drawn_number = number;
    state.drawn_for = shown<Int32>(*head, "ORNI"_cc).get();
    Item(*open.dialog, "CONF"_cc).set(1u);
    (void)record_steps::save_record(open.window, *open.dialog, *state.archive);
    return true;
}

/// An order not yet confirmed prints with its type's next number, drawn under the type's lock, and keeps it only on
/// the user's "Sì" after a print that reached its destination.
void print_with_next_number(CustomerOrderWindowState& state, const CustomerOrderPrint& print, const TBTDRecord& type,
                            const db::WithRows<DBORRecord>& stored) {
    NumberingLock numbering;
    if (!lock_order_numbering(type, numbering))
        return;
    const std::int32_t number = numbering.next_number();
    const bool printed = print(type, stored.record, stored.rows, number);
    const bool kept = printed && confirms_printed_number("COOR"_cc) && confirm_with_number(state, number);
    // A number dropped leaves the type's counter as it was, for the next order.
    unlock_tbtd_numbering(numbering, kept ? number : 0, stored.record.date);
}

ErrorCode print_shown_order(ArchiveDesc& archive) {
    OrderPrintState& busy = window_state<OrderPrintState>(archive);
    if (busy.busy)
        return ok;
    const ScopedFlag marked(busy.busy);
    const CustomerOrderPrint& print = customer_order_parts().print;
    if (!print)
        return ok;
    CustomerOrderWindowState& state = customer_order_state(archive);
    const RecordId id = save_shown_order(archive);
    if (id == 0)
        return ok;
    // No other workstation changes the order, or prints and numbers it, while it prints.
    const db::RecordLock locked(DBORRecord::archive_code, id);
    if (locked.status().failed())
        return msg::record_locked;
    db::Request<DBORRecord> stored;
    TRY(stored.load(id));
    TBTDRecord type;
    if (TRY_VALUE(db::find(type, DocumentTypeKey::by_code, stored.record.document_type)) == 0)
        return msg::customer_order_type_missing;
    if (has(stored.record.state.get(), OrderStateFlags::Confirmed)) {
        // A reprint: its own number, no question. The window's next save keeps the order confirmed.
        state.confirmed = true;
        (void)print(type, stored.record, stored.rows, 0);
        return ok;
    }
    print_with_next_number(state, print, type, stored);
    return ok;
}

} // namespace

std::int32_t next_order_internal_number() { return next_status_number(&SystemStatus::last_customer_order); }

void confirm_customer_order(CustomerOrderWindowState& state) {
    confirm_order_with_number<CustomerOrderSide>(state, order_head_form(state));
}

ErrorCode print_customer_order_with_number(ArchiveDesc& orders) {
    const ErrorCode result = print_shown_order(orders);
    if (result.failed())
        (void)show_message_by_code(result);
    return result;
}
