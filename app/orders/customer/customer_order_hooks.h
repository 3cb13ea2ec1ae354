// The parts of the window of the orders from customers that their own files install when the orders register: the
// procedures of the rows page and the row detail, the prices and totals, the descriptions and kits and the print;
// and what later packages bring, "Evasione" and "Situazione", whose buttons stay dimmed until they are installed.
// The window calls each part through the functions of customer_order_state.h.
#pragma once

#include "app/orders/customer/customer_order_state.h"

#include <functional>
#include <span>

/// The report code of the order prints: the print dialog is set up with it and titled by its activity's name.
inline constexpr FourCharCode customer_order_print_report = "PROR"_cc;
/// The layout of the program's feature that prints the VAT lines, in place of the type's.
inline constexpr FourCharCode customer_order_vat_layout = "ORX1"_cc;
inline constexpr std::uint32_t prints_order_vat_lines = 0x200;

/// The print dialog for the type's orders and the order in the type's copies, with `number` (0: its own). True only
/// when all of it reached its destination: a cancel or a failure (shown) gives false.
using CustomerOrderPrint = std::function<bool(const TBTDRecord& type, const DBORRecord& head,
                                              std::span<const DBRORow> rows, std::int32_t number)>;
/// Starts the fulfilment of the order shown into a new document or movement ("Evasione").
using CustomerOrderFulfilment = std::function<void(ArchiveDesc& orders)>;
/// Prints the movements that fulfilled the order of that internal number ("Situazione").
using CustomerOrderSituation = std::function<void(ArchiveDesc& orders, std::int32_t order)>;

struct CustomerOrderParts {
    // The rows page and the row detail.
    std::function<FieldProc(CustomerOrderWindowState&)> rows_field_proc;
    std::function<FieldProc(CustomerOrderWindowState&)> detail_field_proc;
    std::function<void(CustomerOrderWindowState&, const CustomerOrderRowEntry&)> show_row_detail;
    // Prices, commissions and totals.
    std::function<void(CustomerOrderWindowState&, CustomerOrderRowEntry&)> row_availability;
    std::function<void(CustomerOrderWindowState&, CustomerOrderRowEntry&, const DBMGRecord*)> row_commission;
    std::function<ErrorCode(CustomerOrderWindowState&)> refresh_totals;
    std::function<ErrorCode(CustomerOrderWindowState&, const Text<8>&)> instalments;
    std::function<ErrorOr<OrderFigures>(const CustomerOrderWindowState&)> figures;
    std::function<CustomerOrderRowEntry(const CompanyRules&, const DBRORow&, const DiscountText&)> stored_row_entry;
    // The descriptive rows and kits.
    std::function<void(CustomerOrderWindowState&)> open_description;
    std::function<ErrorCode(CustomerOrderWindowState&)> insert_description_lines;
    std::function<ErrorCode(CustomerOrderWindowState&)> expand_kit;
    std::function<ErrorCode(CustomerOrderWindowState&, int, std::string_view)> append_description_row;
    // The print, and the later packages.
    CustomerOrderPrint print;
    CustomerOrderFulfilment fulfilment;
    CustomerOrderSituation situation;
};

/// The parts, to fill at the registration of the file that provides one: before anyone logs in.
CustomerOrderParts& customer_order_parts_to_fill();
/// What is installed now; the window asks before it lights a button, and again when it is pressed.
const CustomerOrderParts& customer_order_parts();
