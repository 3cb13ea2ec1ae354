// Text rows and kits in an order from a customer: the description dialog's lines written back over the rows it took
// and as text rows below them; a long text split into rows of 40 characters below the current row; one text row in
// the first blank row; and a kit typed into a row replaced by its components, as many of each as the kits given,
// under two header rows where the company wants them or where kits are sold as one article at their total. An order
// has one page of 100 rows: what does not fit leaves the page as it was.
#include "app/orders/customer/customer_order_kits.h"

#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/sub_dialogs.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/orders/order_class_prices.h"
#include "app/orders/order_kits.h"
#include "app/orders/order_price_lists.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/kits.h"
#include "database/database.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "records/rules/kit_prices.h"
#include "records/rules/order_rows.h"
#include "resources/sales/document_kits.h"
#include "resources/sales/document_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<RowInUse> rows_in_use(CustomerOrderWindowState& state) {
    std::vector<RowInUse> used(static_cast<std::size_t>(customer_order_rows), 0);
    for (int row = 0; row < customer_order_rows; ++row)
        used[static_cast<std::size_t>(row)] = order_row_entry(state, row).is_blank() ? 0 : 1;
    return used;
}

/// The rows from `first` up to `end` (not included) move down by `by`, with their entries; the rows they leave are
/// cleared. The room has been counted: nothing passes the page's last row.
void shift_rows(CustomerOrderWindowState& state, const RowShift& shift) {
    if (shift.by <= 0 || shift.end <= shift.first)
        return;
    for (int row = std::min(shift.end, customer_order_rows - shift.by) - 1; row >= shift.first; --row)
        order_row_entry(state, row + shift.by) = order_row_entry(state, row);
    for (int row = shift.first; row < std::min(shift.first + shift.by, customer_order_rows); ++row)
        clear_customer_order_row_entry(order_row_entry(state, row));
}

/// The page and the detail of the current row shown again after the rows changed.
void show_changed_rows(CustomerOrderWindowState& state) {
    redraw_order_rows_page(state);
    // The field being typed shows the row's new value too, not what was typed into it (a kit's code, say).
    if (FormView* rows = order_rows_form(state))
        (void)rows->update_field(0);
    show_order_row_detail(state, order_row_entry(state, current_order_row(state)));
}

void open_description(CustomerOrderWindowState& state) {
    if (!state.archive)
        return;
    ArchiveDesc& archive = *state.archive;
    take_order_rows_from_page(state);
    const bool several = has(WMGetModifiers(), ModifierKeys::Control);
    const int first = current_order_row(state);
    OrderDescriptionDialogRows& dialog = order_description_dialog_rows(state);
    dialog.row = first;
    dialog.taken = take_description_lines<CustomerOrderSide>(
        sub_dialogs(archive), first, customer_order_rows, several,
        [&state](int row) -> const CustomerOrderRowEntry& { return order_row_entry(state, row); });
    (void)open_sub_dialog(archive, several ? SubDialog::DescriptionText : SubDialog::DescriptionRows);
}

ErrorCode insert_description_lines(CustomerOrderWindowState& state) {
    if (!state.archive)
        return ok;
    take_order_rows_from_page(state);
    const SubDialogState& shared = sub_dialogs(*state.archive);
    OrderDescriptionDialogRows& dialog = order_description_dialog_rows(state);
    const int lines = description_line_count(shared);
    const int current = dialog.row >= 0 ? dialog.row : current_order_row(state);
    const int taken = std::clamp(dialog.taken, 1, customer_order_rows - current);
    const std::optional<RowShift> room =
        within_one_page(room_for_description_lines(rows_in_use(state), current, taken, lines));
    if (!room)
        return msg::rows_not_changed;
    shift_rows(state, *room);
    write_description_lines<CustomerOrderSide>(
        shared, current, lines, taken,
        [&state](int row) -> CustomerOrderRowEntry& { return order_row_entry(state, row); },
        [&state](int row, std::string_view text, std::int32_t flags) { make_order_text_row(state, row, text, flags); });
    dialog.row = -1;
    show_changed_rows(state);
    return ok;
}

/// One text row in the first blank row after `row`; none when the rows after it are all in use.
ErrorCode append_description_row(CustomerOrderWindowState& state, int row, std::string_view text) {
    take_order_rows_from_page(state);
    const std::optional<int> blank = first_blank_row_after(rows_in_use(state), row);
    if (!blank)
        return msg::rows_not_changed;
    make_order_text_row(state, *blank, text);
    show_order_row(state, *blank);
    return ok;
}

// The kits

/// The company's settings of kits, and whether the workstation sells a kit as one article.
OrderKitSettings kit_settings() {
    OrderKitSettings settings = order_kit_settings();
    settings.valued = (program_prefs().feature_flags.get() & document_option::kit_as_one_article) != 0;
    return settings;
}

/// What the customer's class gives the kit as a whole: its special price, or its discount.
struct KitClassPrice {
    std::optional<AmountPair> special;
    std::optional<DiscountText> discount;
};

KitClassPrice kit_class_price(const CustomerOrderWindowState& state, const DBMGRecord& kit,
                              const OrderKitSettings& settings) {
    if (state.discount_class <= 0 || settings.fixed_prices)
        return {};
    const ClassPrice found = find_class_price(kit.code, shown_order_head(state).customer);
    if (found.answer == ClassPrice::NetPrice)
        return {.special = found.net_price};
    if (found.discount.is_blank())
        return {};
    return {.discount = found.discount};
}

/// The component's own class conditions: its net price, or its discount.
void take_class_price(const CustomerOrderWindowState& state, CustomerOrderRowEntry& entry) {
    take_class_conditions(find_class_price(entry.shown.roca, shown_order_head(state).customer), entry.shown.ropu,
                          entry.shown.rosc);
}

void write_text_row(CustomerOrderWindowState& state, int row, const Text<16>& code, std::string_view text) {
    make_order_text_row(state, row, text);
    order_row_entry(state, row).shown.roca = code;
}

/// The article of the kit's alternative code, so many as the kits at the kit's total, or "#Articolo N/D" when the
/// articles lack it, with the kit's description; then "#Composto da:" over the components.
void write_valued_kit_header_rows(CustomerOrderWindowState& state, int row, const DBMGRecord& kit,
                                  const AmountPair& total, const Quantity& kits) {
    DBMGRecord article{};
    const RecordId id =
        kit.alternative_code.is_blank()
            ? 0
            : db::value_or_reported(db::find(article, Warehouse::Reference, ArticleKey::by_code, kit.alternative_code));
    if (id > 0) {
        CustomerOrderRowEntry& entry = order_row_entry(state, row);
        clear_customer_order_row_entry(entry);
        fill_order_row_from_article(state, article, entry);
        entry.shown.roqt = kits;
        entry.shown.roqv = kits;
        entry.shown.ropu = total;
        fill_order_row_entry_from_article(state, article, id, row);
        entry.shown.rode = kit.description;
        entry.description = kit.description;
    } else {
        write_text_row(state, row, kit_article_missing_code, kit.description.view());
    }
    write_text_row(state, row + 1, kit_parts_code, kit_parts_rule);
}

/// "#Articolo in Kit" with the kit's description, and "#Composto da:" over the components.
void write_kit_header_rows(CustomerOrderWindowState& state, int row, const DBMGRecord& kit) {
    write_text_row(state, row, kit_header_code, kit.description.view());
    write_text_row(state, row + 1, kit_parts_code, kit_parts_rule);
}

/// A component on its row: filled from its article, so many as the kits ask, priced by the kit as the settings and
/// the customer's class say.
void write_component(CustomerOrderWindowState& state, int row, const KitComponent& part, const Quantity& kits,
                     const std::optional<AmountPair>& share, const KitClassPrice& kit_class,
                     const OrderKitSettings& settings) {
    const CompanyRules rules = company_rules();
    const DBMGRecord& article = *part.article;
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    clear_customer_order_row_entry(entry);
    fill_order_row_from_article(state, article, entry);
    Quantity quantity = part.row.quantity;
    mul_quantity(rules, kits, quantity);
    entry.shown.roqt = quantity;
    entry.shown.roqv = quantity;
    if (settings.valued) {
        // The price is on the kit's row.
        entry.shown.ropu = AmountPair{};
    } else if (share) {
        // The kit's special price covers every component, those at their own price too.
        entry.shown.ropu = *share;
        entry.shown.rosc = DiscountText();
    } else if (!takes_component_price(rules, kit_row_price(part))) {
        const int list = settings.fixed_prices ? 0 : shown_order_head(state).price_list.get();
        entry.shown.ropu = order_list_price(list, part.id, part.row.price, shown_order_head(state).currency);
        // A special price that the kit, worth nothing, cannot share leaves the kit row's price and discount.
        if (state.discount_class <= 0 || settings.fixed_prices || kit_class.special)
            entry.shown.rosc = part.row.discount;
        else if (kit_class.discount)
            entry.shown.rosc = *kit_class.discount;
        else
            take_class_price(state, entry);
    }
    fill_order_row_entry_from_article(state, article, part.id, row);
}

ErrorCode expand_kit(CustomerOrderWindowState& state) {
    if (!state.archive)
        return ok;
    ArchiveDesc& archive = *state.archive;
    take_order_rows_from_page(state);
    (void)QRMUpdate_Local_Systatus(session().status);
    const int row = current_order_row(state);
    const DBORRecord head = shown_order_head(state);
    const Warehouse warehouse =
        head.exit_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.exit_warehouse.view());
    const ErrorOr<std::optional<TypedKit>> typed = read_typed_kit(order_row_entry(state, row).shown.roca, warehouse);
    if (typed.failed())
        return typed.error();
    if (!typed.value())
        return ok;
    const DBMGRecord& kit = typed.value()->kit;
    const std::vector<KitComponent>& parts = typed.value()->parts;
    const OrderKitSettings settings = kit_settings();
    const CompanyRules rules = company_rules();
    const Quantity kits = sub_dialogs(archive).result_quantity;

    // The room is counted on the page as it stands: a kit that does not fit changes nothing, its code included.
    const std::optional<RowShift> room =
        room_for_kit_rows(rows_in_use(state), row, count_order_kit_rows(parts, settings));
    if (!room)
        return msg::rows_not_changed;
    shift_rows(state, *room);
    clear_customer_order_row_entry(order_row_entry(state, row));

    const AmountPair total = kit_value(rules, parts);
    int next = row;
    if (settings.valued) {
        write_valued_kit_header_rows(state, next, kit, total, kits);
        next += 2;
    } else if (settings.header_rows) {
        write_kit_header_rows(state, next, kit);
        next += 2;
    }
    const KitClassPrice kit_class = settings.valued ? KitClassPrice{} : kit_class_price(state, kit, settings);
    std::vector<std::string> missing;
    for (const KitComponent& part : parts) {
        const int target = next++;
        // A component that the articles lack leaves its row blank.
        if (!part.article) {
            clear_customer_order_row_entry(order_row_entry(state, target));
            missing.emplace_back(part.row.article.trimmed());
            continue;
        }
        // Each component's share of a special price, by what it is worth in one kit; a kit worth nothing leaves
        // the components their own prices.
        const std::optional<AmountPair> share =
            kit_class.special ? kit_share_unit_price(rules, kit_row_value(rules, kit_row_price(part)), total,
                                                     *kit_class.special, part.row.quantity)
                              : std::nullopt;
        write_component(state, target, part, kits, share, kit_class, settings);
        if (settings.part_texts)
            next += write_part_texts(*part.article, next, [&state](int row, std::string_view text) {
                make_order_text_row(state, row, text);
            });
    }
    sub_dialogs(archive).result_quantity = Quantity{};
    show_changed_rows(state);
    compute_order_packages_and_weight(state);
    (void)refresh_order_totals(state);
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        (void)show_message_box(TXFormat(message_text(msg::kit_parts_missing), names), 1, ButtonSet::Error);
    }
    return ok;
}

} // namespace

OrderDescriptionDialogRows& order_description_dialog_rows(CustomerOrderWindowState& state) {
    return window_state<OrderDescriptionDialogRows>(*state.archive);
}

void make_order_text_row(CustomerOrderWindowState& state, int row, std::string_view text, std::int32_t row_flags) {
    if (row < 0 || row >= customer_order_rows)
        return;
    make_text_row_entry<CustomerOrderSide>(order_row_entry(state, row), text, row_flags);
}

ErrorCode insert_order_description_rows(CustomerOrderWindowState& state, std::string_view text) {
    if (!state.archive)
        return ok;
    take_order_rows_from_page(state);
    const int lines = count_order_text_rows(text.size());
    const int current = current_order_row(state);
    const std::optional<RowShift> room = within_one_page(room_for_text_rows(rows_in_use(state), current, lines));
    if (!room)
        return msg::rows_not_changed;
    shift_rows(state, *room);
    for (int line = 0; line < lines; ++line)
        make_order_text_row(state, current + 1 + line, order_text_piece(text, line));
    show_changed_rows(state);
    compute_order_packages_and_weight(state);
    return ok;
}

void open_base_height_window(CustomerOrderWindowState& state) {
    if (state.archive)
        (void)open_sub_dialog(*state.archive, SubDialog::BaseHeight);
}

void open_kit_window(CustomerOrderWindowState& state) {
    if (state.archive)
        (void)open_sub_dialog(*state.archive, SubDialog::Kit);
}

void register_customer_order_kits() {
    CustomerOrderParts& parts = customer_order_parts_to_fill();
    parts.open_description = open_description;
    parts.insert_description_lines = insert_description_lines;
    parts.expand_kit = expand_kit;
    parts.append_description_row = append_description_row;
}
