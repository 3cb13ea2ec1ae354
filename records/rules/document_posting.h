// What a definitive fiscal document gives the books, worked out from the document and its figures alone: the lines
// of its VAT entry by VAT code and revenue account, the VAT entry and the entry that collects its total, and the bills
// of its instalments. Nothing is read or written here.
#pragma once

#include "records/ledger/dbef.h"
#include "records/rules/document_totals.h"
#include "records/rules/journal_rows.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbpg.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

/// One row of a document's VAT entry: what a VAT code and a revenue account add up to.
struct PostingLine {
    VatCode vat_code;
    Text<10> account;
    AmountPair taxable;
    AmountPair vat; ///< zero until computed

    friend bool operator==(const PostingLine&, const PostingLine&) = default;
};

/// In the order the lines were first met.
using PostingLines = std::vector<PostingLine>;

/// Adds the amount to the line of that VAT code and account, or appends a line with it and no VAT.
void add_to_posting_line(const CompanyRules& rules, PostingLines& lines, const VatCode& code, const Text<10>& account,
                         const AmountPair& amount);

/// The line of that VAT code whose taxable (or VAT) in the reference currency is the largest by its absolute value,
/// and not zero: the first of equal ones. Its place from 0, or -1 when none.
int find_largest_taxable_line(const PostingLines& lines, const VatCode& code, AccountCurrency reference);
int find_largest_vat_line(const PostingLines& lines, const VatCode& code, AccountCurrency reference);

/// What the summary line holds beyond what was given to the lines of its code, in one currency, goes to the line of
/// the largest VAT (taxable) of the code; nothing changes when nothing differs or no line is found.
void spread_vat_difference(const CompanyRules& rules, PostingLines& lines, const VatSummaryLine& summary,
                           const VatSummaryLine& assigned, AccountCurrency currency, AccountCurrency reference);
void spread_taxable_difference(const CompanyRules& rules, PostingLines& lines, const VatSummaryLine& summary,
                               const VatSummaryLine& assigned, AccountCurrency currency, AccountCurrency reference);

/// A document's amount in the account currency: in lire times the rate (to whole lire when `whole_lire`), in euro
/// divided by it, at that currency's amount decimals.
Amount convert_by_exchange_rate(const CompanyRules& rules, const Amount& rate, const Amount& amount,
                                AccountCurrency currency, bool whole_lire);

/// What the lines of a document are made from beside the document itself.
struct PostingSources {
    const VatSummary& summary;
    const CompanyFixedData& fixed; ///< the charges' accounts and the stamp duty's VAT code
    /// The rate of a VAT code; none when the table does not hold it.
    std::function<std::optional<Percent>(const VatCode&)> vat_rate;
    bool only_vat = false; ///< its warehouse causal charges the VAT alone
    AccountCurrency reference = AccountCurrency::Euro;
};

/// The lines, or the first VAT code whose lines cannot be made to give the summary's amounts less the deductions.
struct PostingLinesOutcome {
    PostingLines lines;
    ErrorCode failure = ok; ///< msg::posting_vat_code_differs
    VatCode differing_code;
};

/// The rows' revenue and the charges by VAT code and account, each line's VAT at its rate, the differences from the
/// summary on the largest line of each code, the deductions taken off the largest line of their code, and the stamp
/// duty on a line of its own code, outside every sum of the summary.
PostingLinesOutcome make_posting_lines(const CompanyRules& rules, const DBDFRecord& document,
                                       std::span<const DBRIRow> rows, const PostingSources& sources);

/// A document in a foreign currency whose exchange value in the account currency is zero: its amounts would turn
/// into nothing there, so it is neither posted nor billed.
bool lacks_exchange_value(const DBDFRecord& document, AccountCurrency currency);

/// The document's number as its entries, bills and open item name it: the number, or number "/" suffix.
Text<10> entry_document_number(const DBDFRecord& document);

/// How the entries take the lines' amounts.
struct EntryAmounts {
    AccountCurrency currency = AccountCurrency::Euro; ///< the account currency of the year posted to
    bool whole_lire = false;                          ///< amounts converted into lire lose their decimals
    bool previous_year = false;                       ///< posted to the previous fiscal year
};

/// The VAT entry of a document, in the layout of its type, and what it adds up to.
struct DocumentVatEntry {
    bool is_eu = false;
    TypedVatEntry vat;
    TypedEuEntry eu;
    Amount taxable; ///< of its rows, in the account currency
    Amount vat_total;
    Amount total;
};

/// A VAT entry for a document, an EU entry for an intra-EU one: the head from the document, with its instalments, and
/// a row for each line with its taxable (none when only the VAT is charged) and VAT, all in the account currency,
/// converted from a foreign one.
DocumentVatEntry make_document_vat_entry(const CompanyRules& rules, const DBDFRecord& document,
                                         const PostingLines& lines, const EntryAmounts& amounts, bool only_vat);

/// The company's options that decide the collection entry.
struct CollectionOptions {
    bool transfers_to_bills = false; ///< "Giroconto a portafoglio effetti"
    bool closes_cash = false;        ///< "Chiusura automatica fatture contanti"
    bool uses_bank_account = false;  ///< "Usa sott./Banca"
};

/// The causal and the account that receive what the customer owes.
struct CollectionPlan {
    Text<4> causal;
    Text<10> account;
};

/// Bank receipts, bills of exchange, promissory notes and direct debits go to their transfer account when the company
/// transfers them to the portfolio; cash to the cash account, or the company bank's account when it is to be used, when
/// the company closes cash invoices. None for a credit note and for any other term.
std::optional<CollectionPlan> collection_plan(DocumentKind kind, const CollectionOptions& options,
                                              const TBPGRecord& term, const CompanyFixedData& fixed,
                                              const Text<10>& company_bank_account);

/// The general entry that moves `amount` from the customer to the plan's account, against the document's open item.
StoredEntry make_collection_entry(const DBDFRecord& document, const CollectionPlan& plan, const Amount& amount,
                                  bool previous_year);

// Bills

/// The bill kind of a term collected by bank; none for any other.
std::optional<BillKind> bill_kind_of(PaymentKind kind);

/// The instalments that become bills: the document's own when the term lists them, else those of the term over the
/// taxable with the stamp duty and the VAT, which split payment leaves out; in the document's currency.
std::vector<InstalmentEntry> bill_instalments(const CompanyRules& rules, const DBDFRecord& document,
                                              const TBPGRecord& term, bool split_payment);

/// A new bill of the instalment: its due date and amount, the document as its first reference, its customer, banks,
/// kind and traceability; the amounts in the account currencies.
DBEFRecord make_document_bill(const CompanyRules& rules, const DBDFRecord& document, BillKind kind,
                              const InstalmentEntry& instalment);

/// Whether the new bill may join the stored one: same due date, customer, banks and kind, the stored one in no state
/// yet, and a reference of its thirty free.
bool can_join_bill(const DBEFRecord& stored, const DBEFRecord& made);

/// The new bill's document in the stored bill's first free reference, its amount added; a bill that can_join_bill
/// refuses is left as it is.
void join_bill(const CompanyRules& rules, const DBEFRecord& made, DBEFRecord& stored);
