/*
 * Computes and prints a statistic grouped on two levels. A Run resolves the request's two
 * groupings and owns the rules, the cache and the source. TwoLevels collects an entry for each
 * accepted row during the source's walk, then result() sorts the entries and folds them into
 * blocks, lines and totals in one pass. compute_two_levels returns that result, while
 * print_two_levels sends it band by band to the report. collect must come before result, and the
 * Run must outlive the TwoLevels, which refers to its members.
 */
#include "app/sales/statistics/two_level.h"

#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/sales/statistics/statistics_engine.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text_format.h"
#include "records/stored_types.h"
#include "records/warehouse/dbmv.h"
#include "resources/sales/statistics.h"

#include <algorithm>

namespace statistics {
namespace {

// A row reduced to what sorting, adding and printing need. It owns its strings, so it does not
// depend on the record views of the SourceRow once the walk has moved on.
struct TwoLevelEntry {
    std::string first_key;
    std::string second_key;
    DayNumber date;
    std::string document;
    Figures figures;
};

/// The bands of each statistic's report of two levels.
struct TwoLevelBands {
    FourCharCode header;
    FourCharCode first;
    FourCharCode second;
    FourCharCode total;
    FourCharCode last; ///< none: no closing band
};

// Only the warehouse and the sales have a closing band. The two order statistics carry None there,
// which print_two_levels tests before it prints the band.
TwoLevelBands two_level_bands(StatisticsKind kind) {
    switch (kind) {
        case StatisticsKind::Warehouse: return {"HST5"_cc, "RS21"_cc, "RS22"_cc, "RS2P"_cc, "FSM3"_cc};
        case StatisticsKind::CustomerOrders: return {"HSO5"_cc, "RS41"_cc, "RS42"_cc, "RS4P"_cc, FourCharCode::None};
        case StatisticsKind::SupplierOrders: return {"HSA5"_cc, "RS51"_cc, "RS52"_cc, "RS5P"_cc, FourCharCode::None};
        case StatisticsKind::Sales: return {"HSV5"_cc, "RS31"_cc, "RS32"_cc, "RS3P"_cc, "FSV3"_cc};
    }
    return {};
}

/// A movement's delivery note and invoice, with their dates.
std::string movement_reference(const DBMVRecord& head) {
    std::string text;
    // A document counts as present when its date is set, whatever its number holds.
    if (head.delivery_note_date.is_set())
        text = program_text("SMS2"_cc) + " " + std::string(head.delivery_note.trimmed()) + " " +
               TXFormat("%D", head.delivery_note_date);
    // The separating blank goes in only after a delivery note, so an invoice alone does not begin
    // with one.
    if (head.invoice_date.is_set())
        text += (text.empty() ? "" : " ") + program_text("SMS3"_cc) + " " + std::string(head.invoice.trimmed()) + " " +
                TXFormat("%D", head.invoice_date);
    return text;
}

// Gathers the figures of one run. Neither collect nor result resets the entries or the overall sum
// at its start, so a second collect would add to the first: use one object for each run.
class TwoLevels {
public:
    TwoLevels(const StatisticsRequest& request, const CompanyRules& rules, RecordCache& cache, Source& source,
              const Grouping& first, const Grouping& second)
        : request_(request), rules_(rules), cache_(cache), source_(source), first_(first), second_(second) {}

    // A cancel drops the entries, so that no partial groups are shown: collected() is then 0, and
    // the print leaves out the grand total and the closing band. The walk's own error is passed on
    // as it is.
    ErrorCode collect(const ScanControl& control) {
        const ErrorCode walked = source_.walk(control, [&](const SourceRow& row) { take(row); });
        if (control.cancelled())
            entries_.clear();
        return walked;
    }

    std::size_t collected() const { return entries_.size(); }

    TwoLevelResult result() {
        // Equal first keys, and equal second keys within them, must lie side by side, because the
        // loops below close a group as soon as its key changes. The stable sort keeps rows of the
        // same date in the order of the walk.
        std::ranges::stable_sort(entries_, [](const TwoLevelEntry& a, const TwoLevelEntry& b) {
            if (a.first_key != b.first_key)
                return a.first_key < b.first_key;
            if (a.second_key != b.second_key)
                return a.second_key < b.second_key;
            return a.date < b.date;
        });
        TwoLevelResult result;
        result.first_date = entries_.empty() ? DayNumber() : first_date_;
        result.last_date = last_date_;
        const bool detail = request_.detail == StatisticsDetail::Detail;
        // The summary still adds up each second-level group, for the totals, but does not store
        // its line.
        const bool summary = request_.kind == StatisticsKind::Sales && request_.detail == StatisticsDetail::Summary;
        AmountPair total_cost;
        for (std::size_t i = 0; i < entries_.size();) {
            TwoLevelBlock block;
            block.heading.key = entries_[i].first_key;
            describe(first_.describer, block.heading);
            while (i < entries_.size() && entries_[i].first_key == block.heading.key) {
                TwoLevelLine line;
                line.group.key = entries_[i].second_key;
                // Looked up once for the group; with the detail, close_line uses the same article
                // for each of its rows.
                const Description described = describe(second_.describer, line.group);
                for (; i < entries_.size() && entries_[i].first_key == block.heading.key &&
                       entries_[i].second_key == line.group.key;
                     ++i) {
                    const TwoLevelEntry& entry = entries_[i];
                    add_signed(entry.figures, line.group);
                    add_signed(entry.figures, block.total);
                    // With the detail each row closes as a line of its own. The sums are cleared
                    // once the line is stored, so the next row starts from zero, while key,
                    // description and stock stay. Rows of 5 and 3 give lines of 5 and 3; without
                    // the detail they give one line of 8.
                    if (detail) {
                        line.date = entry.date;
                        line.document = entry.document;
                        close_line(described, line.group, block.total, total_cost);
                        block.lines.push_back(line);
                        line.group.quantity = {};
                        line.group.fiscal_quantity = {};
                        line.group.value = {};
                    }
                }
                if (!detail) {
                    // Closed for the summary too, because this call is what carries the line's
                    // cost into the block and into the whole.
                    close_line(described, line.group, block.total, total_cost);
                    if (!summary)
                        block.lines.push_back(std::move(line));
                }
            }
            // The share has to wait until the block's value is complete. Its base, overall_, was
            // already final when the walk ended.
            block.total.share = percent_pair_of(overall_.value, block.total.value);
            if (by_article())
                block.total.margin = sales_margin_percent(rules_, block.total.value, block.total.cost);
            result.blocks.push_back(std::move(block));
        }
        result.grand_total.value = overall_.value;
        result.grand_total.share = percent_pair_of(overall_.value, overall_.value);
        if (by_article()) {
            result.grand_total.cost = total_cost;
            result.grand_total.margin = sales_margin_percent(rules_, overall_.value, total_cost);
        }
        return result;
    }

private:
    /// The sales by article on the second level show the cost and the margin of each line.
    bool by_article() const { return request_.kind == StatisticsKind::Sales && request_.second_grouping == 3; }

    void take(const SourceRow& row) {
        // Added before the filters below, so a row they leave out still counts in the grand total
        // and in the base of the shares. If rows worth 100 are walked and one block worth 40 is
        // kept, its share is 40 per cent.
        add_signed(row.figures, overall_);
        const std::string first_key = source_.key(first_.source, row);
        if (!within_code_range(request_, first_key) || !source_.article_passes(row) ||
            !article_conditions_pass(request_, cache_, row.article))
            return;
        std::string second_key = source_.key(second_.source, row);
        // Keys that begin blank are all one group.
        if (request_.kind != StatisticsKind::Warehouse &&
            (second_key.empty() || second_key[0] == ' ' || second_key[0] == '\0'))
            second_key.assign(second_key.size(), ' ');
        // The first entry sets the date outright, because first_date_ holds nothing to compare
        // with until then.
        if (entries_.empty() || row.date < first_date_)
            first_date_ = row.date;
        if (last_date_ < row.date)
            last_date_ = row.date;
        // Only the detail prints the document of each entry.
        std::string document;
        if (request_.detail == StatisticsDetail::Detail)
            document = request_.kind == StatisticsKind::Warehouse
                           ? movement_reference(record_in<DBMVRecord>(row.head))
                           : "n. " + row.document + " del " + TXFormat("%D", row.date);
        entries_.push_back({first_key, std::move(second_key), row.date, std::move(document), row.figures});
    }

    /// Quantity and value into a line or a total: warehouse loads count against with the sign.
    void add_signed(const Figures& figures, StatisticsGroup& group) const {
        // Entries keep their figures as the source gave them, and the sign is applied only here.
        // With it, a quantity of 10 of kind 2 and one of 4 of kind 5 add up to -6; without it, to
        // 14. The subtracting path leaves the fiscal quantity alone.
        const bool against =
            request_.kind == StatisticsKind::Warehouse && request_.use_sign && figures.kind >= 1 && figures.kind <= 4;
        if (against) {
            subtract_amount_pair(rules_, figures.value, group.value);
            add_quantity(rules_, -figures.quantity, group.quantity);
            return;
        }
        add_amount_pair(rules_, figures.value, group.value);
        add_quantity(rules_, figures.quantity, group.quantity);
        add_quantity(rules_, figures.fiscal_quantity, group.fiscal_quantity);
    }

    // Needs the group's key to be set first. The description is also returned, because close_line
    // needs the article it points to.
    Description describe(Describer describer, StatisticsGroup& group) {
        Description described = describe_group(describer, group.key, cache_, rules_);
        group.description = described.text;
        group.stock = described.stock;
        return described;
    }

    // Does nothing outside the sales by article. There it completes the line from its sums, so it
    // must run after the line's last row has been added, and then passes the line's cost to the
    // block's total and to the total of the run.
    void close_line(const Description& described, StatisticsGroup& line, StatisticsGroup& total,
                    AmountPair& total_cost) const {
        if (!by_article())
            return;
        close_sales_article(rules_, described.article, line);
        add_amount_pair(rules_, line.cost, total.cost);
        add_amount_pair(rules_, line.cost, total_cost);
    }

    const StatisticsRequest& request_;
    const CompanyRules& rules_;
    RecordCache& cache_;
    Source& source_;
    const Grouping& first_;
    const Grouping& second_;
    std::vector<TwoLevelEntry> entries_;
    StatisticsGroup overall_;
    DayNumber first_date_;
    DayNumber last_date_;
};

// The order of the members matters: they are initialised from top to bottom, and the source is
// built with the cache and the rules, so both must exist before it. A Run has to stay where it was
// built, since its source goes on referring to those members.
struct Run {
    CompanyRules rules = company_rules();
    RecordCache cache;
    std::unique_ptr<Source> source;
    const Grouping* first = nullptr;
    const Grouping* second = nullptr;

    explicit Run(const StatisticsRequest& request) : source(make_source(request, cache, rules)) {
        if (source) {
            first = source->grouping(request.first_grouping);
            // The second choice is numbered one higher than the source's list. Choice 3 gives the
            // list's second grouping, the one by_article tests for; choice 1 becomes 0, for which
            // grouping() returns none, and the run is not valid.
            second = source->grouping(request.second_grouping - 1);
        }
    }
    bool valid() const { return first && second; }
};

// The band's record is cleared first, so that nothing of the line printed before with the same
// band remains in it.
void fill_line(RecordDescriptor band, const CompanyRules& rules, const StatisticsGroup& group) {
    std::ranges::fill(band.record, std::uint8_t{0});
    set_value_by_code(band, "SKEY"_cc, Text<16>(group.key));
    set_value_by_code(band, "SDES"_cc, Text<40>(group.description));
    set_value_by_code(band, "SGIA"_cc, group.stock);
    set_value_by_code(band, "SQTA"_cc, group.quantity);
    set_value_by_code(band, "SQTF"_cc, group.fiscal_quantity);
    set_value_by_code(band, "SVAL"_cc, group.value);
    set_value_by_code(band, "SPER"_cc, working_percent(rules, group.share));
    set_value_by_code(band, "SCOS"_cc, group.cost);
    set_value_by_code(band, "SMAR"_cc, group.margin);
}

bool print_total(ReportPrint& print, FourCharCode code, const CompanyRules& rules, const StatisticsGroup& total,
                 FourCharCode label) {
    const RecordDescriptor band = print.record(code);
    fill_line(band, rules, total);
    // A total is named by its label alone, so the key and description that fill_line has just
    // written are blanked.
    set_value_by_code(band, "SKEY"_cc, Text<16>());
    set_value_by_code(band, "SDES"_cc, Text<40>());
    set_value_by_code(band, "SLAB"_cc, Text<20>(program_text(label)));
    return print.print(code);
}

} // namespace
} // namespace statistics

using namespace statistics;

ErrorOr<TwoLevelResult> compute_two_levels(const StatisticsRequest& request) {
    Run run(request);
    if (!run.valid())
        return ErrorCode(ER_PARAM);
    TwoLevels levels(request, run.rules, run.cache, *run.source, *run.first, *run.second);
    // The empty control uses ScanControl's defaults: progress goes nowhere and the walk is never
    // cancelled.
    TRY(levels.collect({}));
    return levels.result();
}

PrintOutcome print_two_levels(const StatisticsRequest& request, const std::string& tab_separated_file) {
    Run run(request);
    if (!run.valid())
        return PrintOutcome::Refused;
    const FourCharCode code = statistics_code(request.kind);
    ReportPrint print({.report = code,
                       .total = db::progress_total(run.source->head_archive()),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    TwoLevels levels(request, run.rules, run.cache, *run.source, *run.first, *run.second);
    const ScanControl control{.progress = [&print](std::int32_t n) { print.progress(n); },
                              .cancelled = [&print] { return print.cancelled(); }};
    // The print has already started by now, so a failed walk must still close it, without a
    // footer, before the failure is returned.
    if (const ErrorCode collected = levels.collect(control); collected.failed()) {
        report_error(collected, request.kind == StatisticsKind::Warehouse ? code : "STV2"_cc);
        (void)print.finish_without_footer();
        return PrintOutcome::Failed;
    }
    const TwoLevelBands bands = two_level_bands(request.kind);
    const std::size_t collected = levels.collected();
    // Computed before the heading is filled, because the heading takes the first and last dates
    // found among the entries.
    const TwoLevelResult result = levels.result();
    PMSetLayoutBands(print.layout(), bands.header, keep_band, bands.second, -1);
    print.header(bands.header, {});
    fill_heading(print, bands.header, request, *run.source, result.first_date, result.last_date);
    // The total changes here from the heads of the archive to the entries collected. The minimum
    // of 1 keeps it above zero when there are none.
    print.set_total(static_cast<std::int32_t>(std::max<std::size_t>(collected, 1)));
    bool going = true;
    std::int32_t printed = 0;
    for (const TwoLevelBlock& block : result.blocks) {
        print.progress(++printed);
        fill_line(print.record(bands.first), run.rules, block.heading);
        if (!(going = print.print(bands.first)))
            break;
        for (const TwoLevelLine& line : block.lines) {
            const RecordDescriptor band = print.record(bands.second);
            fill_line(band, run.rules, line.group);
            // Must follow fill_line, which has just put the group's description in the same field.
            if (request.detail == StatisticsDetail::Detail)
                set_value_by_code(band, "SDES"_cc, Text<40>(line.document));
            if (!(going = print.print(bands.second)))
                break;
        }
        // The break among the lines leaves only the inner loop, so going is tested again here
        // before the block's total is printed.
        if (!going || !(going = print_total(print, bands.total, run.rules, block.total, "SMS1"_cc)))
            break;
    }
    // A run that collected nothing ends after its heading, without totals or closing band.
    if (going && collected > 0)
        going = print_total(print, bands.total, run.rules, result.grand_total, "SMS4"_cc);
    if (going && collected > 0 && bands.last != FourCharCode::None) {
        if (shows_margin(request))
            set_value_by_code(print.record(bands.last), "MRGT"_cc, Text<40>(margin_explained(run.rules)));
        (void)print.print(bands.last);
    }
    return print.finish();
}
