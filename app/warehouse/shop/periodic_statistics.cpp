/*
 * Scans the stock movements, keeps in memory the rows that pass the selection, then sorts and
 * prints them by category, article or typology, with or without a split by day. The selection's
 * type alone fixes both the grouping and the split. Collection has to end before the header is
 * printed, because the header shows the first and last day found. While printing, a row's figures
 * go into line, subtotal and grand total together, and a change of key or date in the sorted rows
 * prints and clears what is complete. Loads count as negative, so sums are net of them.
 */
#include "app/warehouse/shop/periodic_statistics.h"

#include "app/archives/business_tables.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/tables/tbct.h"
#include "records/tables/tbtp.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/warehouse/shop_prints.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace {

constexpr FourCharCode report_code = "STPR"_cc;
// Kinds 1 to 12 have a check box and a header text of their own; the tables below are indexed by
// kind - 1, so their order matters.
constexpr int own_kinds = 12;

/// The check box of each kind, from kind 1.
constexpr std::array<int, own_kinds> kind_bits = {0, 4, 7, 1, 5, 8, 2, 6, 9, 3, 10, 11};
/// The header's text of each kind, from kind 1, and the order in which the header names them.
constexpr std::array<FourCharCode, own_kinds> kind_texts = {"SMCG"_cc, "SMCF"_cc, "SMRC"_cc, "SMCD"_cc,
                                                            "SMCO"_cc, "SMSC"_cc, "SMRF"_cc, "SMSO"_cc,
                                                            "SMSL"_cc, "SMSD"_cc, "SMIN"_cc, "SMMA"_cc};
constexpr std::array<int, own_kinds> header_order = {1, 2, 3, 4, 9, 6, 7, 5, 8, 10, 11, 12};
// Indexed by the selection's type - 1: three by day then group, three by group then day, three by
// group alone, in the same order that group_of and split_of work out.
constexpr std::array<FourCharCode, 9> title_texts = {"DACT"_cc, "DAMG"_cc, "DATP"_cc, "CTDA"_cc, "MGDA"_cc,
                                                     "TPDA"_cc, "STCT"_cc, "STMA"_cc, "STTP"_cc};

// What a row's key stands for: the article's category, its code, or its product type.
enum class Group { Category, Article, Typology };
// The sort order and what opens a heading: the day, the key, or nothing. KeyOnly prints neither
// headings nor subtotals.
enum class Split { DateThenKey, KeyThenDate, KeyOnly };

// The group repeats every three types: type 5 gives (5 - 1) % 3 = 1, so Article.
Group group_of(PeriodStatsType type) {
    switch ((static_cast<int>(type) - 1) % 3) {
        case 0: return Group::Category;
        case 1: return Group::Article;
        default: return Group::Typology;
    }
}

// The split changes after every three types: 1 to 3 by day then key, 4 to 6 by key then day, the
// rest by key alone. Type 5 is thus articles, each split by day.
Split split_of(PeriodStatsType type) {
    const int n = static_cast<int>(type);
    return n <= 3 ? Split::DateThenKey : n <= 6 ? Split::KeyThenDate : Split::KeyOnly;
}

// Brings kinds 13 to 24 back onto 1 to 12, so 15 counts as 3. It subtracts once only: 25 becomes
// 13, which is outside the table and so counts as selected.
int folded(int kind) { return kind > own_kinds ? kind - own_kinds : kind; }

// Expects a folded kind: 13 to 16 have already become 1 to 4 by the time a row is stored.
bool is_load(int kind) { return kind >= 1 && kind <= 4; }

/// A taken row, with what its group needs.
struct StatsRow {
    DayNumber date;
    // Empty for a category or typology when the article is gone.
    std::string key;
    // Already folded by Lookups::kind; it decides the sign of the figures.
    int kind = 0;
    Text<16> article;
    Quantity quantity;
    // With or without VAT, as chosen once in take.
    AmountPair unit_value;
};

// Both bounds are inclusive, and a blank bound leaves its side open: from "B" to blank rejects "A"
// and accepts "B" and what follows.
template <std::size_t N>
bool outside(const Text<N>& value, const Text<N>& from, const Text<N>& to) {
    if (!from.is_blank() && value.view() < from.view())
        return true;
    return !to.is_blank() && value.view() > to.view();
}

/// Each article and causal read once.
class Lookups {
public:
    // A code that is not found is remembered as an empty optional, so it is not searched again.
    // The pointer stays good as later codes are added, because a std::map does not move its
    // entries.
    const DBMGRecord* article(const Text<16>& code) {
        auto [at, added] = articles_.try_emplace(std::string(code.view()));
        if (added) {
            DBMGRecord found{};
            if (db::value_or_reported(db::find(found, ArticleKey::by_code, code)) > 0)
                at->second = found;
        }
        return at->second ? &*at->second : nullptr;
    }

    // The 0 put in by try_emplace is only a placeholder, replaced at once when the causal is new.
    int kind(const Text<4>& causal) {
        auto [at, added] = kinds_.try_emplace(std::string(causal.view()), 0);
        if (added)
            at->second = folded(get_tbcm_kind(causal));
        return at->second;
    }

private:
    std::map<std::string, std::optional<DBMGRecord>> articles_;
    std::map<std::string, int> kinds_;
};

// The key is worked out while collecting, so that sorting needs no more reading. A gone article
// still has a code key, but its rows share one empty key when grouped by category or typology.
std::string key_of(Group group, const Text<16>& code, const DBMGRecord* article) {
    switch (group) {
        case Group::Article: return std::string(code.view());
        case Group::Category: return article ? std::string(article->category.view()) : std::string();
        default: return article ? std::string(article->product_type.view()) : std::string();
    }
}

/// The description of a group: that of its record, or what says that it has none.
std::string describe_key(Group group, const std::string& key) {
    // A blank key skips the search and gets its own wording, which keeps "no category" apart from
    // a category code that is missing from its table. Articles have one wording for both.
    const bool blank = Text<16>(key).is_blank();
    switch (group) {
        case Group::Category: {
            TBCTRecord category{};
            if (!blank && db::value_or_reported(db::find(category, TBCTRecord::Key::by_code, Text<6>(key))) > 0)
                return std::string(category.description.trimmed());
            return blank ? "Senza categoria" : "Categoria non in tabella";
        }
        case Group::Typology: {
            TBTPRecord typology{};
            if (!blank && db::value_or_reported(db::find(typology, TBTPRecord::Key::by_code, Text<2>(key))) > 0)
                return std::string(typology.description.trimmed());
            return blank ? "Senza tipologia" : "Tipologia non in tabella";
        }
        default: {
            DBMGRecord article{};
            if (!blank && db::value_or_reported(db::find(article, ArticleKey::by_code, Text<16>(key))) > 0)
                return std::string(article.description.trimmed());
            return "Articolo non in archivio";
        }
    }
}

/// ER_RANGE when a sum would overflow.
ErrorCode add_figures(const StatsFigures& operand, StatsFigures& target) {
    // Adds into target, field by field. A failure returns at once, with the fields before it
    // already added, so target is not to be printed after an error.
    TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, operand.quantity, target.quantity));
    // Both amounts of each pair are summed, since the currency to show is chosen only when a band
    // is filled.
    for (const auto member : {&StatsFigures::value, &StatsFigures::sale_value, &StatsFigures::purchase_value}) {
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, (operand.*member).first, (target.*member).first));
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, (operand.*member).second, (target.*member).second));
    }
    return ok;
}

// Quantity and values change sign together, which keeps the ratio between them: -10 over -2 is
// still 5.
void negate(StatsFigures& figures) {
    figures.quantity = -figures.quantity;
    negate_amount_pair(figures.value);
    negate_amount_pair(figures.sale_value);
    negate_amount_pair(figures.purchase_value);
}

// The slot counts from 1, so slot 2 reads suppliers[1]. A slot outside 1 to 3, such as 0, falls
// back to the first supplier.
const ArticleSupplier& current_supplier(const DBMGRecord& article) {
    const int slot = article.active_supplier.get();
    return article.suppliers[slot >= 1 && slot <= 3 ? static_cast<std::size_t>(slot - 1) : 0];
}

/// The row's quantity and values, those at the article's prices zero when the article is gone.
StatsFigures figures_of(const CompanyRules& rules, const StatsRow& row, const DBMGRecord* article) {
    // The value uses the unit value of the movement row, while the sale and purchase values below
    // use the prices held in the article record when the report runs.
    StatsFigures figures{.quantity = row.quantity,
                         .value = calc_pair_times_quantity(rules, row.quantity, row.unit_value)};
    if (article) {
        figures.sale_value = calc_pair_times_quantity(rules, row.quantity, article->sale_price);
        figures.purchase_value = calc_pair_times_quantity(rules, row.quantity, current_supplier(*article).price);
    }
    // With 5 pieces in an unload row and 2 in a load row of the same line, the line shows 3.
    if (is_load(row.kind))
        negate(figures);
    return figures;
}

/// (numerator − denominator) / denominator × 100 at 4 decimals, cut; nothing for a zero denominator or a result too
/// large.
std::optional<Amount> percent_over(const Amount& numerator, const Amount& denominator) {
    if (denominator.is_zero())
        return std::nullopt;
    Amount ratio;
    // Starting from a zero with 4 decimals fixes the scale for the steps that follow. Multiplying
    // before dividing keeps the digits: 2 over 3 gives -1 × 100 / 3 = -33.3333, where dividing
    // first would leave -33.3300.
    if (DNFromLong(4, 0, ratio).failed() || DNAdd(ScaleRule::Larger, Rounding::Cut, numerator, ratio).failed() ||
        DNSubtract(ScaleRule::Larger, Rounding::Cut, denominator, ratio).failed() ||
        DNMultiply(ScaleRule::Larger, Rounding::Cut, Amount::from_units(100, 0), ratio).failed() ||
        DNDivide(ScaleRule::Larger, Rounding::Cut, denominator, ratio).failed())
        return std::nullopt;
    return ratio;
}

// ---- The print ----

class PeriodStats {
public:
    // Keeps a reference to the selection and a view of the conditions, so both must outlive the
    // object.
    PeriodStats(const PeriodStatsSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), group_(group_of(selection.type)),
          split_(split_of(selection.type)), rules_(company_rules()) {}

    PrintOutcome run(const std::string& tab_separated_file) {
        ReportPrint print({.report = report_code,
                           .total = db::progress_total(DBMVRecord::archive_code),
                           .tab_separated_file = tab_separated_file});
        // A print that did not start has its outcome ready, and no movement is read.
        if (!print.started())
            return print.outcome();
        ErrorCode done = collect(print);
        if (done.succeeded()) {
            print.header(ConstRecordDescriptor(header()));
            // The progress starts a second pass, now over the kept rows. The minimum of 1 avoids a
            // total of zero when nothing was taken; in that case the header is printed without
            // groups.
            print.set_total(static_cast<std::int32_t>(std::max<std::size_t>(rows_.size(), 1)));
            if (!rows_.empty())
                done = print_groups(print);
        }
        // A cancel is not reported as an error: it goes on to finish, which supplies the outcome.
        // Read errors and overflowing sums end the print without its footer.
        if (done.failed() && done != ER_PRINT_CANCELLED) {
            report_error(done, report_code);
            (void)print.finish_without_footer();
            return PrintOutcome::Failed;
        }
        return print.finish();
    }

private:
    // ---- Collection ----

    ErrorCode collect(ReportPrint& print) {
        // With a first day the scan follows the date key and starts at that day; without one it
        // goes by number, where dates may come in any order.
        const bool by_date = selection_.from_day.is_set();
        std::optional<db::Scan<DBMVRecord>> movements;
        if (by_date) {
            movements.emplace(StockMovementKey::by_date);
            movements->from(StockMovementKey::by_date(selection_.from_day));
        } else {
            movements.emplace(StockMovementKey::by_number);
        }
        db::Scan<DBMVRecord>& scan = *movements;
        std::int32_t counter = 0;
        while (const DBMVRecord* head = scan.next()) {
            print.progress(++counter);
            if (print.cancelled())
                break;
            if (selection_.from_day.is_set() && head->date < selection_.from_day)
                continue;
            // Only in date order does a day past the end mean that the later movements are past it
            // too. In number order an earlier day may still follow, so the movement is just
            // skipped.
            if (selection_.to_day.is_set() && head->date > selection_.to_day) {
                if (by_date)
                    break;
                continue;
            }
            // The cheap test on the kind comes first; the rows are read only for movements that
            // pass both tests.
            const int kind = lookups_.kind(head->causal);
            if (!is_movement_kind_selected(selection_.kinds, kind) ||
                !match_record_filter(DBMVRecord::archive_code, bytes_of(*head), conditions_))
                continue;
            std::vector<DBRMRow> rows;
            // When the rows cannot be read, this error is the one returned and the scan's own
            // status is set aside.
            if (const ErrorCode read = db::read_rows(rows, scan.id()); read.failed()) {
                (void)scan.status();
                return read;
            }
            for (const DBRMRow& row : rows)
                take(*head, kind, row);
        }
        // A scan error takes precedence over a cancel, since the loop ends in the same way for
        // both.
        TRY(scan.status());
        return print.cancelled() ? ER_PRINT_CANCELLED : ok;
    }

    // Applies the tests that concern a single row, then stores it with its key. Rows of one
    // movement can therefore be partly taken.
    void take(const DBMVRecord& head, int kind, const DBRMRow& row) {
        if (outside(row.article, selection_.from_code, selection_.to_code))
            return;
        // An article that is gone does not filter.
        const DBMGRecord* article = lookups_.article(row.article);
        if (article && (outside(article->category, selection_.from_category, selection_.to_category) ||
                        outside(article->product_type, selection_.from_typology, selection_.to_typology) ||
                        !match_record_filter(DBMGRecord::archive_code, bytes_of(*article), conditions_)))
            return;
        // The days come from the rows taken, not from the selection: asking for the 1st to the
        // 31st with movements from the 5th to the 20th puts the 5th and the 20th in the header.
        if (!first_day_.is_set() || head.date < first_day_)
            first_day_ = head.date;
        if (!last_day_.is_set() || head.date > last_day_)
            last_day_ = head.date;
        rows_.push_back({.date = head.date,
                         .key = key_of(group_, row.article, article),
                         .kind = kind,
                         .article = row.article,
                         .quantity = row.quantity,
                         .unit_value = with_vat_ ? row.unit_value_with_vat : row.unit_value});
    }

    // Depends on first_day_ and last_day_, so it is valid only after collect; with no row taken
    // both days stay unset.
    bands::stpr::Hsp1 header() const {
        bands::stpr::Hsp1 record{};
        record.titl = Text<40>(program_text(title_texts[static_cast<std::size_t>(selection_.type) - 1]));
        record.ddat = first_day_;
        record.adat = last_day_;
        std::string kinds;
        for (const int kind : header_order)
            if (is_movement_kind_selected(selection_.kinds, kind))
                kinds += (kinds.empty() ? "" : " - ") + program_text(kind_texts[static_cast<std::size_t>(kind) - 1]);
        // Every kind by name would not fit the two lines.
        if (std::ranges::all_of(header_order,
                                [&](int kind) { return is_movement_kind_selected(selection_.kinds, kind); }))
            kinds = program_text("SMTU"_cc);
        // Every kind ticked is longer than a line: the rest goes on the next, from a whole kind.
        std::size_t cut = kinds.size();
        // Looks backwards for the last separator that starts within the first line. With a limit
        // of 120 and separators at 110 and 123, the cut falls at 110. Without a separator the text
        // is cut at the limit.
        if (cut > record.kinds.size()) {
            cut = kinds.rfind(" - ", record.kinds.size());
            if (cut == std::string::npos || cut == 0)
                cut = record.kinds.size();
        }
        record.kinds = Text<120>(kinds.substr(0, cut));
        // Steps over the separator when the cut falls on one: in the same example the second line
        // starts at 113.
        if (cut < kinds.size())
            record.more_kinds = Text<120>(kinds.substr(kinds.compare(cut, 3, " - ") == 0 ? cut + 3 : cut));
        return record;
    }

    // ---- Groups ----

    void sort_rows() {
        // next_group compares a row only with the one before it, so equal keys and days must lie
        // side by side; otherwise one group would be printed as several lines.
        auto by_date_then_key = [](const StatsRow& a, const StatsRow& b) {
            return a.date != b.date ? a.date < b.date : a.key < b.key;
        };
        auto by_key_then_date = [](const StatsRow& a, const StatsRow& b) {
            return a.key != b.key ? a.key < b.key : a.date < b.date;
        };
        auto by_key = [](const StatsRow& a, const StatsRow& b) { return a.key < b.key; };
        switch (split_) {
            case Split::DateThenKey: std::stable_sort(rows_.begin(), rows_.end(), by_date_then_key); break;
            case Split::KeyThenDate: std::stable_sort(rows_.begin(), rows_.end(), by_key_then_date); break;
            case Split::KeyOnly: std::stable_sort(rows_.begin(), rows_.end(), by_key); break;
        }
    }

    // Serves lines, subtotals and the total alike. The ratios are worked out from the summed
    // figures, not averaged: 80 sold against a list value of 100, plus 10 against 10, gives a
    // discount of 20 / 110 = 18.1818%, not 10%.
    template <class Band>
    void fill_figures(Band& band, const StatsFigures& figures) const {
        const AccountCurrency currency = rules_.current_year_currency;
        const StatsRatios ratios = compute_stats_ratios(rules_, figures);
        band.quantity = figures.quantity;
        band.average_price = half_of(ratios.average_price, currency);
        band.value = half_of(figures.value, currency);
        band.sale_value = half_of(figures.sale_value, currency);
        band.purchase_value = half_of(figures.purchase_value, currency);
        (void)DNResize(ratios.discount, band.discount);
        (void)DNResize(ratios.markup, band.markup);
    }

    // Returns true when no line is open, so callers can close without asking first; false means
    // that the band was not printed and the report must stop.
    bool finish_line(ReportPrint& print) {
        if (!line_rows_)
            return true;
        bands::stpr::Rspe band{};
        // Under a key heading the line needs only its date; in the other two layouts it shows the
        // key.
        if (split_ != Split::KeyThenDate)
            band.key = Text<16>(line_key_);
        else
            band.date = line_date_;
        band.description = Text<30>(line_description_);
        fill_figures(band, line_);
        // The band already holds its figures, so the sums restart from zero for the next line.
        line_ = {};
        line_rows_ = false;
        return print.band("RSPE"_cc, ConstRecordDescriptor(band));
    }

    // Call it after finish_line, so that the last line is printed above its subtotal.
    bool finish_subtotal(ReportPrint& print) {
        if (!subtotal_rows_)
            return true;
        bands::stpr::Tstp band{};
        fill_figures(band, subtotal_);
        subtotal_ = {};
        subtotal_rows_ = false;
        return print.band("TSTP"_cc, ConstRecordDescriptor(band));
    }

    // Reads the description again only when the key changes, so successive days of one article
    // share it. The test for an empty description covers a first row whose key is empty, which
    // would otherwise match the initial line_key_ and stay without a description.
    void start_line(const StatsRow& row) {
        if (line_key_ != row.key || line_description_.empty())
            line_description_ = describe_key(group_, row.key);
        line_key_ = row.key;
        line_date_ = row.date;
    }

    /// ok, ER_PRINT_CANCELLED, or a sum that overflowed.
    ErrorCode print_groups(ReportPrint& print) {
        // Sorting has to come before the loop, which detects groups by change alone.
        sort_rows();
        bool first = true;
        std::int32_t counter = 0;
        for (const StatsRow& row : rows_) {
            print.progress(++counter);
            if (print.cancelled())
                return ER_PRINT_CANCELLED;
            // Closes the earlier groups before this row is added; the other way round, its figures
            // would end up in the previous line.
            if (!next_group(print, row, first))
                return ER_PRINT_CANCELLED;
            first = false;
            // The article comes from the cache filled by take, so this pass does not search the
            // archive again.
            const StatsFigures figures = figures_of(rules_, row, lookups_.article(row.article));
            TRY(add_figures(figures, line_));
            TRY(add_figures(figures, subtotal_));
            TRY(add_figures(figures, total_));
            line_rows_ = subtotal_rows_ = true;
        }
        // No later row closes the last groups, so they are closed here. In KeyOnly the subtotal
        // would only repeat the total and is left out.
        if (!finish_line(print) || (split_ != Split::KeyOnly && !finish_subtotal(print)))
            return ER_PRINT_CANCELLED;
        bands::stpr::Tgsp band{};
        fill_figures(band, total_);
        if (!print.band("TGSP"_cc, ConstRecordDescriptor(band)) || !print.band("FSM3"_cc, {}))
            return ER_PRINT_CANCELLED;
        return ok;
    }

    /// Closes what the row does not belong to and opens its day, its group or its line; false on a cancel.
    bool next_group(ReportPrint& print, const StatsRow& row, bool first) {
        switch (split_) {
            case Split::KeyOnly:
                // The first flag is needed because a first key that is empty equals the initial
                // line_key_.
                if (first || row.key != line_key_) {
                    if (!finish_line(print))
                        return false;
                    start_line(row);
                }
                return true;
            case Split::DateThenKey:
                // A new day closes the line even when the key is unchanged: article A sold on two
                // days gives one line under each day, and a subtotal for each day.
                if (first || row.date != heading_date_) {
                    if (!finish_line(print) || !finish_subtotal(print))
                        return false;
                    const bands::stpr::Hsp4 heading{.date = row.date};
                    if (!print.band("HSP4"_cc, ConstRecordDescriptor(heading)))
                        return false;
                    heading_date_ = row.date;
                    start_line(row);
                } else if (row.key != line_key_) {
                    if (!finish_line(print))
                        return false;
                    start_line(row);
                }
                return true;
            case Split::KeyThenDate:
                if (first || row.key != line_key_) {
                    if (!finish_line(print) || !finish_subtotal(print))
                        return false;
                    // Goes before the heading, which prints the description that start_line sets.
                    start_line(row);
                    const bands::stpr::Hsp5 heading{.description = Text<40>(line_description_),
                                                    .key = Text<16>(row.key)};
                    if (!print.band("HSP5"_cc, ConstRecordDescriptor(heading)))
                        return false;
                } else if (row.date != line_date_) {
                    if (!finish_line(print))
                        return false;
                    start_line(row);
                }
                return true;
        }
        return true;
    }

    const PeriodStatsSelection& selection_;
    ByteView conditions_;
    Group group_;
    Split split_;
    CompanyRules rules_;
    /// The rows' values with VAT where the program's options say so for prints and statistics.
    bool with_vat_ = (program_prefs().vat_inclusive_prints.get() & 1) != 0;
    // Shared by both passes, so articles met while collecting are at hand while printing.
    Lookups lookups_;
    std::vector<StatsRow> rows_;
    // Widened by take, row by row.
    DayNumber first_day_, last_day_;

    // Each row is added to all three; the line and the subtotal are cleared when printed, the
    // total runs to the end.
    StatsFigures line_, subtotal_, total_;
    // Tell whether something was added since the last clearing. Testing the sums would not do,
    // because loads and unloads can cancel out to zero.
    bool line_rows_ = false, subtotal_rows_ = false;
    std::string line_key_, line_description_;
    // line_date_ is the day of the open line; heading_date_ is set only when the day opens the
    // heading.
    DayNumber line_date_, heading_date_;
};

} // namespace

// Expects a folded kind: 3 tests bit 7, while an unfolded 15 would pass as out of range. Kinds
// outside 1 to 12 are taken whatever is ticked, so a causal of kind 0 cannot be excluded here.
bool is_movement_kind_selected(std::uint32_t kinds, int kind) {
    if (kind < 1 || kind > own_kinds)
        return true;
    return (kinds & (1u << kind_bits[static_cast<std::size_t>(kind) - 1])) != 0;
}

// Works on the amounts in the current year's currency. With a value of 80, a sale value of 100 and
// a purchase value of 50, the discount is 20 and the markup 60.
StatsRatios compute_stats_ratios(const CompanyRules& rules, const StatsFigures& figures) {
    StatsRatios ratios{.average_price = compute_average_price(rules, figures.quantity, figures.value)};
    const AccountCurrency currency = rules.current_year_currency;
    const Amount& value = half_of(figures.value, currency);
    const Amount& sale = half_of(figures.sale_value, currency);
    const Amount& purchase = half_of(figures.purchase_value, currency);
    // Sold for nothing of what it is listed at: the whole price was given away, or nothing was sold.
    if (sale.is_zero())
        ratios.discount = value.is_zero() ? Amount{} : Amount::from_units(100, 0);
    else if (const std::optional<Amount> over = percent_over(value, sale))
        ratios.discount = -*over;
    // Without a purchase value, or with a result too large, the markup keeps its initial value.
    if (const std::optional<Amount> over = percent_over(value, purchase))
        ratios.markup = *over;
    return ratios;
}

// The temporary lives until run returns, so the reference and the view it holds last long enough.
PrintOutcome print_period_stats_by_date(const PeriodStatsSelection& selection, ByteView conditions,
                                        const std::string& tab_separated_file) {
    return PeriodStats(selection, conditions).run(tab_separated_file);
}

// Takes the same path as print_period_stats_by_date: selection.type decides the layout, not which
// of the two functions is called.
PrintOutcome print_period_stats_by_group(const PeriodStatsSelection& selection, ByteView conditions,
                                         const std::string& tab_separated_file) {
    return PeriodStats(selection, conditions).run(tab_separated_file);
}
