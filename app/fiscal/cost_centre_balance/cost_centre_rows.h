// What the cost-centre prints share: the rows that count by their date and origin, the accounts that take part and
// the side that takes an account's total, the cards read once for a print, and the bands' values read back by code.
#pragma once

#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"
#include "app/print/print_front.h"
#include "records/core/syst.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbsk.h"
#include "records/rules/company_rules.h"

#include <map>
#include <string>
#include <vector>

namespace cost_centre_prints {

/// Which accounts take part, by the nature of their group. With the company's "Costi e Ricavi" the costs and the
/// revenues; with "Personalizzata" every nature, the costs section leaving out liabilities and revenues, the revenues
/// section liabilities and costs.
enum class Sections { Costs = 1, Revenues = 2, Both = 3 };

/// The company's choice "Personalizzata": accounts of every nature take part, not only costs and revenues.
bool every_nature_takes_part(const SystemStatus& status);

/// What a print reads once at its start.
struct Setting {
    CompanyRules rules;
    bool custom = false; ///< "Personalizzata": the sign of a total chooses its side
    CostCentreBalanceDates dates = CostCentreBalanceDates::LastEntry;
    DayNumber from;
    DayNumber to;
    bool only_from_journal = false;
};
/// The company's status refreshed, and the dates of the heading: "Aggiornato" 1 shows the last registration of the
/// current year.
ErrorCode read_setting(const CostCentreBalanceOptions& options, Setting& setting);

bool admits(const Setting& setting, Sections sections, int nature);
/// "Costi e Ricavi": a cost's total goes to the debit and a revenue's to the credit, each with its stored sign.
/// "Personalizzata": a total above zero goes to the credit, any other to the debit.
bool goes_to_credit(const Setting& setting, int nature, const Amount& total);

struct AccountCard {
    DBSKRecord card;
    int nature = 0; ///< of its group; 0 when the group's card is missing
};
/// Every account card, in the order of their codes.
ErrorCode read_account_cards(std::vector<AccountCard>& cards);

/// Adds the rows of one account and one centre that count, each at the share when one is given. Rows of one centre
/// come in the order of their dates, so the walk ends at the first past the to date.
ErrorCode add_centre_rows(const Setting& setting, const Text<10>& account, const Text<16>& centre, const Percent* share,
                          Amount& total);
/// The totals of one centre's rows that count, account by account, each row at the share when one is given. One walk
/// over the centre's rows in the order of their dates, which ends at the first past the to date.
ErrorCode add_centre_rows_by_account(const Setting& setting, const Text<16>& centre, const Percent* share,
                                     std::map<Text<10>, Amount>& totals);
/// Adds the rows of one account that count, of every centre or of the centres of the list, each at its share.
ErrorCode add_account_rows(const Setting& setting, const Text<10>& account, const CostCentreList& list, Amount& total);
/// Whether any movement row names the centre.
ErrorCode centre_has_rows(const Text<16>& centre);

/// The first entry of the list for the centre; null when it is not in it.
const WeightedCostCentre* entry_of(const std::vector<WeightedCostCentre>& list, const Text<16>& centre);

/// "al 31/03/2026", "sino al 31/03/2026", "dal 01/01/2026 al 31/03/2026".
std::string period_text(const Setting& setting);
/// The title and the period, for the heading of every page.
std::string heading_text(const CostCentreBalanceOptions& options, const Setting& setting);
/// The heading's title: a text of the kind, the centre's code and description, or a text and the aggregation's
/// description. What cannot be read stays empty.
std::string report_title(const CostCentreBalanceOptions& options);

/// The band's record as the struct generated for it, and back, field by field.
template <class Band>
Band band_values(ReportPrint& print, FourCharCode code) {
    Band band{};
    FVCopyMatchingFields(print.record(code), RecordDescriptor(band));
    return band;
}
template <class Band>
void set_band_values(ReportPrint& print, FourCharCode code, const Band& band) {
    FVCopyMatchingFields(ConstRecordDescriptor(band), print.record(code));
}

} // namespace cost_centre_prints
