// The archive handler of the orders from customers: the pages of the window and their procedures, the rows between
// the stored rows and the window's entries, the marks of a confirmed and a fully delivered order, the confirmation
// that numbers an order, the buttons and keys, and the answers of the dialogs it opens.
#include "resources/orders/customer_orders.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/form_values.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/utilities.h"
#include "app/ledger/open_items/preset_due_dates.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/order_archive_windows.h"
#include "app/orders/order_window.h"
#include "app/orders/supplier/supplier_order_sending.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/system_error.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "resources/declared_archives.h"
#include "resources/orders/customer_order_rows.h"
#include "resources/orders/order_rows.h"
#include "resources/sales/document_window.h"

#include <array>
#include <string>

namespace {

enum class OrderButton { Sending = 1, Instalments, Confirm, Fulfilment, Situation, Description, Print };

constexpr std::uint32_t sending_button = mask_of(1);
constexpr std::uint32_t instalments_button = mask_of(2);
constexpr std::uint32_t confirm_button = mask_of(3);
constexpr std::uint32_t fulfilment_button = mask_of(4);
constexpr std::uint32_t situation_button = mask_of(5);
constexpr std::uint32_t description_button = mask_of(6);
constexpr std::uint32_t print_button = mask_of(7);

/// What a new order lights, and a stored one beside what its state allows.
constexpr std::uint32_t new_order_buttons = sending_button | description_button | print_button;
constexpr std::uint32_t stored_order_buttons = new_order_buttons | situation_button;

/// The fields of a confirmed order that stay as numbered until Ctrl+* releases them.
constexpr std::array<FourCharCode, 3> number_fields = {"ORTX"_cc, "ORNP"_cc, "ORSU"_cc};
/// The costs and margins of the detail page, which only the right VIMA shows.
constexpr std::array<FourCharCode, 6> margin_fields = {"MARG"_cc, "ROPA"_cc, "ROPM"_cc,
                                                       "RORT"_cc, "MART"_cc, "CRTO"_cc};

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

/// The bar of the order's buttons, as `wanted` asks and the parts installed allow: "OL" only in the customer edition
/// with its files installed, "Evasione" and "Situazione" once their packages are there, "Stampa" with the print.
void light_buttons(const ArchiveDesc& archive, std::uint32_t wanted) {
    const CustomerOrderParts& parts = customer_order_parts();
    std::uint32_t mask = wanted;
    if (!is_customer_edition() || !has_order_send_operation(OrderSend::ConsignmentFiles))
        mask &= ~sending_button;
    if (!parts.fulfilment)
        mask &= ~fulfilment_button;
    if (!parts.situation)
        mask &= ~situation_button;
    if (!parts.print)
        mask &= ~print_button;
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "xbut"_cc).enable_only(mask);
}

void light_loaded_buttons(const CustomerOrderWindowState& state) {
    std::uint32_t mask = stored_order_buttons;
    if (!state.confirmed)
        mask |= confirm_button;
    if (!state.delivered)
        mask |= fulfilment_button;
    light_buttons(*state.archive, mask);
}

void protect_number_fields(const CustomerOrderWindowState& state, bool locked) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    for (const FourCharCode field : number_fields)
        set_field_options(*dialog, "FM01"_cc, field, SlotFlags::Protected, locked);
}

/// A user without the right VIMA does not see the costs and margins; one whom the rights do not restrict sees them.
void mask_margin_fields(const CustomerOrderWindowState& state) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    const bool shows = get_command_right("VIMA"_cc, Right::Run) != 0;
    for (const FourCharCode field : margin_fields)
        set_field_options(*dialog, "FM03"_cc, field, SlotFlags::Hidden, !shows);
}

void install_page_procs(CustomerOrderWindowState& state) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    const CustomerOrderParts& parts = customer_order_parts();
    WMSetFormFieldProc(*dialog, "FM01"_cc, customer_order_head_field_proc(state));
    if (parts.rows_field_proc)
        WMSetFormFieldProc(*dialog, "FM02"_cc, parts.rows_field_proc(state));
    if (parts.detail_field_proc)
        WMSetFormFieldProc(*dialog, "FM03"_cc, parts.detail_field_proc(state));
}

/// "OL": the consignment-stock order files of the order, and once the user has waited, their outcomes.
void send_consignment_files(ArchiveDesc& archive) {
    if (!is_customer_edition())
        return;
    if (const ErrorCode sent = cdep_crea_e_trasmetti_file_zozuvezud(archive); sent.failed()) {
        tell_order_failure(sent);
        return;
    }
    (void)show_message_box(program_text("OCOL"_cc), 1, ButtonSet::Continue);
    tell_order_failure(cdep_fetch_answer_files(archive));
}

/// "Scad.": the instalments of the order's totals, built again when the totals changed since, to type by hand.
void open_preset_instalments(CustomerOrderWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const CompanyRules rules = company_rules();
    const ErrorOr<OrderFigures> figures = compute_customer_order_figures(state);
    if (figures.failed()) {
        tell_order_failure(figures.error());
        return;
    }
    const AmountPair& taxable = figures.value().taxable;
    const AmountPair& vat = figures.value().vat;
    if (taxable != state.instalments.taxable || vat != state.instalments.vat) {
        state.instalments = CustomerOrderInstalments{.taxable = taxable, .vat = vat};
        if (state.payment_term)
            state.instalments.table =
                build_due_date_table(rules, shown_order_head(state).date, taxable, vat, *state.payment_term);
    }
    if (!state.preset_due_dates)
        state.preset_due_dates = archive.window.states.share<PresetDueDates>();
    PresetDueDates& shown_dates = *state.preset_due_dates;
    shown_dates = PresetDueDates{};
    shown_dates.taxable = taxable;
    shown_dates.vat = vat;
    shown_dates.instalments = state.instalments.table;
    shown_dates.total = taxable;
    add_amount_pair(rules, vat, shown_dates.total);
    (void)open_preset_due_dates(state.preset_due_dates, archive);
}

void take_preset_instalments(CustomerOrderWindowState& state) {
    if (!state.preset_due_dates)
        return;
    state.instalments.table = state.preset_due_dates->instalments;
    show_order_instalments(state);
}

constexpr RowCodeField order_row_code{customer_order_row_fields, customer_order_rows_fields::roca};

/// The rows changed by a dialog: shown again, with the totals and the instalments; the caret on the current row's
/// description.
void after_rows_changed(CustomerOrderWindowState& state, ErrorCode changed, bool to_description) {
    const int row = current_order_row(state);
    if (changed.failed()) {
        (void)show_message_by_code(msg::rows_not_changed);
    } else {
        redraw_order_rows_page(state);
        refresh_order_totals_and_instalments(state);
        if (FormView* rows = order_rows_form(state); rows && to_description)
            (void)rows->goto_field(false, row * customer_order_row_fields + customer_order_rows_fields::rode, false);
    }
    refresh_order_row_detail(state, row);
}

/// The base-by-height dialog's area into the current row: its quantity when above the article's minimum size, else
/// the article's minimum-size article in its place, typed as its code would be; then a text row with the base and
/// the height.
void take_base_by_height(CustomerOrderWindowState& state) {
    if ((program_prefs().client_flags.get() & document_option::dimensions_dialog) == 0)
        return;
    const int row = current_order_row(state);
    take_order_row_from_page(state, row);
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    if (!entry.is_article())
        return;
    const std::optional<DBMGRecord> article = db::find_coded<DBMGRecord>(ArticleKey::by_code, entry.shown.roca);
    if (!article)
        return;
    const SubDialogState& dimensions = sub_dialogs(*state.archive);
    state.base_by_height_replaced = false;
    Quantity minimum;
    (void)DNFromLong(session().status.quantity_decimals.get(), article->pieces_per_package.get(), minimum);
    if (DNCompare(dimensions.result_quantity, minimum) > 0 || article->primary_article.is_blank()) {
        entry.shown.roqt = dimensions.result_quantity;
        show_order_row(state, row);
        // The area is a quantity typed: below the article's minimum sale the user may take the minimum.
        if (!entry.shown.roqt.is_zero())
            check_order_row_minimum_quantity(state, row);
        entry.ordered = entry.shown.roqt;
        show_order_row_quantity_to_deliver(state, row);
        (void)recompute_order_row_entry(state, row);
        compute_order_row_commission(state, entry, &*article);
        entry.fiscal_quantity = entry.shown.roqt;
        entry.fiscal_unit_price = entry.net_unit_price;
    } else if (FormView* rows = order_rows_form(state);
               rows && go_to_row_code(*rows, customer_order_row_fields, customer_order_rows_fields::roca)) {
        // Within the minimum size the row is of the article that sells it; the rows page fills it as typed.
        state.base_by_height_replaced = true;
        type_chosen_alternative(*rows, ChosenAlternative{.code = article->primary_article});
    }
    refresh_order_row_detail(state, row);
    compute_order_packages_and_weight(state);
    refresh_order_totals_and_instalments(state);
    (void)append_order_description_row(state, row, DNToText(dimensions.base) + " x " + DNToText(dimensions.height));
    redraw_order_rows_page(state);
}

void press_button(CustomerOrderWindowState& state, OrderButton button) {
    ArchiveDesc& archive = *state.archive;
    const CustomerOrderParts& parts = customer_order_parts();
    switch (button) {
        case OrderButton::Sending: send_consignment_files(archive); return;
        case OrderButton::Instalments: open_preset_instalments(state); return;
        case OrderButton::Confirm: confirm_customer_order(state); return;
        case OrderButton::Fulfilment:
            if (parts.fulfilment)
                parts.fulfilment(archive);
            return;
        case OrderButton::Situation:
            if (parts.situation)
                if (FormView* head = order_head_form(state))
                    parts.situation(archive, shown<Int32>(*head, "ORNI"_cc).get());
            return;
        case OrderButton::Description: open_order_description_window(state); return;
        case OrderButton::Print: (void)print_customer_order_with_number(archive); return;
    }
}

/// The orders go by the internal number that the database gives them from the company's counter; the head has five
/// pages, and the rows page holds all of an order's rows, with the current row's detail and the totals beside them.
class CustomerOrderWindows final
    : public OrderArchiveWindows<CustomerOrderWindowState, DBORRecord, CustomerOrderWindowData> {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOOR"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRORow::archive_code;
        archive.page_forms = {forms::customer_order_head, forms::customer_order_rows, forms::customer_order_row_detail,
                              0};
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(OrderArchiveWindows::window_created(archive, data_record));
        DepositTitleTable titles{};
        load_deposit_titles(titles);
        customer_order_state(archive).deposit_classes = classes_of(titles);
        return ok;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        state.instalments = CustomerOrderInstalments{};
        clear_order_payment_term(state);
        state.transport_by = TransportBy::None;
        state.customer_vat_code.reset();
        state.customer_reference = Text<10>();
        state.global_discount = DiscountText();
        state.loaded_head = DBORRecord{};
        light_buttons(archive, new_order_buttons);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        load_customer_order(state, false);
        light_loaded_buttons(state);
        protect_number_fields(state, state.confirmed);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        load_customer_order(state, true);
        // A copy is a new order: the next internal number, as a proposal, and the credit as it now stands.
        if (FormView* head = order_head_form(state))
            show(*head, "ORNI"_cc, Int32(next_order_internal_number()));
        set_order_credit_state(state, nullptr);
        protect_number_fields(state, false);
        light_buttons(archive, new_order_buttons);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_customer_order(customer_order_state(archive)); }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        if (is_ctrl_key(key, '*'))
            protect_number_fields(state, false);
        if (is_ctrl_key(key, '=') && is_customer_edition())
            if (FormView* head = order_head_form(state))
                tell_order_failure(
                    make_supplier_order_from_customer_order(archive, shown<Int32>(*head, "ORNI"_cc).get()));
        if (is_ctrl_key(key, '/') && (program_prefs().client_flags.get() & document_option::typed_reference_cost) != 0)
            if (DialogObject* dialog = dialog_of(archive))
                set_field_options(*dialog, "FM03"_cc, "ROPM"_cc, SlotFlags::Protected, false);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_page_procs(customer_order_state(archive));
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        for (CustomerOrderRowEntry& entry : state.entries)
            clear_customer_order_row_entry(entry);
        TRY(OrderArchiveWindows::reset(archive));
        protect_number_fields(state, false);
        mask_margin_fields(state);
        state.agreement_class = Text<4>();
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        switch (item) {
            case "PAGE"_cc: show_head_page(state, value); return ok;
            case "COAL"_cc: reoffer_row_alternatives(archive, state.alternatives); return ok;
            case "SAMU"_cc:
                state.base_by_height_replaced = false;
                (void)open_sub_dialog(archive, SubDialog::BaseHeight);
                return ok;
            case "HMKT"_cc: (void)open_sub_dialog(archive, SubDialog::Kit); return ok;
            case "DESC"_cc: open_order_description_window(state); return ok;
            case "xbut"_cc:
                if (value >= 1 && value <= 7)
                    press_button(state, static_cast<OrderButton>(value));
                return ok;
            default: return ok;
        }
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        set_order_extra_buttons_state(customer_order_state(archive));
        return ok;
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        switch (dialog) {
            case "COAL"_cc:
                put_chosen_alternative(state.alternatives, order_rows_form(state), order_row_code);
                return ok;
            case "SCAD"_cc: take_preset_instalments(state); return ok;
            case "DESC"_cc: after_rows_changed(state, insert_order_description_lines(state), true); return ok;
            case "HMKT"_cc: after_rows_changed(state, expand_order_row_kit(state), false); return ok;
            case "SAMU"_cc: take_base_by_height(state); return ok;
            default: return ok;
        }
    }

    ErrorCode sub_dialog_cancelled(ArchiveDesc& archive, FourCharCode dialog) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        switch (dialog) {
            case "HMKT"_cc: {
                // The kit that was not expanded leaves its row.
                const int row = current_order_row(state);
                CustomerOrderRowEntry& entry = order_row_entry(state, row);
                clear_order_form_row(entry.shown);
                show_order_row(state, row);
                redraw_order_rows_page(state);
                return ok;
            }
            case "COAL"_cc: put_found_article(state.alternatives, order_rows_form(state), order_row_code); return ok;
            default: return ok;
        }
    }

    ErrorCode modifiers_changed(ArchiveDesc& archive, std::uint32_t mask) override {
        show_order_description_caption(archive, mask, static_cast<int>(OrderButton::Description));
        return ok;
    }

    ErrorCode page_changed(ArchiveDesc& archive, int, int) override {
        CustomerOrderWindowState& state = customer_order_state(archive);
        if (FormView* detail = order_detail_form(state))
            show(*detail, "RIGA"_cc, Int16(static_cast<std::int16_t>(current_order_row(state) + 1)));
        return ok;
    }
};

} // namespace

void set_order_extra_buttons_state(CustomerOrderWindowState& state) {
    if (!state.archive)
        return;
    std::uint32_t mask = description_button | print_button;
    if (!state.is_new())
        mask |= situation_button;
    // Instalments typed by hand belong to a term of listed due dates.
    if (state.payment_term && state.payment_term->due_day_kind.get() == DueDayKind::Listed)
        mask |= instalments_button;
    light_buttons(*state.archive, mask);
}

void refresh_order_totals_and_instalments(CustomerOrderWindowState& state) {
    (void)refresh_order_totals(state);
    if (FormView* head = order_head_form(state))
        (void)compute_order_instalments(state, shown<Text<8>>(*head, "ORPG"_cc));
    show_order_instalments(state);
}

/// Named by the archive's declaration in resources/orders/customer_orders.res, and called when the orders register.
void register_customer_orders() {
    declare_archive_windows(archive_declaration(declared::archive(DBORRecord::archive_code)),
                            std::make_shared<CustomerOrderWindows>());
}
