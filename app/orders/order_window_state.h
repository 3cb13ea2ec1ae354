// What the windows of both kinds of order keep alike while open: the window, the row shown in the detail, the type
// and the marks of the order, who carries the goods, the party's discount class, the global discount and the payment
// term, the head as loaded, the number that "Conferma" drew, and the alternative codes of the row being typed; the
// window's pages and the head as they show it.
#pragma once

#include "app/archives/record_forms.h"
#include "app/archives/record_window_access.h"
#include "app/shell/archive_desc.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/forms/form_view.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <optional>

class DialogObject;

/// Where an order's head page shows its numbers, the right of "Conferma" and the message of a type missing.
struct OrderNumberFields {
    FourCharCode internal_number;
    FourCharCode date;
    FourCharCode number;
    FourCharCode confirm_command;
    ErrorCode type_missing;
};

/// `Head` is the order's record. Each window's state derives from it, adding what its kind keeps besides.
template <class Head>
struct OrderWindowState {
    ArchiveDesc* archive = nullptr;
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;

    int current_row = 0; ///< the row whose detail the detail page shows
    int loaded_rows = 0; ///< as the order was read
    DayNumber today;     ///< as the window was opened: the date of new orders, the promotions of the rows

    std::optional<TBTDRecord> type; ///< of the order: its counter, suffix and causals
    bool confirmed = false;         ///< CONF: flag 0x1, as loaded or since "Conferma"
    bool delivered = false;         ///< EVTO: flag 0x2 as loaded
    OrderStateFlags loaded_state = OrderStateFlags::None;
    TransportBy transport_by = TransportBy::None;
    /// The party's discount class (its internal number), -1 when it has none; and the one the rows were priced by.
    std::int32_t discount_class = -1;
    std::int32_t applied_discount_class = -1;
    DiscountText global_discount;           ///< as last accepted or loaded; blank: none
    std::optional<TBPGRecord> payment_term; ///< of the head's payment term
    /// The head as it was loaded: a save gives back what no page shows.
    Head loaded_head{};
    /// The number that "Conferma" drew, and the order (by its internal number) it was drawn for, until the order is
    /// stored with it: a save that failed or was given up is tried again with it, and no second number is drawn.
    std::int32_t drawn_number = 0;
    std::int32_t drawn_for = 0;

    RowAlternatives alternatives; ///< of the code typed into the current row, while its choice is open

    /// An order not stored yet.
    bool is_new() const { return archive == nullptr || archive->window.record_id == 0; }
};

/// The page forms of the window: the head, the rows and the row's detail; null while it is closed.
template <class Head>
FormView* order_head_form(const OrderWindowState<Head>& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM01"_cc) : nullptr;
}
template <class Head>
FormView* order_rows_form(const OrderWindowState<Head>& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM02"_cc) : nullptr;
}
template <class Head>
FormView* order_detail_form(const OrderWindowState<Head>& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM03"_cc) : nullptr;
}

/// The head as the head page shows it, or as the record holds it while the window is closed.
template <class Head>
Head shown_order_head(const OrderWindowState<Head>& state) {
    const Head* stored = state.archive ? state.archive->template record_as<Head>() : nullptr;
    Head head = stored ? *stored : Head{};
    DialogObject* dialog = state.archive ? RecordWindowPages{state.archive}.dialog() : nullptr;
    if (!dialog)
        return head;
    take_shown_fields(*dialog, head);
    return head;
}
