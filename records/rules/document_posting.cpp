/*
 * Turns a sales document and its VAT summary into accounting data: posting lines by VAT code and
 * account, the VAT entry built from them, the collection entry, and the bills for its instalments.
 * make_posting_lines gathers rows and charges, moves rounding leftovers onto the largest line of
 * each code, takes off the deductions and checks the result against the summary;
 * make_document_vat_entry then converts those lines to the account currency. The order of these
 * steps matters, because the summary's amounts are those before deductions. Collections and bills
 * do not use the lines: they start from the document, the payment term and the company's accounts.
 * Nothing is stored here, and results go back to the caller by value or through reference
 * parameters.
 */
#include "records/rules/document_posting.h"

#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/fiscal_documents.h"
#include "records/rules/instalments.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/archives/rules.h"
#include "resources/sales/document_posting.h"

namespace {

// The same ten as in the Text<10> that receives the formatted number, so the two have to change
// together.
constexpr std::size_t entry_number_width = 10;

// Index of the code's line whose amount is largest in size in the reference currency, or -1 when
// the code has no line with a non-zero amount there. The member pointer chooses between taxable
// and VAT. On a tie the earlier line wins: of 100, -250 and 250 the answer is the index of -250.
int find_largest_line(const PostingLines& lines, const VatCode& code, AccountCurrency reference,
                      AmountPair PostingLine::*amount) {
    int found = -1;
    Amount largest;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].vat_code != code)
            continue;
        // Sizes are compared without sign, so a large negative line can be chosen too.
        const Amount size = half_of(lines[n].*amount, reference).abs();
        if (!size.is_zero() && size > largest) {
            largest = size;
            found = static_cast<int>(n);
        }
    }
    return found;
}

// Adds to one line what the code's lines lack in one currency compared with the wanted amount.
// With a wanted VAT of 22,01 and 22,00 assigned, the largest line gets 0,01 more; when too much
// was assigned, the difference is negative and the line shrinks. The assigned amount is the
// caller's earlier sum and is not updated here, so a second call with the same figures would add
// the difference again.
void spread_difference(const CompanyRules& rules, PostingLines& lines, const AmountPair& wanted,
                       const AmountPair& assigned, const VatCode& code, AccountCurrency currency,
                       AccountCurrency reference, AmountPair PostingLine::*amount) {
    const int decimals = rules.decimals(currency);
    const Amount difference = rounded_difference(decimals, half_of(wanted, currency), half_of(assigned, currency));
    if (difference.is_zero())
        return;
    // The choice is made by the reference currency even when the other half is being corrected.
    // With no line found, the difference stays open and first_differing_code brings it to light.
    const int line = find_largest_line(lines, code, reference, amount);
    if (line < 0)
        return;
    Amount& target = half_of(lines[line].*amount, currency);
    target = rounded_sum(decimals, target, difference);
}

// Each half is worked out from its own taxable with its own currency's rounding, so the lire and
// the euro VAT need not be exact conversions of each other.
AmountPair vat_of(const CompanyRules& rules, const Percent& rate, const AmountPair& taxable) {
    return {calc_rounded_percent_c1(rules, rate, taxable.first), calc_rounded_percent_c2(rules, rate, taxable.second)};
}

/// The summary line of that code; none for a code the summary does not hold.
const VatSummaryLine* summary_line_of(const VatSummary& summary, const VatCode& code) {
    for (const VatSummaryLine& line : summary.lines)
        if (!line.code.is_blank() && line.code == code)
            return &line;
    return nullptr;
}

/// The lines of the rows and the charges subject to VAT, each with its VAT, and what they give each summary line.
void fill_revenue_lines(const CompanyRules& rules, const DBDFRecord& document, std::span<const DBRIRow> rows,
                        const PostingSources& sources, PostingLines& lines) {
    for (const DBRIRow& row : rows) {
        // A row left out here still counts in the summary, so its value turns up later as a
        // difference on the largest line of its code. If that code has no line at all,
        // make_posting_lines ends in a failure.
        if (row.vat_code.is_blank() || row.counter_account.is_blank() || !is_amount_pair_nonzero(row.fiscal_unit_value))
            continue;
        add_to_posting_line(rules, lines, row.vat_code, row.counter_account,
                            calc_pair_times_quantity(rules, row.fiscal_quantity, row.fiscal_unit_value));
    }
    const VatSummary& summary = sources.summary;
    // A negative index means that the summary has no line for charges, and then no charge is
    // posted. Otherwise all four kinds of charge share that line's VAT code.
    if (summary.charges_line >= 0) {
        const VatCode& code = summary.lines[summary.charges_line].code;
        const CompanyFixedData& fixed = sources.fixed;
        const std::pair<const AmountPair&, const Text<10>&> charges[] = {
            {document.packing_charges, fixed.packing_charges_account},
            {document.transport_charges, fixed.transport_charges_account},
            {document.collection_charges, fixed.collection_charges_account},
            {document.sundry_charges, fixed.other_charges_account},
        };
        for (const auto& [amount, account] : charges)
            if (is_amount_pair_nonzero(amount))
                add_to_posting_line(rules, lines, code, account, amount);
    }
    // VAT is worked out after all the amounts have been merged, so each line is rounded once.
    // Three rows of 0,10 at 22% give 0,07 on their sum of 0,30, where rounding row by row would
    // give 0,06. A code without a rate keeps a VAT of zero.
    for (PostingLine& line : lines)
        if (const std::optional<Percent> rate = sources.vat_rate(line.vat_code))
            line.vat = vat_of(rules, *rate, line.taxable);
}

/// What the lines of each summary line's code hold, in the summary's order.
std::array<VatSummaryLine, vat_summary_line_count>
assigned_amounts(const CompanyRules& rules, const VatSummary& summary, const PostingLines& lines) {
    // Copying the summary keeps its codes and positions, so the callers can compare assigned[n]
    // with summary.lines[n]; the amounts are cleared before summing.
    std::array<VatSummaryLine, vat_summary_line_count> assigned = summary.lines;
    for (VatSummaryLine& line : assigned)
        line.taxable = line.vat = {};
    for (const PostingLine& line : lines)
        for (VatSummaryLine& sum : assigned)
            if (!sum.code.is_blank() && sum.code == line.vat_code) {
                add_amount_pair(rules, line.taxable, sum.taxable);
                add_amount_pair(rules, line.vat, sum.vat);
                // A posting line counts once, in the first summary line with its code, even if the
                // code were there twice.
                break;
            }
    return assigned;
}

// The pointers lead into the document, which has to outlive the array.
const std::array<const Deduction*, 2> deductions_of(const DBDFRecord& document) {
    return {&document.first_deduction, &document.second_deduction};
}

/// A deduction counts as the document's totals count it: by its taxable and VAT together, so that an advance of VAT
/// alone comes off too.
bool deducts(const Deduction& deduction) {
    return is_amount_pair_nonzero(deduction.taxable) || is_amount_pair_nonzero(deduction.vat);
}

/// The first code whose lines do not give its summary line less its deductions; blank when all do.
VatCode first_differing_code(const CompanyRules& rules, const DBDFRecord& document, const PostingLines& lines,
                             const PostingSources& sources) {
    // The sums are taken afresh, since spreading and deductions have changed the lines since
    // make_posting_lines first measured them.
    const std::array<VatSummaryLine, vat_summary_line_count> assigned = assigned_amounts(rules, sources.summary, lines);
    for (int n = 0; n < vat_summary_line_count; ++n) {
        const VatSummaryLine& line = sources.summary.lines[n];
        if (line.code.is_blank())
            continue;
        // Works on copies, so the summary itself keeps its amounts before deductions. A summary
        // taxable of 1000 with a deduction of 200 requires lines that add up to 800.
        AmountPair taxable = line.taxable;
        AmountPair vat = line.vat;
        for (const Deduction* deduction : deductions_of(document))
            if (deducts(*deduction) && deduction->vat_code == line.code) {
                subtract_amount_pair(rules, deduction->taxable, taxable);
                subtract_amount_pair(rules, deduction->vat, vat);
            }
        // With only_vat the taxable differences were never spread, so comparing them here would
        // reject documents whose VAT agrees.
        const bool taxable_differs = !sources.only_vat && taxable != assigned[n].taxable;
        if (taxable_differs || vat != assigned[n].vat)
            return line.code;
    }
    // A deduction of a code that the summary does not hold has found no line to come off.
    for (const Deduction* deduction : deductions_of(document))
        if (deducts(*deduction) && !summary_line_of(sources.summary, deduction->vat_code))
            return deduction->vat_code;
    return {};
}

/// The amount of the line in the account currency: the foreign one's converted at the document's exchange value.
Amount in_account_currency(const CompanyRules& rules, const DBDFRecord& document, const AmountPair& amount,
                           const EntryAmounts& amounts) {
    const Amount& own = half_of(amount, amounts.currency);
    if (document.currency.is_blank())
        return own;
    const Amount& rate = half_of(document.exchange_value, amounts.currency);
    return convert_by_exchange_rate(rules, rate, own, amounts.currency, amounts.whole_lire);
}

// A template because the VAT entry and the EU entry have separate record types with the same head
// fields. What belongs to one of them alone, such as the EU currency, is set by
// make_document_vat_entry.
template <class Head>
void fill_document_head(const CompanyRules& rules, const DBDFRecord& document, const EntryAmounts& amounts,
                        EntryType type, Head& head) {
    head.type = type;
    head.flags = amounts.previous_year ? EntryFlags::PreviousYear : EntryFlags::None;
    head.date = document.date;
    head.causal = document.accounting_causal;
    head.document_number = entry_document_number(document);
    head.document_date = document.date;
    head.payment_term = document.payment_term;
    head.party = Text<10>(document.customer.view());
    head.traceability = document.traceability;
    head.open_item = document.open_item_reference;
    head.agent = document.agent;
    // The loop runs over the entry's instalments and reads the document's at the same index, so
    // the document must have at least as many. Their amounts are converted, like those of the
    // rows.
    for (std::size_t n = 0; n < head.instalments.size(); ++n)
        head.instalments[n] = {
            document.instalments[n].due,
            convert_document_value(rules, document, document.instalments[n].amount, Precision::Amounts)};
    head.variation_note = static_cast<YesNo>(document.journal_value.get());
    head.payment_state = PaymentState::Normal;
}

} // namespace

// A document in a foreign currency needs a rate in the account currency before its lines are
// converted: in euro, convert_by_exchange_rate divides by it. A document without a currency lacks
// nothing, as in_account_currency takes its amounts as they stand.
bool lacks_exchange_value(const DBDFRecord& document, AccountCurrency currency) {
    return !document.currency.is_blank() && half_of(document.exchange_value, currency).is_zero();
}

// The VAT entry, the collection entry and the bill all take their number from here, so they show
// the same text for the same document.
Text<10> entry_document_number(const DBDFRecord& document) {
    return Text<10>(format_doc_number(entry_number_width, document.number.get(), document.suffix));
}

// Code and account together identify a line: the same account under two codes gives two lines, in
// the order they first appear. Only the taxable grows; the VAT is left to the caller, and a new
// line starts with none.
void add_to_posting_line(const CompanyRules& rules, PostingLines& lines, const VatCode& code, const Text<10>& account,
                         const AmountPair& amount) {
    for (PostingLine& line : lines)
        if (line.vat_code == code && line.account == account) {
            add_amount_pair(rules, amount, line.taxable);
            return;
        }
    lines.push_back({code, account, amount, {}});
}

int find_largest_taxable_line(const PostingLines& lines, const VatCode& code, AccountCurrency reference) {
    return find_largest_line(lines, code, reference, &PostingLine::taxable);
}

int find_largest_vat_line(const PostingLines& lines, const VatCode& code, AccountCurrency reference) {
    return find_largest_line(lines, code, reference, &PostingLine::vat);
}

// Picks the line by its VAT, which may be another one than spread_taxable_difference picks by
// taxable: lines under one code have the same rate, but rounding and earlier corrections can
// change which is largest.
void spread_vat_difference(const CompanyRules& rules, PostingLines& lines, const VatSummaryLine& summary,
                           const VatSummaryLine& assigned, AccountCurrency currency, AccountCurrency reference) {
    spread_difference(rules, lines, summary.vat, assigned.vat, summary.code, currency, reference, &PostingLine::vat);
}

void spread_taxable_difference(const CompanyRules& rules, PostingLines& lines, const VatSummaryLine& summary,
                               const VatSummaryLine& assigned, AccountCurrency currency, AccountCurrency reference) {
    spread_difference(rules, lines, summary.taxable, assigned.taxable, summary.code, currency, reference,
                      &PostingLine::taxable);
}

// The rate is foreign units for one euro, but lire for one foreign unit, hence a division in one
// case and a product in the other. At 1,10 an amount of 110 is 100 euro; at 1800 an amount of 100
// is 180000 lire. For euro the rate must not be zero, and whole_lire has no effect.
Amount convert_by_exchange_rate(const CompanyRules& rules, const Amount& rate, const Amount& amount,
                                AccountCurrency currency, bool whole_lire) {
    if (currency == AccountCurrency::Euro)
        return rounded_quotient(rules.second.amounts, amount, rate);
    Amount converted = rounded_product(rules.first.amounts, amount, rate);
    if (whole_lire)
        make_amount_whole(converted);
    return converted;
}

PostingLinesOutcome make_posting_lines(const CompanyRules& rules, const DBDFRecord& document,
                                       std::span<const DBRIRow> rows, const PostingSources& sources) {
    PostingLinesOutcome outcome;
    PostingLines& lines = outcome.lines;
    fill_revenue_lines(rules, document, rows, sources, lines);

    // What the rounding of each line's VAT, the global discount and the rows without account leave over goes on the
    // largest line of the code.
    const std::array<VatSummaryLine, vat_summary_line_count> assigned = assigned_amounts(rules, sources.summary, lines);
    // The sums measured above stay valid through the loop, because each pass corrects lines of its
    // own code and each call corrects one currency and one amount.
    for (int n = 0; n < vat_summary_line_count; ++n) {
        const VatSummaryLine& line = sources.summary.lines[n];
        if (line.code.is_blank())
            continue;
        for (const AccountCurrency currency : {AccountCurrency::Lire, AccountCurrency::Euro})
            spread_vat_difference(rules, lines, line, assigned[n], currency, sources.reference);
        if (!sources.only_vat)
            for (const AccountCurrency currency : {AccountCurrency::Lire, AccountCurrency::Euro})
                spread_taxable_difference(rules, lines, line, assigned[n], currency, sources.reference);
    }

    // Deductions come off after the spreading. Had they come off before the lines were measured,
    // the spreading would have seen them as missing amounts and put them back.
    for (const Deduction* deduction : deductions_of(document)) {
        if (!deducts(*deduction))
            continue;
        // Taxable and VAT come off the same line, chosen by taxable alone, so that line can turn
        // negative: with lines of 600 and 400, a deduction of 700 leaves -100 and 400, and the sum
        // of 300 still agrees.
        const int line = find_largest_taxable_line(lines, deduction->vat_code, sources.reference);
        if (line < 0)
            continue;
        subtract_amount_pair(rules, deduction->taxable, lines[line].taxable);
        subtract_amount_pair(rules, deduction->vat, lines[line].vat);
    }

    outcome.differing_code = first_differing_code(rules, document, lines, sources);
    // The lines go back together with the failure and the code, in the state they had reached but
    // without the stamp duty, so the caller has to look at the failure before using them.
    if (!outcome.differing_code.is_blank()) {
        outcome.failure = msg::posting_vat_code_differs;
        return outcome;
    }

    // The stamp duty lies outside the summary: its line is added once the others agree with it.
    if (is_amount_pair_nonzero(document.stamp_duty)) {
        const VatCode& code = sources.fixed.excluded_vat_code;
        add_to_posting_line(rules, lines, code, sources.fixed.stamp_charges_account, document.stamp_duty);
        // Adds the VAT of the duty alone instead of working out the line's VAT again: the duty may
        // have joined an existing line, whose VAT already includes corrections and deductions.
        if (const std::optional<Percent> rate = sources.vat_rate(code))
            for (PostingLine& line : lines)
                if (line.vat_code == code && line.account == sources.fixed.stamp_charges_account)
                    add_amount_pair(rules, vat_of(rules, *rate, document.stamp_duty), line.vat);
    }
    return outcome;
}

// Fills either the EU entry or the VAT entry, as the document says, with one row for each posting
// line. The lines should come from a make_posting_lines that succeeded, with the same only_vat.
DocumentVatEntry make_document_vat_entry(const CompanyRules& rules, const DBDFRecord& document,
                                         const PostingLines& lines, const EntryAmounts& amounts, bool only_vat) {
    DocumentVatEntry entry;
    entry.is_eu = document.is_intra_eu.get() == YesNo::Yes;
    const int decimals = rules.decimals(amounts.currency);
    // The totals add up the amounts already converted and rounded for the rows, so they agree with
    // the rows exactly; converting the document's own total could differ by a rounding.
    const auto add = [&](const Amount& taxable, const Amount& vat) {
        entry.taxable = rounded_sum(decimals, entry.taxable, taxable);
        entry.vat_total = rounded_sum(decimals, entry.vat_total, vat);
    };
    if (entry.is_eu) {
        fill_document_head(rules, document, amounts, EntryType::EuDocument, entry.eu.record);
        entry.eu.record.currency = document.currency;
    } else {
        fill_document_head(rules, document, amounts, EntryType::VatDocument, entry.vat.record);
    }
    for (const PostingLine& line : lines) {
        const Amount taxable = only_vat ? Amount() : in_account_currency(rules, document, line.taxable, amounts);
        const Amount vat = in_account_currency(rules, document, line.vat, amounts);
        if (entry.is_eu) {
            EuEntryRow& row = entry.eu.rows.emplace_back();
            row.counter_account = line.account;
            // The EU row also keeps the taxable as the document has it, before conversion, beside
            // the converted one.
            row.currency_taxable = only_vat ? Amount() : half_of(line.taxable, amounts.currency);
            row.taxable = taxable;
            row.vat_code = line.vat_code;
            row.vat = vat;
        } else {
            VatEntryRow& row = entry.vat.rows.emplace_back();
            row.counter_account = line.account;
            row.taxable = taxable;
            row.vat_code = line.vat_code;
            row.vat = vat;
        }
        add(taxable, vat);
    }
    entry.total = rounded_sum(decimals, entry.taxable, entry.vat_total);
    return entry;
}

// Decides whether a document gets a collection entry, and with which causal and account. Bills are
// tried first; a payment kind that is not a bill falls through to the cash test. A credit note
// never gets a plan, nor does a bill kind when transfers_to_bills is off.
std::optional<CollectionPlan> collection_plan(DocumentKind kind, const CollectionOptions& options,
                                              const TBPGRecord& term, const CompanyFixedData& fixed,
                                              const Text<10>& company_bank_account) {
    if (kind == DocumentKind::CreditNote)
        return std::nullopt;
    if (options.transfers_to_bills)
        switch (term.kind.get()) {
            case PaymentKind::BankReceipt:
                return CollectionPlan{fixed.bills_transfer_causal, fixed.bank_receipts_account};
            case PaymentKind::Draft:
            case PaymentKind::PromissoryNote: return CollectionPlan{fixed.bills_transfer_causal, fixed.drafts_account};
            case PaymentKind::DirectDebit:
                return CollectionPlan{fixed.direct_debit_transfer_causal, fixed.direct_debits_account};
            default: break;
        }
    if (options.closes_cash && term.kind.get() == PaymentKind::Cash) {
        CollectionPlan plan{fixed.cash_collection_causal, fixed.cash_account};
        // The bank account takes the place of the cash account only if the option asks for it and
        // the account is filled in; the causal stays that of cash.
        if (options.uses_bank_account && !company_bank_account.is_blank())
            plan.account = company_bank_account;
        return plan;
    }
    return std::nullopt;
}

// One row moves the amount from the customer, on the credit side, to the plan's account, on the
// debit side, so the entry balances by itself. The amount is written as received, so the caller
// passes it already in the account currency.
StoredEntry make_collection_entry(const DBDFRecord& document, const CollectionPlan& plan, const Amount& amount,
                                  bool previous_year) {
    StoredEntry entry;
    DBPNRecord& head = entry.record;
    head.type = EntryType::General;
    head.flags = previous_year ? EntryFlags::PreviousYear : EntryFlags::None;
    head.date = document.date;
    head.causal = plan.causal;
    head.document_number = entry_document_number(document);
    head.document_date = document.date;
    head.traceability = document.traceability;
    head.payment_state = PaymentState::Normal;
    DBRNRow& row = entry.rows.emplace_back();
    row.debit = plan.account;
    row.credit = Text<10>(document.customer.view());
    row.debit_amount = amount;
    row.credit_amount = amount;
    // Refers to the document's open item by year and number; it reads the number from the head,
    // which must be filled before.
    row.open_item = open_item_reference(two_digit_year(document.date), head.document_number);
    return entry;
}

// The kinds that give a bill are the four that collection_plan transfers to bills; the others give
// none, and the caller has to test for that.
std::optional<BillKind> bill_kind_of(PaymentKind kind) {
    switch (kind) {
        case PaymentKind::BankReceipt: return BillKind::BankReceipt;
        case PaymentKind::Draft: return BillKind::Draft;
        case PaymentKind::PromissoryNote: return BillKind::PromissoryNote;
        case PaymentKind::DirectDebit: return BillKind::DirectDebit;
        default: return std::nullopt;
    }
}

// The instalments that the bills are made from, in the document's own currency; make_document_bill
// converts them. Preset due dates are taken from the document with their amounts, and
// split_payment then changes nothing.
std::vector<InstalmentEntry> bill_instalments(const CompanyRules& rules, const DBDFRecord& document,
                                              const TBPGRecord& term, bool split_payment) {
    std::vector<InstalmentEntry> instalments;
    if (due_date_source_of(term) == DueDateSource::Preset) {
        for (const DocumentInstalment& instalment : document.instalments) {
            // The first instalment without a date ends the list, so any after it are ignored.
            if (!instalment.due.is_set())
                break;
            instalments.push_back({instalment.due, instalment.amount});
        }
        return instalments;
    }
    // The stamp duty is the customer's to pay with the instalments, as the document's own due dates have it.
    AmountPair taxable = document.taxable;
    add_amount_pair(rules, document.stamp_duty, taxable);
    // With split payment the customer does not pay the VAT to the seller. A taxable of 1000 with a
    // duty of 2 and a VAT of 220 is divided as 1002, not as 1222.
    const AmountPair vat = split_payment ? AmountPair{} : AmountPair(document.vat);
    return compute_instalments(rules, document.date, taxable, vat, term);
}

// Makes a bill for one instalment, with the document in the first invoice slot and the others left
// blank. Those blank slots are what can_join_bill looks for when another document falls due on the
// same terms.
DBEFRecord make_document_bill(const CompanyRules& rules, const DBDFRecord& document, BillKind kind,
                              const InstalmentEntry& instalment) {
    const auto converted = [&](const AmountPair& value) {
        return convert_document_value(rules, document, value, Precision::Amounts);
    };
    DBEFRecord bill{};
    bill.due_date = instalment.due;
    BillInvoice& first = bill.invoices[0];
    first.number = entry_document_number(document);
    first.date = document.date;
    first.total = converted(document.total);
    first.instalment = converted(instalment.amount);
    bill.customer = document.customer;
    bill.bank = document.customer_bank;
    bill.company_bank = document.company_bank;
    bill.kind = kind;
    // The bill's amount starts as its single instalment, not the document's total; join_bill then
    // keeps it equal to the sum of the instalments it holds.
    bill.amount = first.instalment;
    bill.traceability = document.traceability;
    return bill;
}

// Two bills can become one when due date, customer, both banks and kind agree, the stored one is
// still in its initial state, and it has a free invoice slot. A blank number marks a free slot.
bool can_join_bill(const DBEFRecord& stored, const DBEFRecord& made) {
    if (stored.due_date != made.due_date || stored.customer != made.customer || stored.bank != made.bank ||
        stored.company_bank != made.company_bank || stored.kind.get() != made.kind.get() ||
        stored.state.get() != BillState{})
        return false;
    for (const BillInvoice& invoice : stored.invoices)
        if (invoice.number.is_blank())
            return true;
    return false;
}

// Takes the first invoice of the new bill and adds that bill's amount: a stored 100 joined by 50
// becomes 150 with one slot fewer. Ask can_join_bill first, since the terms are not compared here
// and a full bill is left unchanged without notice.
void join_bill(const CompanyRules& rules, const DBEFRecord& made, DBEFRecord& stored) {
    for (BillInvoice& invoice : stored.invoices)
        if (invoice.number.is_blank()) {
            invoice = made.invoices[0];
            add_amount_pair(rules, made.amount, stored.amount);
            return;
        }
}
