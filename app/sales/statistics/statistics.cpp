/*
 * Computes the statistics of the warehouse, the orders and the sales, and prints them. A Source
 * walks the archives; OneLevel collects the rows that pass the request, sorts them by key, sums
 * each run of equal keys into a group and closes it with its share, averages and margin. collect
 * must finish before groups runs, because each share is measured against the total of all the rows
 * walked. compute_statistics hands the result back, while print_statistics prints it and also
 * feeds the registered outputs with rows and groups. Requests with a second grouping above 1 are
 * printed by print_two_levels.
 */
#include "app/sales/statistics/statistics.h"

#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/sales/statistics/statistics_engine.h"
#include "app/sales/statistics/two_level.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/program_registry.h"
#include "records/record_filter.h"
#include "records/rules/percentages.h"
#include "resources/sales/statistics.h"

#include <algorithm>
#include <array>
#include <cstdio>

// The code names the report to ReportPrint and to report_error; a value outside the four kinds
// falls back to that of the sales.
FourCharCode statistics_code(StatisticsKind kind) {
    switch (kind) {
        case StatisticsKind::Warehouse: return "STMG"_cc;
        case StatisticsKind::CustomerOrders: return "STOR"_cc;
        case StatisticsKind::SupplierOrders: return "STAQ"_cc;
        case StatisticsKind::Sales: return "STVE"_cc;
    }
    return "STVE"_cc;
}

namespace {

// Indexed by the numeric value of the kind, so the kinds have to stay within 0 to 3.
struct InstalledOutputs {
    std::array<std::vector<StatisticsOutputMaker>, 4> makers;
};

} // namespace

// Makers are kept in the order of their registration, and start_outputs calls them in that order.
// One added while a print runs is not seen by that print.
void add_statistics_output(StatisticsKind kind, StatisticsOutputMaker maker) {
    program_registry()
        .to_fill<InstalledOutputs>("the statistics outputs")
        .makers[static_cast<std::size_t>(kind)]
        .push_back(std::move(maker));
}

namespace statistics {

// The currency is that of the selected year, not of the row's date, so a whole statistic is
// compared and ranked in one currency.
const Amount& working_half(const CompanyRules& rules, const AmountPair& pair) {
    return half_of(pair, rules.currency_of(rules.selected_year));
}

// The second percentage belongs to the euro and the first to the other currency.
const Percent& working_percent(const CompanyRules& rules, const PercentPair& pair) {
    return rules.currency_of(rules.selected_year) == AccountCurrency::Euro ? pair.second : pair.first;
}

// Each currency gets its own ratio from its own amounts; neither is converted from the other. The
// total is the first argument, the part the second.
PercentPair percent_pair_of(const AmountPair& total, const AmountPair& part) {
    return {calc_percent_ratio(total.first, part.first), calc_percent_ratio(total.second, part.second)};
}

// Adds one row to the sums that close_group later works on. By stock, a load of 10 and an unload
// of 4 leave quantity 6 and loaded_quantity 10; the unloaded quantity is not summed here but
// derived on closing.
void add_row(const CompanyRules& rules, const StatisticsRequest& request, int grouping, const Figures& figures,
             StatisticsGroup& group) {
    const bool counts_quantity = sums_quantities(grouping);
    if (request.kind == StatisticsKind::Warehouse) {
        // For the warehouse, kinds 1 to 4 are loads and 5 to 10 unloads. By stock the other kinds
        // change nothing.
        const bool load = figures.kind >= 1 && figures.kind <= 4;
        // This branch adds quantities whatever the grouping, and ends before use_sign is looked
        // at.
        if (request.by_stock) {
            if (load) {
                add_quantity(rules, figures.quantity, group.quantity);
                add_quantity(rules, figures.quantity, group.loaded_quantity);
                add_amount_pair(rules, figures.value, group.value);
                add_amount_pair(rules, figures.value, group.loaded_value);
            } else if (figures.kind >= 5 && figures.kind <= 10) {
                add_quantity(rules, -figures.quantity, group.quantity);
                subtract_amount_pair(rules, figures.value, group.value);
                add_amount_pair(rules, figures.value, group.unloaded_value);
            }
            return;
        }
        // With the sign on, loads count as negative and the other kinds as positive: 10 loaded and
        // 4 unloaded give -6.
        if (request.use_sign && load) {
            subtract_amount_pair(rules, figures.value, group.value);
            if (counts_quantity)
                add_quantity(rules, -figures.quantity, group.quantity);
            return;
        }
    }
    add_amount_pair(rules, figures.value, group.value);
    if (counts_quantity) {
        add_quantity(rules, figures.quantity, group.quantity);
        add_quantity(rules, figures.fiscal_quantity, group.fiscal_quantity);
    }
}

// `overall` must already hold the total of all rows, or the share is measured against a partial
// sum. Loading 10 for 100 and unloading 4 for 60 gives an average cost of 10, a stock value of 60
// for the 6 left, a cost of 40 for what went out, a gain of 20 set against it, and an average sale
// price of 15.
void close_group(const CompanyRules& rules, const StatisticsRequest& request, const StatisticsGroup& overall,
                 StatisticsGroup& group) {
    group.share = percent_pair_of(overall.value, group.value);
    if (request.kind != StatisticsKind::Warehouse || !request.by_stock)
        return;
    const bool loaded = !group.loaded_quantity.is_zero();
    // Guards the division: with no loaded quantity there is no average cost, and the stock value
    // stays as it was.
    if (loaded) {
        group.average_load_cost = group.loaded_value;
        div_price_pair_by_qty(rules, group.loaded_quantity, group.average_load_cost);
        group.stock_value = calc_pair_times_quantity(rules, group.quantity, group.average_load_cost);
    }
    // What was loaded less what is left is what went out: 10 - 6 = 4. With no loads and 4 unloaded
    // the quantity is -4, and 0 + 4 gives 4 again.
    group.unloaded_quantity = group.loaded_quantity;
    add_quantity(rules, -group.quantity, group.unloaded_quantity);
    // Nothing went out, so markup and sale price are left alone and the division by this quantity
    // below is avoided.
    if (group.unloaded_quantity.is_zero())
        return;
    if (loaded) {
        const AmountPair cost = calc_pair_times_quantity(rules, group.unloaded_quantity, group.average_load_cost);
        AmountPair gain = group.unloaded_value;
        subtract_amount_pair(rules, cost, gain);
        group.markup = percent_pair_of(cost, gain);
    } else {
        // Without loads there is no cost to set the gain against, and a fixed figure takes the
        // place of the markup.
        group.markup = {999.00_dec, 999.00_dec};
    }
    group.average_sale_price = group.unloaded_value;
    div_price_pair_by_qty(rules, group.unloaded_quantity, group.average_sale_price);
}

// The cost is the quantity sold at the article's unit cost. Without an article record the cost is
// zero, and the margin is still worked out from it.
void close_sales_article(const CompanyRules& rules, const DBMGRecord* article, StatisticsGroup& group) {
    group.cost =
        article ? calc_pair_times_quantity(rules, group.quantity, article_unit_cost(rules, *article)) : AmountPair{};
    group.margin = sales_margin_percent(rules, group.value, group.cost);
}

// Both bounds are inclusive and a blank one is open. They are cut to the length of the key, so
// that bound and key are compared over the same places. An empty key reduces both bounds to
// nothing and passes.
bool within_code_range(const StatisticsRequest& request, std::string_view key) {
    const std::size_t length = key.size();
    const std::string_view from = request.from_code.view().substr(0, length);
    const std::string_view to = request.to_code.view().substr(0, length);
    const auto blank = [](std::string_view bound) { return bound.find_first_not_of(' ') == std::string_view::npos; };
    if (!blank(from) && key < from)
        return false;
    // The comparison is by characters and not by prefix: with an upper bound of "M     " the key
    // "MA1   " is out.
    return blank(to) || key <= to;
}

// The article is looked up only when there are conditions. A code with no article record passes
// them, so its rows still count.
bool article_conditions_pass(const StatisticsRequest& request, RecordCache& cache, const Text<16>& code) {
    if (request.conditions.empty())
        return true;
    const DBMGRecord* article = cache.article(code);
    return !article || match_record_filter(DBMGRecord::archive_code, bytes_of(*article), request.conditions);
}

namespace {

/// The kinds of the warehouse in the order the heading names them, and the kinds of the sales.
constexpr std::array<int, 12> warehouse_kind_order = {1, 2, 3, 4, 9, 6, 7, 5, 8, 10, 11, 12};
// The warehouse order without the four loads.
constexpr std::array<int, 8> sales_kind_order = {9, 6, 7, 5, 8, 10, 11, 12};
// Looked up by kind less one, so these follow the numbers of the kinds and not the order of the
// heading.
constexpr std::array<FourCharCode, 12> kind_texts = {"SMCG"_cc, "SMCF"_cc, "SMRC"_cc, "SMCD"_cc, "SMCO"_cc, "SMSC"_cc,
                                                     "SMRF"_cc, "SMSO"_cc, "SMSL"_cc, "SMSD"_cc, "SMIN"_cc, "SMMA"_cc};
// The place in the list is the bit of the type in the request's document_types.
constexpr std::array<FourCharCode, 7> document_texts = {"SDDT"_cc, "SFTI"_cc, "SFTR"_cc, "SNDE"_cc,
                                                        "SNCR"_cc, "SPRO"_cc, "SRIC"_cc};

/// The kinds or types ticked, by name after the caption: all of them in a word, and the few left out when they are
/// fewer than those ticked.
std::string ticked_names(std::string_view caption, const std::vector<std::string>& ticked,
                         const std::vector<std::string>& left) {
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string text(caption);
    // Tested before the other case, so two empty lists read "tutti".
    if (left.empty())
        return text + "tutti";
    if (ticked.empty())
        return text + "nessuno";
    // With 8 ticked and 4 left the four are named after "tutti tranne"; with 6 and 6 the ticked
    // ones are listed.
    return text + (ticked.size() > left.size() ? "tutti tranne " + joined(left) : joined(ticked));
}

std::string full_date(DayNumber day) {
    const auto date = calendar_date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
    return text;
}

} // namespace

// Grouping 2 is the one whose groups get a cost and a margin. The second grouping is numbered one
// higher than the first, so there the same grouping is 3.
bool shows_margin(const StatisticsRequest& request) {
    if (request.kind != StatisticsKind::Sales)
        return false;
    return request.second_grouping <= 1 ? request.first_grouping == 2 : request.second_grouping == 3;
}

std::string margin_title(const CompanyRules& rules) { return rules.adds_markup_to_cost ? "%Ric." : "%Marg."; }

// The short title goes into the heading, this longer form into the closing band; both follow the
// same rule, so they agree.
std::string margin_explained(const CompanyRules& rules) {
    return margin_title(rules) + (rules.adds_markup_to_cost ? ": ricarico sul costo" : ": margine sul prezzo");
}

// Composes the title piece by piece, such as "... - dal 01/01/2026 al 31/03/2026 - dal codice A1
// al codice B9 - magazzino 01", then fills the fields of the band. The dates come from the rows
// collected, so it is called after the groups are made.
void fill_heading(ReportPrint& print, FourCharCode band, const StatisticsRequest& request, const Source& source,
                  DayNumber first, DayNumber last) {
    const RecordDescriptor heading = print.record(band);
    // A layout without this band has nothing to fill.
    if (heading.fields.empty())
        return;
    std::string title;
    if (const Grouping* grouping = source.grouping(request.first_grouping))
        title = archive_title(grouping->title);
    // 0 and 1 both mean a statistic of one level.
    if (request.second_grouping <= 1) {
        if (request.kind == StatisticsKind::Warehouse && request.by_stock)
            title += program_text("SMS5"_cc);
        if (request.ranking)
            title += program_text("SMS6"_cc);
    } else {
        // Less one, because the second grouping is numbered one higher than the groupings of the
        // source.
        if (const Grouping* second = source.grouping(request.second_grouping - 1))
            title += " / " + archive_title(second->title);
        if (request.detail == StatisticsDetail::Detail)
            title += program_text("SMS7"_cc);
    }
    // The first date is unset when no row was taken, and the period is then left out.
    if (first.is_set())
        title += " - dal " + full_date(first) + " al " + full_date(last);
    const std::string_view from_code = request.from_code.trimmed(), to_code = request.to_code.trimmed();
    if (!from_code.empty())
        title += " - dal codice " + std::string(from_code);
    // With no lower bound the wording changes to "sino al codice", as there is no "dal codice" to
    // continue.
    if (!to_code.empty())
        title += (from_code.empty() ? " - sino al codice " : " al codice ") + std::string(to_code);
    if (request.one_warehouse)
        title += " - magazzino " + std::string(request.warehouse.trimmed());
    set_value_by_code(heading, "GRPT"_cc, Text<130>(title));
    set_value_by_code(heading, "DDAT"_cc, first);
    set_value_by_code(heading, "ADAT"_cc, last);
    std::string kinds;
    // The orders have no movement kinds; their field is still set, to an empty text.
    if (request.kind == StatisticsKind::Warehouse || request.kind == StatisticsKind::Sales) {
        const std::span<const int> order = request.kind == StatisticsKind::Warehouse
                                               ? std::span<const int>(warehouse_kind_order)
                                               : std::span<const int>(sales_kind_order);
        std::vector<std::string> ticked, left;
        // Each name goes to one of the two lists, in the order of the heading.
        for (const int kind : order)
            ((request.movement_kinds & movement_kind_bit(kind)) != 0 ? ticked : left)
                .push_back(program_text(kind_texts[static_cast<std::size_t>(kind) - 1]));
        kinds = ticked_names("Movimenti: ", ticked, left);
    }
    set_value_by_code(heading, "KIND"_cc, Text<150>(kinds));
    if (request.kind == StatisticsKind::Sales) {
        std::vector<std::string> ticked, left;
        for (std::size_t bit = 0; bit < document_texts.size(); ++bit)
            ((static_cast<std::uint32_t>(request.document_types) & (1u << bit)) != 0 ? ticked : left)
                .push_back(program_text(document_texts[bit]));
        set_value_by_code(heading, "DOCT"_cc, Text<100>(ticked_names("Documenti: ", ticked, left)));
        if (shows_margin(request))
            set_value_by_code(heading, "MTIT"_cc, Text<9>(margin_title(company_rules())));
    }
}

namespace {

/// A row taken, with its key and what it counts with: the print adds it to its group without reading it again.
struct Entry {
    // Compared whole both by the sort and by the loop that forms the groups.
    std::string key;
    Figures figures;
};

class Ranking {
public:
    // The slots start out as empty groups of value zero. A group has to beat one of them to enter,
    // so one whose ranked figure is zero or negative is not listed.
    Ranking(const CompanyRules& rules, RankingBasis basis) : rules_(rules), basis_(basis), slots_(ranking_size) {}

    /// Into the first slot that it beats, pushing the others down; the last falls out. Equal values keep the group
    /// met first ahead.
    void insert(const StatisticsGroup& group) {
        // With three slots holding 50, 30 and 0, a group of 40 takes the second place and leaves
        // 50, 40, 30. A group that beats no slot is ignored.
        for (auto slot = slots_.begin(); slot != slots_.end(); ++slot)
            if (compare(group, *slot) > 0) {
                slots_.pop_back();
                slots_.insert(slot, group);
                return;
            }
    }

    /// The slots of a value other than zero, in order.
    std::vector<StatisticsGroup> listed() const {
        // Drops the slots never filled. The test is on the value even in a ranking by quantity, so
        // a group with quantity but no value is left out too.
        std::vector<StatisticsGroup> groups;
        for (const StatisticsGroup& slot : slots_)
            if (!working_half(rules_, slot.value).is_zero())
                groups.push_back(slot);
        return groups;
    }

private:
    // Values are compared in the working currency, quantities as they are.
    int compare(const StatisticsGroup& a, const StatisticsGroup& b) const {
        if (basis_ == RankingBasis::Quantity)
            return DNCompare(a.quantity, b.quantity);
        return DNCompare(working_half(rules_, a.value), working_half(rules_, b.value));
    }

    const CompanyRules& rules_;
    RankingBasis basis_;
    std::vector<StatisticsGroup> slots_;
};

} // namespace

/// The statistic of one level: the collection of the rows, then their groups.
class OneLevel {
public:
    // Call collect once and then groups: a second collect would add to the sums of the first.
    OneLevel(const StatisticsRequest& request, const CompanyRules& rules, RecordCache& cache, Source& source,
             const Grouping& grouping)
        : request_(request), rules_(rules), cache_(cache), source_(source), grouping_(grouping) {}

    ErrorCode collect(const ScanControl& control, const std::function<void(const StatisticsRow&)>& on_row) {
        const ErrorCode walked = source_.walk(control, [&](const SourceRow& row) { take(row, on_row); });
        // A cancelled walk has seen only part of the rows. Dropping them makes groups() answer no
        // group and no first date.
        if (control.cancelled())
            entries_.clear();
        return walked;
    }

    std::size_t collected() const { return entries_.size(); }

    /// The groups in key order, each closed as it ends; the result holds those that print.
    StatisticsResult groups(const std::function<void(const StatisticsGroup&)>& on_group) {
        // Equal keys must lie side by side for the loop below to meet each group once. The stable
        // sort keeps the rows of a key in the order of the walk.
        std::ranges::stable_sort(entries_, {}, &Entry::key);
        StatisticsResult result;
        result.overall = overall_;
        result.selected = selected_;
        // With no entry first_ was not set by this walk, or belongs to one that was cancelled.
        result.first_date = entries_.empty() ? DayNumber() : first_;
        result.last_date = last_;
        Ranking ranking(rules_, request_.ranking_basis);
        PercentPair markup_sum;
        int markups = 0;
        // The inner loop moves the index on. It takes at least one entry, since the group's key
        // comes from that entry.
        for (std::size_t i = 0; i < entries_.size();) {
            StatisticsGroup group;
            group.key = entries_[i].key;
            for (; i < entries_.size() && entries_[i].key == group.key; ++i)
                add_row(rules_, request_, request_.first_grouping, entries_[i].figures, group);
            // Must come before the markup is added up: markup and unloaded quantity are worked out
            // only on closing.
            close(group, result);
            // Groups with nothing unloaded have no markup and would pull the average down.
            if (!group.unloaded_quantity.is_zero() && request_.by_stock) {
                add_percent_pair_2dec(group.markup, markup_sum);
                ++markups;
            }
            // The caller sees each group before it is moved into the result, including those that
            // a ranking will not list.
            on_group(group);
            if (request_.ranking)
                ranking.insert(group);
            else
                result.groups.push_back(std::move(group));
        }
        // Only now is the ranking settled. The totals of the rows selected give way to those of
        // the groups listed, before finish closes them.
        if (request_.ranking) {
            result.groups = ranking.listed();
            result.selected = ranked_totals(result.groups);
        }
        finish(result, markup_sum, markups);
        return result;
    }

private:
    // Called by the walk for each row. The overall total takes the row before any test, so the
    // shares are measured against everything the walk delivers and not only against the codes
    // asked for.
    void take(const SourceRow& row, const std::function<void(const StatisticsRow&)>& on_row) {
        add_row(rules_, request_, request_.first_grouping, row.figures, overall_);
        const std::string key = source_.key(grouping_.source, row);
        // The article's conditions come last, because they may have to look up its record; a row
        // outside the range does not get that far.
        if (!within_code_range(request_, key) || !source_.article_passes(row) ||
            !article_conditions_pass(request_, cache_, row.article))
            return;
        // The first row kept sets the date whatever it is, so this test has to precede push_back.
        if (entries_.empty() || row.date < first_)
            first_ = row.date;
        if (last_ < row.date)
            last_ = row.date;
        entries_.push_back({key, row.figures});
        add_row(rules_, request_, request_.first_grouping, row.figures, selected_);
        // compute_statistics passes no receiver, and calling an empty function would throw.
        if (on_row)
            on_row({.kind = request_.kind,
                    .head = row.head,
                    .row = row.row,
                    .key = key,
                    .quantity = row.figures.quantity,
                    .value = row.figures.value});
    }

    // The key is described first, because the stock and the article record come from there and not
    // from the rows.
    void close(StatisticsGroup& group, StatisticsResult& result) {
        const Description description = describe_group(grouping_.describer, group.key, cache_, rules_);
        group.description = description.text;
        group.stock = description.stock;
        close_group(rules_, request_, overall_, group);
        // The cost of the articles is summed as they close, for finish to compute the margin of
        // the whole.
        if (request_.kind == StatisticsKind::Sales && request_.first_grouping == 2) {
            close_sales_article(rules_, description.article, group);
            add_amount_pair(rules_, group.cost, result.total_cost);
        }
    }

    /// A ranking's selected totals are those of the groups it lists.
    StatisticsGroup ranked_totals(const std::vector<StatisticsGroup>& listed) const {
        // Sums only what the rows had added. The unloaded quantity, the averages and the share are
        // missing because close_group derives them in finish.
        StatisticsGroup totals;
        for (const StatisticsGroup& group : listed) {
            add_amount_pair(rules_, group.value, totals.value);
            add_quantity(rules_, group.quantity, totals.quantity);
            add_quantity(rules_, group.fiscal_quantity, totals.fiscal_quantity);
            add_quantity(rules_, group.loaded_quantity, totals.loaded_quantity);
            add_amount_pair(rules_, group.loaded_value, totals.loaded_value);
            add_amount_pair(rules_, group.unloaded_value, totals.unloaded_value);
        }
        return totals;
    }

    void finish(StatisticsResult& result, const PercentPair& markup_sum, int markups) {
        // A copy is the total to measure against, since result.overall is itself one of the groups
        // being closed.
        StatisticsGroup overall = result.overall;
        close_group(rules_, request_, overall, result.selected);
        close_group(rules_, request_, overall, result.overall);
        // The markup of the selection becomes the plain average of the groups' markups, whatever
        // their size, in place of the one just worked out by close_group. The overall group keeps
        // its own.
        if (request_.by_stock && request_.kind == StatisticsKind::Warehouse) {
            result.average_markup = {};
            if (markups > 0) {
                const Quantity count = Quantity::from_units(markups, 0);
                // Cut and not rounded: 20, 20 and 10 add up to 50, and a third of that is 16.66.
                result.average_markup = markup_sum;
                (void)DNDivide(2, Rounding::Cut, count, result.average_markup.first);
                (void)DNDivide(2, Rounding::Cut, count, result.average_markup.second);
            }
            result.selected.markup = result.average_markup;
        }
        // The margin comes from the total value and the total cost; it is not an average of the
        // articles' margins.
        if (request_.kind == StatisticsKind::Sales && request_.first_grouping == 2) {
            result.total_margin = sales_margin_percent(rules_, result.selected.value, result.total_cost);
            result.selected.cost = result.total_cost;
            result.selected.margin = result.total_margin;
        }
    }

    // References only: the caller must keep all five alive for as long as this object is used.
    const StatisticsRequest& request_;
    const CompanyRules& rules_;
    RecordCache& cache_;
    Source& source_;
    const Grouping& grouping_;
    // Only the rows that passed the tests, in the order of the walk until groups() sorts them.
    std::vector<Entry> entries_;
    // All rows walked, whether selected or not.
    StatisticsGroup overall_;
    // The rows that passed the tests; unlike overall_ it follows the code range and the article
    // conditions.
    StatisticsGroup selected_;
    DayNumber first_;
    DayNumber last_;
};

} // namespace statistics

using namespace statistics;

// Uses the first grouping alone and starts no outputs. A request without a source, or with a
// grouping that the source does not know, answers ER_PARAM.
ErrorOr<StatisticsResult> compute_statistics(const StatisticsRequest& request) {
    const CompanyRules rules = company_rules();
    // Declared before the source, which is made with it, and so destroyed after it.
    RecordCache cache;
    const std::unique_ptr<Source> source = make_source(request, cache, rules);
    const Grouping* grouping = source ? source->grouping(request.first_grouping) : nullptr;
    if (!grouping)
        return ErrorCode(ER_PARAM);
    OneLevel run(request, rules, cache, *source, *grouping);
    TRY(run.collect({}, {}));
    StatisticsResult result = run.groups([](const StatisticsGroup&) {});
    // Read after the walk, when the source has done its counting.
    result.heads_read = source->heads_read();
    result.rows_read = source->rows_read();
    return result;
}

namespace {

struct Bands {
    FourCharCode detail;
    FourCharCode totals;
    FourCharCode last; ///< none: no closing band
};

// A warehouse statistic by stock replaces the detail and the totals with bands of its own but
// keeps the last one.
Bands bands_of(StatisticsKind kind) {
    switch (kind) {
        case StatisticsKind::Warehouse: return {"RSTM"_cc, "FSTM"_cc, "FSM3"_cc};
        case StatisticsKind::CustomerOrders: return {"RSTO"_cc, "FSTO"_cc, FourCharCode::None};
        case StatisticsKind::SupplierOrders: return {"RSTA"_cc, "FSTA"_cc, FourCharCode::None};
        case StatisticsKind::Sales: return {"RSTV"_cc, "FSTV"_cc, "FSV3"_cc};
    }
    return {};
}

/// A message of the program is shown with its text; any other failure is reported with the output's name.
void tell_output_failure(ErrorCode failure, StatisticsKind kind, const StatisticsOutput& output) {
    // Codes from -5999 to -2001, both included, are the program's messages.
    if (failure.value() <= -2001 && failure.value() >= -5999)
        (void)show_message_by_code(failure);
    else
        report_error(failure, statistics_code(kind), output.name());
}

/// The outputs that the request asks of its statistic; one that cannot start is told and left out.
std::vector<std::unique_ptr<StatisticsOutput>> start_outputs(const StatisticsRequest& request) {
    // A maker may answer null, and the request then has no such output. One that fails to start is
    // destroyed here without its finish being called.
    std::vector<std::unique_ptr<StatisticsOutput>> outputs;
    for (const StatisticsOutputMaker& make :
         program_registry().part<InstalledOutputs>().makers[static_cast<std::size_t>(request.kind)])
        if (std::unique_ptr<StatisticsOutput> output = make(request)) {
            if (const ErrorCode started = output->start(request); started.failed()) {
                tell_output_failure(started, request.kind, *output);
                continue;
            }
            outputs.push_back(std::move(output));
        }
    return outputs;
}

// A failure of one output is told and the others still finish. The list is then emptied, so no
// output can be finished twice.
void finish_outputs(std::vector<std::unique_ptr<StatisticsOutput>>& outputs, const StatisticsEnd& end,
                    StatisticsKind kind) {
    for (const std::unique_ptr<StatisticsOutput>& output : outputs)
        if (const ErrorCode finished = output->finish(end); finished.failed())
            tell_output_failure(finished, kind, *output);
    outputs.clear();
}

// Detail bands and totals share these codes, so the totals line up with the groups. Share and
// markup are reduced to the working currency, while the amounts are passed as pairs.
void fill_group(RecordDescriptor band, const CompanyRules& rules, const StatisticsGroup& group) {
    set_value_by_code(band, "SKEY"_cc, Text<16>(group.key));
    set_value_by_code(band, "SDES"_cc, Text<40>(group.description));
    set_value_by_code(band, "SQTA"_cc, group.quantity);
    set_value_by_code(band, "SQTF"_cc, group.fiscal_quantity);
    set_value_by_code(band, "SVAL"_cc, group.value);
    set_value_by_code(band, "SPER"_cc, working_percent(rules, group.share));
    set_value_by_code(band, "SGIA"_cc, group.stock);
    set_value_by_code(band, "SCOS"_cc, group.cost);
    set_value_by_code(band, "SMAR"_cc, group.margin);
    set_value_by_code(band, "SQCA"_cc, group.loaded_quantity);
    set_value_by_code(band, "SQSC"_cc, group.unloaded_quantity);
    set_value_by_code(band, "SCMC"_cc, group.average_load_cost);
    set_value_by_code(band, "SVGI"_cc, group.stock_value);
    set_value_by_code(band, "SVCA"_cc, group.loaded_value);
    set_value_by_code(band, "SVSC"_cc, group.unloaded_value);
    set_value_by_code(band, "SPMV"_cc, group.average_sale_price);
    set_value_by_code(band, "SRIC"_cc, working_percent(rules, group.markup));
}

// The codes beginning with S take the selection and those beginning with O the overall figures.
// Answers whether the print may go on.
bool print_totals(ReportPrint& print, FourCharCode code, const CompanyRules& rules, const StatisticsResult& result) {
    const RecordDescriptor band = print.record(code);
    // A layout without the totals band counts as printed, so the closing band still follows.
    if (band.fields.empty())
        return true;
    // Clears what an earlier print left, as not every field of the band need be set here.
    std::ranges::fill(band.record, std::uint8_t{0});
    fill_group(band, rules, result.selected);
    set_value_by_code(band, "OQTA"_cc, result.overall.quantity);
    set_value_by_code(band, "OQTF"_cc, result.overall.fiscal_quantity);
    set_value_by_code(band, "OVAL"_cc, result.overall.value);
    set_value_by_code(band, "OPER"_cc, working_percent(rules, result.overall.share));
    set_value_by_code(band, "OQCA"_cc, result.overall.loaded_quantity);
    set_value_by_code(band, "OQSC"_cc, result.overall.unloaded_quantity);
    set_value_by_code(band, "OCMC"_cc, result.overall.average_load_cost);
    set_value_by_code(band, "OVGI"_cc, result.overall.stock_value);
    set_value_by_code(band, "OVCA"_cc, result.overall.loaded_value);
    set_value_by_code(band, "OVSC"_cc, result.overall.unloaded_value);
    set_value_by_code(band, "OPMV"_cc, result.overall.average_sale_price);
    return print.print(code);
}

PrintOutcome print_one_level(const StatisticsRequest& request, const std::string& tab_separated_file) {
    const CompanyRules rules = company_rules();
    RecordCache cache;
    const std::unique_ptr<Source> source = make_source(request, cache, rules);
    const Grouping* grouping = source ? source->grouping(request.first_grouping) : nullptr;
    // Refused before any output is started, so there is none to finish.
    if (!grouping)
        return PrintOutcome::Refused;
    const FourCharCode code = statistics_code(request.kind);
    // From here on, each return has to dispose of the outputs, either by finishing them or by
    // clearing the list.
    std::vector<std::unique_ptr<StatisticsOutput>> outputs = start_outputs(request);
    ReportPrint print({.report = code,
                       .total = db::progress_total(source->head_archive()),
                       .tab_separated_file = tab_separated_file});
    if (!print.started()) {
        // Another operation runs: nothing happens but its message. A cancelled dialog still lets the outputs end.
        if (print.outcome() == PrintOutcome::Refused)
            outputs.clear();
        finish_outputs(outputs, {}, request.kind);
        return print.outcome();
    }
    OneLevel run(request, rules, cache, *source, *grouping);
    const ScanControl control{.progress = [&print](std::int32_t n) { print.progress(n); },
                              .cancelled = [&print] { return print.cancelled(); }};
    // The outputs receive the rows while the archives are being walked, before any group exists.
    const ErrorCode collected = run.collect(control, [&outputs](const StatisticsRow& row) {
        for (const std::unique_ptr<StatisticsOutput>& output : outputs)
            output->row(row);
    });
    // The print is closed without its footer, and the outputs are told that the dialog was
    // accepted but not that the statistic was completed.
    if (collected.failed()) {
        report_error(collected, code);
        (void)print.finish_without_footer();
        finish_outputs(outputs, {.dialog_accepted = true}, request.kind);
        return PrintOutcome::Failed;
    }
    // At least 1, so that the total is not zero when no row was taken.
    print.set_total(static_cast<std::int32_t>(std::max<std::size_t>(run.collected(), 1)));
    // An output that fails on a group is told and removed: it gets no further groups and no
    // finish, while the rest continue. erase answers the next one, hence the loop without an
    // increment.
    const StatisticsResult result = run.groups([&](const StatisticsGroup& group) {
        for (auto output = outputs.begin(); output != outputs.end();)
            if (const ErrorCode written = (*output)->group(group); written.failed()) {
                tell_output_failure(written, request.kind, **output);
                output = outputs.erase(output);
            } else {
                ++output;
            }
    });
    // Tested with the kind, because by_stock has a meaning only for the warehouse.
    const bool by_stock = request.kind == StatisticsKind::Warehouse && request.by_stock;
    const FourCharCode header = by_stock ? "HST4"_cc : grouping->header;
    const Bands bands = bands_of(request.kind);
    const FourCharCode detail = by_stock ? "RSMG"_cc : bands.detail;
    PMSetLayoutBands(print.layout(), header, keep_band, detail, -1);
    print.header(header, {});
    // The period shown is known only now, from the dates of the rows collected.
    fill_heading(print, header, request, *source, result.first_date, result.last_date);
    std::int32_t printed = 0;
    bool going = true;
    for (const StatisticsGroup& group : result.groups) {
        print.progress(++printed);
        const RecordDescriptor band = print.record(detail);
        // The same band serves group after group; clearing it keeps the values of the one before
        // from showing through.
        std::ranges::fill(band.record, std::uint8_t{0});
        fill_group(band, rules, group);
        // A print that cannot go on also skips the totals and the closing band.
        if (!(going = print.print(detail)))
            break;
    }
    if (going)
        going = print_totals(print, by_stock ? "FSM2"_cc : bands.totals, rules, result);
    if (going && bands.last != FourCharCode::None) {
        const RecordDescriptor last = print.record(bands.last);
        // The explanation is set under the same condition as the margin's title in the heading.
        if (shows_margin(request))
            set_value_by_code(last, "MRGT"_cc, Text<40>(margin_explained(rules)));
        (void)print.print(bands.last);
    }
    // Ends before the outputs do, since they must be told whether the print was completed.
    const PrintOutcome outcome = print.finish();
    finish_outputs(outputs, {.dialog_accepted = true, .completed = outcome == PrintOutcome::Completed}, request.kind);
    return outcome;
}

} // namespace

// A second grouping of 0 or 1 means none; from 2 up it names the second level, so 3 asks for
// grouping 2 there.
PrintOutcome print_statistics(const StatisticsRequest& request, const std::string& tab_separated_file) {
    if (request.second_grouping > 1)
        return print_two_levels(request, tab_separated_file);
    return print_one_level(request, tab_separated_file);
}
