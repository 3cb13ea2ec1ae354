// The summaries of the cost-centre balance: a line for each centre with its debit, credit and margin, or a line for
// each aggregation with its direct and indirect centres apart, and the print's totals at the foot of the page.
#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"
#include "app/fiscal/cost_centre_balance/cost_centre_rows.h"
#include "app/print/print_layout.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "records/tables/tbcr.h"
#include "resources/fiscal/cost_centre_balance.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

using namespace cost_centre_prints;

constexpr FourCharCode account_band = "BCRR"_cc;
constexpr FourCharCode centre_band = "BCRF"_cc;
constexpr FourCharCode aggregation_band = "BCRX"_cc;
constexpr FourCharCode totals_band = "BCRT"_cc;

struct Pair {
    Amount debit;
    Amount credit;
};

/// The totals of the centres of cost kind "Indiretto" and of all the others.
struct SplitTotals {
    Pair direct;
    Pair indirect;

    void add(const Setting& setting, bool indirect_centre, const Amount& debit, const Amount& credit) {
        const int decimals = setting.rules.current_amount_decimals();
        Pair& pair = indirect_centre ? indirect : direct;
        pair.debit = rounded_sum(decimals, pair.debit, debit);
        pair.credit = rounded_sum(decimals, pair.credit, credit);
    }
    void add(const Setting& setting, const SplitTotals& other) {
        add(setting, false, other.direct.debit, other.direct.credit);
        add(setting, true, other.indirect.debit, other.indirect.credit);
    }
    /// Writes both halves and their margins into the band's line of a total.
    template <class Line>
    void fill(Line& line) const {
        line.direct_debit = direct.debit;
        line.direct_credit = direct.credit;
        line.direct_margin = calc_margin_percent(direct.debit, direct.credit);
        line.indirect_debit = indirect.debit;
        line.indirect_credit = indirect.credit;
        line.indirect_margin = calc_margin_percent(indirect.debit, indirect.credit);
    }
};

bool is_indirect(const TBCRRecord& centre) { return centre.kind.get() == CostKind::Indirect; }

/// What the two summaries share: the admitted sub-accounts, read once, and the foot of the page.
class Summary {
public:
    Summary(ReportPrint& print, const Setting& setting, const std::vector<AccountCard>& cards)
        : print_(print), setting_(setting), cards_(cards) {}

    /// Computes the account band of each sub-account with rows of the centre, at the share when one is given, which
    /// adds it to the centre's totals and to the print's. The centre's debit and credit are added to `split`.
    ErrorCode sum_centre(const TBCRRecord& centre, const Percent* share, SplitTotals* split);
    /// The foot of the page as the lines printed so far make it.
    void update_totals(const SplitTotals& split);
    /// A line that would not fit on the page begins the next one before its accounts are added up, so that the foot
    /// of each page counts the lines above it and no more. False once cancelled.
    bool make_room(FourCharCode line);
    ReportPrint& print() { return print_; }
    const Setting& setting() const { return setting_; }

private:
    ReportPrint& print_;
    const Setting& setting_;
    const std::vector<AccountCard>& cards_;
};

ErrorCode Summary::sum_centre(const TBCRRecord& centre, const Percent* share, SplitTotals* split) {
    std::map<Text<10>, Amount> totals;
    TRY(add_centre_rows_by_account(setting_, centre.code, share, totals));
    for (const AccountCard& card : cards_) {
        const auto found = totals.find(card.card.code);
        if (found == totals.end() || found->second.is_zero())
            continue;
        const Amount& total = found->second;
        print_.fill(account_band, card.card);
        bands::bcsk::Bcrr band = band_values<bands::bcsk::Bcrr>(print_, account_band);
        (goes_to_credit(setting_, card.nature, total) ? band.credit : band.debit) = total;
        set_band_values(print_, account_band, band);
        print_.compute(account_band);
        if (split != nullptr)
            split->add(setting_, is_indirect(centre), band.debit, band.credit);
    }
    return ok;
}

void Summary::update_totals(const SplitTotals& split) {
    print_.compute(totals_band);
    auto totals = band_values<bands::bcsk::Bcrt>(print_, totals_band);
    split.fill(totals);
    totals.margin = calc_margin_percent(totals.debit, totals.credit);
    set_band_values(print_, totals_band, totals);
}

bool Summary::make_room(FourCharCode line) {
    const std::array bands = {line};
    if (PMCountBandsFitting(print_.job(), bands) != 0)
        return true;
    (void)PMPrintPageFooter(print_.job(), FooterFlag::None);
    return print_.new_page();
}

/// The sub-accounts that a summary adds up: with "Costi e Ricavi" those of the costs and of the revenues.
std::vector<AccountCard> summed_cards(const Setting& setting, std::vector<AccountCard> cards) {
    std::erase_if(cards, [&](const AccountCard& card) {
        return card.card.level.get() != AccountLevel::SubAccount || !admits(setting, Sections::Both, card.nature);
    });
    return cards;
}

/// Where the code lies against the form's range, from its code to its to code, a blank bound setting no limit: -1
/// before it, 0 in it, 1 past it. The comparison runs over the width of the archive's codes.
int compare_to_range(std::string_view code, const CostCentreBalanceOptions& options, std::size_t width) {
    const std::string_view from = options.code.view().substr(0, width);
    const std::string_view to = options.to_code.view().substr(0, width);
    code = code.substr(0, width);
    if (code < from)
        return -1;
    if (!without_padding(to).empty() && code > to)
        return 1;
    return 0;
}

ErrorCode read_for_print(const CostCentreBalanceOptions& options, Setting& setting, std::vector<AccountCard>& cards) {
    TRY(read_setting(options, setting));
    std::vector<AccountCard> all;
    TRY(read_account_cards(all));
    cards = summed_cards(setting, std::move(all));
    return ok;
}

PrintOutcome ended(ReportPrint& print, ErrorCode result) {
    if (result.failed() && result != ER_PRINT_CANCELLED) {
        report_error(result, "BICR"_cc);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

ErrorCode print_centres(Summary& summary, const CostCentreBalanceOptions& options, const CostCentreList& list,
                        std::int32_t cards) {
    ReportPrint& print = summary.print();
    SplitTotals split;
    std::int32_t counter = 0;
    db::Scan<TBCRRecord> centres(CostCentreKey::by_code);
    for (const TBCRRecord& centre : centres) {
        counter += cards + 1;
        print.progress(counter);
        if (print.cancelled())
            return ER_PRINT_CANCELLED;
        const WeightedCostCentre* entry = nullptr;
        if (list) {
            entry = entry_of(*list, centre.code);
            if (entry == nullptr)
                continue;
        } else {
            const int place = compare_to_range(centre.code.view(), options, 16);
            if (place < 0)
                continue;
            if (place > 0)
                break;
        }
        if (TRY_VALUE(centre_has_rows(centre.code)) == 0)
            continue;
        const Percent* share = entry != nullptr && entry->weighted ? &entry->share : nullptr;
        if (!summary.make_room(centre_band))
            return ER_PRINT_CANCELLED;
        print.fill(centre_band, centre);
        TRY(summary.sum_centre(centre, share, nullptr));
        print.compute(centre_band);
        auto line = band_values<bands::bcsk::Bcrf>(print, centre_band);
        if (share != nullptr)
            line.weight = *share;
        line.margin = calc_margin_percent(line.debit, line.credit);
        set_band_values(print, centre_band, line);
        split.add(summary.setting(), is_indirect(centre), line.debit, line.credit);
        summary.update_totals(split);
        if (!print.print(centre_band))
            return ER_PRINT_CANCELLED;
    }
    return centres.status();
}

ErrorCode print_aggregations(Summary& summary, const CostCentreBalanceOptions& options) {
    ReportPrint& print = summary.print();
    SplitTotals all;
    std::int32_t counter = 0;
    db::Scan<DBCARecord> aggregations(CostAggregationKey::by_code);
    for (const DBCARecord& aggregation : aggregations) {
        print.progress(++counter);
        if (print.cancelled())
            return ER_PRINT_CANCELLED;
        const int place = compare_to_range(aggregation.code.view(), options, 10);
        if (place < 0)
            continue;
        if (place > 0)
            break;
        std::vector<WeightedCostCentre> list;
        TRY(expand_cost_centre_aggregation(aggregation.code, list));
        if (!summary.make_room(aggregation_band))
            return ER_PRINT_CANCELLED;
        print.fill(aggregation_band, aggregation);
        SplitTotals split;
        for (const WeightedCostCentre& entry : list) {
            if (print.cancelled())
                return ER_PRINT_CANCELLED;
            // A member whose centre is not stored has nothing to add; any other failed read stops the print.
            TBCRRecord centre{};
            if (TRY_VALUE(db::find(centre, CostCentreKey::by_code, entry.cost_centre)) == 0)
                continue;
            if (TRY_VALUE(centre_has_rows(centre.code)) == 0)
                continue;
            TRY(summary.sum_centre(centre, entry.weighted ? &entry.share : nullptr, &split));
        }
        print.compute(aggregation_band);
        auto line = band_values<bands::bcsk::Bcrx>(print, aggregation_band);
        line.margin = calc_margin_percent(line.debit, line.credit);
        split.fill(line);
        set_band_values(print, aggregation_band, line);
        all.add(summary.setting(), split);
        summary.update_totals(all);
        if (!print.print(aggregation_band))
            return ER_PRINT_CANCELLED;
    }
    return aggregations.status();
}

/// The summaries' page: their own heading, the line that names the columns, and the totals at its foot.
void start_summary(ReportPrint& print, const Setting& setting, const CostCentreBalanceOptions& options,
                   FourCharCode lines) {
    PMSetLayoutBands(print.layout(), "BCRH"_cc, totals_band, lines, -1);
    print.header("BCRH"_cc, bands::bcsk::Bcrh{.title = Text<90>(heading_text(options, setting))});
}

} // namespace

PrintOutcome print_cost_centre_summary(const CostCentreBalanceOptions& options, const CostCentreList& list) {
    Setting setting;
    std::vector<AccountCard> cards;
    if (const ErrorCode read = read_for_print(options, setting, cards); read.failed()) {
        report_error(read, "BICR"_cc);
        return PrintOutcome::Failed;
    }
    const std::int32_t centres = std::max(0, db::count(TBCRRecord::archive_code).value());
    const auto card_count = static_cast<std::int32_t>(cards.size());
    ReportPrint print({.report = "BICR"_cc,
                       .layout = "BCSK"_cc,
                       .total = (card_count + 1) * centres,
                       .tab_separated_file = options.tab_separated_file});
    if (!print.started())
        return print.outcome();
    start_summary(print, setting, options, centre_band);
    Summary summary(print, setting, cards);
    return ended(print, print_centres(summary, options, list, card_count));
}

PrintOutcome print_aggregation_summary(const CostCentreBalanceOptions& options) {
    Setting setting;
    std::vector<AccountCard> cards;
    if (const ErrorCode read = read_for_print(options, setting, cards); read.failed()) {
        report_error(read, "BICR"_cc);
        return PrintOutcome::Failed;
    }
    ReportPrint print({.report = "BICR"_cc,
                       .layout = "BCSK"_cc,
                       .total = std::max(1, db::count(DBCARecord::archive_code).value()),
                       .tab_separated_file = options.tab_separated_file});
    if (!print.started())
        return print.outcome();
    start_summary(print, setting, options, aggregation_band);
    Summary summary(print, setting, cards);
    return ended(print, print_aggregations(summary, options));
}
