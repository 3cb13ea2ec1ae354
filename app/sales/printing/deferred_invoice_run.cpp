// The deferred invoices of the month's delivery notes: the notes chosen, grouped into invoices that are printed with
// the numbers they will get, and once the print is confirmed stored one by one, each with its notes' marks and
// movements, its entries and its bills in one transaction.
#include "app/archives/business_tables.h"
#include "app/print/print_state.h"
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/printing/batch_printing.h"
#include "app/sales/printing/batch_run.h"
#include "app/sales/printing/document_print.h"
#include "app/sales/printing/document_texts.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/warehouse/lots/lot_lists.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "framework/runtime/error_report.h"
#include "records/rules/account_codes.h"
#include "records/rules/fiscal_documents.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbpg.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/sales/batch_printing.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The tables that every note of a run asks for, each read once.
class RunTables {
public:
    // Null for a blank code and for one that is not found. That answer is kept as an empty
    // optional, so a missing code is not searched again. The pointer leads into a map node, which
    // stays where it is as other codes are added, and holds as long as this object.
    const TBPGRecord* term(const Text<8>& code) {
        auto [found, added] = terms_.try_emplace(std::string(code.view()));
        if (added) {
            TBPGRecord term{};
            if (!code.is_blank() && db::value_or_reported(db::find(term, PaymentTermKey::by_code, code)) != 0)
                found->second = term;
        }
        return found->second ? &*found->second : nullptr;
    }
    /// The note's warehouse causal unloads gifts: its goods carry VAT alone.
    bool gift(const Text<4>& causal) {
        // Entered as false first, so a blank or unknown causal counts as no gift and is looked up
        // at most once.
        auto [found, added] = gifts_.try_emplace(std::string(causal.view()), false);
        if (added && !causal.is_blank()) {
            TBCMRecord record{};
            if (db::value_or_reported(db::find(record, StockCausalKey::by_code, causal)) != 0)
                found->second = charges_vat_alone(record);
        }
        return found->second;
    }

    /// The sales account of the article, for a row that came without one (from an order, say).
    Text<10> sales_account(const Text<16>& article) { return article_of(article).sales_account; }
    /// The units its rows may be typed in, so that a row in its second unit keeps its quantity in the fiscal one.
    ArticleUnits units(const Text<16>& article) { return article_of(article).units; }

private:
    struct ArticleFacts {
        Text<10> sales_account;
        ArticleUnits units;
    };
    // An article that is not found keeps a blank account and default units, and is remembered that
    // way. Both public accessors go through here, so asking for the account and then the units
    // costs one read.
    const ArticleFacts& article_of(const Text<16>& article) {
        auto [found, added] = articles_.try_emplace(std::string(article.view()));
        if (added) {
            DBMGRecord record{};
            if (db::value_or_reported(db::find(record, ArticleKey::by_code, article)) != 0)
                found->second = {
                    .sales_account = record.sales_account,
                    .units = {.fiscal = record.unit, .second = record.second_unit, .factor = record.unit_factor}};
        }
        return found->second;
    }

    std::map<std::string, ArticleFacts> articles_;
    std::map<std::string, std::optional<TBPGRecord>> terms_;
    std::map<std::string, bool> gifts_;
};

// Counts months on one line across years, so that a difference of 1 means the month before.
// December 2023 gives 2023 * 12 + 12 = 24288 and January 2024 gives 2024 * 12 + 1 = 24289.
int month_index(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    return date.year * 12 + date.month;
}

// What the choice hands to the run. A set `failure` makes the entries useless, even if some were
// gathered before it; `earlier_months` is a question for the user and not an error.
struct NoteChoice {
    std::vector<DeferredInvoiceEntry> entries;
    ErrorCode failure = ok;
    bool earlier_months = false;
};

// Tests one note against each bound of the options, whichever key the walk uses, since the walk
// itself limits just one of them. A false answer skips the note without ending the walk.
bool admits(const BatchPrintOptions& options, const DBDFRecord& note, ByteView conditions) {
    if (note.kind.get() != DocumentKind::DeliveryNote || note.invoice_number.get() != 0)
        return false;
    if (!options.note_type.is_blank() && note.type != options.note_type)
        return false;
    if (note.number.get() < options.from_number || note.number.get() > upper_bound_of(options.to_number))
        return false;
    // The options hold their internal bounds unsigned, so the signed record number is converted
    // before it is compared.
    const auto internal = static_cast<std::uint32_t>(note.head.number.get());
    if (internal < options.from_internal || internal > upper_bound_of(options.to_internal))
        return false;
    if (note.customer < options.from_customer || note.customer > upper_bound_of(options.to_customer))
        return false;
    if (!options.agent.is_blank() && note.agent != options.agent)
        return false;
    if (options.only_grouped && note.groups_delivery_notes.get() != YesNo::Yes)
        return false;
    // The one test that loads the note with its rows. It is skipped when both order bounds are
    // zero, and it comes after the cheaper comparisons so that few notes are loaded for it.
    if ((options.from_order != 0 || options.to_order != 0) &&
        rows_have_order_in_range(internal, options.from_order, upper_bound_of(options.to_order)).failed())
        return false;
    if (!passes_batch_conditions(conditions, note))
        return false;
    if (note.to_invoice.get() != YesNo::Yes)
        return false;
    // A provisional note passes just when the program's preference admits it.
    return has(note.flags.get(), DocumentFlags::Definitive) || program_prefs().invoice_provisional_notes.get() != 0;
}

/// Walks the documents by the key, from its first bound, until `take` says stop or a document is past the last
/// bound of that key.
template <class Key, class Past>
ErrorCode scan_documents(Key key, const KeyBytes& from, Past past_last,
                         const std::function<bool(const DBDFRecord&)>& take) {
    // When `take` ends the walk, the status returned here does not say why: the caller's closure
    // records its own reason, as `choose_notes` does in `choice.failure`.
    db::Scan<DBDFRecord> documents(key);
    documents.from(from);
    for (const DBDFRecord& document : documents)
        if (past_last(document) || !take(document))
            break;
    return documents.status();
}

/// The delivery notes to invoice: by number when a first number is given, else by internal number when a first one is
/// given, else by customer.
NoteChoice choose_notes(const BatchPrintOptions& options, ByteView conditions, RunTables& tables) {
    NoteChoice choice;
    const int invoice_month = month_index(options.invoice_date);
    // Answers true for a note that is not admitted, so that the walk goes on past it. The single
    // false is for a note dated after the invoice.
    const auto take = [&](const DBDFRecord& note) {
        if (!admits(options, note, conditions))
            return true;
        // Such a note stops the whole run instead of being left out: the run finds the failure,
        // shows it and frees the numbering before anything is printed.
        if (note.date > options.invoice_date) {
            choice.failure = msg::delivery_note_after_invoice_date;
            return false;
        }
        // The invoice's own month and the one before it pass without a question. For an invoice of
        // March 2024 (24291), a February note differs by 1 and passes, while a January note
        // differs by 2 and sets the flag.
        if (invoice_month - month_index(note.date) > 1)
            choice.earlier_months = true;
        const TBPGRecord* term = tables.term(note.payment_term);
        choice.entries.push_back(
            deferred_invoice_entry(note, term ? term->kind.get() : PaymentKind{}, tables.gift(note.causal)));
        return true;
    };
    // The key chosen decides where the walk starts and where it can stop early. The other bounds
    // still hold, because `admits` tests all of them for each note.
    ErrorCode scanned = ok;
    if (options.from_number != 0)
        scanned = scan_documents(
            FiscalDocumentKey::by_document_number, FiscalDocumentKey::by_document_number(Int32(options.from_number)),
            [&](const DBDFRecord& note) { return note.number.get() > upper_bound_of(options.to_number); }, take);
    else if (options.from_internal != 0)
        scanned = scan_documents(
            FiscalDocumentKey::by_number,
            FiscalDocumentKey::by_number(Int32(static_cast<std::int32_t>(options.from_internal))),
            [&](const DBDFRecord& note) {
                return static_cast<std::uint32_t>(note.head.number.get()) > upper_bound_of(options.to_internal);
            },
            take);
    else
        scanned = scan_documents(
            FiscalDocumentKey::by_customer, FiscalDocumentKey::by_customer(options.from_customer),
            [&](const DBDFRecord& note) { return note.customer > upper_bound_of(options.to_customer); }, take);
    // A failed read takes the place of a reason noted by `take`, as the notes gathered are then
    // incomplete.
    if (scanned.failed())
        choice.failure = scanned;
    return choice;
}

/// A note as the run first read it, locked now and read again.
struct LockedNote {
    // Held by pointer so that the entry can be moved into the vector while the lock itself stays
    // put. The note stays locked for as long as the entry lives.
    std::unique_ptr<db::RecordLock> lock;
    // The note with its rows as read under the lock. The invoice is built from it and the
    // invoice's number is later stored through it.
    db::Request<DBDFRecord> note;
};

/// Locks each note of the invoice and reads it again: one that another workstation holds, or that was changed since
/// the preview, stops the run.
ErrorCode lock_notes(std::span<const DeferredInvoiceEntry> entries, const std::vector<std::size_t>& group,
                     std::vector<LockedNote>& locked) {
    for (const std::size_t index : group) {
        const DeferredInvoiceEntry& entry = entries[index];
        LockedNote held;
        // The lock comes before the read. In the other order another workstation could change the
        // note between the two, and the comparison below would pass on old data.
        held.lock = std::make_unique<db::RecordLock>(DBDFRecord::archive_code, entry.note);
        if (held.lock->status().failed())
            return msg::delivery_note_changed;
        TRY(held.note.load(entry.note));
        const DBDFRecord& note = held.note.record;
        // A note that was printed is compared by the digest of its record and rows taken at
        // printing. An entry with digest zero carries none, so the date and time of its last
        // change, noted when it was chosen, are compared instead.
        const bool changed = entry.printed_digest != 0 ? delivery_note_digest(held.note) != entry.printed_digest
                                                       : note.head.changed_on != entry.changed_on ||
                                                             note.head.changed_at.get() != entry.changed_at;
        // The invoice number is tested on its own as well, so that a note already taken by an
        // invoice cannot enter a second one.
        if (changed || note.invoice_number.get() != 0)
            return msg::delivery_note_changed;
        locked.push_back(std::move(held));
    }
    return ok;
}

/// The invoice of a group of notes, read by the caller, with its figures as the document window gives them.
ErrorCode build_invoice(std::span<const db::WithRows<DBDFRecord>* const> notes, const DeferredInvoiceStart& start,
                        RunTables& tables, DeferredInvoice& invoice) {
    // The caller passes at least one note, as the head is started from the first. Printing and
    // storing both come through here, so the stored invoice is computed in the same way as the
    // printed one.
    const CompanyRules rules = company_rules();
    invoice = {};
    invoice.head = start_deferred_invoice(notes.front()->record, start);
    for (const db::WithRows<DBDFRecord>* note : notes) {
        // The head was started from the first note's record, so charges are added just for the
        // notes after it.
        if (note != notes.front())
            add_note_charges(rules, note->record, invoice.head);
        TRY(append_ddt_rows_to_invoice(invoice, *note));
    }
    // The invoice posts each row to its revenue account: one that the note lacks is the article's.
    std::vector<ArticleUnits> units;
    // Runs parallel to the invoice's rows. A row that is not an article's gets default units
    // instead of being skipped, or the units after it would belong to the wrong rows.
    units.reserve(invoice.rows.size());
    for (DBRIRow& row : invoice.rows) {
        const bool article = is_article_row(row);
        if (article && row.counter_account.is_blank())
            row.counter_account = tables.sales_account(row.article);
        units.push_back(article ? tables.units(row.article) : ArticleUnits{});
    }
    return complete_deferred_invoice(rules,
                                     {.term = tables.term(invoice.head.payment_term),
                                      .settings = document_summary_settings(),
                                      .only_vat = tables.gift(invoice.head.causal),
                                      .units = units},
                                     invoice);
}

// The result points at `type` and does not copy it, so the type record must outlive it.
DeferredInvoiceStart invoice_start(const TBTDRecord& type, std::int32_t number, DayNumber date) {
    return {
        .type = &type, .number = number, .date = date, .previous_year = session().fiscal_year == FiscalYear::Previous};
}

/// Marks the note as taken by the invoice: its movement, no longer the note's, carries the invoice's number and
/// keeps its rows and their order links; the note is then stored by its update request, which corrects the
/// customer's amount still to be invoiced. Inside the invoice's transaction.
ErrorCode mark_note_invoiced(db::Request<DBDFRecord>& note, const DBDFRecord& invoice) {
    // The movement is released while the note's internal number still leads to it. The new flag is
    // added to those already set, and the update comes last so that it stores the flag, number and
    // suffix together. The first failure leaves the method and makes the invoice's own store fail.
    const std::string reference = format_doc_number(10, invoice.number.get(), invoice.suffix);
    TRY(unlink_document_movement(note.record.head.number.get(), ErrorCode(-20013), reference, invoice.date));
    note.record.flags = note.record.flags.get() | DocumentFlags::Deferred;
    note.record.invoice_number = invoice.number;
    note.record.invoice_suffix = invoice.suffix;
    return note.update();
}

// For failures that have no message of their own to show: the user sees the text with the error
// number, and the same number goes to the internal error report.
void tell_invoice_failure(ErrorCode failure) {
    const std::string text = program_text("FDIN"_cc) + " " + std::to_string(failure.value());
    (void)show_message_box(text, 1, ButtonSet::Error);
    QRMAdd_Internal_Err("FATD"_cc, ErrorCode(-20013), failure.value());
}

/// Prints the invoices of the groups with the numbers they will get.
std::int32_t print_deferred_invoices(std::span<DeferredInvoiceEntry> entries,
                                     const std::vector<std::vector<std::size_t>>& groups, std::int32_t first_number,
                                     DayNumber date, const TBTDRecord& type, DocumentPrintJob& job) {
    RunTables tables;
    // The last number used so far. With a first number of 101 it starts at 100, the first invoice
    // is built as 101, and after three invoices 103 is returned.
    std::int32_t number = first_number - 1;
    std::int32_t done = 0;
    for (const std::vector<std::size_t>& group : groups) {
        // Sized once for the whole group: `notes` keeps pointers to its elements, which growth of
        // the vector would make dangle.
        std::vector<db::Request<DBDFRecord>> read(group.size());
        std::vector<const db::WithRows<DBDFRecord>*> notes;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (read[i].load(entries[group[i]].note).failed())
                break;
            // Fixes what was printed. `lock_notes` compares this digest with the note read again,
            // so that what is stored is what the user saw and confirmed.
            entries[group[i]].printed_digest = delivery_note_digest(read[i]);
            notes.push_back(&read[i]);
        }
        if (notes.size() != group.size())
            continue;
        DeferredInvoice invoice;
        if (const ErrorCode built = build_invoice(notes, invoice_start(type, number + 1, date), tables, invoice);
            built.failed()) {
            (void)show_message_by_code(document_figures_message(built));
            // Invoices printed before this one are given up too: the answer 0 tells the run that
            // there is nothing to store.
            return 0;
        }
        // Raised only once the invoice has been built, so a number is not used up by one that
        // failed.
        ++number;
        for (const std::size_t index : group) {
            entries[index].invoice_number = number;
            entries[index].invoice_suffix = invoice.head.suffix;
        }
        job.progress(++done);
        const DocumentToPrint document{.head = invoice.head, .rows = invoice.rows, .without_lot_rows = true};
        // A cancelled print is answered with its own code, which `generate_deferred_invoices`
        // passes on unchanged instead of turning it into 0.
        if (print_fiscal_document_copies(job, document, type.copies.get()) == ER_PRINT_CANCELLED || job.cancelled())
            return ER_PRINT_CANCELLED.value();
    }
    return number;
}

/// Stores the invoices, each with its notes' marks in one transaction.
std::int32_t store_deferred_invoices(std::span<DeferredInvoiceEntry> entries,
                                     const std::vector<std::vector<std::size_t>>& groups, std::int32_t first_number,
                                     DayNumber date, const TBTDRecord& type, NumberingLock& numbering) {
    // New tables and not those of the preview, so terms, causals and articles are read again for
    // what is stored.
    RunTables tables;
    // Zero until an invoice has been stored. Each early return hands back the last number stored,
    // so invoices already committed stay valid and the numbering closes on them. With 101 stored
    // and the second group refused, the answer is 101.
    std::int32_t last = 0;
    for (const std::vector<std::size_t>& group : groups) {
        // Follows the number that the store really gave to the invoice before, which is why it is
        // not counted from the group's position.
        const std::int32_t number = last == 0 ? first_number : last + 1;
        // Declared inside the loop so that the notes stay locked through the store of their
        // invoice and are freed before the next group.
        std::vector<LockedNote> locked;
        if (const ErrorCode held = lock_notes(entries, group, locked); held.failed()) {
            (void)show_message_by_code(held);
            return last;
        }
        std::vector<const db::WithRows<DBDFRecord>*> notes;
        for (const LockedNote& each : locked)
            notes.push_back(&each.note);
        DeferredInvoice invoice;
        if (const ErrorCode built = build_invoice(notes, invoice_start(type, number, date), tables, invoice);
            built.failed()) {
            tell_invoice_failure(built);
            return last;
        }
        DefinitiveDocument document{.head = invoice.head, .rows = invoice.rows};
        // Receives the head as stored, so the notes are marked with the number the invoice got in
        // the end. It works on the notes held in `locked`, which outlives the call.
        document.also = [&](const DBDFRecord& stored) -> ErrorCode {
            for (LockedNote& each : locked)
                TRY(mark_note_invoiced(each.note, stored));
            return ok;
        };
        // The invoice's warnings are not asked one by one: its store checks it again and refuses what it must.
        const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
        tell_definitive_outcome(document, outcome);
        if (!outcome.committed) {
            tell_invoice_failure(outcome.result);
            return last;
        }
        last = outcome.number;
        for (const std::size_t index : group) {
            entries[index].invoice_number = last;
            entries[index].invoice_suffix = document.head.suffix;
        }
    }
    return last;
}

} // namespace

/// The deferred invoices of the notes chosen: the numbering locked, the notes chosen, the invoices printed and,
/// once the user confirms the print, stored.
void run_deferred_invoices(const BatchPrintOptions& options, ByteView conditions) {
    TBTDRecord type{};
    // A failed search is reported and then treated like a type that does not exist, as both give
    // zero.
    if (options.invoice_type.is_blank() ||
        db::value_or_reported(db::find(type, DocumentTypeKey::by_code, options.invoice_type)) == 0) {
        (void)show_message_by_code(msg::batch_type_missing);
        return;
    }
    const DayNumber date = options.invoice_date;
    if (!date.is_set()) {
        (void)show_message_by_code(msg::invoice_date_missing);
        return;
    }
    // Taken before the notes are chosen and kept through printing and storing, so that the numbers
    // on paper are still free when the invoices are stored. Each way out after the lock is gained
    // has to unlock it, with 0 when nothing was stored.
    NumberingLock numbering;
    if (const ErrorCode locked = lock_document_numbering(type, numbering); locked.failed() || locked.value() <= 0) {
        tell_numbering_refusal(locked);
        return;
    }
    if (has(session().status.flags, StatusFlags::IntegratedAccounting)) {
        // As the invoices' entries will be checked: a day past the end of the year worked on is refused here, before
        // anything is printed, rather than by the first invoice's entry.
        ErrorCode checked = check_posting_date(date, YearEnd::Checked);
        // The second check runs just when the first has passed, so the message shown is that of
        // the first rule broken.
        if (checked.succeeded())
            checked = check_tbcc_register_date(date, type.accounting_causal);
        if (checked.failed()) {
            (void)show_message_by_code(checked);
            unlock_tbtd_numbering(numbering, 0);
            return;
        }
    }
    RunTables tables;
    NoteChoice choice = choose_notes(options, conditions, tables);
    // An empty choice is an error of its own, but it must not hide the reason for which the walk
    // stopped.
    if (choice.failure.succeeded() && choice.entries.empty())
        choice.failure = msg::nothing_to_invoice;
    if (choice.failure.failed()) {
        (void)show_message_by_code(choice.failure);
        unlock_tbtd_numbering(numbering, 0);
        return;
    }
    // "Correggi" stops the run; "Prosegui" invoices the older notes too.
    if (choice.earlier_months && show_message_by_code(msg::delivery_notes_of_earlier_months) > 0) {
        unlock_tbtd_numbering(numbering, 0);
        return;
    }
    const std::int32_t first_number = numbering.next_number();
    // Grouped before printing and kept for the store. The preview groups the same entries again
    // for itself, and numbers are given in the order of the groups.
    const std::vector<std::vector<std::size_t>> groups = group_delivery_notes(choice.entries);
    std::int32_t printed = 0;
    {
        // The job has a block of its own, so it is over before the user is asked to confirm and
        // before anything is stored.
        DocumentPrintJob job(type, {.documents = static_cast<std::int32_t>(groups.size())});
        if (!job.started()) {
            unlock_tbtd_numbering(numbering, 0);
            return;
        }
        printed = generate_deferred_invoices(choice.entries, first_number, date, true, type, &job);
        // A print that did not complete counts as no print, so the question is not asked and
        // nothing is stored.
        if (job.finish() != PrintOutcome::Completed)
            printed = 0;
    }
    std::int32_t last = 0;
    // The conditions are tested in this order so that the question appears just when something was
    // printed and the user has the right to store it.
    if (printed > 0 && require_command_right("COFA"_cc, Right::Run) != 0 &&
        show_message_box(program_text("FDIF"_cc), 0, ButtonSet::NoYes) == 0)
        last = store_deferred_invoices(choice.entries, groups, first_number, date, type, numbering);
    // With no invoice stored, the numbering gets number 0 and an unset date; otherwise it gets the
    // last number stored and the invoices' date.
    unlock_tbtd_numbering(numbering, last, last != 0 ? date : DayNumber{});
}

// Works in two ways. With `print_only` it needs a job, prints under numbering that the caller has
// locked, and leaves the entries with their digests but no invoice number. Otherwise it locks the
// numbering itself, stores the invoices and leaves their numbers in the entries. Either way it
// answers the last number, or 0 when there is none.
std::int32_t generate_deferred_invoices(std::span<DeferredInvoiceEntry> entries, std::int32_t first_number,
                                        DayNumber date, bool print_only, const TBTDRecord& type,
                                        DocumentPrintJob* job) {
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    const std::vector<std::vector<std::size_t>> groups = group_delivery_notes(entries);
    if (print_only) {
        if (job == nullptr)
            return 0;
        const std::int32_t last = print_deferred_invoices(entries, groups, first_number, date, type, *job);
        // The preview takes no note: the real run groups them again.
        for (DeferredInvoiceEntry& entry : entries) {
            entry.invoice_number = 0;
            entry.invoice_suffix = Text<2>();
        }
        // When nothing was printed the number is still one below the first, such as 100 for a
        // first number of 101, and becomes 0.
        return last < first_number && last != ER_PRINT_CANCELLED.value() ? 0 : last;
    }
    NumberingLock numbering;
    if (const ErrorCode locked = lock_document_numbering(type, numbering); locked.failed() || locked.value() <= 0)
        return 0;
    // The caller settled the first number earlier. If another invoice has taken it since, storing
    // would give numbers other than those expected, so nothing is stored.
    if (numbering.next_number() != first_number) {
        unlock_tbtd_numbering(numbering, 0);
        (void)show_message_by_code(msg::numbering_taken_meanwhile);
        return 0;
    }
    const std::int32_t last = store_deferred_invoices(entries, groups, first_number, date, type, numbering);
    unlock_tbtd_numbering(numbering, last, last != 0 ? date : DayNumber{});
    return last;
}

// FNV-1a in 64 bits: each byte is xored in before the multiplication, which wraps around by
// unsigned arithmetic. It depends on the order of the bytes, so the record goes first and the rows
// after it, and a change in the rows alone shows too.
std::uint64_t delivery_note_digest(const db::WithRows<DBDFRecord>& note) {
    std::uint64_t digest = 0xcbf29ce484222325u;
    const db::RecordBytes bytes = note.to_bytes();
    for (const ByteVector* part : {&bytes.record, &bytes.rows})
        for (const std::uint8_t byte : *part)
            digest = (digest ^ byte) * 0x100000001b3u;
    return digest;
}

// Succeeds at the first row whose order lies within the bounds, both included. A row with order 0
// has no order and does not count, even if the range starts at 0. A document that cannot be loaded
// and one without such a row give different errors, but `admits` leaves out both.
ErrorCode rows_have_order_in_range(std::uint32_t document, std::int32_t from_order, std::int32_t to_order) {
    db::Request<DBDFRecord> whole;
    if (whole.load(document).failed())
        return ER_NO_KEY;
    for (const DBRIRow& row : whole.rows)
        if (row.order.get() != 0 && row.order.get() >= from_order && row.order.get() <= to_order)
            return ok;
    return ErrorCode(-1);
}

// Inserts before `free_slot` and returns the position after the new row, ready for the next call.
// Among 5 rows, slot 2 puts the row at index 2 and returns 3; a slot below 0 or above 5 means the
// end, so the row goes to index 5 and 6 is returned.
int append_row_to_document(std::vector<DBRIRow>& rows, const DBRIRow& row, int free_slot) {
    if (free_slot < 0 || static_cast<std::size_t>(free_slot) > rows.size())
        free_slot = static_cast<int>(rows.size());
    rows.insert(rows.begin() + free_slot, row);
    return free_slot + 1;
}

// Returns how many rows were added, for the caller to advance its own slot: two lots at slot 4 go
// to 4 and 5, and 2 is returned. The count is a difference of positions, so `free_slot` must lie
// within the rows.
int append_lot_rows(std::vector<DBRIRow>& rows, int free_slot, std::span<const Text<30>> lots,
                    const DBRIRow& template_row) {
    int slot = free_slot;
    for (const Text<30>& lot : lots)
        slot = append_row_to_document(rows, lot_number_row(template_row, lot), slot);
    return slot - free_slot;
}

// The note's rows follow a row that refers to the note. The lots of an article wait until the next
// article row or the end, so that description rows stay next to their article. An article with
// lots L1 and L2, a description and a second article give: reference, article, description, L1,
// L2, second article.
ErrorCode append_ddt_rows_to_invoice(DeferredInvoice& invoice, const db::WithRows<DBDFRecord>& whole) {
    const DBDFRecord& note = whole.record;
    const SystemStatus& status = session().status;
    const bool lots =
        has(status.lot_managed_in.get(), LotMovementFlags::Unload) && status.adds_lots_to_deferred_invoices.get() != 0;
    std::int32_t movement = 0;
    if (lots) {
        // Finds the movement by the note's internal number, so it must run before
        // `mark_note_invoiced` takes the movement away from the note. With no movement the number
        // stays 0 and no lots are looked for.
        DBMVRecord found{};
        if (db::value_or_reported(db::find(found, StockMovementKey::by_document, note.head.number)) != 0)
            movement = found.head.number.get();
    }
    const std::string hrag = program_text("HRAG"_cc), mrag = program_text("MRAG"_cc);
    int slot = append_row_to_document(invoice.rows, note_reference_row({hrag, mrag}, note),
                                      static_cast<int>(invoice.rows.size()));
    std::vector<Text<30>> pending;
    DBRIRow pending_row{};
    int article_rows = 0;
    for (const DBRIRow& row : whole.rows) {
        if (lots && is_article_row(row)) {
            slot += append_lot_rows(invoice.rows, slot, pending, pending_row);
            pending.clear();
            // Counts every article row, with lots or without, because the lots are loaded by the
            // row's position among the article rows, starting from 1.
            ++article_rows;
            DBMGRecord article{};
            if (movement != 0 && db::value_or_reported(db::find(article, ArticleKey::by_code, row.article)) != 0 &&
                article.has_lots.get() == YesNo::Yes) {
                // Lots that cannot be read are reported, and the invoice goes on without them.
                const ErrorOr<RowLots> found = load_row_lots(movement, article_rows);
                if (found.failed())
                    report_error(found.error(), "LO1G"_cc);
                else
                    for (const LotListEntry& lot : found.value().list)
                        pending.push_back(lot.identifier);
                pending_row = row;
            }
        }
        slot = append_row_to_document(invoice.rows, row, slot);
    }
    // The last article has no article row after it to bring out its lots, so they are added here.
    slot += append_lot_rows(invoice.rows, slot, pending, pending_row);
    return ok;
}
