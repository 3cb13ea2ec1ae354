// The cost-centre ledgers: for each sub-account of a code range, the cost-centre movement rows of a period grouped by
// centre, each centre's running balance starting from what its own rows before the period come to.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text.h"
#include "resources/fiscal/cost_centre_ledgers.h"

/// The pop-up "Quali Centri di Costo:".
enum class LedgerCentres : std::uint8_t {
    All = 1,     ///< every centre, from the one given on
    OnlyOne = 2, ///< only the centre given; every centre when none is
};

/// What the window asks, with its texts padded and its open ends left open.
struct CostCentreLedgersSelection {
    LedgerCentres centres = LedgerCentres::All;
    bool journal_only = false; ///< "Solo i movimenti da Prima Nota": movements that came from a journal entry
    bool period_only = false;  ///< "Totali limitati al periodo": no balance carried in from before the period
    Text<16> centre;
    Text<10> from_account; ///< blank: from the first card
    Text<10> to_account;   ///< blank: to the last card
    DayNumber from;        ///< empty: from the first row
    DayNumber to;          ///< empty: no limit
};

CostCentreLedgersSelection read_cost_centre_ledgers_selection(const CostCentreLedgersData& options,
                                                              const CostCentreLedgersSelectionForm& form);

/// Prints through the print dialog. The conditions, when there are any, pick the account cards and the movements.
PrintOutcome print_cost_centre_ledgers(const CostCentreLedgersSelection& selection, ByteView conditions);

/// The window "Partitari Centri di Costo", offered only while cost-centre movements and aggregations have their
/// archive handlers.
void register_cost_centre_ledgers();
