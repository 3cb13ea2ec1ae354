// "Stampa" and "D.OL" of the window of the orders to suppliers. "Stampa" prints the order as stored, saving it first
// when it was changed: a confirmed order with its own number; one not yet confirmed with its type's next number,
// which it takes only when the user confirms it after the print, so that a "No" leaves the number free.
#include "app/orders/supplier/supplier_order_printing.h"

#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/order_window.h"
#include "app/orders/supplier/supplier_order_hooks.h"
#include "app/orders/supplier/supplier_order_print_job.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/sales/documents/definitive_print_job.h"
#include "app/sales/documents/numbering.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/scoped_flag.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/account_codes.h"
#include "resources/database/messages.h"
#include "resources/orders/order_rules.h"
#include "resources/orders/supplier_orders.h"
#include "resources/sales/definitive_print.h"

#include <vector>

namespace {

/// A second "Stampa" while one runs (from a box's wait, say) does nothing.
struct OrderPrintState {
    bool busy = false;
};

/// The order takes the number as "Conferma" gives it: shown, marked confirmed and saved. Should the save fail, the
/// window keeps the number, so that the next save stores it without drawing another. False when the window could not
/// take it: the number is not the order's.
bool confirm_with_number(SupplierOrderWindowState& state, std::int32_t number) {
    ArchiveDesc& archive = *state.archive;
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog)
        return false;
    if (archive.window.edit_state == EditState::ReadOnly)
        record_steps::modify_record(open.window, *open.dialog, archive);
    FormView* head = order_head_form(state);
    if (!head || (archive.window.edit_state != EditState::Editing && archive.window.edit_state != EditState::New))
        return false;
    show(*head, "AQNP"_cc, Int32(number));
    state.confirmed = true;
    state.drawn_number = number;
    state.drawn_for = shown<Int32>(*head, "AQNI"_cc).get();
    Item(*open.dialog, "CONF"_cc).set(1u);
    (void)record_steps::save_record(open.window, *open.dialog, archive);
    return true;
}

/// An order not yet confirmed prints with its type's next number, drawn under the type's lock, and keeps it only on
/// the user's "Sì" after a print that reached its destination.
ErrorCode print_with_next_number(SupplierOrderWindowState& state, const TBTDRecord& type,
                                 const db::WithRows<DBAQRecord>& stored) {
    // A type that cannot print spends no number.
    if (!has_document_layout(type)) {
        const std::string layout = code_to_text(get_dbdf_layout_code(type));
        (void)show_message_box(TXFormat(message_text(msg::document_layout_missing), layout.c_str()), 1,
                               ButtonSet::Error);
        return ok;
    }
    NumberingLock numbering;
    const ErrorCode locked = lock_document_numbering(type, numbering);
    // Only a record id says that the type is locked: 0 is a lock that was not taken.
    if (locked.value() <= 0) {
        if (locked.value() == 0)
            (void)show_message_by_code(msg::order_number_not_drawn);
        else
            tell_numbering_refusal(locked);
        return ok;
    }
    const std::int32_t number = numbering.next_number();
    const bool printed = print_supplier_order_for_numbering(type, stored.record, stored.rows, number);
    const bool kept = printed && confirms_printed_number("COAQ"_cc) && confirm_with_number(state, number);
    // A number dropped leaves the type's counter as it was, for the next order.
    unlock_tbtd_numbering(numbering, kept ? number : 0, stored.record.date);
    return ok;
}

ErrorCode print_shown_order(ArchiveDesc& archive) {
    OrderPrintState& busy = window_state<OrderPrintState>(archive);
    if (busy.busy)
        return ok;
    const ScopedFlag marked(busy.busy);
    SupplierOrderWindowState& state = supplier_order_state(archive);
    const RecordId id = save_shown_order(archive);
    if (id == 0)
        return ok;
    // No other workstation changes the order, or prints and numbers it, while it prints.
    const db::RecordLock locked(DBAQRecord::archive_code, id);
    if (locked.status().failed())
        return msg::record_locked;
    db::Request<DBAQRecord> stored;
    TRY(stored.load(id));
    TBTDRecord type;
    if (TRY_VALUE(db::find(type, DocumentTypeKey::by_code, stored.record.document_type)) == 0)
        return msg::order_type_missing;
    if (has(stored.record.state.get(), OrderStateFlags::Confirmed)) {
        // A reprint: its own number, no question. The window's next save keeps the order confirmed.
        state.confirmed = true;
        (void)print_supplier_order_for_numbering(type, stored.record, stored.rows, 0);
        return ok;
    }
    return print_with_next_number(state, type, stored);
}

/// The rows of the window, of every page, as the availability check asks for them.
std::vector<DBRARow> shown_rows(ArchiveDesc& archive) {
    std::vector<DBRARow> rows;
    const int count = order_row_count(archive);
    for (int n = 0; n < count; ++n) {
        const SupplierOrderRowEntry& entry = order_row_entry(archive, n);
        if (!entry.is_article())
            continue;
        DBRARow row{};
        row.article = entry.shown.raca;
        row.description = entry.shown.rade;
        row.unit = entry.shown.raum;
        row.quantity = entry.shown.raqt;
        rows.push_back(row);
    }
    return rows;
}

void check_shown_availability(ArchiveDesc& archive) {
    const SupplierOrderWindowState& state = supplier_order_state(archive);
    const std::vector<DBRARow> rows = shown_rows(archive);
    // The service's failure is told once, whatever rows it failed for.
    if (const ErrorCode failure = print_supplier_availability_check(shown_order_head(state), rows); failure.failed())
        (void)show_message_by_code(failure);
}

} // namespace

void print_supplier_order_with_number(ArchiveDesc& orders) {
    const ErrorCode result = print_shown_order(orders);
    if (result.failed())
        (void)show_message_by_code(result);
}

void register_supplier_order_printing() {
    set_supplier_order_print(print_supplier_order_with_number);
    set_supplier_availability_check(check_shown_availability);
}
