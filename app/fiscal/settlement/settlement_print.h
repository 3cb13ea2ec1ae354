// The print of a stored periodic VAT settlement "Stampa della Liquidazione Periodica", on the pages of the VAT register
// book: the totals of each register at each rate, the settlement's statement, or both. A definitive print that
// reached the printer whole and that the user confirms marks the settlement as printed and can move the register's
// last printed page.
#pragma once

#include "app/print/print_state.h"
#include "records/tables/tblq.h"

#include <cstdint>
#include <string>
#include <vector>

/// What the print holds (`ASOC`).
enum class SettlementPrintContent : std::uint8_t {
    Complete = 1,      ///< "Completa"
    StatementOnly = 2, ///< "Solo Prospetto"
    SummaryOnly = 4,   ///< "Solo Riepilogo"
};

struct SettlementPrintRequest {
    /// The settlement's number.
    std::int32_t settlement = 0;
    SettlementPrintContent content = SettlementPrintContent::Complete;
    bool definitive = false;
    /// The position (from 1), in the order of their codes, of the VAT register whose page numbering the print
    /// continues.
    int numbering_register = 1;
    /// Straight to this tab-separated text file, without the dialog.
    std::string tab_separated_file;
};

struct SettlementPrintOutcome {
    PrintOutcome print = PrintOutcome::Refused;
    /// The settlement or the register was marked as printed.
    bool marked = false;
};

SettlementPrintOutcome print_periodic_settlement(const SettlementPrintRequest& request);

/// The stored settlements, the newest first.
ErrorCode stored_settlements(std::vector<TBLQRecord>& settlements);

/// The window and its command.
void register_settlement_print();
