// The cost-centre balance: the accounts' totals of the cost-centre movements over all centres, one centre or the
// centres of an aggregation, at three depths or in two sections for costs and revenues, and the summaries with one
// line for each centre or for each aggregation.
#pragma once

#include "app/ledger/cost_centres/aggregations.h"
#include "app/print/print_state.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"

#include <optional>
#include <string>
#include <vector>

/// The entries of "Quali Centri di Costo:".
enum class CostCentreBalanceKind {
    CentreSummary = 1,      ///< one line for each centre
    AllCentres = 2,         ///< the accounts over every centre
    OneCentre = 3,          ///< the accounts of the centre of the form's code
    AggregationSummary = 4, ///< one line for each aggregation
    AggregationBrief = 5,   ///< one line for each centre of the aggregation of the form's code
    Aggregation = 6,        ///< the accounts over the centres of that aggregation, each at its share
};

/// The entries of "Tipo di Stampa:".
enum class CostCentreBalanceStyle { Full = 1, GroupsAndAccounts = 2, GroupsOnly = 3, SeparateSections = 4 };

/// The entries of "Aggiornato:": which rows count by their date.
enum class CostCentreBalanceDates {
    LastEntry = 1, ///< every row; the heading shows the last registration of the current year
    UpTo = 2,      ///< the rows up to the to date
    Between = 3,   ///< the rows from the from date to the to date
};

struct CostCentreBalanceOptions {
    CostCentreBalanceKind kind = CostCentreBalanceKind::CentreSummary;
    CostCentreBalanceStyle style = CostCentreBalanceStyle::Full;
    CostCentreBalanceDates dates = CostCentreBalanceDates::LastEntry;
    bool prints_unmoved = false;    ///< "Stampa anche i Sottoconti non movimentati"
    bool only_from_journal = false; ///< "Solo i movimenti da Prima Nota"
    Text<16> code;                  ///< a centre, an aggregation, or the first of a range of either
    Text<16> to_code;               ///< the last of the summaries' range; blank for no limit
    DayNumber from;                 ///< read with CostCentreBalanceDates::Between only
    DayNumber to;                   ///< read with UpTo and Between
    std::string tab_separated_file; ///< unattended: straight to this file, without the print dialog
};

/// The centres of an aggregation with their shares; none to take every centre. An empty list takes none.
using CostCentreList = std::optional<std::vector<WeightedCostCentre>>;

/// The accounts' totals: all centres, one centre, or the centres of the list.
PrintOutcome print_cost_centre_balance(const CostCentreBalanceOptions& options, const CostCentreList& list);
/// One line for each centre: of the code range, or of the list.
PrintOutcome print_cost_centre_summary(const CostCentreBalanceOptions& options, const CostCentreList& list);
/// One line for each aggregation of the code range, with its direct and indirect centres apart.
PrintOutcome print_aggregation_summary(const CostCentreBalanceOptions& options);
/// The print of the options' kind, with the centres of the form's aggregation where the kind takes them.
PrintOutcome print_cost_centre_report(const CostCentreBalanceOptions& options);

/// Offers "Bilancio per Centro di Costo" once the cost-centre movements and aggregations have their archives.
void register_cost_centre_balance();
