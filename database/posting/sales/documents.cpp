// The fiscal documents: the stock movement that a document brings with it and keeps in step with itself, the amount
// still to be invoiced that its delivery notes add to their customer, and what a document keeps from being deleted.
#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/rules.h"
#include "database/posting/warehouse/movement_parts.h"
#include "database/posting/warehouse/movements.h"
#include "database/posting/warehouse/named_in_companies.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/fiscal_documents.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmv.h"
#include "resources/archives/archives.h"
#include "resources/archives/rules.h"
#include "resources/sales/document_rules.h"

#include <algorithm>
#include <cstring>
#include <ranges>

namespace db {

namespace {

using WholeDocument = WithRows<DBDFRecord>;

constexpr std::size_t movement_number_width = 10;

/// The document's own movement, found by its internal number; none for a document not stored yet.
struct StoredMovement {
    RecordId id = 0;
    WholeMovement whole;
};

ErrorOr<StoredMovement> movement_of(std::int32_t document) {
    StoredMovement stored;
    if (document == 0)
        return stored;
    stored.id = TRY_VALUE(find(stored.whole.record, StockMovementKey::by_document, Int32(document)));
    if (stored.id != 0)
        TRY(read_rows(stored.whole.rows, stored.id));
    return stored;
}

/// The movement row of a document row: its goods, values and order link, and the head's agent where it names none.
DBRMRow movement_row(const CompanyRules& rules, const DBDFRecord& head, const DBRIRow& row) {
    const auto converted = [&](const AmountPair& value) {
        return convert_document_value(rules, head, value, Precision::Prices);
    };
    DBRMRow moved{};
    moved.article = row.article;
    moved.unit = row.unit;
    moved.quantity = row.quantity;
    moved.unit_value = converted(row.net_unit_value);
    moved.unit_value_with_vat = converted(row.unit_value_with_vat);
    moved.fiscal_quantity = row.fiscal_quantity;
    moved.fiscal_unit_value = converted(row.fiscal_unit_value);
    moved.category = row.category;
    moved.product_type = row.product_type;
    moved.vat_code = row.vat_code;
    moved.vat_rate = row.vat_rate;
    moved.fixed_commission = row.fixed_commission;
    moved.variable_commission = row.variable_commission;
    moved.reference = row.reference;
    moved.agreement = row.agreement;
    moved.agent = row.agent.is_blank() ? head.agent : row.agent;
    moved.order = row.order;
    moved.order_row = row.order_row;
    // What the document row copied from its order row goes on, unread.
    moved.order_document_number = row.order_document_number;
    moved.order_document_row = row.order_document_row;
    moved.order_document_quantity = row.order_document_quantity;
    return moved;
}

/// The movement as the document makes it, over the stored one (whose number an update keeps). Every row but a text
/// row gives a movement row, in order, so that a row's lots are found by its place among them.
WholeMovement make_movement(const CompanyRules& rules, const WholeDocument& document, int causal_kind,
                            const DBMVRecord& stored) {
    const DBDFRecord& head = document.record;
    WholeMovement movement;
    DBMVRecord& moved = movement.record;
    moved = stored;
    moved.date = head.date;
    moved.causal = head.causal;
    moved.type = static_cast<MovementType>(classify_movement_kind(causal_kind));
    moved.exit_warehouse = head.exit_warehouse;
    moved.entry_warehouse =
        moved.type.get() == MovementType::DepositTransfer ? head.exit_warehouse : head.entry_warehouse;
    moved.exit_deposit = head.exit_deposit;
    moved.entry_deposit = head.entry_deposit;
    moved.party = head.customer;
    moved.zone = head.zone;
    moved.agent = head.agent;
    moved.destination = head.destination;
    moved.agreement = head.agreement;
    moved.transport_charges = convert_document_value(rules, head, head.transport_charges, Precision::Amounts);
    moved.is_intra_eu = head.is_intra_eu;
    moved.transport_mode = head.transport_mode;
    moved.payment_term = head.payment_term;
    moved.delivery_term = head.delivery_term;
    moved.document = head.head.number;
    moved.flags = MovementFlags::Generated |
                  (has(head.flags.get(), DocumentFlags::PreviousYear) ? MovementFlags::PreviousYear : MovementFlags{});
    // Until it is printed definitively a document has no number, and its movement none.
    moved.delivery_note = Text<10>();
    moved.delivery_note_date = {};
    moved.invoice = Text<10>();
    moved.invoice_date = {};
    if (head.number.get() != 0) {
        const Text<10> number(format_doc_number(movement_number_width, head.number.get(), head.suffix));
        const bool is_note = head.kind.get() == DocumentKind::DeliveryNote;
        (is_note ? moved.delivery_note : moved.invoice) = number;
        (is_note ? moved.delivery_note_date : moved.invoice_date) = head.date;
    }
    for (const DBRIRow& row : document.rows)
        if (!is_text_row(row))
            movement.rows.push_back(movement_row(rules, head, row));
    return movement;
}

/// The movement of the old document and of the new one differ only in the numbers and dates of their documents.
bool differs_only_in_numbers(WholeMovement before, const WholeMovement& after) {
    before.record.delivery_note = after.record.delivery_note;
    before.record.delivery_note_date = after.record.delivery_note_date;
    before.record.invoice = after.record.invoice;
    before.record.invoice_date = after.record.invoice_date;
    const RecordBytes a = before.to_bytes();
    const RecordBytes b = after.to_bytes();
    return a.record == b.record && a.rows == b.rows;
}

/// A document that moves goods needs a causal that the table holds: the causal decides how they move.
ErrorCode check_causal(const RuleContext&, const WholeDocument*, const WholeDocument& now) {
    if (!has_stock_movement(now.record, now.rows))
        return ok;
    return TRY_VALUE(stock_causal_kind(now.record.causal)) == 0 ? msg::causal_does_not_fit_document : ok;
}

/// An invoice has taken the goods of an invoiced delivery note as they were.
ErrorCode check_invoiced_rows(const RuleContext&, const WholeDocument* old, const WholeDocument& now) {
    if (!old || old->record.kind.get() != DocumentKind::DeliveryNote || old->record.invoice_number.get() == 0)
        return ok;
    const auto goods = [](const std::vector<DBRIRow>& rows) {
        std::vector<std::pair<Text<16>, Quantity>> found;
        for (const DBRIRow& row : rows)
            if (!is_text_row(row))
                found.emplace_back(row.article, row.quantity);
        return found;
    };
    return goods(old->rows) == goods(now.rows) ? ok : msg::invoiced_note_rows_fixed;
}

/// The kind is the type's, whatever the sender thought it was.
ErrorCode take_kind_of_type(const RuleContext&, const WholeDocument*, WholeDocument& now) {
    TBTDRecord type;
    if (TRY_VALUE(find(type, DocumentTypeKey::by_code, now.record.type)) != 0)
        now.record.kind = type.kind;
    return ok;
}

/// A document that moves goods brings its movement: a new one, or the stored one changed, which keeps its number. Its
/// stock, order rows and lots are then posted by the movement's own rules, with the lots that the request carries by
/// the place of their rows among the article rows. Only numbers that change may reach a movement in the definitive
/// stock cards.
ErrorCode bring_movement(const RuleContext& context, const WholeDocument* old, const WholeDocument& now,
                         DependentRequests& requests) {
    if (!has_stock_movement(now.record, now.rows))
        return ok;
    const int kind = TRY_VALUE(stock_causal_kind(now.record.causal));
    if (kind == 0)
        return msg::causal_does_not_fit_document;
    const StoredMovement stored = TRY_VALUE(movement_of(old ? old->record.head.number.get() : 0));
    CompanyRules rules;
    TRY(load_company_rules(rules));
    const WholeMovement movement = make_movement(rules, now, kind, stored.whole.record);
    RequestOptions options = movement_lots_in(context.extra);
    if (stored.id != 0 && options.extra.empty() && old->record.causal == now.record.causal &&
        has_stock_movement(old->record, old->rows) &&
        differs_only_in_numbers(make_movement(rules, *old, kind, stored.whole.record), movement))
        options = movement_numbers_only();
    requests.push_back({DBMVRecord::archive_code, 0, stored.id, movement.to_bytes(), std::move(options)});
    return ok;
}

ErrorCode move_to_be_invoiced(const DBDFRecord& document, bool adds) {
    if (!counts_as_to_be_invoiced(document))
        return ok;
    return move_party_figure(document.customer, &DBCFRecord::to_be_invoiced, document.total, adds);
}

/// A deletion takes the document's movement away, and with it the stock, the order rows and the lots that it moved;
/// so does a change after which the document moves no goods of its own. A purge leaves them, and the documents whose
/// goods moved with others keep theirs. Either way, the customer's amount still to be invoiced follows.
ErrorCode post_document(const RuleContext& context, const WholeDocument* old, const WholeDocument* now) {
    if (old)
        TRY(move_to_be_invoiced(old->record, false));
    if (now)
        TRY(move_to_be_invoiced(now->record, true));
    if (!old || context.is_purge)
        return ok;
    if (now && (has_stock_movement(now->record, now->rows) || has_moved_before(now->record)))
        return ok;
    const StoredMovement stored = TRY_VALUE(movement_of(old->record.head.number.get()));
    if (stored.id == 0 || !has(stored.whole.record.flags.get(), MovementFlags::Generated))
        return ok;
    TRY(remove<DBMVRecord>(stored.id));
    return ok;
}

ErrorCode keep_party_in_documents(const RuleContext&, const WithRows<DBCFRecord>& party) {
    const auto key = FiscalDocumentKey::by_customer;
    return TRY_VALUE(is_named_in_any_company<DBDFRecord>(DBCFRecord::archive_code, key, key(party.record.code)))
               ? msg::party_in_document
               : ok;
}

} // namespace

void add_fiscal_document_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Warehouse);
    rules.check(check_invoiced_rows);
    rules.check(check_causal);
    rules.prepare(take_kind_of_type);
    rules.bring(bring_movement);
    rules.post(post_document);
    rules.may_delete(keep_party_in_documents);
    // A purge takes the document's amount off its customer, and leaves its movement.
    rules.of(DBDFRecord::archive_code).posts_raw_deletions = true;
}

} // namespace db
