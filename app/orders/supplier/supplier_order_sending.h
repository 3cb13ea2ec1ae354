// The files and transmissions that an order goes out as, for the installations that send their orders: of an order
// to a supplier, a purchase-order file, the distributor's order files with their outcomes, an XML purchase order and
// the records of the customer edition's export; of an order from a customer, the customer edition's consignment-stock
// order files with their outcomes, and the order to a supplier made from it. They belong to the data exchange, which
// installs each in one table; until it does, an operation answers msg::availability_not_configured.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class OrderSend {
    PurchaseOrderCsv,
    DistributorFiles,
    DistributorOutcomes,
    PurchaseOrderXml,
    ExportRecords,
    ConsignmentFiles,
    ConsignmentOutcomes,
    SupplierOrderFromCustomerOrder,
};
inline constexpr std::size_t order_send_operations = 8;

/// What an operation is handed: the window of the order, which holds the order shown with its rows.
struct OrderSendCall {
    ArchiveDesc& orders;
    /// Of the distributor's files: -1 sends a contract order, 0 an ordinary one.
    std::int32_t transmit_mode = 0;
    /// Of the outcomes: the transmission whose answers are fetched.
    std::int32_t transmission = 0;
    /// Of the order to a supplier made from an order from a customer: the latter's internal number.
    std::int32_t order = 0;
};

/// What an operation gives back beside its answer.
struct OrderSendResult {
    std::string file;              ///< UTF-8: the file written
    std::int32_t transmission = 0; ///< the distributor's files: what identifies the transmission
};

using OrderSendOperation = std::function<ErrorCode(const OrderSendCall& call, OrderSendResult& result)>;

/// The operations installed, one for each OrderSend, in the program's registry.
struct OrderSendOperations {
    std::array<OrderSendOperation, order_send_operations> operations;
};

/// Installs an operation, at the registration of the package that provides it.
void set_order_send_operation(OrderSend operation, OrderSendOperation run);
/// Whether a package has installed the operation.
bool has_order_send_operation(OrderSend operation);

/// The purchase-order file of the order; its name in `file`.
ErrorCode write_purchase_order_csv(ArchiveDesc& orders, std::string& file);
/// The distributor's order files, built and transmitted: the transmission's number (0 or more) when it went.
ErrorOr<std::int32_t> crea_e_trasmetti_file_zozuvezud(ArchiveDesc& orders, std::int32_t transmit_mode);
/// The distributor's answers to a transmission, fetched and applied.
ErrorCode fetch_distributor_order_outcomes(ArchiveDesc& orders, std::int32_t transmission);
ErrorCode write_belvoro_purchase_order_xml(ArchiveDesc& orders);
/// The order as fixed-width head and row records of the customer edition's export.
ErrorCode write_supplier_order_export_records(ArchiveDesc& orders);

/// The consignment-stock order files of the order from a customer shown, built and transmitted ("OL").
ErrorCode cdep_crea_e_trasmetti_file_zozuvezud(ArchiveDesc& orders);
/// The answers to the consignment-stock order files, fetched and applied.
ErrorCode cdep_fetch_answer_files(ArchiveDesc& orders);
/// The order to a supplier that the customer edition makes from the order from a customer of that internal number.
ErrorCode make_supplier_order_from_customer_order(ArchiveDesc& orders, std::int32_t order);

/// The mode of a transmission of "OL": notes that begin with '+' choose by their fourth character ('G' a contract
/// order, 'S' an ordinary one); otherwise an order under one of the contract agreements goes as a contract order.
std::int32_t order_transmit_mode(std::string_view notes, const Text<16>& agreement);
/// The mode of a transmission of Ctrl+"Stampa": a contract order only under the first contract agreement.
std::int32_t print_button_transmit_mode(const Text<16>& agreement);

/// "OL", and "Stampa" with Ctrl, on the window of the orders to suppliers.
void register_supplier_order_sending();
