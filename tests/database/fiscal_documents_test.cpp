// The fiscal documents, as the database keeps their stock movements, order rows, lots and the customers' amounts still
// to be invoiced in step with them, whoever sends the request. Orders are written raw, as their window is not here.
#include "database/posting/company.h"
#include "database/posting/orders/order_state.h"
#include "database/posting/warehouse/movements.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/fiscal_documents.h"
#include "records/rules/stock.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/rules.h"
#include "resources/sales/document_rules.h"
#include "resources/warehouse/movements.h"
#include "tests/database/document_simulation.h"
#include "tests/database/journal_books.h"
#include "tests/database/simulator.h"
#include "tests/database/support/test_database.h"
#include "tests/database/warehouse_simulation.h"
#include "tests/support/testing.h"

#include <cstring>
#include <map>

namespace {

using simulator::count_movements;
using simulator::movement_of;

using journal_books::party;

/// A type of each kind with its causal: the sales unload, the credit note loads the goods back.
std::string books() {
    // NESSUNO is no article here; tests use it as the one that the archive lacks. PF names the
    // unloading causal like the others, so when a pro-forma moves nothing it is its kind that
    // decides, not a blank causal.
    return R"(TBCM code=VE description=Vendita goods=1 type=6
TBCM code=RC description="Reso da cliente" goods=1 type=3
TBTD code=DT description="Documento di trasporto" kind=1 stock_causal=VE
TBTD code=FT description=Fattura kind=2 stock_causal=VE
TBTD code=NC description="Nota di credito" kind=3 stock_causal=RC
TBTD code=PF description="Pro forma" kind=4 stock_causal=VE
DBMG code=VITE description="Vite 4x20" type=1
DBMG code=DADO description="Dado M4" type=1
DBCF code=C00001 name="Cliente Alfa" zone=SU
DBCF code=C00002 name="Cliente Beta"
)";
}

DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

Amount euro(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}

// The euro amount is the second member and the first stays zero, which is why the checks on
// amounts to be invoiced read .second.
AmountPair in_euro(std::string_view text) { return {{}, euro(text)}; }

// Quantity and fiscal quantity start equal, as do the two unit values. Tests that change a
// document's quantity set both, except where a change of one alone must already be refused.
DBRIRow goods(std::string_view article, int count, std::string_view value = "10") {
    DBRIRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    row.net_unit_value = row.fiscal_unit_value = in_euro(value);
    return row;
}

// Sixteen # signs fill the article field and mark a row that carries only words: it has no
// quantity and gets no row in the movement.
DBRIRow text_row(std::string_view words) {
    DBRIRow row{};
    row.article = Text<16>("################");
    row.description = Text<40>(words);
    return row;
}

// Any type other than DT, NC and PF is taken for an invoice, FT among them.
DocumentKind kind_of(std::string_view type) {
    if (type == "DT")
        return DocumentKind::DeliveryNote;
    if (type == "NC")
        return DocumentKind::CreditNote;
    return type == "PF" ? DocumentKind::ProForma : DocumentKind::Invoice;
}

/// A document of that type for the first customer, with its type's causal.
db::Request<DBDFRecord> document(std::string_view type, std::vector<DBRIRow> rows) {
    // Dated 10 March 2025, which the test on closed stock days builds on. Only a credit note gets
    // RC; a pro-forma gets VE like the rest. The number stays unset, as before a definitive print.
    db::Request<DBDFRecord> request;
    request.record.type = Text<2>(type);
    request.record.kind = kind_of(type);
    request.record.date = march(10);
    request.record.customer = "C00001";
    request.record.causal = Text<4>(type == "NC" ? "RC" : "VE");
    request.rows = std::move(rows);
    return request;
}

// Reads the whole status, changes it and writes it back, so that a test sets one field and the
// others keep their values.
void set_status(const std::function<void(SystemStatus&)>& change) {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    change(status);
    must(QRMWrite_Systatus(status));
}

DBMGRecord article(std::string_view code) {
    DBMGRecord record;
    must(db::required(db::find(record, ArticleKey::by_code, Text<16>(code))));
    return record;
}

// Each test gets books of its own, filled before SetUp reads the company rules from them. stock()
// needs those rules to turn an article's latest totals into a quantity.
class FiscalDocuments : public testing::Test {
protected:
    void SetUp() override { must(db::load_company_rules(rules)); }

    int stock(std::string_view code) const {
        // Negative when more went out than came in: the articles start without stock, so an unload
        // of 3 gives -3.
        return static_cast<int>(DNToInteger(compute_stock_quantity(rules, article(code).stock[0].latest)));
    }

    TestDatabase database{books()};
    CompanyRules rules;
};

TEST_F(FiscalDocuments, ADocumentHasAMovementOnlyWhenItsGoodsMoveWithIt) {
    struct Case {
        std::string_view name;
        std::string_view type;
        std::function<void(db::Request<DBDFRecord>&)> change;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"an invoice being written", "FT", [](auto&) {}, true},
        {"a definitive delivery note", "DT", [](auto& d) { d.record.flags = DocumentFlags::Definitive; }, true},
        {"a row whose article is missing", "FT", [](auto& d) { d.rows = {goods("NESSUNO", 1)}; }, true},
        {"no warehouse causal", "FT", [](auto& d) { d.record.causal = Text<4>(); }, false},
        {"text rows only", "FT", [](auto& d) { d.rows = {text_row("Note")}; }, false},
        {"a pro-forma", "PF", [](auto&) {}, false},
        {"a deferred invoice", "FT", [](auto& d) { d.record.flags = DocumentFlags::Deferred; }, false},
        {"made from till receipts", "FT",
         [](auto& d) { d.record.flags = DocumentFlags::Deferred | DocumentFlags::FromReceipts; }, false},
        {"an invoiced delivery note", "DT", [](auto& d) { d.record.invoice_number = 4; }, false},
    };
    // Each case starts from a text row and 3 VITE and applies its change. Documents of earlier
    // cases stay stored, so each round counts movements from where the last one ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sent = document(c.type, {text_row("Spedizione"), goods("VITE", 3)});
        c.change(sent);
        const int before = count_movements();
        ASSERT_OK(sent.check_insert());
        EXPECT_EQ(count_movements(), before) << "a check stores nothing";
        ASSERT_OK(sent.insert());
        // movement_of yields a request with id 0 when the document has no movement.
        EXPECT_EQ(movement_of(sent.id()).id() != 0, c.moves);
        EXPECT_EQ(count_movements(), before + (c.moves ? 1 : 0));
    }

    // A causal that the table lacks cannot say how the goods move.
    auto unknown = document("FT", {goods("VITE", 1)});
    // A blank causal is accepted and gives no movement, as in the cases above; ZZ is filled in but
    // not in TBCM, so check and insert both refuse it.
    unknown.record.causal = "ZZ";
    EXPECT_EQ(unknown.check_insert(), msg::causal_does_not_fit_document);
    EXPECT_EQ(unknown.insert(), msg::causal_does_not_fit_document);
}

TEST_F(FiscalDocuments, TheMovementTakesTheHeadAndEveryRowButTheTextRows) {
    // Of these four rows the movement keeps the second and the fourth, as its rows 1 and 2.
    auto sent = document("DT", {text_row("Consegna"), goods("VITE", 3, "83.79"), text_row("Segue"), goods("DADO", 2)});
    DBDFRecord& head = sent.record;
    head.exit_warehouse = "01";
    head.exit_deposit = "01";
    head.zone = "SU";
    head.agent = "AG01";
    head.destination = "C00002";
    head.agreement = Text<16>("ACC1");
    head.transport_charges = in_euro("15");
    head.is_intra_eu = YesNo::Yes;
    head.transport_mode = 2;
    head.payment_term = "RB30";
    head.delivery_term = "FRA";
    head.flags = DocumentFlags::PreviousYear;
    head.date = march(10);
    DBRIRow& first = sent.rows[1];
    first.unit = "PZ";
    first.unit_value_with_vat = in_euro("102.22");
    first.vat_code = "22";
    first.agent = "AG02";
    first.reference = Text<30>("Rif. 7");
    first.order = 12;
    first.order_row = 3;
    // All bytes differ, so a truncated or swapped copy would not compare equal.
    first.order_document_number = 0x01020304;
    first.order_document_row = 0x05060708;
    first.order_document_quantity = pieces(9);
    ASSERT_OK(sent.insert());

    const auto movement = movement_of(sent.id());
    ASSERT_NE(movement.id(), 0);
    const DBMVRecord& moved = movement.record;
    EXPECT_EQ(moved.document.get(), static_cast<std::int32_t>(sent.id()));
    EXPECT_EQ(moved.causal, Text<4>("VE"));
    // The document does not send this: it follows from the causal, VE unloading and RC loading.
    EXPECT_EQ(moved.type.get(), MovementType::Unload);
    EXPECT_EQ(moved.date, march(10));
    EXPECT_EQ(moved.exit_warehouse, Text<2>("01"));
    EXPECT_EQ(moved.party, Text<6>("C00001"));
    EXPECT_EQ(moved.zone, Text<2>("SU"));
    EXPECT_EQ(moved.agent, Text<4>("AG01"));
    EXPECT_EQ(moved.destination, Text<6>("C00002"));
    EXPECT_EQ(moved.agreement, Text<16>("ACC1"));
    EXPECT_EQ(moved.transport_charges, in_euro("15"));
    EXPECT_EQ(moved.is_intra_eu.get(), YesNo::Yes);
    EXPECT_EQ(moved.transport_mode.get(), 2);
    EXPECT_EQ(moved.payment_term, Text<8>("RB30"));
    EXPECT_EQ(moved.delivery_term, Text<4>("FRA"));
    // PreviousYear comes from the document; Generated is added when the movement is made.
    EXPECT_TRUE(has(moved.flags.get(), MovementFlags::Generated | MovementFlags::PreviousYear));
    EXPECT_TRUE(moved.delivery_note.is_blank()) << "no number before the definitive print";
    EXPECT_TRUE(moved.invoice.is_blank());

    ASSERT_EQ(movement.rows.size(), 2u);
    const DBRMRow& row = movement.rows[0];
    EXPECT_EQ(row.article, Text<16>("VITE"));
    EXPECT_EQ(row.unit, Text<4>("PZ"));
    EXPECT_EQ(row.quantity, pieces(3));
    EXPECT_EQ(row.unit_value, in_euro("83.79"));
    EXPECT_EQ(row.unit_value_with_vat, in_euro("102.22"));
    EXPECT_EQ(row.fiscal_unit_value, in_euro("83.79"));
    EXPECT_EQ(row.vat_code, Text<4>("22"));
    EXPECT_EQ(row.agent, Text<4>("AG02"));
    EXPECT_EQ(row.reference, Text<30>("Rif. 7"));
    EXPECT_EQ(row.order.get(), 12);
    EXPECT_EQ(row.order_row.get(), 3);
    EXPECT_EQ(row.order_document_number.get(), 0x01020304);
    EXPECT_EQ(row.order_document_quantity, pieces(9));
    EXPECT_EQ(movement.rows[1].article, Text<16>("DADO"));
    EXPECT_EQ(movement.rows[1].agent, Text<4>("AG01")) << "a row without an agent takes the head's";

    // The definitive print gives the document its number: a delivery note's goes into the movement's delivery-note
    // pair, an invoice's into the invoice pair; the movement keeps its own number.
    sent.record.number = 12;
    // The blank that pads the suffix is dropped: 12 and "A " give 12/A.
    sent.record.suffix = "A ";
    sent.record.flags = DocumentFlags::PreviousYear | DocumentFlags::Definitive;
    ASSERT_OK(sent.update());
    auto numbered = movement_of(sent.id());
    EXPECT_EQ(numbered.id(), movement.id());
    EXPECT_EQ(numbered.record.delivery_note, Text<10>("12/A"));
    EXPECT_EQ(numbered.record.delivery_note_date, march(10));
    EXPECT_TRUE(numbered.record.invoice.is_blank());

    auto invoice = document("FT", {goods("VITE", 1)});
    // Without a suffix the slash is left out too. The number alone fills the pair, as this invoice
    // is not flagged Definitive.
    invoice.record.number = 7;
    ASSERT_OK(invoice.insert());
    EXPECT_EQ(movement_of(invoice.id()).record.invoice, Text<10>("7"));
    EXPECT_TRUE(movement_of(invoice.id()).record.delivery_note.is_blank());
}

TEST_F(FiscalDocuments, StockFollowsChangesCreditNotesAndDeletions) {
    auto invoice = document("FT", {goods("VITE", 3), goods("DADO", 1)});
    ASSERT_OK(invoice.insert());
    const RecordId first_movement = movement_of(invoice.id()).id();
    EXPECT_EQ(stock("VITE"), -3);
    EXPECT_EQ(stock("DADO"), -1);

    // The save replaces what the movement held: stock goes from -3 to -5, not to -8 as it would if
    // the 5 were added to the earlier 3.
    invoice.rows[0].quantity = invoice.rows[0].fiscal_quantity = pieces(5);
    ASSERT_OK(invoice.update());
    EXPECT_EQ(stock("VITE"), -5) << "2 more";
    EXPECT_EQ(movement_of(invoice.id()).id(), first_movement) << "in the same movement";
    EXPECT_EQ(count_movements(), 1);

    // A credit note's quantities stay positive: its causal loads the goods back.
    auto credit = document("NC", {goods("VITE", 1)});
    // One piece comes back: -5 + 1 = -4.
    ASSERT_OK(credit.insert());
    EXPECT_EQ(stock("VITE"), -4);
    EXPECT_EQ(movement_of(credit.id()).record.type.get(), MovementType::Load);

    ASSERT_OK(document("PF", {goods("VITE", 8)}).insert());
    EXPECT_EQ(stock("VITE"), -4) << "a pro-forma moves nothing";

    // An invoice turned into a pro-forma moves nothing any more.
    auto turned = document("FT", {goods("DADO", 4)});
    ASSERT_OK(turned.insert());
    EXPECT_EQ(stock("DADO"), -5);
    // Type and kind change together. The 4 DADO return, from -5 to -1, and the movement goes with
    // them.
    turned.record.type = "PF";
    turned.record.kind = DocumentKind::ProForma;
    ASSERT_OK(turned.update());
    EXPECT_EQ(stock("DADO"), -1);
    EXPECT_EQ(movement_of(turned.id()).id(), 0);

    // The invoice gives back 5 VITE and 1 DADO, and the credit note takes away the 1 VITE it had
    // loaded: -4 + 5 - 1 = 0.
    ASSERT_OK(db::remove<DBDFRecord>(invoice.id()));
    ASSERT_OK(db::remove<DBDFRecord>(credit.id()));
    EXPECT_EQ(stock("VITE"), 0);
    EXPECT_EQ(stock("DADO"), 0);
    EXPECT_EQ(count_movements(), 0);

    // Nobody but its document changes or deletes the movement.
    auto kept = document("FT", {goods("VITE", 2)});
    ASSERT_OK(kept.insert());
    auto movement = movement_of(kept.id());
    EXPECT_EQ(db::remove<DBMVRecord>(movement.id()), msg::movement_of_document);
    movement.rows[0].quantity = pieces(1);
    EXPECT_EQ(movement.update(), msg::movement_of_document);
}

/// An order row that a document row names is fulfilled by the document's movement, and reopened when it goes.
TEST_F(FiscalDocuments, AnOrderIsFulfilledByADocumentAndReopenedByItsDeletion) {
    set_status([](SystemStatus& status) { status.last_customer_order = 40; });
    // A confirmed order with one counted row of 10 pieces. append stores the two records as they
    // are, so state, status and the article's ordered quantity are set here to agree with each
    // other.
    DBORRecord order{};
    order.state = OrderStateFlags::Confirmed;
    order.status = db::order_status_of(order.state.get());
    const RecordId id = must(db::append(order));
    DBRORow ordered{};
    ordered.head.master = static_cast<std::int32_t>(id);
    ordered.head.number = 1;
    ordered.article = "VITE";
    ordered.quantity = ordered.fiscal_quantity = pieces(10);
    ordered.flags = OrderRowFlags::Counted;
    must(db::append(ordered));
    must(db::modify<DBMGRecord>(must(db::find_id(ArticleKey::by_code, Text<16>("VITE"))),
                                [](DBMGRecord& record) { record.ordered_by_customers = pieces(10); }));
    // Reads the row again at each call, since the documents change it in the database and not in
    // ordered. The key is the order's id and the row number.
    const auto order_row = [&] {
        DBRORow row;
        must(db::required(db::find(row, DBRORow::Key::by_master, static_cast<std::int32_t>(id), std::int16_t{1})));
        return row;
    };
    const auto state = [&] {
        DBORRecord head;
        must(db::read(head, id));
        return head.state.get();
    };

    DBRIRow linked = goods("VITE", 4);
    // The document row names the order by its record id and the order row by its number, the same
    // pair that order_row looks up.
    linked.order = static_cast<std::int32_t>(id);
    linked.order_row = 1;
    auto note = document("DT", {linked});
    ASSERT_OK(note.insert());
    // 4 of 10 pieces are delivered, so the article has 10 - 4 = 6 still ordered.
    EXPECT_EQ(order_row().delivered, pieces(4));
    EXPECT_EQ(state(), OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(6));

    auto second = document("FT", {linked});
    // The remaining 6 bring the row to 10 of 10.
    second.rows[0].quantity = second.rows[0].fiscal_quantity = pieces(6);
    ASSERT_OK(second.insert());
    EXPECT_EQ(state(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());

    // The deletions take back 4 and then 6 pieces; the order returns to Confirmed alone and the
    // article to its 10 ordered.
    ASSERT_OK(db::remove<DBDFRecord>(note.id()));
    ASSERT_OK(db::remove<DBDFRecord>(second.id()));
    EXPECT_TRUE(order_row().delivered.is_zero());
    EXPECT_EQ(state(), OrderStateFlags::Confirmed);
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(10));
}

/// The lots come by the place of their row among the article rows, which is the row's place in the movement.
TEST_F(FiscalDocuments, TheLotsOfARowAreStoredUnderItsPlaceAmongTheArticleRows) {
    auto note = document("DT", {text_row("Uno"), goods("VITE", 2), text_row("Due"), goods("DADO", 3)});
    // DADO is the fourth row of the document but the second that has an article, so its lot goes
    // under 2.
    note.options =
        db::movement_lots({{{2, {{.identifier = Text<30>("L7"), .quantity = pieces(3), .expiry = march(31)}}}}});
    ASSERT_OK(note.insert());
    const RecordId movement = movement_of(note.id()).id();
    std::vector<DBRTRow> tied;
    db::Scan<DBRTRow> rows(LotMovementRowKey::by_movement, Int32(static_cast<std::int32_t>(movement)));
    for (const DBRTRow& row : rows)
        tied.push_back(row);
    // A scan that fails ends the loop like one that is finished, so the status is read before the
    // rows are counted.
    ASSERT_OK(rows.status());
    ASSERT_EQ(tied.size(), 1u);
    EXPECT_EQ(tied[0].movement_row.get(), 2);
    DBLORecord lot;
    // The books start without lots: the insert made L7 and brought its unloaded quantity to 3.
    ASSERT_NE(must(db::find(lot, LotKey::by_article, Text<16>("DADO"), Text<30>("L7"))), 0);
    EXPECT_EQ(tied[0].lot.get(), lot.head.number.get());
    EXPECT_EQ(lot.unloaded, pieces(3));

    // A save that sends no lots leaves them; the deletion takes them back.
    note.options = {};
    note.record.reference = Text<40>("Ordine telefonico");
    ASSERT_OK(note.update());
    must(db::required(db::find(lot, LotKey::by_article, Text<16>("DADO"), Text<30>("L7"))));
    EXPECT_EQ(lot.unloaded, pieces(3));
    ASSERT_OK(db::remove<DBDFRecord>(note.id()));
    must(db::required(db::find(lot, LotKey::by_article, Text<16>("DADO"), Text<30>("L7"))));
    // The lot itself outlives the document; only its unloaded quantity is taken back.
    EXPECT_TRUE(lot.unloaded.is_zero());
}

/// A definitive delivery note to be invoiced counts with its total until an invoice takes it.
TEST_F(FiscalDocuments, ADeliveryNoteToBeInvoicedCountsInItsCustomersExposure) {
    auto note = document("DT", {goods("VITE", 1)});
    // The total counts while to_invoice is set, the note is definitive and it has no invoice
    // number. The steps below switch the last two in turn.
    note.record.to_invoice = YesNo::Yes;
    note.record.total = in_euro("100");
    ASSERT_OK(note.insert());
    EXPECT_EQ(party("C00001").to_be_invoiced, AmountPair{}) << "not definitive yet";

    note.record.flags = DocumentFlags::Definitive;
    ASSERT_OK(note.update());
    EXPECT_EQ(party("C00001").to_be_invoiced.second, euro("100"));

    // Customer and total change in one save: the 100 leaves C00001, where it was counted, and 150
    // goes to C00002.
    note.record.total = in_euro("150");
    note.record.customer = "C00002";
    ASSERT_OK(note.update());
    EXPECT_TRUE(party("C00001").to_be_invoiced.second.is_zero()) << "the old state is taken back";
    EXPECT_EQ(party("C00002").to_be_invoiced.second, euro("150"));

    note.record.invoice_number = 9;
    ASSERT_OK(note.update());
    EXPECT_TRUE(party("C00002").to_be_invoiced.second.is_zero()) << "invoiced";

    auto other = document("DT", {goods("VITE", 1)});
    other.record.to_invoice = YesNo::Yes;
    other.record.flags = DocumentFlags::Definitive;
    other.record.total = in_euro("40");
    ASSERT_OK(other.insert());
    auto invoice = document("FT", {goods("VITE", 1)});
    invoice.record.flags = DocumentFlags::Definitive;
    invoice.record.total = in_euro("70");
    ASSERT_OK(invoice.insert());
    EXPECT_EQ(party("C00001").to_be_invoiced.second, euro("40")) << "only delivery notes count";

    // A purge corrects the exposure and leaves the movement, which the order check and the stock still need.
    ASSERT_OK(QRMKillArchFromRecID(DBDFRecord::archive_code, other.id()));
    EXPECT_TRUE(party("C00001").to_be_invoiced.second.is_zero());
    // Three documents of 1 VITE each were stored and none of their movements is removed: -3 pieces
    // in 3 movements.
    EXPECT_EQ(stock("VITE"), -3);
    EXPECT_EQ(count_movements(), 3);
}

TEST_F(FiscalDocuments, ARefusedRequestChangesNothing) {
    auto note = document("DT", {goods("VITE", 3)});
    note.record.to_invoice = YesNo::Yes;
    note.record.flags = DocumentFlags::Definitive;
    note.record.total = in_euro("30");
    ASSERT_OK(note.insert());
    // The note's day, 10 March, now lies before the last closed day, 12 March. The note had to be
    // stored first, while its day was still open.
    set_status([](SystemStatus& status) { status.last_closed_stock_day = march(12); });
    // Looks at the places where a half-applied request would leave traces: the document's row and
    // total, the stock, the customer's exposure and the movement.
    const auto unchanged = [&] {
        db::Request<DBDFRecord> stored;
        must(stored.load(note.id()));
        EXPECT_EQ(stored.rows[0].quantity, pieces(3));
        EXPECT_EQ(stored.record.total, in_euro("30"));
        EXPECT_EQ(stock("VITE"), -3);
        EXPECT_EQ(party("C00001").to_be_invoiced.second, euro("30"));
        EXPECT_EQ(movement_of(note.id()).rows[0].quantity, pieces(3));
    };

    // The movement is in the definitive stock cards.
    auto changed = note;
    changed.rows[0].quantity = changed.rows[0].fiscal_quantity = pieces(5);
    changed.record.total = in_euro("50");
    EXPECT_EQ(changed.check_update(), msg::movement_closed);
    EXPECT_EQ(changed.update(), msg::movement_closed);
    unchanged();
    EXPECT_EQ(db::remove<DBDFRecord>(note.id()), msg::movement_closed);
    unchanged();
    auto late = document("FT", {goods("VITE", 1)});
    // 11 March is within the closed days too. This document has no movement yet, hence another
    // answer than for a change to an existing one.
    late.record.date = march(11);
    EXPECT_EQ(late.insert(), msg::movement_day_closed);
    EXPECT_EQ(count_movements(), 1);

    // Its number is all that its definitive print changes, and the movement takes it.
    auto numbered = note;
    numbered.record.number = 21;
    ASSERT_OK(numbered.update());
    EXPECT_EQ(movement_of(note.id()).record.delivery_note, Text<10>("21"));
    // note takes over the saved number, so the updates that follow do not send the old one back.
    note = numbered;
    unchanged();

    // An invoice took the goods of the delivery note as they were.
    set_status([](SystemStatus& status) { status.last_closed_stock_day = {}; });
    note.record.invoice_number = 3;
    ASSERT_OK(note.update());
    auto invoiced = note;
    // Only quantity changes, not fiscal_quantity, and that is enough to be refused.
    invoiced.rows[0].quantity = pieces(4);
    EXPECT_EQ(invoiced.update(), msg::invoiced_note_rows_fixed);
    invoiced = note;
    invoiced.rows[0].article = "DADO";
    EXPECT_EQ(invoiced.update(), msg::invoiced_note_rows_fixed);
    invoiced = note;
    invoiced.rows.push_back(text_row("Consegnato al portiere"));
    ASSERT_OK(invoiced.update()) << "a text row changes no goods";
}

TEST_F(FiscalDocuments, ADocumentKeepsItsArticlesAndItsCustomerAndMarksItsType) {
    auto definitive = document("FT", {goods("VITE", 1)});
    definitive.record.flags = DocumentFlags::Definitive;
    ASSERT_OK(definitive.insert());
    // Only asks; the document is still there and the next line removes it.
    EXPECT_EQ(QRMAskDelete(DBDFRecord::archive_code, definitive.id()), ok) << "a definitive document goes whole";
    ASSERT_OK(db::remove<DBDFRecord>(definitive.id()));

    // A pro-forma moves no goods, yet it holds its type, its article and its customer against
    // deletion. C00002 is named by no document and can go.
    ASSERT_OK(document("PF", {goods("DADO", 1)}).insert());
    const RecordId type = must(db::find_id(DocumentTypeKey::by_code, Text<2>("PF")));
    EXPECT_EQ(QRMDeleteArc(TBTDRecord::archive_code, type), record_in_use);
    const RecordId dado = must(db::find_id(ArticleKey::by_code, Text<16>("DADO")));
    EXPECT_EQ(QRMDeleteArc(DBMGRecord::archive_code, dado), msg::article_in_document);
    const RecordId alfa = must(db::find_id(PartyKey::by_code, Text<6>("C00001")));
    EXPECT_EQ(QRMDeleteArc(DBCFRecord::archive_code, alfa), msg::party_in_document);
    const RecordId beta = must(db::find_id(PartyKey::by_code, Text<6>("C00002")));
    ASSERT_OK(QRMDeleteArc(DBCFRecord::archive_code, beta));
}

class FiscalDocumentsWalk : public testing::TestWithParam<EngineKind> {};

INSTANTIATE_TEST_SUITE_P(On, FiscalDocumentsWalk, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(FiscalDocumentsWalk, TheBooksFollowRandomDocumentsAndKilledWriters) {
    TestDatabase database{books(), GetParam()};
    // Seed, number of requests and frequency of kills can be set in the environment, to repeat a
    // walk or lengthen it; the numbers here are the defaults.
    simulator::Simulation walk(
        database, {.seed = static_cast<std::uint32_t>(simulator::from_environment("MOXAL_SIMULATION_SEED", 20261230)),
                   .requests = simulator::from_environment("MOXAL_SIMULATION_REQUESTS", 120),
                   .kill_one_in = simulator::from_environment("MOXAL_SIMULATION_KILL_ONE_IN", 15)});
    // NESSUNO brings in rows whose article the archive lacks.
    walk.add(
        simulator::documents_subject({.articles = {"VITE", "DADO", "NESSUNO"}, .customers = {"C00001", "C00002"}}));
    const std::optional<std::string> fault = walk.run();
    // The message is evaluated only when the check fails, that is when fault holds a text, so the
    // dereference is valid.
    EXPECT_EQ(fault, std::nullopt) << *fault;
    // A walk that is mostly refused, or never refused, would prove little: of 120 requests more
    // than 60 must be accepted and at least one refused.
    EXPECT_GT(walk.figures().accepted, walk.figures().requests / 2);
    EXPECT_GT(walk.figures().refused, 0);
}

} // namespace
