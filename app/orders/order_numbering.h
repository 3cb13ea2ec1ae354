// The progressive number of an order of either kind, drawn from its type only when the order is confirmed: by
// "Conferma", at a save where the company confirms orders as they are accepted, or after "Stampa" on the user's word.
// A number drawn for a save that fails stays with the window for the next try; one printed on an order that the user
// does not confirm goes back to the type, for the next order. Each kind names the head's fields of its numbers, the
// right that "Conferma" asks and the message of a type missing (`Side::numbers`).
#pragma once

#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/order_window.h"
#include "app/orders/order_window_state.h"
#include "app/sales/documents/numbering.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/scoped_flag.h"
#include "records/tables/tbtd.h"
#include "resources/database/messages.h"

#include <cstdint>
#include <optional>

/// The type's numbering locked for the order; false when it was not, and the user has been told why. Only a record id
/// says that the type is locked: an answer of 0 is a lock that was not taken.
bool lock_order_numbering(const TBTDRecord& type, NumberingLock& numbering);

/// Draws the next number of the type: the lock is held only while the number is taken and written to the type, so
/// that no other workstation gets it. 0 when none was drawn (no type: `type_missing`); the user has been told why.
std::int32_t draw_order_type_number(const std::optional<TBTDRecord>& type, ErrorCode type_missing, DayNumber date);

/// The window in edit, for a number to go into the order shown: one shown only is locked for the change first, and
/// one that another workstation holds takes none.
bool start_order_editing(ArchiveDesc& archive, const OpenRecordWindow& open);

/// The number drawn shown in the head and the order marked confirmed.
template <class Side, class Head>
void show_drawn_order_number(OrderWindowState<Head>& state, FormView& head) {
    show(head, Side::numbers.number, Int32(state.drawn_number));
    state.confirmed = true;
    set_record_window_mark(state.archive, "CONF"_cc, true);
}

/// "Conferma": the order takes its type's next number, or the one drawn for it before, and is saved confirmed.
template <class Side, class Head>
void confirm_order_with_number(OrderWindowState<Head>& state, FormView* head) {
    ArchiveDesc& archive = *state.archive;
    if (require_command_right(Side::numbers.confirm_command, Right::Run) == 0)
        return;
    if (show_message_box(program_text("CNFO"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog || !head || !start_order_editing(archive, open))
        return;
    const std::int32_t order = shown<Int32>(*head, Side::numbers.internal_number).get();
    if (state.drawn_number == 0 || state.drawn_for != order) {
        state.drawn_number =
            draw_order_type_number(state.type, Side::numbers.type_missing, shown<DayNumber>(*head, Side::numbers.date));
        state.drawn_for = order;
    }
    if (state.drawn_number == 0)
        return;
    show_drawn_order_number<Side>(state, *head);
    (void)record_steps::save_record(open.window, *open.dialog, archive);
}

/// Where the company confirms orders as they are accepted, an order not yet confirmed takes its type's number now, and
/// the save stores it confirmed. A number drawn for a save that failed is kept for the next try; where
/// `Side::draws_for_the_order_shown`, a number drawn for another order is not, and another is drawn.
template <class Side, class Head>
void number_order_at_save(OrderWindowState<Head>& state, FormView* head) {
    if (!head)
        return;
    const DayNumber date = shown<DayNumber>(*head, Side::numbers.date);
    if constexpr (Side::draws_for_the_order_shown) {
        const std::int32_t order = shown<Int32>(*head, Side::numbers.internal_number).get();
        if (state.drawn_number == 0 || state.drawn_for != order) {
            state.drawn_number = draw_order_type_number(state.type, Side::numbers.type_missing, date);
            state.drawn_for = order;
        }
    } else if (state.drawn_number == 0) {
        state.drawn_number = draw_order_type_number(state.type, Side::numbers.type_missing, date);
    }
    if (state.drawn_number == 0)
        return;
    show_drawn_order_number<Side>(state, *head);
}

/// The order takes the number printed on it, as "Conferma" gives one: shown, marked confirmed and saved. Should the
/// save fail, the window keeps the number, so that the next save stores it without drawing another. False when the
/// window could not take it: the number is not the order's.
template <class Side, class Head>
bool take_printed_order_number(OrderWindowState<Head>& state, std::int32_t number) {
    const OpenRecordWindow open = open_record_window(*state.archive);
    FormView* head = order_head_form(state);
    if (!open.dialog || !head || !start_order_editing(*state.archive, open))
        return false;
    state.drawn_number = number;
    state.drawn_for = shown<Int32>(*head, Side::numbers.internal_number).get();
    show_drawn_order_number<Side>(state, *head);
    (void)record_steps::save_record(open.window, *open.dialog, *state.archive);
    return true;
}

/// A second "Stampa" while one runs (from a box's wait, say) does nothing.
struct OrderPrintBusy {
    bool busy = false;
};

/// "Stampa": the order shown, saved first when changed, printed as stored by `print(type, head, rows, number)`, which
/// answers whether the print reached its destination. A confirmed order prints with its own number (0); one not yet
/// confirmed, once `may_number(type)` allows it, with its type's next number drawn under the type's lock, which it
/// keeps only on the user's "Sì".
template <class Side, class Head, class Print, class MayNumber>
ErrorCode print_shown_order_numbered(ArchiveDesc& archive, OrderWindowState<Head>& state, Print&& print,
                                     MayNumber&& may_number) {
    OrderPrintBusy& busy = window_state<OrderPrintBusy>(archive);
    if (busy.busy)
        return ok;
    const ScopedFlag marked(busy.busy);
    const RecordId id = save_shown_order(archive);
    if (id == 0)
        return ok;
    // No other workstation changes the order, or prints and numbers it, while it prints.
    const db::RecordLock locked(Head::archive_code, id);
    if (locked.status().failed())
        return msg::record_locked;
    db::Request<Head> stored;
    TRY(stored.load(id));
    TBTDRecord type;
    if (TRY_VALUE(db::find(type, DocumentTypeKey::by_code, stored.record.document_type)) == 0)
        return Side::numbers.type_missing;
    if (has(stored.record.state.get(), OrderStateFlags::Confirmed)) {
        // A reprint: its own number, no question. The window's next save keeps the order confirmed.
        state.confirmed = true;
        (void)print(type, stored.record, stored.rows, 0);
        return ok;
    }
    if (!may_number(type))
        return ok;
    NumberingLock numbering;
    if (!lock_order_numbering(type, numbering))
        return ok;
    const std::int32_t number = numbering.next_number();
    const bool printed = print(type, stored.record, stored.rows, number);
    const bool kept = printed && confirms_printed_number(Side::numbers.confirm_command) &&
                      take_printed_order_number<Side>(state, number);
    // A number dropped leaves the type's counter as it was, for the next order.
    unlock_tbtd_numbering(numbering, kept ? number : 0, stored.record.date);
    return ok;
}
