/*
 * Turns a stored fiscal document into a VAT entry in the journal, an optional collection entry and
 * the bills of its instalments. Posting and bill writing are separate calls, each reading the
 * company's status afresh and setting the document's fiscal year in its own copy of the rules
 * before any currency is chosen. Codes are looked up through one helper that answers none for a
 * blank or unknown code, which callers take as a normal case. Errors travel up as return codes
 * while DocumentPostingFailure gathers what to tell; only tell_document_posting_failure shows
 * anything. The credit note check stands apart and writes nothing.
 */
#include "app/sales/posting/document_posting.h"

#include "app/sales/documents/document_state.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "records/rules/document_posting.h"
#include "records/rules/document_records.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "resources/archives/rules.h"
#include "resources/sales/document_posting.h"

#include <optional>
#include <vector>

namespace {

/// The option "Passaggio in Prima Nota senza decimali" of the workstation's accounting prints.
constexpr std::int16_t posts_whole_lire = 0x4;

/// The company's status and fixed codes as the server has them now.
struct PostingGround {
    SystemStatus status;
    CompanyFixedData fixed;
};

// Starts from the session's copies and refreshes them from the server, so that options changed
// since the session began count for this document. A failed refresh stops the posting or the
// bills.
ErrorCode read_ground(PostingGround& ground) {
    ground.status = session().status;
    ground.fixed = session().fixed_data;
    TRY(QRMUpdate_Local_Systatus(ground.status));
    return QRMUpdate_Local_CoFix(ground.fixed);
}

/// A table's record by its code; none when the code is blank or the table does not hold it.
template <class Record, class Key, class Code>
ErrorOr<std::optional<Record>> find_coded(Key key, const Code& code) {
    // A blank code is answered without a search. Callers thus see three outcomes: a failed read as
    // an error, a blank or unknown code as an empty optional, and the record.
    if (code.is_blank())
        return std::optional<Record>();
    Record record{};
    if (TRY_VALUE(db::find(record, key, code)) == 0)
        return std::optional<Record>();
    return std::optional<Record>(record);
}

FiscalYear year_of(const DBDFRecord& document) {
    return has(document.flags.get(), DocumentFlags::PreviousYear) ? FiscalYear::Previous : FiscalYear::Current;
}

// A document whose accounting causal is blank or unknown counts as not under split payment.
ErrorOr<bool> is_split_payment(const DBDFRecord& document) {
    const std::optional<TBCCRecord> causal =
        TRY_VALUE(find_coded<TBCCRecord>(AccountingCausalKey::by_code, document.accounting_causal));
    return causal && causal->vat_handling.get() == VatHandling::SplitPayment;
}

// A blank or unknown stock causal counts as an ordinary one, which charges more than the VAT.
ErrorOr<bool> charges_only_vat(const DBDFRecord& document) {
    const std::optional<TBCMRecord> causal =
        TRY_VALUE(find_coded<TBCMRecord>(StockCausalKey::by_code, document.causal));
    return causal && charges_vat_alone(*causal);
}

// Answers the message it stores, so that a caller can describe the refusal and return it in one
// statement.
ErrorCode refuse(DocumentPostingFailure& failure, ErrorCode message, std::string detail = {}) {
    failure.message = message;
    failure.detail = std::move(detail);
    return message;
}

/// The account of the company bank that collects the document; blank when it names none or the bank has none.
ErrorOr<Text<10>> company_bank_account(const DBDFRecord& document) {
    const std::optional<DBBZRecord> bank =
        TRY_VALUE(find_coded<DBBZRecord>(CompanyBankKey::by_code, document.company_bank));
    return bank ? bank->bank_account : Text<10>();
}

// Stores the entry that follows the VAT entry. It answers ok without storing anything when the
// company's options, the plan or the amount owed call for none.
ErrorCode post_collection(const ArchiveDesc& journal, const DBDFRecord& document, const PostingGround& ground,
                          const TBPGRecord& term, const DocumentVatEntry& entry, DocumentPostingFailure& failure) {
    const CollectionOptions options{.transfers_to_bills = ground.status.transfers_to_bill_portfolio.get() != 0,
                                    .closes_cash = ground.status.closes_cash_invoices.get() != 0,
                                    .uses_bank_account = ground.status.uses_bank_account.get() != 0};
    // The bank account option only chooses an account; alone it asks for no entry.
    if (!options.transfers_to_bills && !options.closes_cash)
        return ok;
    // The bank is read only when the option asks for it; otherwise the plan receives a blank
    // account.
    const Text<10> bank_account = options.uses_bank_account ? TRY_VALUE(company_bank_account(document)) : Text<10>();
    const std::optional<CollectionPlan> plan =
        collection_plan(document.kind.get(), options, term, ground.fixed, bank_account);
    if (!plan)
        return ok;
    // Under split payment the public body pays the VAT to the treasury: the customer owes the taxable alone.
    const Amount owed = TRY_VALUE(is_split_payment(document)) ? entry.taxable : entry.total;
    // With a taxable of 100 and a total of 122, the customer owes 100 under split payment and 122
    // otherwise. When nothing is owed there is nothing to move.
    if (owed.is_zero())
        return ok;
    const StoredEntry collection =
        make_collection_entry(document, *plan, owed, year_of(document) == FiscalYear::Previous);
    return store_procedure_entry(journal, collection.record, collection.rows, failure.entry);
}

/// Where a bill of the instalment is written: an open bill of the same day, customer, banks and kind that takes one
/// more document, held for this workstation; or none, for a new bill.
struct JoinedBill {
    db::Request<DBEFRecord> request;
    // Held as long as the JoinedBill lives, so the caller must keep that object until the bill is
    // updated.
    std::unique_ptr<db::RecordLock> lock;
};

// Works in two passes: the scan only gathers the ids of likely bills and is closed, then each one
// is locked, loaded and tested again. On false, `joined.request` may still hold the last bill that
// was turned down and must not be used.
ErrorOr<bool> find_bill_to_join(const DBEFRecord& made, JoinedBill& joined) {
    std::vector<RecordId> candidates;
    {
        db::Scan<DBEFRecord> same_day(BillKey::by_due_date, made.due_date);
        for (const DBEFRecord& stored : same_day)
            if (can_join_bill(stored, made))
                candidates.push_back(same_day.id());
        // Asked after the loop, since a scan that failed midway would otherwise look like a day
        // with fewer bills.
        TRY(same_day.status());
    }
    for (const RecordId id : candidates) {
        // A bill that another workstation holds is passed over: the instalment gets one of its own.
        auto lock = std::make_unique<db::RecordLock>(DBEFRecord::archive_code, id);
        if (lock->status().failed())
            continue;
        // Loaded again under the lock, because the bill may have changed since the scan: another
        // workstation may have added the last document it had room for. The test is therefore
        // repeated, and a bill that no longer passes loses its lock at the end of this turn.
        TRY(joined.request.load(id));
        if (!can_join_bill(joined.request.record, made))
            continue;
        // Only the accepted bill's lock outlives the loop.
        joined.lock = std::move(lock);
        return true;
    }
    return false;
}

ErrorCode write_bill(const CompanyRules& rules, const DBEFRecord& made, bool consolidates) {
    if (consolidates) {
        // Declared in this block so that the lock lasts through the check and the update below.
        JoinedBill joined;
        if (TRY_VALUE(find_bill_to_join(made, joined))) {
            join_bill(rules, made, joined.request.record);
            TRY(joined.request.check_update());
            return joined.request.update();
        }
    }
    // A fresh request, not the one used in the search, which may hold another bill's record.
    db::Request<DBEFRecord> bill;
    bill.record = made;
    TRY(bill.check_insert());
    return bill.insert();
}

std::string document_name(const DBDFRecord& document) {
    return TXFormat("%s %s del %D", document.type.trimmed(), entry_document_number(document).trimmed(), document.date);
}

// The checks run from the cheapest to the costliest and all come before the first entry is stored.
// Answers of ok before that point mean that there is nothing to post.
ErrorCode post_document(const DBDFRecord& document, std::span<const DBRIRow> rows, DocumentPostingFailure& failure) {
    if (!is_posted_kind(document.kind.get()))
        return ok;
    PostingGround ground;
    TRY(read_ground(ground));
    // Tested before the posting mode, so that a company without integrated accounting is not
    // refused for its export setting.
    if (!has(ground.status.flags.get(), StatusFlags::IntegratedAccounting))
        return ok;
    // The entries would go to the exchange file, which nothing writes yet: better no posting than a lost one.
    if (ground.status.posting_mode.get() == PostingMode::ExportAsText)
        return refuse(failure, msg::posting_export_unavailable);

    CompanyRules rules = company_rules();
    // Must be set before currency_of is asked and before the figures are computed, as both depend
    // on the document's year.
    rules.selected_year = year_of(document);
    const AccountCurrency currency = rules.currency_of(rules.selected_year);
    if (lacks_exchange_value(document, currency))
        return refuse(failure, msg::posting_exchange_value_missing);
    // The term may be missing: the figures are then computed without one and the VAT entry is
    // still stored; only the collection entry is left out.
    const std::optional<TBPGRecord> term =
        TRY_VALUE(find_coded<TBPGRecord>(PaymentTermKey::by_code, document.payment_term));
    const bool only_vat = TRY_VALUE(charges_only_vat(document));

    const ErrorOr<DocumentFigures> figures = compute_stored_document_figures(
        rules, document_summary_settings(), document, rows, term ? &*term : nullptr, only_vat, currency);
    if (figures.failed()) {
        // More than eight VAT codes answer their own code, -985, with the message that tells it.
        (void)refuse(failure, document_figures_message(figures.error()));
        // The code returned differs from the message in `failure`: the caller gets the original
        // error, the user the message that explains it. post_fiscal_document keeps that message
        // because `failure` is already filled.
        return figures.error();
    }

    // The figures come from the same rows and the same `only_vat` as the lines made below, so that
    // both sides describe one document.
    const PostingSources sources{
        .summary = figures.value().summary,
        .fixed = ground.fixed,
        .vat_rate = [](const VatCode& code) -> std::optional<Percent> {
            const ErrorOr<std::optional<TBAIRecord>> found = find_coded<TBAIRecord>(VatCodeKey::by_code, code);
            if (found.failed() || !found.value())
                return std::nullopt;
            return found.value()->rate;
        },
        .only_vat = only_vat,
        .reference = ground.status.reference_currency.get() == AccountCurrency::Lire ? AccountCurrency::Lire
                                                                                     : AccountCurrency::Euro,
    };
    const PostingLinesOutcome lines = make_posting_lines(rules, document, rows, sources);
    // The differing code travels as the detail, which the telling function later puts into the
    // message.
    if (lines.failure.failed())
        return refuse(failure, lines.failure, std::string(lines.differing_code.trimmed()));

    // `whole_lire` tests a single bit of the print options: a value of 5 has bit 0x4 set, a value
    // of 3 does not.
    const EntryAmounts amounts{
        .currency = currency,
        .whole_lire = (program_prefs().accounting_print_options.get() & posts_whole_lire) != 0,
        .previous_year = rules.selected_year == FiscalYear::Previous,
    };
    const DocumentVatEntry entry = make_document_vat_entry(rules, document, lines.lines, amounts, only_vat);
    const ArchiveDesc& journal = procedure_journal();
    // Exactly one of the two entries is stored. Its failure ends the posting before any collection
    // entry is tried.
    if (entry.is_eu)
        TRY(store_procedure_entry(journal, entry.eu, failure.entry));
    else
        TRY(store_procedure_entry(journal, entry.vat, failure.entry));

    // The VAT entry is already stored here, so a document without a payment term ends as a posted
    // one.
    if (!term)
        return ok;
    return post_collection(journal, document, ground, *term, entry, failure);
}

// Goes on only for a kind that makes bills, with a known payment term that has a bill kind. The
// integrated accounting flag is not consulted, so the bills do not depend on whether entries were
// made.
ErrorCode write_bills(const DBDFRecord& document, DocumentPostingFailure& failure) {
    if (!makes_bills(document.kind.get()))
        return ok;
    const std::optional<TBPGRecord> term =
        TRY_VALUE(find_coded<TBPGRecord>(PaymentTermKey::by_code, document.payment_term));
    if (!term)
        return ok;
    const std::optional<BillKind> kind = bill_kind_of(term->kind.get());
    if (!kind)
        return ok;
    PostingGround ground;
    TRY(read_ground(ground));
    CompanyRules rules = company_rules();
    rules.selected_year = year_of(document);
    // Returned without filling `failure`; create_bills_from_document records it as the bill's
    // failure.
    if (lacks_exchange_value(document, rules.currency_of(rules.selected_year)))
        return msg::posting_exchange_value_missing;
    const bool consolidates = has(ground.status.sales_checks.get(), SalesCheckFlags::ConsolidateBills);
    // Passed on to the instalments, as split payment changes what the customer owes and so what
    // the bills may ask for.
    const bool split_payment = TRY_VALUE(is_split_payment(document));
    for (const InstalmentEntry& instalment : bill_instalments(rules, document, *term, split_payment)) {
        // A document of nothing falls due with nothing: a bill of no amount is never presented.
        if (!is_amount_pair_nonzero(instalment.amount))
            continue;
        const DBEFRecord made = make_document_bill(rules, document, *kind, instalment);
        // The first bill that fails ends the loop. Bills written before it are not undone here;
        // that is left to the caller's rollback.
        if (const ErrorCode written = write_bill(rules, made, consolidates); written.failed()) {
            failure.bill = written;
            return written;
        }
    }
    return ok;
}

} // namespace

bool makes_bills(DocumentKind kind) { return is_posted_kind(kind) && kind != DocumentKind::CreditNote; }

ErrorCode post_fiscal_document(const DBDFRecord& document, std::span<const DBRIRow> rows,
                               DocumentPostingFailure& failure) {
    const ErrorCode posted = post_document(document, rows, failure);
    // A read that failed beneath the posting is told as well.
    if (posted.failed() && !failure.failed())
        failure.message = posted;
    return posted;
}

// Any failure beneath, a failed read of a table included, is recorded in `failure.bill`, so the
// user is told that the bills were not written.
ErrorCode create_bills_from_document(const DBDFRecord& document, DocumentPostingFailure& failure) {
    const ErrorCode written = write_bills(document, failure);
    if (written.failed())
        failure.bill = written;
    return written;
}

ErrorCode check_credit_note_open_item(const DBDFRecord& document, std::int32_t number) {
    if (document.kind.get() != DocumentKind::CreditNote || !document.open_item_reference.is_blank())
        return ok;
    const std::optional<TBCCRecord> causal =
        TRY_VALUE(find_coded<TBCCRecord>(AccountingCausalKey::by_code, document.accounting_causal));
    // A causal that opens an item would meet the invoice's; one that moves an item would move the invoice's.
    const OpenItemHandling handling = causal ? causal->open_item_handling.get() : OpenItemHandling::None;
    if (handling != OpenItemHandling::OpensItem && handling != OpenItemHandling::Increases &&
        handling != OpenItemHandling::Decreases)
        return ok;
    // The number is put into a copy, so the caller's document stays as it was while
    // entry_document_number builds the number as it would appear once assigned.
    DBDFRecord numbered = document;
    numbered.number = number;
    // The item is sought by customer, two-digit year and document number together; the same number
    // under another customer or year does not count.
    const bool taken = TRY_VALUE(db::exists(OpenItemKey::by_document, document.customer, two_digit_year(document.date),
                                            entry_document_number(numbered)));
    return taken ? ErrorCode(msg::credit_note_meets_invoice_item) : ErrorCode(ok);
}

// Shows one message at most. A bill failure is told first, then a refusal of the posting itself,
// then the journal's own failure.
void tell_document_posting_failure(const DBDFRecord& document, const DocumentPostingFailure& failure) {
    if (!failure.failed())
        return;
    const std::string name = document_name(document);
    if (failure.bill.failed()) {
        const std::string text = TXFormat(message_text(msg::document_bills_not_written), name);
        (void)show_message_box(text + "\r" + message_text(failure.bill), 1, ButtonSet::Error);
        return;
    }
    const std::string heading = TXFormat(message_text(msg::document_not_posted), name);
    if (failure.message.failed()) {
        const std::string message = message_text(failure.message);
        // The message is used as a format only when there is a detail to put into it; otherwise it
        // is shown as it stands.
        const std::string text = failure.detail.empty() ? message : TXFormat(message, failure.detail);
        (void)show_message_box(heading + "\r" + text, 1, ButtonSet::Error);
        return;
    }
    // An entry that the books refused is told by its code under this document's heading; one that
    // failed otherwise goes to the journal's own function, without the heading.
    if (failure.entry.refused) {
        (void)show_message_box(heading + "\r" + message_text(failure.entry.code), 1, ButtonSet::Error);
        return;
    }
    tell_procedure_entry_failure(failure.entry);
}
