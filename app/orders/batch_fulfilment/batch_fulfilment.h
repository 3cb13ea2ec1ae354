// The batch fulfilment of customer orders: the rows due are collected, the stock on hand is shared among them, the
// report lists them by customer and order, and on request each group of orders that may go together becomes one
// fiscal document or one stock movement. The orders themselves are written by the database when what is made from
// them is stored.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/dates.h"
#include "records/orders/dbor.h"
#include "records/rules/batch_fulfilment.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The options of the window "Evasione degli Ordini".
enum class FulfilmentOption : std::uint32_t {
    None = 0,
    ByDate = 0x1,     ///< "Esposizione per Data"
    CheckStock = 0x2, ///< "Controllo Giacenze"
    AllRows = 0x4,    ///< "Stampa tutte le righe"
    PageBreak = 0x8,  ///< "Salto Pagina"
    Labels = 0x10,    ///< "Etichette"
};
FLAG_ENUM(FulfilmentOption);

struct BatchFulfilmentRun {
    FulfilmentOption options = FulfilmentOption::None;
    BatchSelection selection;
    Text<2> zone; ///< blank: any
    BatchGeneration generation;
    DayNumber document_date;
    DayNumber transport_date;
    TimeOfDay transport_time = no_time;
    std::string tab_separated_file; ///< unattended runs print there, without the dialog
};

struct BatchFulfilmentResult {
    PrintOutcome outcome = PrintOutcome::Refused;
    int made = 0;                     ///< documents or movements stored
    std::vector<std::int32_t> locked; ///< orders left because another workstation holds them
    std::int32_t refused_order = 0;   ///< the order whose document or movement the database refused
};

/// Runs the whole procedure, narrowed by the user's packed conditions on orders and customers, and shows its own
/// refusals and failures.
BatchFulfilmentResult run_order_fulfilment(const BatchFulfilmentRun& run, ByteView conditions);

/// The label of an article that a delivery takes, which the labels' package prints; until it is installed
/// "Etichette" is not offered.
using FulfilmentLabelPrinter =
    std::function<void(const DBORRecord& order, const DBMGRecord& article, const Quantity& quantity)>;
void set_fulfilment_label_printer(FulfilmentLabelPrinter printer);
bool fulfilment_labels_installed();

void register_batch_fulfilment();
