// The annual VAT settlement: the year's VAT of each register, the year's takings apportioned by the purchases for
// resale, the deferred VAT and the annual credit, printed on a register's numbered sheets; once printed whole and
// confirmed, the closing of the VAT year.
#pragma once

#include "app/print/print_state.h"
#include "database/types.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "records/core/syst.h"
#include "records/rules/vat_settlement.h"
#include "records/tables/tbrv.h"

#include <optional>
#include <string>
#include <vector>

struct AnnualSettlementRequest {
    bool definitive = false;
    Text<30> comment;
    /// The position, from 1, of the register (by code) whose numbered sheets the print continues.
    int numbering_register = 1;
    /// Read from the registers' running summaries rather than from the stored settlements.
    bool from_progressives = false;
    std::string tab_separated_file;
};

/// The report of the window "Stampa della Liquidazione Annuale".
PrintOutcome print_annual_settlement(const AnnualSettlementRequest& request);

/// A register with its VAT of the year.
struct AnnualRegister {
    TBRVRecord record;
    Amount vat;
    Amount taxable; ///< less the intra-EU, self-invoiced and out-of-scope taxable, and the apportioned VAT
};

struct AnnualSettlement {
    std::vector<AnnualRegister> registers;
    std::vector<ResalePurchaseEntry> resale_purchases;
    /// The year's takings spread over the rates; it goes to the first takings register, which holds them all.
    std::optional<Apportionment> apportionment;
    Amount deferred_vat;
    Amount deferred_credit;
    Amount annual_credit;
};

/// The year's figures from the stored settlements of the VAT year, or from the registers' running summaries. A
/// summary under no rate holds the takings a settlement stored, and counts no VAT.
ErrorCode collect_annual_settlement(const CompanyRules& rules, const SystemStatus& status, bool from_progressives,
                                    AnnualSettlement& settlement);

/// Whether every register has been printed definitively up to that day, and no further.
ErrorOr<bool> registers_printed_to(DayNumber day);

/// What the closing of the year checks and stores.
struct VatYearClosing {
    /// The company's marks when the run began: the closing refuses once another workstation has moved them.
    int vat_year = 0;
    DayNumber last_settlement_date;
    /// The register whose numbered sheets were printed, with the last page; none when the pages are not numbered.
    RecordId numbering_register = 0;
    std::optional<std::int32_t> last_page;
};

/// The following year's VAT figures become the VAT year's, which advances by one; the cards' and registers' yearly
/// figures roll, the closed year's purchases for resale and settlement summaries go and the registers' running
/// summaries start again. All in one transaction: msg::vat_year_closed_meanwhile when another workstation has
/// settled or closed the year since the run began. The session's status block is read again afterwards.
ErrorCode close_vat_year(const VatYearClosing& closing);
