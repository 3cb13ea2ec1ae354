// "OL" of the window of the orders to suppliers sends the order shown as the workstation's preferences ask, each send
// in its turn: the purchase-order file, the distributor's files with the question whether to fetch their outcomes,
// the XML purchase order and the export records. Ctrl+"Stampa" sends the distributor's files alone. An order is sent
// as it is stored: one with changes not saved is not sent.
#include "app/orders/supplier/supplier_order_sending.h"

#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/order_window.h"
#include "app/orders/supplier/supplier_order_hooks.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_format.h"
#include "resources/warehouse/messages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

/// Of the workstation's features: which files "OL" writes.
constexpr std::uint32_t sends_purchase_order_csv = 0x8000;
constexpr std::uint32_t sends_purchase_order_xml = 0x4;
constexpr std::uint32_t sends_export_records = 0x10;

constexpr std::int32_t contract_order = -1;
constexpr std::int32_t ordinary_order = 0;

/// The framework agreements under which an order goes to the distributor as a contract order.
constexpr std::array<std::string_view, 16> contract_agreements = {
    "CON3161", "CON3570", "CON3133", "CON3135", "CON3307", "CON3338", "CON3595", "CON3380",
    "CON3500", "CON3721", "CON3757", "CON3766", "CON3865", "CON3871", "CON3867", "CON3277"};

const OrderSendOperation& installed(OrderSend operation) {
    return program_registry().part<OrderSendOperations>().operations[static_cast<std::size_t>(operation)];
}

ErrorCode run(OrderSend operation, const OrderSendCall& call, OrderSendResult& result) {
    const OrderSendOperation& send = installed(operation);
    // Nothing answers for it yet.
    if (!send)
        return msg::availability_not_configured;
    return send(call, result);
}

bool has_feature(std::uint32_t feature) { return (program_prefs().feature_flags.get() & feature) != 0; }

/// Whether the order shown is the one stored: a new order, or one with changes not saved, says so and is not sent.
bool is_stored_as_shown(ArchiveDesc& archive) {
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog)
        return false;
    return archive.window.record_id != 0 && !is_record_modified(*open.dialog, archive);
}

/// The distributor's files with the mode given, and on the user's word their outcomes.
void transmit_to_distributor(ArchiveDesc& archive, std::int32_t mode, bool asks_outcomes) {
    supplier_order_state(archive).transmission_mode = mode;
    const ErrorOr<std::int32_t> sent = crea_e_trasmetti_file_zozuvezud(archive, mode);
    if (sent.failed()) {
        tell_order_failure(sent.error());
        return;
    }
    if (asks_outcomes && show_message_box(program_text("AQES"_cc), 1, ButtonSet::NoYes) == 0)
        tell_order_failure(fetch_distributor_order_outcomes(archive, sent.value()));
}

void send_from_button(ArchiveDesc& archive) {
    const bool sends_something = is_customer_edition() || has_feature(sends_purchase_order_csv) ||
                                 has_feature(sends_purchase_order_xml) || has_feature(sends_export_records);
    if (!sends_something)
        return;
    if (!is_stored_as_shown(archive)) {
        (void)show_message_box(program_text("AQSV"_cc), 1, ButtonSet::Error);
        return;
    }
    const DBAQRecord head = shown_order_head(supplier_order_state(archive));
    if (has_feature(sends_purchase_order_csv)) {
        std::string file;
        const ErrorCode written = write_purchase_order_csv(archive, file);
        // The file is named only once it was written.
        if (written.failed())
            tell_order_failure(written);
        else
            (void)show_message_box(TXFormat(program_text("AQGF"_cc), file.c_str()), 0, ButtonSet::Continue);
    }
    if (is_customer_edition())
        transmit_to_distributor(archive, order_transmit_mode(head.notes.view(), head.agreement), true);
    if (has_feature(sends_purchase_order_xml))
        tell_order_failure(write_belvoro_purchase_order_xml(archive));
    if (has_feature(sends_export_records))
        tell_order_failure(write_supplier_order_export_records(archive));
}

void send_order(ArchiveDesc& archive, bool from_print_button) {
    if (!from_print_button) {
        send_from_button(archive);
        return;
    }
    // Ctrl+"Stampa" sends only an order stored as shown, and neither prints it nor asks for the outcomes.
    if (!is_stored_as_shown(archive))
        return;
    const DBAQRecord head = shown_order_head(supplier_order_state(archive));
    transmit_to_distributor(archive, print_button_transmit_mode(head.agreement), false);
}

} // namespace

void set_order_send_operation(OrderSend operation, OrderSendOperation run) {
    program_registry()
        .to_fill<OrderSendOperations>("an order's send operation")
        .operations[static_cast<std::size_t>(operation)] = std::move(run);
}

bool has_order_send_operation(OrderSend operation) { return static_cast<bool>(installed(operation)); }

ErrorCode write_purchase_order_csv(ArchiveDesc& orders, std::string& file) {
    OrderSendResult result;
    TRY(run(OrderSend::PurchaseOrderCsv, {.orders = orders}, result));
    file = std::move(result.file);
    return ok;
}

ErrorOr<std::int32_t> crea_e_trasmetti_file_zozuvezud(ArchiveDesc& orders, std::int32_t transmit_mode) {
    OrderSendResult result;
    TRY(run(OrderSend::DistributorFiles, {.orders = orders, .transmit_mode = transmit_mode}, result));
    return result.transmission;
}

ErrorCode fetch_distributor_order_outcomes(ArchiveDesc& orders, std::int32_t transmission) {
    OrderSendResult result;
    return run(OrderSend::DistributorOutcomes, {.orders = orders, .transmission = transmission}, result);
}

ErrorCode write_belvoro_purchase_order_xml(ArchiveDesc& orders) {
    OrderSendResult result;
    return run(OrderSend::PurchaseOrderXml, {.orders = orders}, result);
}

ErrorCode write_supplier_order_export_records(ArchiveDesc& orders) {
    OrderSendResult result;
    return run(OrderSend::ExportRecords, {.orders = orders}, result);
}

ErrorCode cdep_crea_e_trasmetti_file_zozuvezud(ArchiveDesc& orders) {
    OrderSendResult result;
    return run(OrderSend::ConsignmentFiles, {.orders = orders}, result);
}

ErrorCode cdep_fetch_answer_files(ArchiveDesc& orders) {
    OrderSendResult result;
    return run(OrderSend::ConsignmentOutcomes, {.orders = orders}, result);
}

ErrorCode make_supplier_order_from_customer_order(ArchiveDesc& orders, std::int32_t order) {
    OrderSendResult result;
    return run(OrderSend::SupplierOrderFromCustomerOrder, {.orders = orders, .order = order}, result);
}

std::int32_t order_transmit_mode(std::string_view notes, const Text<16>& agreement) {
    if (!notes.empty() && notes[0] == '+')
        return notes.size() > 3 && notes[3] == 'G' ? contract_order : ordinary_order;
    const std::string_view code = agreement.trimmed();
    return std::ranges::find(contract_agreements, code) != contract_agreements.end() ? contract_order : ordinary_order;
}

std::int32_t print_button_transmit_mode(const Text<16>& agreement) {
    return agreement.trimmed() == contract_agreements[0] ? contract_order : ordinary_order;
}

void register_supplier_order_sending() { set_supplier_order_sending(send_order); }
