/*
 * Turns delivery notes into invoices in steps that a caller runs in order. Each note becomes an
 * entry, and the entries are grouped by a text key into lists of indices, one list for an invoice.
 * The head starts as a copy of the first note, later notes add their charges to it, and text rows
 * name the notes and lots among the article rows. Completing the invoice comes last, because the
 * figures are computed from the finished head and rows.
 */
#include "records/rules/deferred_invoices.h"

#include "framework/runtime/dates.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/document_records.h"
#include "records/rules/instalments.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

/// The rows of every kind print a reference row: orders, delivery notes, invoices and lists.
constexpr std::int32_t printed_everywhere = 15;

const Text<16> reference_row_code(std::string(16, '#'));

/// The fields that must agree for two notes to share an invoice, as one text: a key for the hash table.
std::string grouping_key(const DeferredInvoiceEntry& entry) {
    // Notes share an invoice exactly when these texts are equal, so a new grouping condition
    // belongs in this key.
    std::string key;
    key.reserve(64);
    // The separator after each part keeps the end of one field from being read as the start of the
    // next.
    for (const std::string_view part : {entry.customer.view(), entry.global_discount.view(), entry.agent.view(),
                                        entry.payment_term.view(), entry.currency.view()})
        key.append(part).push_back('\x1f');
    key.push_back(entry.intra_eu == YesNo::Yes ? 'Y' : 'N');
    // For other payment kinds two notes may differ in bank or charges and still go together.
    if (groups_by_bank(entry.payment_kind)) {
        key.append(entry.customer_bank.view());
        key.push_back(entry.charges_expenses == YesNo::Yes ? 'Y' : 'N');
    }
    return key;
}

bool may_be_grouped(const DeferredInvoiceEntry& entry) {
    return entry.groups == YesNo::Yes && !entry.gift && !entry.deducts;
}

// A deduction counts when it names a document or when either currency's taxable is not zero, so an
// amount without a document is enough.
bool deducts_advances(const DBDFRecord& note) {
    const auto deducts = [](const Deduction& deduction) {
        return deduction.document.get() != 0 || !deduction.taxable.first.is_zero() ||
               !deduction.taxable.second.is_zero();
    };
    return deducts(note.first_deduction) || deducts(note.second_deduction);
}

std::string short_date(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    char text[16];
    // The remainders hold each part to two digits, which keeps the text within the buffer: the
    // year 2025 prints as 25.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.day % 100, date.month % 100, date.year % 100);
    return text;
}

} // namespace

bool groups_by_bank(PaymentKind kind) {
    return kind == PaymentKind::BankReceipt || kind == PaymentKind::Draft || kind == PaymentKind::DirectDebit;
}

// The invoice number keeps its default of 0, which group_delivery_notes reads as not yet invoiced.
DeferredInvoiceEntry deferred_invoice_entry(const DBDFRecord& note, PaymentKind payment_kind, bool gift) {
    return {.note = static_cast<std::uint32_t>(note.head.number.get()),
            .customer = note.customer,
            .groups = note.groups_delivery_notes.get(),
            .charges_expenses = note.charges_expenses.get(),
            .payment_term = note.payment_term,
            .payment_kind = payment_kind,
            .customer_bank = note.customer_bank,
            .global_discount = note.global_discount,
            .agent = note.agent,
            .currency = note.currency,
            .intra_eu = note.is_intra_eu.get(),
            .deducts = deducts_advances(note),
            .gift = gift,
            .changed_on = note.head.changed_on,
            .changed_at = note.head.changed_at.get()};
}

// One pass keeps the order of the entries. If entries 0 and 2 have the same key and entry 1
// another, the result is {0, 2} and {1}.
std::vector<std::vector<std::size_t>> group_delivery_notes(std::span<const DeferredInvoiceEntry> entries) {
    std::vector<std::vector<std::size_t>> invoices;
    // Maps a key to a place in the list of invoices. A place stays valid while the list grows,
    // where a pointer to an element would not.
    std::unordered_map<std::string, std::size_t> open_invoices;
    open_invoices.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DeferredInvoiceEntry& entry = entries[i];
        if (entry.invoice_number != 0)
            continue;
        if (!may_be_grouped(entry)) {
            // The key is not recorded, so no later note can join this invoice.
            invoices.push_back({i});
            continue;
        }
        // The size is taken before the new list is appended, so it is the index that list will
        // have. When the key is already there, the stored index stands and the size is ignored.
        const auto [found, added] = open_invoices.try_emplace(grouping_key(entry), invoices.size());
        if (added)
            invoices.emplace_back();
        invoices[found->second].push_back(i);
    }
    return invoices;
}

DBRIRow note_reference_row(const NoteReferenceTexts& texts, const DBDFRecord& note) {
    DBRIRow row{};
    row.article = reference_row_code;
    row.print_mask = printed_everywhere;
    std::string text(texts.number);
    // The padding is removed so that the date text follows the number directly.
    text += without_padding(format_doc_number(12, note.number.get(), note.suffix));
    text += texts.date;
    text += short_date(note.date);
    row.description = Text<40>(std::string_view(text).substr(0, std::min<std::size_t>(text.size(), 40)));
    return row;
}

// Takes the print mask of the article row, so the lot prints wherever its article does.
DBRIRow lot_number_row(const DBRIRow& article_row, const Text<30>& identifier) {
    DBRIRow row{};
    row.article = Text<16>("#");
    row.print_mask = article_row.print_mask;
    row.description = Text<40>("S/N " + std::string(identifier.trimmed()));
    return row;
}

DBDFRecord start_deferred_invoice(const DBDFRecord& first_note, const DeferredInvoiceStart& start) {
    // Everything not reset below comes from the first note, its charges and deposit included. A
    // field added to the record is inherited too unless it is cleared here.
    DBDFRecord invoice = first_note;
    // A new record: the database gives the internal number and the stamps, and the note's notes stay its own.
    invoice.head = {};
    // Without a type, the note's own type, kind and suffix stand.
    if (start.type) {
        invoice.type = start.type->code;
        invoice.kind = start.type->kind;
        invoice.suffix = start.type->suffix;
        if (invoice.accounting_causal.is_blank())
            invoice.accounting_causal = start.type->accounting_causal;
    }
    invoice.number = start.number;
    invoice.date = start.date;
    // The flags replace those of the note instead of being added to them.
    // complete_deferred_invoice later reads PreviousYear from here to choose the currency.
    DocumentFlags flags = DocumentFlags::Definitive | DocumentFlags::Deferred;
    if (start.previous_year)
        flags = flags | DocumentFlags::PreviousYear;
    invoice.flags = flags;
    invoice.invoice_number = 0;
    invoice.invoice_suffix = Text<2>();
    invoice.sending_number = 0;
    // The figures come again from the rows of every note.
    invoice.taxable = {};
    invoice.vat = {};
    invoice.total = {};
    invoice.instalments = {};
    invoice.first_vat_taxable = {};
    invoice.first_vat_code = Text<4>();
    invoice.first_vat = {};
    return invoice;
}

// Meant for the second note onwards: the head already holds the first note's amounts, which would
// otherwise count twice.
void add_note_charges(const CompanyRules& rules, const DBDFRecord& note, DBDFRecord& invoice) {
    add_amount_pair(rules, note.packing_charges, invoice.packing_charges);
    add_amount_pair(rules, note.transport_charges, invoice.transport_charges);
    add_amount_pair(rules, note.collection_charges, invoice.collection_charges);
    add_amount_pair(rules, note.sundry_charges, invoice.sundry_charges);
    add_amount_pair(rules, note.deposit, invoice.deposit);
    add_amount_pair(rules, note.cash_on_delivery, invoice.cash_on_delivery);
}

ErrorCode complete_deferred_invoice(const CompanyRules& rules, const DeferredInvoiceFigures& figures,
                                    DeferredInvoice& invoice) {
    // Works on a copy, so that the early return on an error leaves both head and rows untouched.
    DBDFRecord head = invoice.head;
    AmountPair collection;
    if (figures.term)
        if (const std::optional<AmountPair> computed = calc_collection_charges(
                rules, figures.term->kind.get(), figures.term->instalment_count.get(), head.charges_expenses.get()))
            collection = *computed;
    // Replaces the sum that the notes brought. It is zero without a term or when the term gives no
    // charges, and it is set before the figures because their computation receives this head.
    head.collection_charges = collection;

    const FiscalYear year =
        has(head.flags.get(), DocumentFlags::PreviousYear) ? FiscalYear::Previous : FiscalYear::Current;
    const ErrorOr<DocumentFigures> computed =
        compute_stored_document_figures(rules, figures.settings, head, invoice.rows, figures.term, figures.only_vat,
                                        rules.currency_of(year), figures.units);
    if (computed.failed())
        return computed.error();
    const DocumentTotals& totals = computed.value().totals;
    DueDateCache due_dates{};
    (void)refresh_due_dates(rules, due_dates, head.date, figures.term, totals.instalment_taxable(rules), totals.vat);
    // Without instalments the whole total falls due on the invoice's day.
    if (std::ranges::all_of(due_dates.table, [](const InstalmentEntry& entry) { return !entry.due.is_set(); }))
        due_dates.table[0] = {.due = head.date, .amount = totals.total};
    store_document_figures(computed.value(), due_dates, head);
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (std::size_t i = 0; i < invoice.rows.size() && i < computed.value().rows.size(); ++i)
        store_row_figures(computed.value().rows[i], invoice.rows[i]);
    invoice.head = head;
    return ok;
}
