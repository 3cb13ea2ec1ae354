// The figures of a fiscal document: each row's amounts, the VAT summary by VAT code, the document totals with the
// stamp duty, the amounts falling due and to pay at once, and the instalments.
//
// Everything here works on plain values that the document window, the posting, the prints and the lists take from
// their own records; nothing is read or shown. A failure is a message to show, and the figures it would have given
// are not given: the caller keeps its last good ones.
#pragma once

#include "records/core/syst.h"
#include "records/rules/discounts.h"
#include "records/rules/instalments.h"
#include "records/tables/tbpg.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

using VatCode = Text<4>;

/// What the summary answers when the rows hold more VAT codes than its lines. It lies outside the codes of the
/// messages: the caller shows msg::too_many_vat_codes for it.
inline constexpr ErrorCode more_than_eight_vat_codes{-985};

/// The message to show for a failure of these rules.
ErrorCode document_figures_message(ErrorCode failure);

// Rows

/// A row whose code begins with '#' holds only text.
inline bool is_description_row(const Text<16>& article) { return article[0] == '#'; }

/// The units that an article's quantities may be typed in.
struct ArticleUnits {
    Text<4> fiscal; ///< the unit its stock is kept in
    Text<4> second;
    Quantity factor; ///< fiscal units in one second unit
};

/// A row's quantity and net unit value in the article's fiscal unit.
struct FiscalFigures {
    Quantity quantity;
    AmountPair unit_value;

    friend bool operator==(const FiscalFigures&, const FiscalFigures&) = default;
};

/// Only a row typed in the article's second unit is converted, its quantity times the factor and its value divided
/// by it; a row in the fiscal unit, in any other unit, without unit, or an article without factor keeps both.
FiscalFigures fiscal_figures(const CompanyRules& rules, const Text<4>& row_unit, const Quantity& quantity,
                             const AmountPair& unit_value, const ArticleUnits& units);

/// A row of a document as its amounts need it.
struct DocumentRowInput {
    Text<16> article;
    Text<4> unit;
    Quantity quantity;
    AmountPair price;
    DiscountText discount;
    Percent markup;
    VatCode vat_code; ///< blank: the row stays outside the summary
    Percent vat_rate;
    AmountPair unit_cost; ///< the reference cost of one unit
    ArticleUnits units;
};

struct DocumentRowFigures {
    RowTotals totals; ///< its unit is the net of each unit after the document's global discount
    FiscalFigures fiscal;
    AmountPair unit_with_vat;
    AmountPair cost; ///< of the row's quantity
};

/// A description row has no amounts; a zero quantity gives zeros. Fails with msg::amount_overflow when the row's
/// price times its quantity does not fit an amount.
ErrorOr<DocumentRowFigures> compute_document_row(const CompanyRules& rules, const DocumentRowInput& row,
                                                 std::string_view global_discount);

// The VAT summary

inline constexpr int vat_summary_line_count = 8;

/// What a row adds to the line of its VAT code.
struct VatSummaryRow {
    VatCode code; ///< blank: outside the summary
    Percent rate;
    AmountPair gross;
    AmountPair net;
    AmountPair cost;
};

VatSummaryRow vat_summary_row(const DocumentRowInput& row, const DocumentRowFigures& figures);

/// One VAT code's share of the document. A line with a blank code is free, and so are all after it.
struct VatSummaryLine {
    AmountPair gross;      ///< of the rows
    AmountPair discounted; ///< the rows' net amounts
    AmountPair discount;   ///< the global discount of the discounted amount
    AmountPair taxable;    ///< discounted less discount, with the charges on the line that takes them
    AmountPair vat;
    VatCode code;
    Percent rate;

    friend bool operator==(const VatSummaryLine&, const VatSummaryLine&) = default;
};

/// The company's choice of the VAT line that takes a document's charges, and what goes with it.
struct VatSummarySettings {
    /// Any of: the line with the largest taxable, the one with the highest rate, the one of the fixed code. Of the
    /// tests that a line passes the last one counts; a tie keeps the earlier line.
    ChargesVatRate charges_line = ChargesVatRate::Prevailing;
    VatCode fixed_code;
    Percent fixed_rate; ///< of the fixed code, for a line that only the charges open
    /// Charges of documents dated before the rate went up in September 2011 go on the old standard rate's code.
    bool charges_on_old_rate_before_2011 = false;
    Percent old_standard_rate = 20.00_dec;
    /// A document that only charges VAT keeps its amounts on the lines; otherwise only codes and VAT stay.
    bool only_vat_keeps_amounts = false;
};

/// The company's choice; the workstation's two options stay off.
VatSummarySettings vat_summary_settings(const SystemStatus& status, const Percent& fixed_code_rate);

/// The old standard rate's code.
inline constexpr VatCode old_standard_rate_code = "20";

struct VatSummaryHead {
    DiscountText global_discount;
    AmountPair charges; ///< packing, transport, collection and other charges of the head
    DayNumber date;
    bool only_vat = false; ///< its warehouse causal charges VAT alone
};

struct VatSummary {
    std::array<VatSummaryLine, vat_summary_line_count> lines{};
    AmountPair cost;       ///< the reference cost of the rows on the lines
    int charges_line = -1; ///< from 0; -1 when the document has no charges and no line was chosen

    int used_lines() const;
};

/// The rows' amounts by VAT code, in the order the codes first appear, each less the global discount, one of them
/// with the charges, and the VAT of each. Fails with more_than_eight_vat_codes, with msg::charges_on_no_vat_line
/// when there are charges and no line with a code takes them, and with msg::amount_overflow.
ErrorOr<VatSummary> compute_vat_summary(const CompanyRules& rules, const VatSummarySettings& settings,
                                        std::span<const VatSummaryRow> rows, const VatSummaryHead& head);

// Totals

/// An earlier invoice of advances that this document deducts.
struct AdvanceInvoice {
    VatCode code;
    AmountPair taxable;
    AmountPair vat;
    AmountPair total; ///< zero: none
};

/// The stamp duty that the document holds, and whether it was computed from the payment term or typed.
struct StampDuty {
    AmountPair amount;
    bool computed = false;

    friend bool operator==(const StampDuty&, const StampDuty&) = default;
};

struct DocumentTotalsHead {
    DayNumber date;
    YesNo charges_to_customer = YesNo::No;
    StampDuty stamp;
    std::array<AdvanceInvoice, 2> advances{};
    std::array<AmountPair, 2> overdue{}; ///< amounts of earlier open items that this document asks for
    AmountPair deposit;                  ///< already paid
    AmountPair cash_on_delivery;
    bool overdue_falls_due = false; ///< the overdue amounts join the amount falling due, not the one to pay now
    AccountCurrency shown_currency = AccountCurrency::Euro; ///< of the margin
};

struct DocumentTotals {
    AmountPair taxable; ///< of the lines with a code, less the advances deducted
    AmountPair vat;
    StampDuty stamp;
    AmountPair total; ///< taxable, VAT and stamp duty
    AmountPair advances;
    AmountPair overdue;
    AmountPair due;
    AmountPair to_pay;
    AmountPair cost;
    Percent margin;

    /// What the instalments are built on, with the VAT.
    AmountPair instalment_taxable(const CompanyRules& rules) const;
};

/// Whether the term's payment kind makes the customer pay a stamp on each instalment, when the document charges
/// its customer the charges.
bool calls_for_stamp_duty(YesNo charges_to_customer, const TBPGRecord* term);

/// The stamp duty is computed whenever the term calls for it; a computed one is cleared once it no longer does, and
/// a typed one is kept. The total always holds it. Fails with msg::amount_overflow.
ErrorOr<DocumentTotals> compute_document_totals(const CompanyRules& rules, const VatSummary& summary,
                                                const DocumentTotalsHead& head, const TBPGRecord* term);

struct AmountsToSplit {
    AmountPair total;
    AmountPair overdue;
    AmountPair deposit;
    AmountPair cash_on_delivery;
};

struct DueAmounts {
    AmountPair due;    ///< by the term's instalments
    AmountPair to_pay; ///< at once

    friend bool operator==(const DueAmounts&, const DueAmounts&) = default;
};

/// A term paid by bank or by instalments leaves the total less deposit and cash on delivery falling due; cash on
/// delivery, a single direct remittance and no term have it all to pay at once, less the deposit; cash leaves
/// nothing of either.
DueAmounts split_due_amounts(const CompanyRules& rules, const TBPGRecord* term, bool overdue_falls_due,
                             const AmountsToSplit& amounts);

/// Rows, summary and totals of a whole document.
struct DocumentFigures {
    std::vector<DocumentRowFigures> rows;
    VatSummary summary;
    DocumentTotals totals;
};

/// Fails as its parts do.
ErrorOr<DocumentFigures> compute_document_figures(const CompanyRules& rules, const VatSummarySettings& settings,
                                                  std::span<const DocumentRowInput> rows,
                                                  const VatSummaryHead& summary_head,
                                                  const DocumentTotalsHead& totals_head, const TBPGRecord* term);

// Instalments

/// The instalments of a document, and what they were built from. A stored document fills it with its own date,
/// term, taxable with the stamp duty, VAT and instalments.
struct DueDateCache {
    DayNumber date;
    Text<8> term;
    AmountPair taxable; ///< with the stamp duty
    AmountPair vat;
    InstalmentTable table{};
};

/// Builds the table again when the date, the term or either amount (in the second currency) differs from those it
/// was built from; otherwise the table stays as it is, with any due date set by hand. No term empties it. Answers
/// whether it was built.
bool refresh_due_dates(const CompanyRules& rules, DueDateCache& cache, DayNumber date, const TBPGRecord* term,
                       const AmountPair& taxable, const AmountPair& vat);
