// "Stampa" and "D.OL" of the window of the orders to suppliers. "Stampa" prints the order as stored, saving it first
// when it was changed: a confirmed order with its own number; one not yet confirmed with its type's next number,
// which it takes only when the user confirms it after the print, so that a "No" leaves the number free.
#include "app/orders/supplier/supplier_order_printing.h"

#include "app/orders/order_numbering.h"
#include "app/orders/supplier/supplier_order_hooks.h"
#include "app/orders/supplier/supplier_order_print_job.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/sales/documents/definitive_print_job.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "framework/runtime/text_format.h"
#include "records/rules/account_codes.h"
#include "resources/orders/order_rules.h"
#include "resources/sales/definitive_print.h"

#include <vector>

namespace {

/// A type that cannot print spends no number.
bool can_print(const TBTDRecord& type) {
    if (has_document_layout(type))
        return true;
    const std::string layout = code_to_text(get_dbdf_layout_code(type));
    (void)show_message_box(TXFormat(message_text(msg::document_layout_missing), layout.c_str()), 1, ButtonSet::Error);
    return false;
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
    const ErrorCode result = print_shown_order_numbered<SupplierOrderSide>(
        orders, supplier_order_state(orders), print_supplier_order_for_numbering, can_print);
    if (result.failed())
        (void)show_message_by_code(result);
}

void register_supplier_order_printing() {
    set_supplier_order_print(print_supplier_order_with_number);
    set_supplier_availability_check(check_shown_availability);
}
