// The periodic VAT settlement "Calcolo della Liquidazione Periodica": from the day after the last definitive settlement
// to a day chosen, the VAT of every register, the takings apportioned, the settlement's figures printed and, in a
// definitive run that the user confirms, stored.
#pragma once

#include "app/print/print_state.h"
#include "records/rules/vat_settlement.h"

/// What the window asks for.
struct SettlementRequest {
    /// Only the registers of the activity `activity` (1 to 4).
    bool one_activity = false;
    int activity = 1;
    /// To the cent; otherwise the figures are worked in whole euros (thousands of lire).
    bool exact = true;
    bool definitive = false;
    /// December's advance is deducted.
    bool deducts_advance = false;
    Text<30> description;
    /// The last day of the last definitive settlement; the period starts the day after.
    DayNumber last_settlement;
    DayNumber last_day;
    /// The previous year's credit used in the period to offset other taxes.
    Amount credit_used_now;
};

struct SettlementOutcome {
    PrintOutcome print = PrintOutcome::Refused;
    SettlementFigures figures;
    /// The number of the settlement stored; 0 when none was.
    std::int32_t stored = 0;
};

/// Runs the settlement and tells the user what stopped it.
SettlementOutcome calc_periodic_vat_settlement(const SettlementRequest& request);

/// The credit of the previous year that is left to offset other taxes.
Amount residual_offsetting_credit();

/// The window and its command.
void register_vat_settlement();
