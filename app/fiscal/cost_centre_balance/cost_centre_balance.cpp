// The accounts' totals of the cost-centre movements, mastro by mastro, in one section or in a section of costs and
// one of revenues with the result of the two.
#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"

#include "app/fiscal/cost_centre_balance/cost_centre_rows.h"
#include "app/print/print_layout.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/fiscal/cost_centre_balance.h"

namespace {

using namespace cost_centre_prints;

/// The bands of one layout for the three levels of the chart of accounts.
struct LevelBands {
    FourCharCode group;
    FourCharCode account;
    FourCharCode sub_account;
};
constexpr LevelBands one_section{"BCSM"_cc, "BCSC"_cc, "BCSR"_cc};
constexpr LevelBands two_sections{"NBRM"_cc, "NBRC"_cc, "NBRS"_cc};

/// One pass over the account cards: a sub-account's band for each account with a total, a conto's band after its
/// sub-accounts and a mastro's after its contos, each left out when nothing under it came. The conto's and mastro's
/// totals are their bands' own, which add up the sub-accounts' bands as they are printed or computed.
class AccountPass {
public:
    AccountPass(ReportPrint& print, const Setting& setting, const CostCentreBalanceOptions& options,
                const CostCentreList& list, LevelBands bands, Sections sections)
        : print_(print), setting_(setting), options_(options), list_(list), bands_(bands), sections_(sections) {}

    /// ER_PRINT_CANCELLED once the user cancelled; a failed read stops the pass.
    ErrorCode run(const std::vector<AccountCard>& cards, std::int32_t& counter);

private:
    ErrorCode sub_account(const AccountCard& card);
    /// Prints the band, or only computes it at a depth that leaves it out. False once cancelled.
    bool emit(FourCharCode band, bool printed);
    bool close_account();
    bool close_group();
    ErrorCode total_of(const Text<10>& account, Amount& total) const;

    ReportPrint& print_;
    const Setting& setting_;
    const CostCentreBalanceOptions& options_;
    const CostCentreList& list_;
    LevelBands bands_;
    Sections sections_;
    bool account_open_ = false;
    bool group_open_ = false;
    int account_lines_ = 0; ///< the sub-accounts of the open conto that came
    int group_lines_ = 0;   ///< the contos (or sub-accounts right under it) of the open mastro that came
};

bool AccountPass::emit(FourCharCode band, bool printed) {
    if (printed)
        return print_.print(band);
    print_.compute(band);
    return true;
}

bool AccountPass::close_account() {
    bool going_on = true;
    if (account_open_ && account_lines_ > 0) {
        ++group_lines_;
        going_on = emit(bands_.account, options_.style != CostCentreBalanceStyle::GroupsOnly);
    }
    print_.fill(bands_.account, {});
    account_open_ = false;
    account_lines_ = 0;
    return going_on;
}

bool AccountPass::close_group() {
    if (!close_account())
        return false;
    bool going_on = true;
    if (group_open_ && group_lines_ > 0)
        going_on = print_.print(bands_.group);
    print_.fill(bands_.group, {});
    group_open_ = false;
    group_lines_ = 0;
    return going_on;
}

ErrorCode AccountPass::total_of(const Text<10>& account, Amount& total) const {
    if (options_.kind == CostCentreBalanceKind::OneCentre)
        return add_centre_rows(setting_, account, options_.code, nullptr, total);
    return add_account_rows(setting_, account, list_, total);
}

ErrorCode AccountPass::sub_account(const AccountCard& card) {
    Amount total;
    TRY(total_of(card.card.code, total));
    if (total.is_zero() && !options_.prints_unmoved)
        return ok;
    print_.fill(bands_.sub_account, card.card);
    auto band = band_values<bands::bcsk::Bcsr>(print_, bands_.sub_account);
    (goes_to_credit(setting_, card.nature, total) ? band.credit : band.debit) = total;
    set_band_values(print_, bands_.sub_account, band);
    const bool printed =
        options_.style == CostCentreBalanceStyle::Full || options_.style == CostCentreBalanceStyle::SeparateSections;
    if (!emit(bands_.sub_account, printed))
        return ER_PRINT_CANCELLED;
    ++(account_open_ ? account_lines_ : group_lines_);
    return ok;
}

ErrorCode AccountPass::run(const std::vector<AccountCard>& cards, std::int32_t& counter) {
    for (const AccountCard& card : cards) {
        print_.progress(++counter);
        if (print_.cancelled())
            return ER_PRINT_CANCELLED;
        if (!admits(setting_, sections_, card.nature))
            continue;
        switch (card.card.level.get()) {
            case AccountLevel::Group:
                if (!close_group())
                    return ER_PRINT_CANCELLED;
                print_.fill(bands_.group, card.card);
                group_open_ = true;
                break;
            case AccountLevel::Account:
                if (!close_account())
                    return ER_PRINT_CANCELLED;
                print_.fill(bands_.account, card.card);
                account_open_ = true;
                break;
            case AccountLevel::SubAccount: TRY(sub_account(card)); break;
        }
    }
    return close_group() ? ErrorCode(ok) : ER_PRINT_CANCELLED;
}

/// The passes over the cards, named as the other prints of the accounts' totals call them.
ErrorCode print_cost_centre_accounts(ReportPrint& print, const Setting& setting,
                                     const CostCentreBalanceOptions& options, const std::vector<AccountCard>& cards,
                                     std::int32_t& counter, Sections sections, const CostCentreList& list,
                                     LevelBands bands) {
    AccountPass pass(print, setting, options, list, bands, sections);
    return pass.run(cards, counter);
}

/// The totals of the sections printed so far. A cost's total has its stored sign, so the result, the costs' debit
/// plus the revenues' credit, is a profit above zero and a loss below.
struct SectionTotals {
    Amount result; ///< the debit and the credit of every section added up
    Amount debit;  ///< the sections' debits
    Amount credit; ///< the sections' credits
};

ErrorCode print_separate_sections(ReportPrint& print, const Setting& setting, const CostCentreBalanceOptions& options,
                                  const std::vector<AccountCard>& cards, const CostCentreList& list) {
    const int decimals = setting.rules.current_amount_decimals();
    std::int32_t counter = 0;
    SectionTotals totals;
    const struct {
        Sections sections;
        const char* title;
        const char* total;
    } passes[] = {{Sections::Costs, "COSTI", "TOTALE COSTI"}, {Sections::Revenues, "RICAVI", "TOTALE RICAVI"}};
    for (const auto& pass : passes) {
        if (!print.band("TINB"_cc, bands::nbcc::Tinb{.section = Text<20>(pass.title)}))
            return ER_PRINT_CANCELLED;
        TRY(print_cost_centre_accounts(print, setting, options, cards, counter, pass.sections, list, two_sections));
        print.compute("FONB"_cc);
        auto total = band_values<bands::nbcc::Fonb>(print, "FONB"_cc);
        totals.result = rounded_sum(decimals, rounded_sum(decimals, totals.result, total.debit), total.credit);
        totals.debit = rounded_sum(decimals, totals.debit, total.debit);
        totals.credit = rounded_sum(decimals, totals.credit, total.credit);
        total.text = Text<20>(pass.total);
        if (pass.sections == Sections::Revenues)
            total.margin = calc_margin_percent(totals.debit, totals.credit);
        set_band_values(print, "FONB"_cc, total);
        if (!print.print("FONB"_cc))
            return ER_PRINT_CANCELLED;
        print.fill("FONB"_cc, {});
    }
    if (totals.result.is_zero())
        return ok;
    const bands::nbcc::Fonb result{.text = Text<20>(totals.result.is_negative() ? "PERDITA" : "UTILE"),
                                   .debit = totals.result,
                                   .margin = calc_margin_percent(totals.debit, totals.credit)};
    return print.band("FONB"_cc, result) ? ErrorCode(ok) : ER_PRINT_CANCELLED;
}

ErrorCode print_one_section(ReportPrint& print, const Setting& setting, const CostCentreBalanceOptions& options,
                            const std::vector<AccountCard>& cards, const CostCentreList& list) {
    std::int32_t counter = 0;
    TRY(print_cost_centre_accounts(print, setting, options, cards, counter, Sections::Both, list, one_section));
    print.compute("BCSF"_cc);
    auto total = band_values<bands::bcsk::Bcsf>(print, "BCSF"_cc);
    total.margin = calc_margin_percent(total.debit, total.credit);
    set_band_values(print, "BCSF"_cc, total);
    return print.print("BCSF"_cc) ? ErrorCode(ok) : ER_PRINT_CANCELLED;
}

} // namespace

PrintOutcome print_cost_centre_balance(const CostCentreBalanceOptions& options, const CostCentreList& list) {
    Setting setting;
    std::vector<AccountCard> cards;
    ErrorCode read = read_setting(options, setting);
    if (read.succeeded())
        read = read_account_cards(cards);
    if (read.failed()) {
        report_error(read, "BICR"_cc);
        return PrintOutcome::Failed;
    }
    const bool separate = options.style == CostCentreBalanceStyle::SeparateSections;
    const auto count = static_cast<std::int32_t>(cards.size());
    ReportPrint print({.report = "BICR"_cc,
                       .layout = separate ? "NBCC"_cc : "BCSK"_cc,
                       .total = separate ? 2 * count : count,
                       .tab_separated_file = options.tab_separated_file});
    if (!print.started())
        return print.outcome();
    // The page foot of the layout is the summaries' totals.
    PMSetLayoutBands(print.layout(), keep_band, FourCharCode::None, keep_band, -1);
    print.header(bands::bcsk::Bcsh{.title = Text<90>(heading_text(options, setting))});
    const ErrorCode result = separate ? print_separate_sections(print, setting, options, cards, list)
                                      : print_one_section(print, setting, options, cards, list);
    if (result == ER_PRINT_CANCELLED)
        return print.finish();
    if (result.failed()) {
        report_error(result, "BICR"_cc);
        return PrintOutcome::Failed;
    }
    return print.finish();
}
