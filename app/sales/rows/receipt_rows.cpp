// A till receipt brought into a fiscal document: a text row that names it, then a row for each of its sale lines as
// the till's corrections leave them, priced net of VAT. Its goods left the warehouse with the receipt, so a stored
// document that moves stock of its own takes none.
#include "app/archives/business_tables.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/till_receipts.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/rows/row_filling.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "records/rules/fiscal_documents.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/sales/document_kits.h"
#include "resources/warehouse/messages.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr AccountCurrency both_currencies[] = {AccountCurrency::Lire, AccountCurrency::Euro};

/// A stored document whose goods moved, or would move at the save, with a movement of its own: the receipt's goods
/// would move a second time, since a save keeps a stored document's flags. The head alone decides, as a document
/// of text rows takes its articles from the receipt.
bool moves_stock_of_its_own(const DocumentWindowState& state) {
    if (state.is_new())
        return false;
    if (state.movement_number != 0)
        return true;
    DBDFRecord head = shown_head(state);
    if (state.type)
        head.kind = state.type->kind;
    head.flags = state.flags;
    return !head.causal.is_blank() && head.kind.get() != DocumentKind::ProForma && !has_moved_before(head);
}

/// The receipt of that number, day and cash register; none when another till's receipt has the number.
ErrorOr<RecordId> find_receipt(const ChosenReceipt& chosen, DBSNRecord& receipt) {
    db::Scan<DBSNRecord> scan(ReceiptKey::by_date, chosen.date, chosen.number);
    for (const DBSNRecord& found : scan)
        if (found.till.get() == chosen.till) {
            receipt = found;
            return scan.id();
        }
    TRY(scan.status());
    return RecordId{0};
}

/// The sale lines of the receipt, with the till's corrections applied.
ErrorOr<std::vector<MovementRowEntry>> sale_lines_of(const DBSNRecord& receipt, RecordId id) {
    std::vector<DBRSRow> rows;
    TRY(db::read_rows(rows, id));
    const CompanyRules rules = company_rules();
    ReceiptReplay replay;
    for (const DBRSRow& row : rows)
        (void)build_row_from_sale_line(rules, row, receipt, replay);
    return replay.unloads();
}

/// The article of a sale line, by the code that the company's till keys in.
RecordId find_line_article(const Text<16>& code, Warehouse warehouse, DBMGRecord& article) {
    switch (session().status.till_code.get()) {
        case ArticleCodeKind::Barcode:
            return db::value_or_reported(db::find(article, warehouse, ArticleKey::by_barcode, code));
        case ArticleCodeKind::AlternativeCode:
            return db::value_or_reported(db::find(article, warehouse, ArticleKey::by_alternative_code, code));
        default: return db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, code));
    }
}

std::string receipt_title(const DBSNRecord& receipt) {
    std::string title = "Scontrino n." + std::to_string(receipt.receipt_number.get()) + " del " +
                        DTDateToText(receipt.date, DateText::Separators) + " (Cassa " +
                        std::to_string(receipt.till.get()) + ")";
    return title.substr(0, std::min<std::size_t>(title.size(), description_width));
}

/// The line's amount, VAT included, as a unit price without VAT at the rate of the row's VAT code; a line of quantity
/// zero has no unit price.
AmountPair net_unit_price(const CompanyRules& rules, const MovementRowEntry& line, const Percent& rate) {
    AmountPair price = line.amount_with_vat;
    div_price_pair_by_qty(rules, line.quantity, price);
    for (const AccountCurrency currency : both_currencies) {
        Amount& half = half_of(price, currency);
        half = rounded_difference(rules.decimals(currency, Precision::Prices), half,
                                  calc_included_percent(rules, rate, half, currency, Precision::Prices));
    }
    return price;
}

void show_names(ErrorCode message, const std::vector<std::string>& names) {
    if (names.empty())
        return;
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    (void)show_message_box(TXFormat(message_text(message), list), 1, ButtonSet::Error);
}

/// The message shown, and answered.
ErrorCode shown(ErrorCode message) {
    (void)show_message_by_code(message);
    return message;
}

} // namespace

void open_receipts_dialog(DocumentWindowState& state) {
    state.dialog_row = current_store_row(state);
    (void)open_sub_dialog(*state.archive, SubDialog::ReceiptInvoice);
}

std::optional<int> check_receipt_room(DocumentWindowState& state, int needed) {
    ArchiveDesc& archive = *state.archive;
    const int first = std::max(end_of_used_rows(archive), archive.window.current_page * document_page_rows);
    if (!ensure_document_rows(state, first + needed))
        return std::nullopt;
    return first;
}

ErrorCode import_receipt_into_document(DocumentWindowState& state) {
    if (!state.archive)
        return ok;
    ArchiveDesc& archive = *state.archive;
    const std::optional<ChosenReceipt> chosen = std::exchange(sub_dialogs(archive).receipt, std::nullopt);
    state.dialog_row = -1;
    if (!chosen)
        return ok;
    if (moves_stock_of_its_own(state))
        return shown(msg::receipt_into_moved_document);

    DBSNRecord receipt;
    const ErrorOr<RecordId> found = find_receipt(*chosen, receipt);
    if (found.failed()) {
        if (!is_engine_failure(found.error()))
            report_error(found.error());
        return found.error();
    }
    if (found.value() == 0)
        return shown(msg::receipt_not_found);
    const ErrorOr<std::vector<MovementRowEntry>> read = sale_lines_of(receipt, found.value());
    if (read.failed()) {
        if (!is_engine_failure(read.error()))
            report_error(read.error());
        return read.error();
    }
    const std::vector<MovementRowEntry>& lines = read.value();

    // The receipt goes after the last row in use, or on the page shown when that lies further on, in as many pages as
    // it needs.
    const std::optional<int> room = check_receipt_room(state, static_cast<int>(lines.size()) + 1);
    if (!room)
        return ER_NO_MEMORY;
    const int first = *room;
    set_text_row(state, first, receipt_title(receipt));
    state.from_receipts = true;

    const CompanyRules rules = company_rules();
    const Warehouse warehouse = document_warehouse(state);
    const bool lots = document_lots_active(state, document_date(state));
    std::vector<std::string> missing;
    ErrorCode stopped = ok;
    int next = first + 1;
    for (const MovementRowEntry& line : lines) {
        DBMGRecord article;
        RecordId id = find_line_article(line.article, warehouse, article);
        if (id <= 0) {
            missing.emplace_back(line.article.trimmed());
            continue;
        }
        if (article.type.get() == ArticleType::Associated) {
            Text<16> code = article.code;
            if (follow_primary_articles(code, article).failed()) {
                stopped = msg::linked_article_unreadable;
                break;
            }
            // The primary with its stock in the document's warehouse.
            id = db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, code));
            if (id <= 0) {
                stopped = msg::linked_article_unreadable;
                break;
            }
        }
        const int row = next++;
        begin_article_row(state, row, article, lots);
        DocumentRowEntry& entry = document_row(archive, row);
        entry.shown.riqt = line.quantity;
        entry.shown.ripu = net_unit_price(rules, line, get_vat_rate(entry.shown.rici));
        complete_article_row(state, row, article, id, lots);
    }

    refresh_parcel_totals(state, true);
    recompute_transport_charges(state);
    refresh_doc_totals_and_payment(state);
    redraw_doc_rows(state);
    refresh_row_figures(state, current_store_row(state));
    if (stopped.failed())
        (void)show_message_by_code(stopped);
    show_names(msg::receipt_articles_missing, missing);
    return stopped;
}
