// The settlement of a period from the VAT registers printed definitively ("Stampa della Liquidazione Periodica" of the
// data): a definitive run takes the period from the registers' running summaries and the company's period figures that
// their prints keep, a provisional one from the journal since the last settlement; it prints the statement on a
// register's numbered sheets or the periodic return, whose data it can store for the telematic file. A definitive
// statement closes the period of the registers' prints. No settlement record is stored, and the period knows no
// pro-rata, cash accounting or split payment.
#pragma once

#include "app/fiscal/settlement/settlement_data.h"
#include "app/print/print_state.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/rules/causals.h"
#include "records/tables/tbdp.h"

#include <functional>
#include <optional>
#include <string>

namespace bands::lidi {
struct Diiv;
}

/// What the window asks for.
struct RegistersSettlementRequest {
    /// The periodic return ("Dichiarazione") rather than the statement ("Liquidazione").
    bool declaration = false;
    bool definitive = false;
    /// December's advance is deducted.
    bool deducts_advance = false;
    /// Offer to store the return's data for the telematic file once it has printed.
    bool prepares_return = false;
    /// To the cent; otherwise the figures are worked in whole euros (thousands of lire).
    bool exact = true;
    Text<30> description;
    /// The last day of the last settlement; the journal is read from the day after.
    DayNumber last_settlement;
    /// The period's end; a definitive run ends where the registers' definitive prints end.
    DayNumber last_day;
    /// The previous year's credit used in the period to offset other taxes.
    Amount credit_used_now;
    /// The position, from 1, of the register (by code) whose numbered sheets the statement continues.
    int numbering_register = 1;
    /// Straight to this tab-separated text file, without the dialog.
    std::string tab_separated_file;
};

struct RegistersSettlementOutcome {
    PrintOutcome print = PrintOutcome::Refused;
    SettlementFigures figures;
    /// The definitive statement closed the period.
    bool closed = false;
    /// The number of the VAT return stored; 0 when none was.
    std::int32_t stored_return = 0;
};

/// Runs the print and tells the user what stopped it.
RegistersSettlementOutcome print_settlement_data(const RegistersSettlementRequest& request);

/// The day up to which every VAT register has been printed definitively, none without registers;
/// msg::vat_registers_not_printed when they stop at different days or the first has never been printed.
ErrorCode check_registers_same_print_date(std::optional<DayNumber>& day);

/// The company's deferred VAT of the period and what of it became chargeable, sales side and purchases side.
struct PeriodDeferredVat {
    Amount deferred_vat;
    Amount payable_vat;
    Amount deferred_credit;
    Amount deductible_credit;
};

/// What the period's settlement reads.
struct RegistersSettlementData {
    /// The registers in the order of their codes, each with its VAT, type and four taxable parts.
    SettlementData collected;
    /// The takings to apportion: those the registers' prints kept, and provisionally the journal's after each print.
    Amount takings;
    PeriodDeferredVat deferred;
};

/// Definitive: each register's running summaries and the company's period figures as the registers' prints left
/// them. Provisional: the journal's entries from `first_day` through `last_day`, with the deferred VAT of the items
/// dated and the collections due in those days. `progress` hears each register; false stops the reading.
ErrorCode collect_registers_settlement(const CompanyRules& rules, const CompanyFixedData& fixed,
                                       const SystemStatus& status, bool definitive, DayNumber first_day,
                                       DayNumber last_day, RegistersSettlementData& data,
                                       const std::function<bool()>& progress);

struct RegistersSettlement {
    /// The takings apportioned in the first register of apportioned takings, which holds them all.
    std::optional<Apportionment> apportionment;
    std::size_t apportioning_register = 0;
    SettlementFigures figures;
};

/// Apportions the takings in the first register of apportioned takings (after adding them to its taxable when they
/// come from the journal) and works the figures out: each register's VAT and taxable, the deferred VAT of the period
/// taken off and what became chargeable added, the balance carried in, the interest and the minimum payment.
RegistersSettlement settle_registers(const CompanyRules& rules, RegistersSettlementData& data,
                                     const SettlementInputs& inputs);

/// What the closing of the period checks and stores.
struct RegistersPeriodClosing {
    /// The company's marks when the run began: the closing refuses once another workstation has moved them.
    int vat_year = 0;
    DayNumber last_settlement_date;
    /// The day to which the registers were printed, the settlement's new last day.
    DayNumber last_day;
    SettlementFigures figures;
    Amount credit_used_now;
    /// The takings of the period are apportioned: they join the year's, with their VAT.
    bool apportions_takings = false;
    Amount apportioned_vat;
    /// The register whose numbered sheets were printed, with the last page; none when the pages are not numbered.
    RecordId numbering_register = 0;
    std::optional<std::int32_t> last_page;
};

/// What the settlement starts from: the company's VAT balances as the run found them, and what the window asks.
SettlementInputs registers_settlement_inputs(const CompanyRules& rules, const SystemStatus& status,
                                             const RegistersSettlementRequest& request, DayNumber last_day);

/// The closing of the period that the run settled up to `last_day`, on the marks of `status` as the run began.
RegistersPeriodClosing registers_period_closing(const SystemStatus& status, DayNumber last_day,
                                                const RegistersSettlementData& data, const RegistersSettlement& settled,
                                                const Amount& credit_used_now);

/// Closes the period in one transaction: the balance carried, the credit used, the takings and the deferred VAT of
/// the period moved into the year's, the last settlement's day, and the registers' running summaries of the period
/// added to the year's and emptied. msg::settlement_data_changed_meanwhile when another workstation has printed a
/// register, settled or changed the VAT year since the run began. The session's status block is read again afterwards.
ErrorCode close_registers_period(const CompanyRules& rules, const RegistersPeriodClosing& closing);

/// The return of the period for the table of the VAT models: the company, the period and the figures.
TBDPRecord settlement_return_record(const CompanyRules& rules, const TBUTRecord& company, int vat_year,
                                    const VatPeriodOfDay& period, const SettlementFigures& figures);

/// The return's summary band: the taxpayer, the period and the figures.
void fill_declaration_band(const CompanyRules& rules, const TBUTRecord& company, int vat_year,
                           const VatPeriodOfDay& period, const SettlementFigures& figures, bands::lidi::Diiv& band);

/// For printing on the official form: letter-spaced copies (a blank before each character) of the band's figures at the
/// decimals that amounts print with, right-aligned in their boxes, of the fiscal code, the VAT number, the currency's
/// mark and the year, month and quarter. A figure too long for its box fills it with asterisks.
void fill_spaced_form_fields(bands::lidi::Diiv& band);

/// A blank before each character.
std::string letter_spaced(std::string_view text);

/// The window and its command.
void register_settlement_data_print();
