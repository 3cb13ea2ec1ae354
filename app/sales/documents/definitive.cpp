// The store of a document that becomes definitive: its number, flag, counter, order link, entries and bills in one
// transaction, and what the user is told once it has ended.
#include "app/sales/documents/definitive.h"

#include "app/sales/documents/document_state.h"
#include "app/shell/messages.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/orders/dbor.h"
#include "records/rules/account_codes.h"
#include "resources/sales/definitive_print.h"

#include <algorithm>
#include <string>

namespace {

/// The journal's phases of the definitive store: done, and failed.
constexpr std::uint32_t definitive_stored = 0x08000000;
constexpr std::uint32_t definitive_failed = 0x80000000;

std::int32_t journal_code(const Text<2>& code) {
    return static_cast<std::int32_t>(static_cast<std::uint8_t>(code[0]) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 8));
}

/// A refusal by the rules, which the user can act on, rather than a fault to be reported.
bool is_refusal(ErrorCode code) { return code.value() <= -2001 && code.value() >= -3899; }

db::RecordBytes document_bytes(const DefinitiveDocument& document, std::int32_t number) {
    db::WithRows<DBDFRecord> whole;
    whole.record = definitive_head(document.head, number);
    whole.rows = document.rows;
    return whole.to_bytes();
}

/// The order of the document's first row, when the first row came from one.
std::int32_t first_row_order(const DefinitiveDocument& document) {
    return document.rows.empty() ? 0 : std::max(0, document.rows.front().order.get());
}

/// What the kind of document writes besides itself: entries for those posted, bills for those but credit notes.
ErrorCode post_document(const DBDFRecord& stored, std::span<const DBRIRow> rows, DocumentPostingFailure& failure) {
    const DocumentKind kind = stored.kind.get();
    if (!is_posted_kind(kind))
        return ok;
    TRY(post_fiscal_document(stored, rows, failure));
    return makes_bills(kind) ? create_bills_from_document(stored, failure) : ok;
}

} // namespace

DBDFRecord definitive_head(const DBDFRecord& head, std::int32_t number) {
    DBDFRecord definitive = head;
    definitive.number = number;
    definitive.flags = head.flags.get() | DocumentFlags::Definitive;
    return definitive;
}

ErrorCode ask_definitive_warnings(const DefinitiveDocument& document, std::int32_t number) {
    std::vector<ErrorCode> warnings;
    const ErrorCode checked =
        db::check_record(DBDFRecord::archive_code, document.id, document_bytes(document, number), {}, &warnings);
    if (checked.failed() && !is_warning(checked)) {
        (void)show_message_by_code(checked);
        return checked;
    }
    if (!warnings.empty() && show_warnings(warnings) > 0)
        return ER_CANCELLED;
    return ok;
}

DefinitiveOutcome store_definitive_document(DefinitiveDocument& document, NumberingLock& numbering) {
    DefinitiveOutcome outcome;
    outcome.number = numbering.next_number();
    if (!numbering.held() || outcome.number <= 0) {
        outcome.result = ER_BAD_CALL;
        return outcome;
    }
    const std::int32_t number = outcome.number;
    outcome.result = [&]() -> ErrorCode {
        db::Transaction transaction;
        // By the request the window's save sends: the layer numbers the movement and its lots, and the exposure.
        db::RecordBytes bytes = document_bytes(document, number);
        outcome.failed_step = "PUTR"_cc;
        document.id = TRY_VALUE(db::store_record(DBDFRecord::archive_code, document.id, bytes, {}));
        const db::WithRows<DBDFRecord> stored = db::WithRows<DBDFRecord>::from_bytes(bytes);
        if (document.links_order) {
            outcome.failed_step = "ADDT"_cc;
            TRY(write_order_delivery_note(first_row_order(document), number, stored.record.date));
        }
        outcome.failed_step = "TDDF"_cc;
        TRY(store_used_number(numbering, number, stored.record.date));
        outcome.failed_step = "CODF"_cc;
        TRY(post_document(stored.record, stored.rows, outcome.posting));
        if (document.also)
            TRY(document.also(stored.record));
        return transaction.commit();
    }();
    outcome.committed = outcome.result.succeeded();
    if (outcome.committed) {
        number_committed(numbering, number);
        document.head = definitive_head(document.head, number);
        outcome.result = ok;
    }
    return outcome;
}

void tell_definitive_outcome(const DefinitiveDocument& document, const DefinitiveOutcome& outcome) {
    const std::int32_t type = journal_code(document.head.type);
    if (outcome.committed) {
        QRMAdd2Journal("CODF"_cc, definitive_stored, outcome.number, type);
        return;
    }
    QRMAdd2Journal("CODF"_cc, definitive_failed, outcome.number, type, outcome.result.value());
    if (outcome.posting.failed()) {
        tell_document_posting_failure(definitive_head(document.head, outcome.number), outcome.posting);
        return;
    }
    // What the database has shown already it does not show again; the user learns which document stayed as it was.
    const DBDFRecord numbered = definitive_head(document.head, outcome.number);
    const std::string name = TXFormat("%s %s del %D", numbered.type.trimmed(),
                                      format_doc_number(20, outcome.number, numbered.suffix).c_str(), numbered.date);
    std::string text = TXFormat(message_text(msg::document_not_definitive), name.c_str());
    if (is_refusal(outcome.result))
        text += "\r" + message_text(outcome.result);
    (void)show_message_box(text, 1, ButtonSet::Error);
    if (!is_engine_failure(outcome.result) && !is_refusal(outcome.result))
        report_error(outcome.result, outcome.failed_step);
}

ErrorCode write_order_delivery_note(std::int32_t order, std::int32_t number, DayNumber date) {
    if (order <= 0)
        return ok;
    DBORRecord record;
    const RecordId id = TRY_VALUE(db::find(record, CustomerOrderKey::by_number, Int32(order)));
    if (id == 0)
        return ok;
    record.first_advance_number = number;
    // The year in two digits, as the date written in six gives its last two.
    const std::string six = DTDateToText(date, DateText::Digits);
    const std::string year = six.size() >= 2 ? six.substr(six.size() - 2) : std::string("  ");
    record.first_advance_suffix = Text<2>(year);
    // The number's digits over the start of the reference; what follows them stays.
    const std::string digits = std::to_string(number);
    std::copy_n(digits.begin(), std::min(digits.size(), record.web_reference.view().size()),
                record.web_reference.data());
    return db::put(record, id);
}
