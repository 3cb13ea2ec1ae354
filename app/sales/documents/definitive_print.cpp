// "Stampa" of the fiscal document window: the document saved and locked, its type's number drawn, the document
// printed, and on the user's "Sì" made definitive with that number, posted and given its bills, in one transaction.
// A definitive document is printed again as it is, and asks nothing.
#include "resources/sales/definitive_print.h"

#include "app/archives/business_tables.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/print/print_state.h"
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/definitive_print_job.h"
#include "app/sales/documents/document_hooks.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/documents/numbering.h"
#include "app/sales/posting/document_posting.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/scoped_flag.h"
#include "framework/runtime/text_format.h"
#include "records/rules/account_codes.h"
#include "resources/database/messages.h"

#include <optional>

namespace {

/// The long operation of this workstation while the document is printed and numbered. The print declares a state of
/// its own, so this one gives way to it for the print's time.
class DocumentClientState {
public:
    DocumentClientState() : declared_(declare_client_state(DBDFRecord::archive_code).succeeded()) {}
    ~DocumentClientState() { give_way(); }
    DocumentClientState(const DocumentClientState&) = delete;
    DocumentClientState& operator=(const DocumentClientState&) = delete;

    bool declared() const { return declared_; }
    void give_way() {
        if (declared_)
            clear_client_state();
        declared_ = false;
    }
    void take_back() {
        if (!declared_)
            declared_ = declare_client_state(DBDFRecord::archive_code).succeeded();
    }

private:
    bool declared_ = false;
};

/// A second "Stampa" while one runs (from a box's wait, say) does nothing.
struct DefinitivePrintState {
    bool busy = false;
};

bool is_definitive(const DBDFRecord& head) { return has(head.flags.get(), DocumentFlags::Definitive); }

/// A customer over credit, where the company blocks such documents.
ErrorCode check_credit_block(const DBDFRecord& head) {
    const bool blocks = has(session().status.sales_checks.get(), SalesCheckFlags::CreditLimit);
    return blocks && head.credit_state.get() == OrderCreditState::OverCredit ? msg::document_over_credit : ok;
}

/// An invoice or credit note still to be posted must be dated where the journal takes entries. Other kinds
/// are checked by the journal itself.
ErrorCode check_document_posting_date(const DBDFRecord& head, DocumentKind kind) {
    const bool posts = has(session().status.flags.get(), StatusFlags::IntegratedAccounting);
    if (!posts || is_definitive(head) || (kind != DocumentKind::Invoice && kind != DocumentKind::CreditNote))
        return ok;
    return check_posting_date(head.date, YearEnd::Checked);
}

/// What the window holds unsaved is saved through it, as its "Accetta" would. The stored document's id, 0
/// when there is nothing to print (the save failed, or a new document was never stored).
RecordId save_shown_document(ArchiveDesc& archive) {
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog || !is_record_modified(*open.dialog, archive))
        return archive.window.record_id;
    // The window shows the document it stored, rather than a new one, so that it is the one printed.
    const bool finds_again = has(archive.flags, ArchiveFlags::FindAfterSave);
    archive.flags = archive.flags | ArchiveFlags::FindAfterSave;
    const ErrorCode saved = record_steps::save_record(open.window, *open.dialog, archive);
    if (!finds_again)
        archive.flags = archive.flags & ~ArchiveFlags::FindAfterSave;
    if (saved.failed())
        return 0;
    if (archive.window.record_id == 0)
        (void)show_message_box(message_text(msg::document_not_stored), 1, ButtonSet::Error);
    return archive.window.record_id;
}

/// Whether the lots of the document's rows go on a sheet of their own after it.
bool prints_lots_attachment(const ArchiveDesc& archive) {
    if (session().status.lot_printing.get() != LotPrinting::AttachedSheet)
        return false;
    for (int row = 0; row < document_row_count(archive); ++row)
        if (document_row(const_cast<ArchiveDesc&>(archive), row).lot_flag.get() == document_article_uses_lots)
            return true;
    return false;
}

/// The print before the question, for the document as stored.
bool print_document(const ArchiveDesc& archive, const TBTDRecord& type, const db::WithRows<DBDFRecord>& stored,
                    std::int32_t number) {
    return print_document_for_numbering(type, stored.record, stored.rows, number, prints_lots_attachment(archive));
}

/// "Sì" to the question of the kind, for a user with the right to make it definitive.
bool confirms_definitive(const DBDFRecord& head, const TBTDRecord& type, std::int32_t number) {
    const DocumentKind kind = type.kind.get();
    if (get_command_right(kind == DocumentKind::DeliveryNote ? "CODD"_cc : "COFA"_cc, Right::Run) == 0)
        return false;
    const bool to_invoice = kind == DocumentKind::DeliveryNote && head.to_invoice.get() == YesNo::Yes;
    const std::string title = document_type_label(to_underlying(kind), to_invoice);
    const std::string text =
        TXFormat(program_text("DFCF"_cc), title, format_doc_number(20, number, type.suffix).c_str());
    return show_message_box(text, 1, ButtonSet::NoYes) == 0;
}

/// The window shows the document as it is stored now: with its number, fixed as a definitive document is.
void show_stored_document(ArchiveDesc& archive, RecordId id, const DBDFRecord& head) {
    DocumentWindowState& state = document_state(archive);
    // The window keeps the flags it loaded and writes them at its next save: they must hold the definitive one.
    state.flags = head.flags.get();
    state.loaded_head.number = head.number;
    state.loaded_head.flags = head.flags;
    run_record_command(archive, RecordCommand::ShowRecord, id);
}

/// For a document stored, locked and read again: a reprint, or the number drawn, the print, the question and the
/// store, with the type let go whatever happens.
ErrorCode number_and_print(ArchiveDesc& archive, DocumentClientState& client, RecordId id,
                           db::WithRows<DBDFRecord>& stored) {
    TBTDRecord type;
    if (TRY_VALUE(db::find(type, DocumentTypeKey::by_code, stored.record.type)) == 0)
        return ok;
    if (is_definitive(stored.record)) {
        // A reprint: no number, no question.
        client.give_way();
        (void)print_document(archive, type, stored, 0);
        client.take_back();
        return ok;
    }
    // Before a number is drawn: a type that cannot print spends none.
    if (!has_document_layout(type)) {
        const std::string layout = code_to_text(get_dbdf_layout_code(type));
        (void)show_message_box(TXFormat(message_text(msg::document_layout_missing), layout.c_str()), 1,
                               ButtonSet::Error);
        return ER_CANCELLED;
    }

    NumberingLock numbering;
    // No such type, or the user stopped waiting for it: nothing to say.
    if (const ErrorCode locked = lock_document_numbering(type, numbering); locked.value() <= 0)
        return locked.value() == -1 ? ok : locked;
    const std::int32_t number = numbering.next_number();
    // A credit note that would meet an invoice on its open item spends no number.
    if (const ErrorCode meets = check_credit_note_open_item(definitive_head(stored.record, number), number);
        meets.failed())
        return meets;

    client.give_way();
    const bool printed = print_document(archive, type, stored, number);
    client.take_back();
    if (!printed || !confirms_definitive(stored.record, type, number))
        return ok;

    DefinitiveDocument document{.id = id, .head = stored.record, .rows = stored.rows};
    document.links_order = is_customer_edition();
    if (ask_definitive_warnings(document, number).failed())
        return ok;
    const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
    unlock_tbtd_numbering(numbering, outcome.number_used(), stored.record.date);
    tell_definitive_outcome(document, outcome);
    if (outcome.committed)
        show_stored_document(archive, id, document.head);
    return ok;
}

ErrorCode print_definitively(ArchiveDesc& archive) {
    DefinitivePrintState& busy = window_state<DefinitivePrintState>(archive);
    if (busy.busy)
        return ok;
    DocumentClientState client;
    if (!client.declared())
        return ok;
    if (is_ok_or_warning(save_record_window_form(archive.code)) != 0)
        return ok;
    DocumentWindowState& state = document_state(archive);
    const DBDFRecord shown = shown_head(state);
    TRY(check_credit_block(shown));
    DBDFRecord checked = shown;
    checked.flags = state.flags;
    TRY(check_document_posting_date(checked, state.kind()));

    const ScopedFlag marked(busy.busy);
    const RecordId id = save_shown_document(archive);
    if (id == 0)
        return ok;
    const db::RecordLock locked(DBDFRecord::archive_code, id);
    if (locked.status().failed())
        return msg::record_locked;
    db::Request<DBDFRecord> stored;
    TRY(stored.load(id));
    return number_and_print(archive, client, id, stored);
}

} // namespace

void print_document_definitively(ArchiveDesc& documents) {
    const ErrorCode result = print_definitively(documents);
    if (result.failed() && result != ER_CANCELLED)
        (void)show_message_by_code(result);
}

/// Installs the definitive print on the document window's "Stampa".
void register_definitive_print() { set_document_print(print_document_definitively); }
