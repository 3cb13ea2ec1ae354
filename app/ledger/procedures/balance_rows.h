// What a journal row adds to the cards it names: the progressive totals of its debit and credit accounts, the
// control account of a customer or supplier, the opening amount and the customers' yearly VAT lists. The take-over
// adds the rows to the base slots, the balance check rebuilds the totals from the base and the rows, and both must
// come to what posting an entry stores.
#pragma once

#include "records/core/tbxf.h"
#include "records/ledger/balances.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

/// Debit (0) or credit (1): under which of its two accounts a row is filed in key 2.
enum class FilingSide { Debit = 0, Credit = 1 };

/// The rows of the customers and suppliers of one control-account position, in one year.
struct SlotAccumulator {
    Amount debit;
    Amount credit;
    DayNumber date; ///< of the latest row
};

/// Ten positions: 1 to 5 the customers' control accounts, 6 to 10 the suppliers'.
using ControlAccumulators = std::array<SlotAccumulator, 10>;
inline constexpr int control_positions = 10;

/// 0 for the current fiscal year, 1 for the previous one.
inline int year_mark_of(FiscalYear year) { return year == FiscalYear::Previous ? 1 : 0; }
inline FiscalYear fiscal_year_of_mark(int mark) { return mark == 1 ? FiscalYear::Previous : FiscalYear::Current; }

/// Adds the row's amount of that side to the slot's debit or credit and to the accumulator, rounded to the decimals
/// of the year's currency, raises the slot's day to the row's and balances the slot.
void add_row_to_slot(const CompanyRules& rules, const DBRNRow& row, FilingSide side, ProgressiveTotals& slot,
                     SlotAccumulator* accumulator, int year_mark);

/// Adds what the accumulator gathered to the slot, rounded to `decimals`, raises the slot's day to its latest row's and
/// balances the slot.
void add_accumulator_to_slot(const SlotAccumulator& sum, ProgressiveTotals& slot, int decimals);

/// A slot rounded to the decimals of its year's currency, and balanced.
ProgressiveTotals rounded_slot(const CompanyRules& rules, const ProgressiveTotals& slot, int year_mark);
/// Debit less credit.
void balance_slot(ProgressiveTotals& slot, int decimals);
int decimals_of_mark(const CompanyRules& rules, int year_mark);

/// What the rows of one entry read of its head.
struct EntryFacts {
    DayNumber date;
    DayNumber document_date;
    Text<4> causal;
    EntryFlags flags = EntryFlags::None;
};

/// The heads, causals and VAT codes that rows name, each read once.
class JournalFacts {
public:
    /// Reads every entry's head in one pass, so that no row reads its own: what `entry` then does not know does not
    /// exist.
    ErrorCode read_all_entries();
    /// Null when the entry cannot be read.
    const EntryFacts* entry(std::int32_t number);
    const TBCCRecord* causal(const Text<4>& code);
    const TBAIRecord* vat_code(const Text<4>& code);

private:
    std::unordered_map<std::int32_t, std::optional<EntryFacts>> entries_;
    bool knows_all_entries_ = false;
    std::map<std::string, std::optional<TBCCRecord>> causals_;
    std::map<std::string, std::optional<TBAIRecord>> vat_codes_;
};

/// Whether the row counts in the VAT list of the customer or supplier it names, when it is read under an account
/// of that kind: a VAT row that the totals do not skip, of a readable entry. A split-payment entry and an EU
/// purchase file their VAT rows under the customer or supplier too, so there they count only under the other
/// account, and each row counts once.
bool counts_in_vat_list(const DBRNRow& row, const EntryFacts* entry, bool filed_under_party);

/// Adds the row to the party's VAT list of the entry's registration year: the first block for the VAT year, the
/// second for the year after, none for others.
void add_row_to_vat_lists(const CompanyRules& rules, int vat_year, const DBRNRow& row, const EntryFacts& entry,
                          JournalFacts& facts, std::array<VatListTotals, 2>& lists);

/// Adds each total of one VAT list to another.
void add_vat_list_totals(const CompanyRules& rules, const VatListTotals& operand, VatListTotals& target);
bool operator==(const VatListTotals& a, const VatListTotals& b);
