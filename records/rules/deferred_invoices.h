// The deferred invoices of a month: which delivery notes go into one invoice, and the invoice that they make, with
// a reference row before each note's rows, the notes' charges, deposit and cash on delivery added, and the totals and
// instalments worked out as the document window works them out. Nothing here reads or shows anything.
#pragma once

#include "records/rules/company_rules.h"
#include "records/rules/document_totals.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

/// A delivery note admitted to the run, with what decides whom it is invoiced with.
struct DeferredInvoiceEntry {
    std::uint32_t note = 0; ///< the note's record id, its internal number
    Text<6> customer;
    YesNo groups = YesNo::No;           ///< the note's "Raggr. DdT"
    YesNo charges_expenses = YesNo::No; ///< the note's "Add. Spese"
    Text<8> payment_term;
    PaymentKind payment_kind{}; ///< of the term; none when the term cannot be read
    Text<6> customer_bank;
    Text<12> global_discount;
    Text<4> agent;
    Text<2> currency;
    YesNo intra_eu = YesNo::No;
    bool deducts = false; ///< it deducts earlier invoices of advances
    bool gift = false;    ///< its warehouse causal unloads gifts: it is invoiced alone
    /// When the note was last changed, as the run read it: a note changed after its preview is not invoiced.
    DayNumber changed_on;
    std::uint32_t changed_at = 0;
    /// Of the note and its rows as the preview printed them; 0 until printed.
    std::uint64_t printed_digest = 0;
    std::int32_t invoice_number = 0; ///< of the invoice that took it; 0 while none has
    Text<2> invoice_suffix;
};

/// The entry of a note, with the kind of its term and whether its causal unloads gifts.
DeferredInvoiceEntry deferred_invoice_entry(const DBDFRecord& note, PaymentKind payment_kind, bool gift);

/// Whether a term of that kind makes the customer's bank and the charges part of what groups notes: bank receipts,
/// drafts and direct debits are collected through the bank.
bool groups_by_bank(PaymentKind kind);

/// The notes that go into each invoice, by their place among the entries, in the order of each invoice's first note.
/// A note that asks to be grouped goes with the earlier ones of the same customer, global discount, agent, payment
/// term, currency and intra-EU flag, and for a term collected through the bank the same customer's bank and charges;
/// a gift, a note that deducts advances or one that does not ask to be grouped makes an invoice alone. Entries that an
/// invoice has already taken are left out.
std::vector<std::vector<std::size_t>> group_delivery_notes(std::span<const DeferredInvoiceEntry> entries);

/// The texts of the reference row: "DdT nr. " and " del ", blanks included.
struct NoteReferenceTexts {
    std::string_view number; ///< HRAG
    std::string_view date;   ///< MRAG
};

/// The text row that names a note before its rows: "DdT nr. 12/A del 03/03/25", cut to the description.
DBRIRow note_reference_row(const NoteReferenceTexts& texts, const DBDFRecord& note);

/// The description row of a serial or lot number under an article row: "S/N " and the lot's identifier.
DBRIRow lot_number_row(const DBRIRow& article_row, const Text<30>& identifier);

/// An invoice and its rows, built apart from any window.
struct DeferredInvoice {
    DBDFRecord head{};
    std::vector<DBRIRow> rows;
};

/// What the invoice takes from its type and its run.
struct DeferredInvoiceStart {
    const TBTDRecord* type = nullptr;
    std::int32_t number = 0;
    DayNumber date;
    bool previous_year = false; ///< the run works on the previous fiscal year
};

/// The head of an invoice made from its first note: the note's head with the type, kind, number, suffix, date and, when
/// the note has none, the type's accounting causal; definitive and deferred; new, without the note's own notes, its
/// invoice reference and its figures, which the rows give again.
DBDFRecord start_deferred_invoice(const DBDFRecord& first_note, const DeferredInvoiceStart& start);

/// Adds a later note's charges, deposit and cash on delivery to the invoice's.
void add_note_charges(const CompanyRules& rules, const DBDFRecord& note, DBDFRecord& invoice);

/// What the invoice's figures need beyond its head and rows.
struct DeferredInvoiceFigures {
    const TBPGRecord* term = nullptr; ///< the invoice's payment term; none when it cannot be read
    VatSummarySettings settings;
    bool only_vat = false;               ///< its warehouse causal charges VAT alone
    std::span<const ArticleUnits> units; ///< of each row's article, in the order of the rows
};

/// The collection charges of the term, then the totals, stamp duty and instalments as a save of the document window
/// stores them. Fails as compute_document_figures does; the invoice is then left as it was.
ErrorCode complete_deferred_invoice(const CompanyRules& rules, const DeferredInvoiceFigures& figures,
                                    DeferredInvoice& invoice);
