/*
 * Computes a document's figures in a chain: each row's amounts, the VAT summary that groups them
 * by code, the document's totals, and the split between what falls due later and what is paid at
 * once. compute_document_figures runs the chain, each step reading the result of the one before.
 * Amounts travel as pairs, one value per currency. The arithmetic helpers do not report an
 * overflow, so CheckedSums and the fit tests repeat the risky operations at a wider size and turn
 * an overflow into an error. refresh_due_dates stands apart and rebuilds the instalment table only
 * when what it was built from has changed.
 */
#include "records/rules/document_totals.h"

#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/archives/rules.h"
#include "resources/ledger/journal.h"

#include <algorithm>

namespace {

/// Whether a result at these decimals still fits an amount. The rules themselves never fail, and keep what fits.
bool fits(const Decimal<16>& wide) {
    Amount narrow;
    return DNResize(wide, narrow).succeeded();
}

// The sum is made in the wider type first, so that a result too large for an Amount is seen before
// it is stored in one.
bool sum_fits(int decimals, const Amount& a, const Amount& b) {
    Decimal<16> wide = a;
    return DNAdd(decimals, Rounding::HalfUp, b, wide).succeeded() && fits(wide);
}

bool product_fits(int decimals, const Amount& a, DecimalView b) {
    Decimal<16> wide = a;
    return DNMultiply(decimals, Rounding::HalfUp, b, wide).succeeded() && fits(wide);
}

/// Sums of pairs that remember whether one of them outgrew its field.
class CheckedSums {
public:
    explicit CheckedSums(const CompanyRules& rules) : rules_(rules) {}

    // The check comes first because it needs the target as it was before the addition.
    void add(const AmountPair& operand, AmountPair& target) {
        check(operand, target);
        add_amount_pair(rules_, operand, target);
    }

    // Checked as the addition of the negated operand, so one test serves both directions.
    void subtract(const AmountPair& operand, AmountPair& target) {
        check(-operand.first, -operand.second, target);
        subtract_amount_pair(rules_, operand, target);
    }

    /// A percentage of the pair at most this large.
    void check_percentage(const AmountPair& amount, DecimalView percentage) {
        // Tests the plain product, before any division by 100, so it refuses sooner than the
        // percentage itself would: 1,000 at 22 must leave room for 22,000, not just 220.
        if (!product_fits(rules_.current_amount_decimals(), amount.first, percentage) ||
            !product_fits(rules_.current_amount_decimals(), amount.second, percentage))
            overflowed_ = true;
    }

    bool overflowed() const { return overflowed_; }

private:
    void check(const AmountPair& operand, const AmountPair& target) { check(operand.first, operand.second, target); }
    // Each half is tested at the decimals of its own currency, and one failing half is enough.
    void check(const Amount& first, const Amount& second, const AmountPair& target) {
        if (!sum_fits(rules_.first.amounts, target.first, first) ||
            !sum_fits(rules_.second.amounts, target.second, second))
            overflowed_ = true;
    }

    const CompanyRules& rules_;
    // Once set it stays set, so a caller can do many sums and ask once at the end.
    bool overflowed_ = false;
};

/// The day the standard rate went up from 20 %. A document without a date counts as earlier.
bool is_before_rate_rise(DayNumber date) { return !date.is_set() || date < DTDayFromYMD(2011, 9, 17); }

// The choice is a set of bits, and more than one may be on; with none on, no test matches.
bool has_bit(ChargesVatRate choice, ChargesVatRate bit) {
    return (static_cast<int>(choice) & static_cast<int>(bit)) != 0;
}

/// The line of the code, or the first free one given to it; none when all lines hold other codes.
VatSummaryLine* line_for(std::array<VatSummaryLine, vat_summary_line_count>& lines, const VatSummaryRow& row) {
    // Lines are taken from the front without gaps, so the first blank code ends the search.
    // used_lines and the loops that stop at a blank code depend on this. A line keeps the rate of
    // the row that opened it; later rows of the same code do not change it.
    for (VatSummaryLine& line : lines) {
        if (line.code == row.code)
            return &line;
        if (line.code.is_blank()) {
            line.code = row.code;
            line.rate = row.rate;
            return &line;
        }
    }
    return nullptr;
}

/// The line that takes the charges: by the company's choice among the lines with a code, else a free line opened
/// for the charges' own code, else the first. -1 when every line holds another code.
int choose_charges_line(const CompanyRules& rules, const VatSummarySettings& settings, const VatSummaryHead& head,
                        std::array<VatSummaryLine, vat_summary_line_count>& lines) {
    // For these documents the company's other choices are ignored: only the old standard rate's
    // line will do, or a new one opened for it.
    const bool on_old_rate = settings.charges_on_old_rate_before_2011 && is_before_rate_rise(head.date);
    const AccountCurrency currency = get_selected_year_currency(rules);
    int chosen = -1;
    int first_free = -1;
    Amount largest;
    Percent highest;
    // Every line with a code is looked at, and a later match replaces an earlier one. Within one
    // criterion the comparison is strict and starts from zero, so the first of equal lines wins:
    // taxables of 500, 800 and 800 choose the second line. A line whose taxable is zero or
    // negative is never the prevailing one.
    for (int i = 0; i < vat_summary_line_count; ++i) {
        const VatSummaryLine& line = lines[i];
        if (line.code.is_blank()) {
            first_free = i;
            break;
        }
        if (on_old_rate) {
            if (line.code == old_standard_rate_code)
                chosen = i;
            continue;
        }
        if (has_bit(settings.charges_line, ChargesVatRate::Prevailing) && half_of(line.taxable, currency) > largest) {
            largest = half_of(line.taxable, currency);
            chosen = i;
        }
        if (has_bit(settings.charges_line, ChargesVatRate::Highest) && line.rate > highest) {
            highest = line.rate;
            chosen = i;
        }
        if (has_bit(settings.charges_line, ChargesVatRate::Fixed) && line.code == settings.fixed_code)
            chosen = i;
    }
    if (chosen >= 0)
        return chosen;
    // Gives the first free line to the code and returns its place, or -1 when the table is full.
    // The line is taken whether or not there are charges. A blank code leaves the line free, which
    // compute_vat_summary treats as no line found.
    const auto open = [&](const VatCode& code, const Percent& rate) {
        if (first_free < 0)
            return -1;
        lines[first_free].code = code;
        lines[first_free].rate = rate;
        return first_free;
    };
    if (on_old_rate)
        return open(old_standard_rate_code, settings.old_standard_rate);
    if (has_bit(settings.charges_line, ChargesVatRate::Fixed))
        return open(settings.fixed_code, settings.fixed_rate);
    // With no rows this line is still blank; the caller checks for that before putting charges on
    // it.
    return 0;
}

AmountPair sum_of(const CompanyRules& rules, const AmountPair& a, const AmountPair& b) {
    AmountPair sum = a;
    add_amount_pair(rules, b, sum);
    return sum;
}

} // namespace

// Only the summary's own failure code needs translating into a message; the others pass through
// unchanged.
ErrorCode document_figures_message(ErrorCode failure) {
    return failure == more_than_eight_vat_codes ? msg::too_many_vat_codes : failure;
}

FiscalFigures fiscal_figures(const CompanyRules& rules, const Text<4>& row_unit, const Quantity& quantity,
                             const AmountPair& unit_value, const ArticleUnits& units) {
    // Conversion applies only to a row in the article's second unit with a factor to convert by. A
    // zero factor must stop here because the value is divided by it below.
    if (row_unit.is_blank() || row_unit == units.fiscal || row_unit != units.second || units.factor.is_zero())
        return {quantity, unit_value};
    // The value per unit shrinks as the unit does: 12 for a second unit with a factor of 6 becomes
    // 2 for each fiscal unit.
    AmountPair value = unit_value;
    div_price_pair_by_qty(rules, units.factor, value);
    return {calc_quantity_in_unit(rules, row_unit, quantity, units.fiscal, units.factor), value};
}

ErrorOr<DocumentRowFigures> compute_document_row(const CompanyRules& rules, const DocumentRowInput& row,
                                                 std::string_view global_discount) {
    DocumentRowFigures figures;
    // Set before the early return, so that a description row, or one without an article, keeps its
    // quantity while its amounts stay empty.
    figures.fiscal.quantity = row.quantity;
    if (is_description_row(row.article) || row.article.is_blank())
        return figures;
    // Tested before the totals are computed, since calc_row_totals gives no sign of an overflow.
    if (!product_fits(rules.first.amounts, row.price.first, row.quantity) ||
        !product_fits(rules.second.amounts, row.price.second, row.quantity))
        return msg::amount_overflow;
    figures.totals = calc_row_totals(rules, row.price, row.quantity, row.discount.view(), global_discount, row.markup);
    CheckedSums sums(rules);
    sums.check_percentage(figures.totals.gross, row.markup);
    sums.check_percentage(figures.totals.unit, row.vat_rate);
    if (!product_fits(rules.first.amounts, row.unit_cost.first, row.quantity) ||
        !product_fits(rules.second.amounts, row.unit_cost.second, row.quantity) || sums.overflowed())
        return msg::amount_overflow;
    // The fiscal value starts from the net unit value, after discounts and markup, not from the
    // typed price.
    figures.fiscal = fiscal_figures(rules, row.unit, row.quantity, figures.totals.unit, row.units);
    figures.unit_with_vat =
        calc_percent_of_amount_pair(rules, figures.totals.unit, row.vat_rate, PercentOptions::AddBase);
    figures.cost = calc_pair_times_quantity(rules, row.quantity, row.unit_cost);
    return figures;
}

VatSummaryRow vat_summary_row(const DocumentRowInput& row, const DocumentRowFigures& figures) {
    // A row without an article yields a blank code, which compute_vat_summary skips.
    if (is_description_row(row.article) || row.article.is_blank())
        return {};
    return {.code = row.vat_code,
            .rate = row.vat_rate,
            .gross = figures.totals.gross,
            .net = figures.totals.net,
            .cost = figures.cost};
}

int VatSummary::used_lines() const {
    // When every line is taken the search stops at the end, and the count is the size of the
    // table.
    const auto free = std::ranges::find_if(lines, [](const VatSummaryLine& line) { return line.code.is_blank(); });
    return static_cast<int>(free - lines.begin());
}

// The order of the steps decides the result: rows are summed by code, the global discount is taken
// off, the charges are added, and VAT is computed last. Charges are therefore taxed but not
// discounted. A line of 1,000 with a discount of 100 and charges of 50 has a taxable of 950, and
// at 22 % a VAT of 209.
ErrorOr<VatSummary> compute_vat_summary(const CompanyRules& rules, const VatSummarySettings& settings,
                                        std::span<const VatSummaryRow> rows, const VatSummaryHead& head) {
    VatSummary summary;
    auto& lines = summary.lines;
    CheckedSums sums(rules);
    for (const VatSummaryRow& row : rows) {
        if (row.code.is_blank())
            continue;
        VatSummaryLine* line = line_for(lines, row);
        if (line == nullptr)
            return more_than_eight_vat_codes;
        sums.add(row.gross, line->gross);
        sums.add(row.net, line->discounted);
        sums.add(row.cost, summary.cost);
    }

    Amount parsed;
    // An expression that does not parse counts as no discount, not as an error.
    const bool discounts = parse_discount_expression(rules, head.global_discount.view(), parsed).succeeded();
    // Counted before the charges can open a line of their own; such a line has no rows and so
    // nothing to discount.
    const int used = summary.used_lines();
    for (int i = 0; i < used; ++i) {
        VatSummaryLine& line = lines[i];
        line.taxable = line.discounted;
        if (discounts) {
            // The discount's size is not known yet, so the check allows for the whole amount, 100
            // %.
            sums.check_percentage(line.discounted, 100_dec);
            line.discount = {
                calc_discount_amount(rules, head.global_discount.view(), nullptr, line.discounted.first),
                calc_discount_amount2(rules, head.global_discount.view(), nullptr, line.discounted.second)};
            sums.subtract(line.discount, line.taxable);
        }
    }

    // Chosen after the discount because the prevailing line is judged by its discounted taxable.
    summary.charges_line = choose_charges_line(rules, settings, head, lines);
    const bool has_charges = is_amount_pair_nonzero(head.charges);
    const bool lands_on_a_code = summary.charges_line >= 0 && !lines[summary.charges_line].code.is_blank();
    // Without charges the lack of a line does no harm, so only charges that are not zero fail
    // here.
    if (has_charges && !lands_on_a_code)
        return msg::charges_on_no_vat_line;
    if (lands_on_a_code)
        sums.add(head.charges, lines[summary.charges_line].taxable);

    for (VatSummaryLine& line : lines) {
        if (line.code.is_blank())
            break;
        sums.check_percentage(line.taxable, line.rate);
        line.vat = {calc_rounded_percent_c1(rules, line.rate, line.taxable.first),
                    calc_rounded_percent_c2(rules, line.rate, line.taxable.second)};
        // Must follow the VAT, which is computed from the taxable cleared here. The totals then
        // hold the VAT alone, unless the settings keep the amounts.
        if (head.only_vat && !settings.only_vat_keeps_amounts)
            line.gross = line.discounted = line.discount = line.taxable = {};
    }
    if (sums.overflowed())
        return msg::amount_overflow;
    return summary;
}

VatSummarySettings vat_summary_settings(const SystemStatus& status, const Percent& fixed_code_rate) {
    return {
        .charges_line = status.charges_vat_rate, .fixed_code = status.charges_vat_code, .fixed_rate = fixed_code_rate};
}

// The base for instalments: the duty is spread with the taxable and not with the VAT.
AmountPair DocumentTotals::instalment_taxable(const CompanyRules& rules) const {
    return sum_of(rules, taxable, stamp.amount);
}

bool calls_for_stamp_duty(YesNo charges_to_customer, const TBPGRecord* term) {
    if (charges_to_customer != YesNo::Yes || term == nullptr)
        return false;
    // Promissory notes, bank transfers and remittances do not call for a duty, even where
    // split_due_amounts lets them fall due later.
    const PaymentKind kind = term->kind;
    return kind == PaymentKind::BankReceipt || kind == PaymentKind::Draft || kind == PaymentKind::DirectDebit;
}

ErrorOr<DocumentTotals> compute_document_totals(const CompanyRules& rules, const VatSummary& summary,
                                                const DocumentTotalsHead& head, const TBPGRecord* term) {
    DocumentTotals totals;
    CheckedSums sums(rules);
    for (const VatSummaryLine& line : summary.lines) {
        if (line.code.is_blank())
            break;
        sums.add(line.taxable, totals.taxable);
        sums.add(line.vat, totals.vat);
        // An advance is taken off only where its VAT code has a line, and since a code has one
        // line, at most once. A line of 1,000 with VAT of 220, less an advance of 200 and 44,
        // leaves 800 and 176.
        for (const AdvanceInvoice& advance : head.advances) {
            if (is_amount_pair_nonzero(advance.total) && advance.code == line.code) {
                sums.subtract(advance.taxable, totals.taxable);
                sums.subtract(advance.vat, totals.vat);
            }
        }
    }
    totals.cost = summary.cost;
    // The margin compares the cost with the taxable left after the advances, in the shown currency
    // only.
    totals.margin =
        calc_margin_percent(half_of(totals.cost, head.shown_currency), half_of(totals.taxable, head.shown_currency));

    // There are three cases. A term that calls for a duty has it computed from instalments built
    // without the duty, as it is not known yet. Otherwise a duty that was not computed is kept,
    // while a computed one is dropped and stays zero. This must come before the total, which
    // includes it.
    if (calls_for_stamp_duty(head.charges_to_customer, term)) {
        const auto instalments = compute_instalments(rules, head.date, totals.taxable, totals.vat, *term);
        totals.stamp = {sum_instalment_charges(rules, term->kind, instalments), true};
    } else if (!head.stamp.computed) {
        totals.stamp = head.stamp;
    }

    totals.total = totals.taxable;
    sums.add(totals.vat, totals.total);
    sums.add(totals.stamp.amount, totals.total);
    // Both advances count here, including one whose code has no line above.
    for (const AdvanceInvoice& advance : head.advances)
        sums.add(advance.total, totals.advances);
    for (const AmountPair& overdue : head.overdue)
        sums.add(overdue, totals.overdue);
    // Worked out only for its overflow checks: split_due_amounts combines the same amounts without
    // any of its own, so an overflow has to be caught before it is called.
    AmountPair with_overdue = totals.total;
    sums.add(totals.overdue, with_overdue);
    sums.subtract(head.deposit, with_overdue);
    sums.subtract(head.cash_on_delivery, with_overdue);
    if (sums.overflowed())
        return msg::amount_overflow;

    const DueAmounts split = split_due_amounts(rules, term, head.overdue_falls_due,
                                               {.total = totals.total,
                                                .overdue = totals.overdue,
                                                .deposit = head.deposit,
                                                .cash_on_delivery = head.cash_on_delivery});
    totals.due = split.due;
    totals.to_pay = split.to_pay;
    return totals;
}

ErrorOr<DocumentFigures> compute_document_figures(const CompanyRules& rules, const VatSummarySettings& settings,
                                                  std::span<const DocumentRowInput> rows,
                                                  const VatSummaryHead& summary_head,
                                                  const DocumentTotalsHead& totals_head, const TBPGRecord* term) {
    DocumentFigures figures;
    std::vector<VatSummaryRow> summary_rows;
    for (const DocumentRowInput& row : rows) {
        // One result is kept for each row, description rows included, so the figures stay in step
        // with the rows. The first failing row ends the computation.
        figures.rows.push_back(TRY_VALUE(compute_document_row(rules, row, summary_head.global_discount.view())));
        summary_rows.push_back(vat_summary_row(row, figures.rows.back()));
    }
    figures.summary = TRY_VALUE(compute_vat_summary(rules, settings, summary_rows, summary_head));
    figures.totals = TRY_VALUE(compute_document_totals(rules, figures.summary, totals_head, term));
    return figures;
}

// Take a total of 1,000, overdue 100, a deposit of 200 and cash on delivery of 300. Paid by bank
// receipt, 500 falls due and 300 is to pay, and the overdue 100 joins one or the other by the
// flag. Under the default rule nothing falls due and 900 is to pay. Cash leaves both at zero.
DueAmounts split_due_amounts(const CompanyRules& rules, const TBPGRecord* term, bool overdue_falls_due,
                             const AmountsToSplit& amounts) {
    const PaymentKind kind = term == nullptr ? PaymentKind{} : PaymentKind(term->kind);
    const bool remits_by_instalments = term != nullptr && term->instalment_count > 1;
    DueAmounts split;
    switch (kind) {
        case PaymentKind::Cash: return split;
        case PaymentKind::DirectRemittance:
            // A remittance in a single payment follows the default rule below; with more than one
            // instalment it falls due like the bank terms.
            if (!remits_by_instalments)
                break;
            [[fallthrough]];
        case PaymentKind::BankReceipt:
        case PaymentKind::Draft:
        case PaymentKind::PromissoryNote:
        case PaymentKind::BankTransfer:
        case PaymentKind::DirectDebit:
            split.due = amounts.total;
            subtract_amount_pair(rules, amounts.deposit, split.due);
            subtract_amount_pair(rules, amounts.cash_on_delivery, split.due);
            split.to_pay = amounts.cash_on_delivery;
            add_amount_pair(rules, amounts.overdue, overdue_falls_due ? split.due : split.to_pay);
            return split;
        default: break;
    }
    // Cash on delivery is not taken off here, because the whole amount is already to be paid at
    // once.
    split.to_pay = amounts.total;
    add_amount_pair(rules, amounts.overdue, split.to_pay);
    subtract_amount_pair(rules, amounts.deposit, split.to_pay);
    return split;
}

// Returns whether the table changed. Only the second currency's amounts are compared, so a
// difference in the first alone does not rebuild it. The term is compared by its code, so new
// conditions under the same code go unnoticed here.
bool refresh_due_dates(const CompanyRules& rules, DueDateCache& cache, DayNumber date, const TBPGRecord* term,
                       const AmountPair& taxable, const AmountPair& vat) {
    if (term == nullptr) {
        // Must be read before the cache is replaced, which empties the table. Clearing a table
        // that had no due dates is not reported as a change.
        const bool had_any = std::ranges::any_of(cache.table, [](const InstalmentEntry& e) { return e.due.is_set(); });
        cache = {.date = date, .taxable = taxable, .vat = vat};
        return had_any;
    }
    const bool same = cache.date == date && cache.term == term->code && cache.taxable.second == taxable.second &&
                      cache.vat.second == vat.second;
    // The table is left untouched, so instalments loaded from a stored document survive as long as
    // their basis is the same.
    if (same)
        return false;
    // The basis is replaced together with the table, so the next call compares against what this
    // table was built from.
    cache = {.date = date,
             .term = term->code,
             .taxable = taxable,
             .vat = vat,
             .table = build_due_date_table(rules, date, taxable, vat, *term)};
    return true;
}
