/*
 * Reads the account cards and the cost movement rows and turns them into the totals and headings
 * of the cost-centre prints. read_setting has to run first: it fills the Setting by which the row
 * walks, the choice of accounts and sides, and the period text are decided. The walks add to
 * totals owned by the caller, filtering each row by origin and date and applying a centre's share
 * before the sum. A scan ends the same way at its last row and at a failed read, so the walks
 * finish by handing back or testing the scan's status.
 */
#include "app/fiscal/cost_centre_balance/cost_centre_rows.h"

#include "app/archives/business_tables.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/core/syst.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "records/tables/tbcr.h"

#include <algorithm>

namespace cost_centre_prints {

namespace {

// Kept as ints because AccountCard::nature is an int, which also has to hold 0 for a group without
// a card.
constexpr int liabilities = static_cast<int>(AccountNature::Liabilities);
constexpr int costs = static_cast<int>(AccountNature::Costs);
constexpr int revenues = static_cast<int>(AccountNature::Revenues);

/// An empty to date sets no limit.
bool past_the_period(const Setting& setting, const DBRBRow& row) {
    // With LastEntry the to date serves only the heading, so a row dated after it neither ends a
    // walk nor is left out.
    return setting.dates != CostCentreBalanceDates::LastEntry && setting.to.is_set() && row.date > setting.to;
}

bool counts(const Setting& setting, const DBRBRow& row) {
    // The origin is tested before the dates, so a row without a journal entry is dropped under
    // every choice of dates.
    if (setting.only_from_journal && row.journal_entry.get() == 0)
        return false;
    switch (setting.dates) {
        case CostCentreBalanceDates::LastEntry: return true;
        case CostCentreBalanceDates::UpTo: return !past_the_period(setting, row);
        case CostCentreBalanceDates::Between:
            // Both ends belong to the period: from 01/01/2026 to 31/03/2026, a row of 31/03 counts
            // and one of 01/04 does not. An unset from date lets in all earlier rows.
            return (!setting.from.is_set() || row.date >= setting.from) && !past_the_period(setting, row);
    }
    return false;
}

// A null share means the whole amount, which is not the same as a share of zero. The share is
// taken on each row, not on the finished total.
Amount at_share(const Setting& setting, const Amount& amount, const Percent* share) {
    return share == nullptr ? amount : calc_percent_of_amount_cur(setting.rules, *share, amount);
}

} // namespace

// This is a bit test, not an equality: a mode that carries other bits beside Custom still answers
// true.
bool every_nature_takes_part(const SystemStatus& status) {
    // The reports test the bit of "Personalizzata" in the company's choice.
    return (static_cast<int>(status.cost_centre_mode.get()) & static_cast<int>(CostCentreMode::Custom)) != 0;
}

ErrorCode read_setting(const CostCentreBalanceOptions& options, Setting& setting) {
    // A reference, so the read refreshes the status of the whole session and not a local copy.
    SystemStatus& status = session().status;
    TRY(db::read(status, db::current_company()));
    setting.rules = company_rules();
    setting.custom = every_nature_takes_part(status);
    setting.dates = options.dates;
    setting.only_from_journal = options.only_from_journal;
    // The from date is cleared unless the choice is Between, because the centre walks look only at
    // whether it is set when they choose their first row. A date kept here under UpTo would make
    // them skip rows that count.
    setting.from = options.dates == CostCentreBalanceDates::Between ? options.from : DayNumber{};
    setting.to = options.dates == CostCentreBalanceDates::LastEntry ? status.last_entry_date : options.to;
    return ok;
}

bool admits(const Setting& setting, Sections sections, int nature) {
    if (!setting.custom) {
        switch (sections) {
            case Sections::Costs: return nature == costs;
            case Sections::Revenues: return nature == revenues;
            case Sections::Both: return nature == costs || nature == revenues;
        }
        return false;
    }
    // A nature that is none of the three named ones passes both the costs and the revenues
    // section, so such an account can appear in each.
    switch (sections) {
        case Sections::Costs: return nature != liabilities && nature != revenues;
        case Sections::Revenues: return nature != liabilities && nature != costs;
        case Sections::Both: return true;
    }
    return false;
}

// For example, a revenue account with a total of -50 goes to the credit as -50 under "Costi e
// Ricavi", but to the debit under "Personalizzata". A zero total goes to the debit there.
bool goes_to_credit(const Setting& setting, int nature, const Amount& total) {
    return setting.custom ? total.is_positive() : nature == revenues;
}

ErrorCode read_account_cards(std::vector<AccountCard>& cards) {
    db::Scan<DBSKRecord> scan(AccountKey::by_code);
    for (const DBSKRecord& card : scan) {
        // A group card carries its own nature; for a card of any other level it is looked up from
        // the code.
        const std::optional<AccountNature> nature =
            card.level.get() == AccountLevel::Group ? std::optional(card.nature.get()) : get_dbsk_field78(card.code);
        cards.push_back({card, nature ? static_cast<int>(*nature) : 0});
    }
    // After a failed read the vector still holds the cards added before it, so callers must test
    // the result before using them.
    return scan.status();
}

ErrorCode add_centre_rows(const Setting& setting, const Text<10>& account, const Text<16>& centre, const Percent* share,
                          Amount& total) {
    // Only a period that starts on a day may skip the rows before it.
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_account, account, centre);
    if (setting.from.is_set())
        rows.from(CostMovementRowKey::by_account(account, centre, setting.from));
    const int decimals = setting.rules.current_amount_decimals();
    for (const DBRBRow& row : rows) {
        // Stopping here relies on account and centre both being fixed in the key, which leaves the
        // rows in date order.
        if (past_the_period(setting, row))
            break;
        if (counts(setting, row))
            total = rounded_sum(decimals, total, at_share(setting, row.amount, share));
    }
    return rows.status();
}

ErrorCode add_centre_rows_by_account(const Setting& setting, const Text<16>& centre, const Percent* share,
                                     std::map<Text<10>, Amount>& totals) {
    // This key orders the rows by centre and date, so accounts come mixed and each needs its own
    // running total in the map.
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_cost_centre, centre);
    if (setting.from.is_set())
        rows.from(CostMovementRowKey::by_cost_centre(centre, setting.from));
    const int decimals = setting.rules.current_amount_decimals();
    for (const DBRBRow& row : rows) {
        if (past_the_period(setting, row))
            break;
        if (counts(setting, row)) {
            // The entry is created by the first row that counts. An account with none is absent
            // from the map, while one with rows of 100 and -100 is present with a zero total.
            Amount& total = totals[row.account];
            total = rounded_sum(decimals, total, at_share(setting, row.amount, share));
        }
    }
    return rows.status();
}

ErrorCode add_account_rows(const Setting& setting, const Text<10>& account, const CostCentreList& list, Amount& total) {
    // Only the account is fixed, so the dates start again at each centre. A row past the to date
    // must not end this walk, since the next centre may still have rows in the period; counts()
    // drops it instead.
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_account, account);
    const int decimals = setting.rules.current_amount_decimals();
    for (const DBRBRow& row : rows) {
        const Percent* share = nullptr;
        // No list takes every centre at its whole amount; a list that is present but empty takes
        // none.
        if (list) {
            const WeightedCostCentre* entry = entry_of(*list, row.cost_centre);
            if (entry == nullptr)
                continue;
            share = entry->weighted ? &entry->share : nullptr;
        }
        if (counts(setting, row))
            total = rounded_sum(decimals, total, at_share(setting, row.amount, share));
    }
    return rows.status();
}

ErrorCode centre_has_rows(const Text<16>& centre) {
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_cost_centre, centre);
    // One row is enough to answer, whatever its date or origin. Null can also mean a failed read,
    // so the status is tested before the answer is given as 1 or 0.
    const bool any = rows.next() != nullptr;
    TRY(rows.status());
    return any ? 1 : 0;
}

// The pointer leads into the caller's vector and holds only while that vector is neither changed
// nor destroyed.
const WeightedCostCentre* entry_of(const std::vector<WeightedCostCentre>& list, const Text<16>& centre) {
    const auto found = std::ranges::find(list, centre, &WeightedCostCentre::cost_centre);
    return found == list.end() ? nullptr : &*found;
}

std::string period_text(const Setting& setting) {
    const auto shown = [](DayNumber day) {
        const CalendarDate date = calendar_date(day);
        return TXFormat("%02d/%02d/%04d", date.day, date.month, date.year);
    };
    // Without a to date there is no period text, even if a from date is set, and heading_text then
    // leaves out the dash as well.
    if (!setting.to.is_set())
        return {};
    switch (setting.dates) {
        case CostCentreBalanceDates::LastEntry: return "al " + shown(setting.to);
        case CostCentreBalanceDates::UpTo: return "sino al " + shown(setting.to);
        case CostCentreBalanceDates::Between:
            return setting.from.is_set() ? "dal " + shown(setting.from) + " al " + shown(setting.to)
                                         : "sino al " + shown(setting.to);
    }
    return {};
}

std::string heading_text(const CostCentreBalanceOptions& options, const Setting& setting) {
    const std::string period = period_text(setting);
    return period.empty() ? report_title(options) : report_title(options) + " - " + period;
}

std::string report_title(const CostCentreBalanceOptions& options) {
    const auto aggregation = [&](FourCharCode text) {
        DBCARecord found{};
        std::string title = program_text(text);
        // The form's code is cut to the ten characters of an aggregation's key. When the lookup
        // gives 0, the title is the kind's text alone.
        if (db::value_or_reported(db::find(found, CostAggregationKey::by_code, Text<10>(options.code.view()))) != 0)
            title += " " + std::string(found.description.trimmed());
        return title;
    };
    switch (options.kind) {
        case CostCentreBalanceKind::CentreSummary: return program_text("BCR1"_cc);
        case CostCentreBalanceKind::AllCentres: return program_text("BCR2"_cc);
        case CostCentreBalanceKind::OneCentre: {
            TBCRRecord centre{};
            // The code and the dash are written before the lookup, so a centre that is not found
            // still shows its code.
            std::string title = std::string(options.code.trimmed()) + " - ";
            if (db::value_or_reported(db::find(centre, CostCentreKey::by_code, options.code)) != 0)
                title += centre.description.trimmed();
            return title;
        }
        case CostCentreBalanceKind::AggregationSummary: return program_text("BCR4"_cc);
        case CostCentreBalanceKind::AggregationBrief: return aggregation("BCR5"_cc);
        case CostCentreBalanceKind::Aggregation: return aggregation("BCR3"_cc);
    }
    return {};
}

} // namespace cost_centre_prints
