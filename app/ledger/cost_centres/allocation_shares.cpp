// The arithmetic of allocation lists: a rule's shares of an amount, the shares divided again over a new amount, and
// whether a list adds up to its side.
#include "app/archives/percentages.h"
#include "app/ledger/cost_centres/allocation.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/tables/tbcr.h"

namespace {

constexpr Percent whole_share = 100_dec;

/// In the mode by card the shares carry no account: the movement takes the row's own.
bool shares_take_row_account() { return session().status.cost_centre_mode.get() == CostCentreMode::Custom; }

/// The remainder of a division goes to this entry: the greatest part, the first of equals, and the first entry when no
/// part is above zero.
class GreatestPart {
public:
    explicit GreatestPart(std::size_t first) : index_(first) {}
    void consider(std::size_t index, const Amount& part) {
        if (DNCompare(part, greatest_) > 0) {
            greatest_ = part;
            index_ = index;
        }
    }
    std::size_t index() const { return index_; }

private:
    std::size_t index_;
    Amount greatest_;
};

void add_difference(AllocationEntry& entry, const Amount& amount, const Amount& sum) {
    Amount difference = amount;
    subtract_amount_cur(company_rules(), sum, difference);
    add_amount_cur(company_rules(), difference, entry.amount);
}

} // namespace

void init_allocation_entry(AllocationEntry& entry) {
    entry = AllocationEntry{};
    entry.out_of_budget = 1;
    entry.repeatable = 1;
}

ErrorCode read_allocation_rule(const Text<10>& code, std::optional<DBDRRecord>& rule) {
    rule.reset();
    if (code.is_blank())
        return ok;
    DBDRRecord found;
    if (TRY_VALUE(db::find(found, CostCentreSplitKey::by_code, code)) != 0)
        rule = found;
    return ok;
}

std::optional<DBDRRecord> find_allocation_rule(const Text<10>& code) {
    std::optional<DBDRRecord> rule;
    if (const ErrorCode read = read_allocation_rule(code, rule); read.failed()) {
        if (!is_engine_failure(read))
            report_error(read);
        return std::nullopt;
    }
    return rule;
}

std::optional<Text<40>> cost_centre_description(const Text<16>& code) {
    if (code.is_blank())
        return std::nullopt;
    TBCRRecord centre;
    if (db::value_or_reported(db::find(centre, CostCentreKey::by_code, code)) == 0)
        return std::nullopt;
    return centre.description;
}

ErrorCode append_rule_allocation(std::vector<AllocationEntry>& list, const DBDRRecord& rule, const Amount& amount,
                                 const Text<10>& account, DayNumber date) {
    std::vector<DBRHRow> rows;
    TRY(db::read_rows(rows, rule.head.number.get()));
    AllocationEntry entry;
    init_allocation_entry(entry);
    entry.account = shares_take_row_account() ? Text<10>() : account;
    entry.period_start = entry.period_end = date;
    entry.proposed_start = entry.proposed_end = date;
    entry.accepted_start = entry.accepted_end = date;
    entry.proposed_out_of_budget = entry.accepted_out_of_budget = 1;
    entry.proposed_repeatable = entry.accepted_repeatable = 1;
    const std::size_t first = list.size();
    GreatestPart greatest(first);
    Amount sum;
    for (const DBRHRow& row : rows) {
        entry.cost_centre = row.cost_centre;
        // A centre that is gone keeps no description of the one before it.
        entry.description = Text<30>(cost_centre_description(row.cost_centre).value_or(Text<40>()).view());
        entry.share = row.share;
        entry.amount = percent_of_amount(amount, row.share);
        add_amount_cur(company_rules(), entry.amount, sum);
        greatest.consider(list.size(), entry.amount);
        list.push_back(entry);
    }
    if (list.size() > first && sum != amount)
        add_difference(list[greatest.index()], amount, sum);
    return ok;
}

void reapportion_allocation(std::vector<AllocationEntry>& list, const Amount& amount, const Text<10>& counter_account) {
    if (list.empty())
        return;
    GreatestPart greatest(0);
    Percent shares;
    Amount sum;
    for (std::size_t n = 0; n < list.size(); ++n) {
        AllocationEntry& entry = list[n];
        entry.amount = percent_of_amount(amount, entry.share);
        add_percent_2dec(entry.share, shares);
        add_amount_cur(company_rules(), entry.amount, sum);
        greatest.consider(n, entry.amount);
        if (entry.account.is_blank() && !counter_account.is_blank())
            entry.account = counter_account;
    }
    // Shares that do not make the whole leave the amount short on purpose.
    if (shares == whole_share && sum != amount)
        add_difference(list[greatest.index()], amount, sum);
}

int compare_allocation_total(const Amount& amount, const AllocationList& list) {
    if (!list)
        return 0;
    Amount sum;
    for (const AllocationEntry& entry : *list)
        add_amount_cur(company_rules(), entry.amount, sum);
    const int order = DNCompare(sum, amount);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Amount percent_of_amount(const Amount& amount, const Percent& share) {
    return calc_percent_of_amount_c2(share, amount);
}

Percent share_of_amount(const Amount& part, const Amount& whole) { return calc_percent_ratio(whole, part); }
