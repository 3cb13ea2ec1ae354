// The archive handler of the orders to suppliers: the pages of the window and their procedures, the rows between the
// stored rows and the window's entries, the marks of a confirmed and a fully received order, the confirmation that
// numbers an order, the buttons and keys, and the answers of the dialogs it opens.
#include "resources/orders/supplier_orders.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/utilities.h"
#include "app/orders/order_archive_windows.h"
#include "app/orders/order_numbering.h"
#include "app/orders/order_window.h"
#include "app/orders/supplier/supplier_order_hooks.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/sales/documents/numbering.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/declared_archives.h"
#include "resources/orders/supplier_order_rows.h"
#include "resources/sales/document_window.h"

#include <string>

namespace {

enum class OrderButton { Sending = 1, Availability, Confirm, Fulfilment, Situation, Description, Print };

constexpr std::uint32_t sending_button = mask_of(1);
constexpr std::uint32_t availability_button = mask_of(2);
constexpr std::uint32_t confirm_button = mask_of(3);
constexpr std::uint32_t situation_button = mask_of(5);
constexpr std::uint32_t description_button = mask_of(6);
constexpr std::uint32_t print_button = mask_of(7);

/// The fields of a confirmed order that stay as numbered until Ctrl+* releases them.
constexpr std::array<FourCharCode, 3> number_fields = {"AQTX"_cc, "AQNP"_cc, "AQSU"_cc};

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

/// The bar of the order's buttons: "Descrizione" always, the others where their parts are there. "Evasione" is
/// never lit here, and "Situazione" only for a stored order.
void light_buttons(const ArchiveDesc& archive, std::uint32_t wanted) {
    const SupplierOrderHooks& hooks = supplier_order_hooks();
    std::uint32_t mask = wanted | description_button;
    if (!hooks.print)
        mask &= ~print_button;
    if (!hooks.situation)
        mask &= ~situation_button;
    // "OL" and "D.OL" belong to the module of the exchanges with suppliers.
    const bool exchange = (shell_state().modules & to_underlying(Modules::Exchange)) != 0;
    if (exchange && hooks.sending)
        mask |= sending_button;
    if (exchange && hooks.availability)
        mask |= availability_button;
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "xbut"_cc).enable_only(mask);
}

void light_loaded_buttons(const SupplierOrderWindowState& state) {
    light_buttons(*state.archive, print_button | situation_button | (state.confirmed ? 0u : confirm_button));
}

void protect_number_fields(const SupplierOrderWindowState& state, bool locked) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    for (const FourCharCode field : number_fields)
        set_field_options(*dialog, "FM01"_cc, field, SlotFlags::Protected, locked);
}

void install_page_procs(SupplierOrderWindowState& state) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    WMSetFormFieldProc(*dialog, "FM01"_cc, supplier_order_head_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM02"_cc, supplier_order_rows_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM03"_cc, supplier_order_detail_field_proc(state));
}

/// "Conferma": the order takes its type's next number and is saved confirmed. A number drawn for a save that failed
/// is kept for the next try.
void confirm_order(SupplierOrderWindowState& state) {
    confirm_order_with_number<SupplierOrderSide>(state, order_head_form(state));
}

constexpr RowCodeField order_row_code{supplier_order_row_fields, supplier_order_rows_fields::raca};

/// The rows changed by a dialog: shown again, with the totals.
void after_rows_changed(SupplierOrderWindowState& state, ErrorCode changed) {
    if (changed.failed()) {
        (void)show_message_by_code(msg::rows_not_changed);
        return;
    }
    redraw_order_rows(state);
    (void)refresh_supplier_order_totals(state);
    refresh_supplier_order_row_detail(state, current_store_row(state));
}

void press_button(SupplierOrderWindowState& state, OrderButton button) {
    ArchiveDesc& archive = *state.archive;
    const SupplierOrderHooks& hooks = supplier_order_hooks();
    const bool control = has(WMGetModifiers(), ModifierKeys::Control);
    switch (button) {
        case OrderButton::Sending:
            if (hooks.sending)
                hooks.sending(archive, false);
            return;
        case OrderButton::Availability:
            if (hooks.availability)
                hooks.availability(archive);
            return;
        case OrderButton::Confirm: confirm_order(state); return;
        case OrderButton::Fulfilment: return;
        case OrderButton::Situation:
            if (hooks.situation)
                if (FormView* head = order_head_form(state))
                    hooks.situation(archive, shown<Int32>(*head, "AQNI"_cc).get());
            return;
        case OrderButton::Description: open_supplier_order_description_window(state); return;
        case OrderButton::Print:
            if (control && hooks.sending)
                hooks.sending(archive, true);
            else if (!control && hooks.print)
                hooks.print(archive);
            return;
    }
}

/// The orders go by the internal number that the database gives them from the company's counter; the head has four
/// pages, and the rows come in pages of 100 with the current row's detail and the totals beside them.
class SupplierOrderWindows final
    : public OrderArchiveWindows<SupplierOrderWindowState, DBAQRecord, SupplierOrderWindowData> {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOAQ"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRARow::archive_code;
        archive.page_row_width = sizeof(SupplierOrderRowsRow);
        archive.page_row_stride = sizeof(SupplierOrderRowEntry);
        archive.page_forms = {forms::supplier_order_head, forms::supplier_order_rows, forms::supplier_order_row_detail,
                              0};
        return ok;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        state.payment_term.reset();
        state.transport_by = TransportBy::None;
        state.supplier_vat_code.reset();
        state.global_discount = DiscountText();
        state.loaded_head = DBAQRecord{};
        sub_dialogs(archive).rows.fill(Text<description_width>());
        light_buttons(archive, print_button);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        load_supplier_order(state, false, false);
        show_invoicing_vat_number(state);
        light_loaded_buttons(state);
        protect_number_fields(state, state.confirmed);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        // With Ctrl held the copy takes only what is still to receive.
        load_supplier_order(state, true, has(WMGetModifiers(), ModifierKeys::Control));
        show_invoicing_vat_number(state);
        protect_number_fields(state, false);
        light_buttons(archive, print_button);
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
            load_rows_page(archive, open.window, *open.dialog, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_supplier_order(supplier_order_state(archive)); }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        if (is_ctrl_key(key, '*'))
            protect_number_fields(supplier_order_state(archive), false);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_page_procs(supplier_order_state(archive));
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        TRY(OrderArchiveWindows::reset(archive));
        protect_number_fields(supplier_order_state(archive), false);
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        switch (item) {
            case "PAGE"_cc: show_head_page(state, value); return ok;
            case "COAL"_cc: reoffer_row_alternatives(archive, state.alternatives); return ok;
            case "HMKT"_cc: (void)open_sub_dialog(archive, SubDialog::Kit); return ok;
            case "DESC"_cc: open_supplier_order_description_window(state); return ok;
            case "xbut"_cc:
                if (value >= 1 && value <= 7)
                    press_button(state, static_cast<OrderButton>(value));
                return ok;
            default: return ok;
        }
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        if (state.is_new())
            light_buttons(archive, print_button);
        else
            light_loaded_buttons(state);
        return ok;
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        switch (dialog) {
            case "COAL"_cc:
                put_chosen_alternative(state.alternatives, order_rows_form(state), order_row_code);
                return ok;
            case "DESC"_cc: after_rows_changed(state, insert_supplier_order_description_lines(state)); return ok;
            case "HMKT"_cc: after_rows_changed(state, expand_supplier_order_row_kit(state)); return ok;
            default: return ok;
        }
    }

    ErrorCode sub_dialog_cancelled(ArchiveDesc& archive, FourCharCode dialog) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        switch (dialog) {
            case "HMKT"_cc:
                cancel_supplier_order_kit_row(state);
                redraw_order_rows(state);
                return ok;
            case "COAL"_cc: put_found_article(state.alternatives, order_rows_form(state), order_row_code); return ok;
            default: return ok;
        }
    }

    ErrorCode init_row(ArchiveDesc&, ByteSpan row) override {
        if (SupplierOrderRowEntry* entry = record_at<SupplierOrderRowEntry>(row))
            clear_order_row_entry(*entry);
        return ok;
    }

    ErrorCode modifiers_changed(ArchiveDesc& archive, std::uint32_t mask) override {
        show_order_description_caption(archive, mask, static_cast<int>(OrderButton::Description));
        return ok;
    }

    ErrorCode page_changed(ArchiveDesc& archive, int, int) override {
        SupplierOrderWindowState& state = supplier_order_state(archive);
        if (FormView* detail = order_detail_form(state))
            show(*detail, "RIGA"_cc, Int16(static_cast<std::int16_t>(current_store_row(state) + 1)));
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/orders/supplier_orders.res, and called when the orders register.
void register_supplier_orders() {
    declare_archive_windows(archive_declaration(declared::archive(DBAQRecord::archive_code)),
                            std::make_shared<SupplierOrderWindows>());
}
