// The agents' commissions as a whole: made from the rows of the definitive documents of a period, deleted up to the
// last definitive list, and listed by agent, provisionally or definitively, when a definitive list adds each agent's
// turnover and commissions to the agent and closes the commissions up to its last day.
#pragma once

#include "app/sales/utilities/sales_utilities.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error.h"
#include "records/rules/commission_amounts.h"
#include "records/rules/commissions.h"
#include "records/rules/company_rules.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/sales/dbpr.h"

#include <optional>
#include <string>
#include <vector>

// ---- The generation ----

/// The agent that earns a row's commission: the row's own, else the document's; blank for none.
Text<4> commission_agent(const DBDFRecord& document, const DBRIRow& row);

/// Whether a document's rows earn commissions: a definitive invoice, credit note, receipt, debit note or
/// invoice-receipt. Delivery notes and pro-formas earn none.
bool earns_commissions(const DBDFRecord& document);

/// The rates of a row by the source the user chose: the row's own two, or the fixed rate of the commission's own agent
/// or of the row's article. A source whose record is missing (none given) gives zero.
CommissionRates commission_rates(CommissionRateSource source, const DBRIRow& row,
                                 const std::optional<Percent>& agent_rate, const std::optional<Percent>& article_rate);

/// The commission of a row for the agent at the rates: the document's and the row's fields, the net of the row (less
/// its discount and the global one), and the two amounts of that net. A credit note gives negative prices and amounts.
/// The number is left to the database.
DBPRRecord commission_from_row(const CompanyRules& rules, const DBDFRecord& document, const DBRIRow& row,
                               const Text<4>& agent, const CommissionRates& rates);

/// What the commission comes to at its rates: its net (price times quantity less the row's discount and the global
/// discount of its document) and its amounts.
CommissionFigures commission_figures(const CompanyRules& rules, const DBPRRecord& commission);

/// What a generation did.
struct CommissionGenerationOutcome {
    int documents = 0;   ///< taken: definitive, of a kind that earns commissions, within the dates
    int commissions = 0; ///< stored
    bool cancelled = false;
    /// ok, or the failure already told to the user: either way, a run that did not end stored nothing.
    ErrorCode failure = ok;
};

/// `GEPR`: the commissions of the rows of the definitive documents of the period, stored with the end of the period
/// (or, with an open end, the date of the last document taken) as the company's day of the last generation, all in
/// one transaction. Refused with a message when the period starts on or before the last definitive list, or ends
/// before it starts.
CommissionGenerationOutcome generate_commissions(const CommissionGeneration& generation);

// ---- The deletion ----

struct CommissionDeletionOutcome {
    int deleted = 0;
    bool cancelled = false;
    ErrorCode failure = ok;
};

/// `CLPR`: deletes every agent's commissions dated up to the day, in one transaction; refused with a message when the
/// day is after the last definitive list, whose commissions alone are closed.
CommissionDeletionOutcome delete_commissions(DayNumber through);

// ---- The list ----

enum class CommissionListDetail : std::uint8_t {
    Detailed = 1, ///< "Dettagliata": a line for each commission
    Summary = 2,  ///< "Riepilogativa": a line for each document
};

/// What the window of the list asks for. Blank ends do not limit.
struct CommissionListRequest {
    CommissionListDetail detail = CommissionListDetail::Detailed;
    bool definitive = false;
    DayNumber from;
    DayNumber to;
    Text<4> from_agent;
    Text<4> to_agent;
    Text<6> from_category;
    Text<6> to_category;
    /// Straight to this tab-separated file, without the print dialog: unattended runs.
    std::string tab_separated_file;
};

/// The first agent code that turns the list into the margins of the commissions by customer.
inline constexpr std::string_view margin_analysis_code = "$$$$";

/// What the commissions of one agent in a definitive list add to the agent.
struct AgentCommissionTotals {
    Text<4> agent;
    AmountPair turnover;
    AmountPair fixed;
    AmountPair variable;
};

/// The commission as a percentage of the net, in the reference currency: cut to two decimals, 0 on a zero net.
Percent commission_rate(AccountCurrency reference, const AmountPair& net, const AmountPair& commission);

/// The agent's year with the totals added; a missing agent is left alone.
ErrorCode add_commissions_to_agent(const CompanyRules& rules, const AgentCommissionTotals& totals);

/// Adds each agent's totals and moves the day of the last definitive list forward to `last_day` (never back), in one
/// transaction.
ErrorCode close_commissions(const CompanyRules& rules, const std::vector<AgentCommissionTotals>& agents,
                            DayNumber last_day);

/// The report `LIPR`: the commissions of the period by agent, and in a definitive run, once the list has printed
/// whole and the user confirms, the agents' totals and the day of the last definitive list. With "$$$$" as the
/// first agent, the margins of the commissions by customer.
void list_commissions(const CommissionListRequest& request, ByteView conditions);
void commission_margin_analysis(const CommissionListRequest& request, ByteView conditions);

/// The runs of the windows "Generazione Provvigioni", "Cancellazione Provvigioni" and "Lista Provvigioni".
void register_commission_runs();
