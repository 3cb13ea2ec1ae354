// The documents, stock movements and supplier orders that the builders store from an order on the preset company:
// what the head takes from the order, the rows numbered and dated, a partial delivery moving only what goes, rows past
// a hundred, the totals worked out from the rows, and an order to a supplier stored unconfirmed.
#include "app/orders/builders/order_builders.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }
Quantity pieces(int count) { return Quantity::from_units(count, 0); }
// Dereferences the optional unchecked, so the day must lie between 1 and 31.
DayNumber march(int day) { return *day_from_calendar({2026, 3, day}); }

// The fiscal quantity equals the ordered one, so a builder that copied it instead of the quantity
// that goes would show 10 where 3 is expected. The net price equals the gross one, and VAT is 22%.
DBRORow order_row(std::string_view article, int quantity, std::int64_t cents) {
    DBRORow row{};
    row.article = Text<16>(article);
    row.description = Text<40>(article);
    row.unit = Text<4>("PZ");
    row.quantity = pieces(quantity);
    row.fiscal_quantity = pieces(quantity);
    row.unit_price = euros(cents);
    row.net_unit_price = euros(cents);
    row.vat_code = Text<4>("22");
    row.vat_rate = Percent::from_units(22, 0);
    row.flags = OrderRowFlags{0xF};
    return row;
}

// The codes made here begin with Z or end in 77, and each test gets its own archive and order.
class OrderBuilders : public testing::Test {
protected:
    OrderBuilders() {
        start_on_preset_archive(driver);
        driver.call([this] {
            // An own-goods sale causal. The movement built with it must come out as an unload,
            // which the tests read from the stored head.
            TBCMRecord causal{};
            causal.code = Text<4>("ZV");
            causal.description = Text<40>("Vendita di prova");
            causal.goods = CausalGoods::Own;
            causal.type = StockCausalType::Sale;
            ASSERT_OK(db::append(causal));
            TBTDRecord type{};
            type.code = Text<2>("ZD");
            type.description = Text<40>("DdT di prova");
            type.kind = DocumentKind::DeliveryNote;
            // The counters of the two years differ so that a test can tell which was used: 41
            // proposes 42 for the current year, and 7 proposes 8 for the previous one.
            type.last_number = 41;
            type.last_number_previous_year = 7;
            type.stock_causal = Text<4>("ZV");
            ASSERT_OK(db::append(type));
            TBTDRecord purchase{};
            purchase.code = Text<2>("ZA");
            purchase.description = Text<40>("Ordine a fornitore di prova");
            purchase.kind = DocumentKind::SupplierOrder;
            // The next supplier order is numbered 10. Whether this counter itself moves on depends
            // on how the order is built, as the test with a destination shows.
            purchase.last_number = 9;
            ASSERT_OK(db::append(purchase));
            DBCFRecord customer{};
            customer.code = Text<6>("C00077");
            customer.name = Text<40>("Edilizia Bianchi Srl");
            // The order leaves zone and group blank, so NO and EDIL in a built head can have come
            // only from this record.
            customer.zone = Text<2>("NO");
            customer.group = Text<4>("EDIL");
            ASSERT_OK(db::append(customer));
            DBCFRecord supplier{};
            supplier.code = Text<6>("F00077");
            supplier.name = Text<40>("Viterie Verdi Spa");
            supplier.address = Text<40>("Via dei Mille 3");
            supplier.payment_term = Text<8>("RB60");
            supplier.old_delivery_term = 2;
            ASSERT_OK(db::append(supplier));
            for (const char* code : {"ZVITE", "ZDADO"}) {
                DBMGRecord article{};
                article.code = Text<16>(code);
                article.description = Text<40>(code);
                article.type = ArticleType::Standard;
                article.unit = Text<4>("PZ");
                article.is_stocked = YesNo::Yes;
                ASSERT_OK(db::append(article));
            }
            // Comes last, because the order names the customer, the causal, the document type and
            // the articles stored above.
            order_ = make_order();
        });
    }

    /// A confirmed order of 10 ZVITE at 2,00 and 4 ZDADO at 0,50, whose head carries a total and instalments of its
    /// own that no delivery of part of it has.
    static RecordId make_order() {
        db::Request<DBORRecord> order;
        order.record.proposed_document_type = Text<2>("ZD");
        order.record.document_type = Text<2>("OC");
        order.record.date = march(2);
        order.record.progressive = 5;
        order.record.customer = Text<6>("C00077");
        order.record.name = Text<40>("Edilizia Bianchi Srl");
        order.record.causal = Text<4>("ZV");
        order.record.volume = Text<8>("1,5 m3");
        order.record.reference = Text<40>("Vs. ordine 118");
        order.record.total = euros(99999);
        order.record.instalments[0] = {.due = march(31), .amount = euros(99999)};
        order.record.state = OrderStateFlags::Confirmed;
        order.rows = {order_row("ZVITE", 10, 200), order_row("ZDADO", 4, 50)};
        // Figures that occur nowhere else in the order, so the movement test can recognise them:
        // 31 and 6 must arrive unchanged even when another quantity is delivered.
        order.rows[0].document_number = 31;
        order.rows[0].document_quantity = pieces(6);
        return must(order.insert());
    }

    // Loads the order afresh on each call, so a test sees the deliveries and states that the
    // database has written since.
    static db::WithRows<DBORRecord> stored_order(RecordId id) {
        db::Request<DBORRecord> order;
        must(order.load(id));
        return {order.record, order.rows};
    }

    // Reads the latest quantity in the first deposit of the first warehouse entry. Nothing is ever
    // loaded in these tests, so an unload of 4 reads as -4.
    static Quantity stock_of(std::string_view code) {
        DBMGRecord article{};
        must(db::find(article, ArticleKey::by_code, Text<16>(code)));
        return article.stock[0].latest.in_deposit[0];
    }

    Driver driver{moxal_main_proc};
    RecordId order_ = 0;
};

TEST_F(OrderBuilders, ADocumentOfPartOfAnOrderHasTheTotalOfItsRows) {
    driver.call([this] {
        // With both numbers switched on, the reference takes a single row that reads "Ordine Nr."
        // with the internal number, a slash and the progressive 5.
        session().status.order_reference_row =
            OrderReferenceFlags::Enabled | OrderReferenceFlags::InternalNumber | OrderReferenceFlags::ProgressiveNumber;
        const db::WithRows<DBORRecord> order = stored_order(order_);
        DocumentRowList rows;
        EXPECT_EQ(append_order_reference_rows(order.record, rows), 1);
        // Only 4 of the 10 ordered pieces go, and the second order row is left out, so the order's
        // own total cannot be right for this document.
        append_dbri_row_from_dbro(order.record, order.rows[0], pieces(4), rows);
        BuiltRecord built;
        ASSERT_OK(
            create_document_from_order(order.record, {.document = march(10), .transport = march(10)}, rows, &built));
        EXPECT_GT(built.id, 0);
        EXPECT_EQ(built.number, built.id);

        db::Request<DBDFRecord> document;
        ASSERT_OK(document.load(built.id));
        const DBDFRecord& head = document.record;
        EXPECT_EQ(head.type, "ZD");
        EXPECT_EQ(head.kind.get(), DocumentKind::DeliveryNote);
        // The head proposes 42 from the counter 41, while the built record's number is the
        // internal one, equal to its id.
        EXPECT_EQ(head.number.get(), 42) << "the type's last number plus one, proposed";
        EXPECT_EQ(head.customer, "C00077");
        EXPECT_EQ(head.zone, "NO");
        EXPECT_EQ(head.customer_group, "EDIL");
        EXPECT_EQ(head.volume.view(), "1,5 m3" + std::string(24, ' ')) << "blank after the order's eight characters";
        EXPECT_FALSE(has(head.flags.get(), DocumentFlags::Definitive));
        // 4 x 2,00 with 22% VAT: 9,76, not the order's 999,99.
        EXPECT_EQ(head.total.second, Amount::from_units(976, 2));
        EXPECT_EQ(head.instalments[0].amount.second, Amount{}) << "the order's instalment is not the document's";

        ASSERT_EQ(document.rows.size(), 2u);
        EXPECT_EQ(document.rows[0].description.trimmed(), "Ordine Nr." + std::to_string(order_) + "/5");
        // The reference row fills all sixteen characters of the article code with marks, so it
        // names no article of the archive.
        EXPECT_EQ(document.rows[0].article, "################");
        // Two different positions: the goods are the second row of the document, after the
        // reference, but they link to row 1 of the order.
        EXPECT_EQ(document.rows[1].head.number.get(), 2);
        EXPECT_EQ(document.rows[1].order.get(), order_);
        EXPECT_EQ(document.rows[1].order_row.get(), 1);
        EXPECT_EQ(document.rows[1].quantity, pieces(4));

        // The database delivers the order's row by the document's movement.
        EXPECT_EQ(stored_order(order_).rows[0].delivered, pieces(4));
        EXPECT_EQ(stock_of("ZVITE"), pieces(-4));
    });
}

TEST_F(OrderBuilders, AMovementOfAPartialDeliveryMovesOnlyWhatGoes) {
    driver.call([this] {
        const db::WithRows<DBORRecord> order = stored_order(order_);
        MovementRowList rows;
        // Part of the first row and the whole of the second, so that the order ends up partly
        // fulfilled even though one of its rows is complete.
        append_dbrm_row_from_dbro(order.record, order.rows[0], pieces(3), 0, rows);
        append_dbrm_row_from_dbro(order.record, order.rows[1], pieces(4), 0, rows);
        BuiltRecord built;
        ASSERT_OK(create_movement_from_order(order.record, {.document = march(12)}, rows, &built));

        db::Request<DBMVRecord> movement;
        ASSERT_OK(movement.load(built.id));
        EXPECT_EQ(movement.record.type.get(), MovementType::Unload) << "the causal's kind";
        EXPECT_EQ(movement.record.zone, "NO");
        EXPECT_EQ(movement.record.party, "C00077");
        ASSERT_EQ(movement.rows.size(), 2u);
        // The rows are appended without a number or a date of their own to check against; the
        // stored ones must count from 1 and carry the head's 12 March.
        for (int n = 0; n < 2; ++n) {
            EXPECT_EQ(movement.rows[n].head.number.get(), n + 1);
            EXPECT_EQ(movement.rows[n].date, march(12)) << "the head's date";
        }
        EXPECT_EQ(movement.rows[0].fiscal_quantity, pieces(3)) << "not the order row's 10";
        // The order row's own figures are handed on unchanged.
        EXPECT_EQ(movement.rows[0].order_document_number.get(), 5) << "the order's progressive";
        EXPECT_EQ(movement.rows[0].order_document_row.get(), 31);
        EXPECT_EQ(movement.rows[0].order_document_quantity, pieces(6));
        EXPECT_EQ(stock_of("ZVITE"), pieces(-3));
        EXPECT_EQ(stock_of("ZDADO"), pieces(-4));
        const db::WithRows<DBORRecord> after = stored_order(order_);
        EXPECT_EQ(after.rows[0].delivered, pieces(3));
        DBMGRecord article{};
        must(db::find(article, ArticleKey::by_code, Text<16>("ZVITE")));
        // 10 ordered less the 3 moved leaves 7. The figure is kept on the article's record, so it
        // is found again after the build.
        EXPECT_EQ(article.ordered_by_customers, pieces(7)) << "committed: what is left to deliver";
        EXPECT_TRUE(has(after.record.state.get(), OrderStateFlags::PartlyFulfilled));
    });
}

TEST_F(OrderBuilders, RowsPastAHundredAreAllStored) {
    driver.call([this] {
        const db::WithRows<DBORRecord> order = stored_order(order_);
        DBRORow row = order.rows[0];
        MovementRowList rows;
        for (int n = 0; n < 130; ++n)
            append_dbrm_row_from_dbro(order.record, row, Quantity::from_units(1, 2), 0, rows);
        BuiltRecord built;
        ASSERT_OK(create_movement_from_order(order.record, {.document = march(12)}, rows, &built));
        db::Request<DBMVRecord> movement;
        ASSERT_OK(movement.load(built.id));
        ASSERT_EQ(movement.rows.size(), 130u);
        EXPECT_EQ(movement.rows.back().head.number.get(), 130);
        // The sum proves that the rows past the hundredth moved stock too, and not only that they
        // were stored: -130 units with two decimals is -1,30.
        EXPECT_EQ(stock_of("ZVITE"), Quantity::from_units(-130, 2));
    });
}

TEST_F(OrderBuilders, ARefusedDocumentStoresNothing) {
    driver.call([this] {
        DBORRecord order = stored_order(order_).record;
        DocumentRowList rows;
        append_dbri_row_from_dbro(order, stored_order(order_).rows[0], pieces(1), rows);
        DBDFRecord head{};
        // The head is built in the regular way and only its causal is changed afterwards, so the
        // refusal can come from nothing else.
        build_dbdf_head_from_dbor(order, head, march(10), march(10), no_time, 0, DocumentFlags{});
        // A causal that the table lacks cannot move the goods: the check refuses the document.
        head.causal = Text<4>("QQ");
        // Taken before the attempt, so that the check compares with whatever number of documents
        // the archive already holds.
        const std::int32_t before = db::count(DBDFRecord::archive_code).value();
        BuiltRecord built;
        EXPECT_TRUE(genera_dbdf_from_rowlist(head, rows, &built).failed());
        // A refused build leaves the caller's result untouched at zero, and neither the document
        // nor the delivery on the order's row remains.
        EXPECT_EQ(built.id, 0);
        EXPECT_EQ(db::count(DBDFRecord::archive_code).value(), before);
        EXPECT_EQ(stored_order(order_).rows[0].delivered, Quantity{});
    });
}

TEST_F(OrderBuilders, TheHeadProposesTheNumberOfTheSelectedYear) {
    driver.call([this] {
        const DBORRecord order = stored_order(order_).record;
        // A given number of 0 asks for the next one of the chosen year; any other, such as 77, is
        // taken as it is.
        struct Case {
            const char* name;
            FiscalYear year;
            std::int32_t given;
            std::int32_t number;
        };
        const Case cases[] = {
            {"the current year's counter", FiscalYear::Current, 0, 42},
            {"the previous year's counter", FiscalYear::Previous, 0, 8},
            {"the caller's number", FiscalYear::Current, 77, 77},
        };
        for (const Case& c : cases) {
            session().fiscal_year = c.year;
            DBDFRecord head{};
            // Only the head is filled and nothing is stored, so the counters stay at 41 and 7 from
            // one case to the next. The time passed must come back unchanged.
            build_dbdf_head_from_dbor(order, head, march(10), march(11), 36000000, c.given, DocumentFlags{});
            EXPECT_EQ(head.number.get(), c.number) << c.name;
            EXPECT_EQ(has(head.flags.get(), DocumentFlags::PreviousYear), c.year == FiscalYear::Previous) << c.name;
            EXPECT_EQ(head.transport_time.get(), 36000000u) << c.name;
        }
        // The year belongs to the session, not to the head, so it is put back once the cases are
        // done.
        session().fiscal_year = FiscalYear::Current;
    });
}

TEST_F(OrderBuilders, ASupplierOrderIsStoredUnconfirmedFromItsSupplier) {
    driver.call([] {
        DBRARow row{};
        row.article = Text<16>("ZVITE");
        row.description = Text<40>("ZVITE");
        row.quantity = pieces(7);
        row.fiscal_quantity = pieces(7);
        row.unit_price = euros(120);
        row.flags = OrderRowFlags{0xF};
        // Neither a destination nor options are given, so the order must take its address and
        // payment from the supplier's record and the delivery name from the company.
        const SupplierOrderToBuild order{.supplier = Text<6>("F00077"),
                                         .document_type = Text<2>("ZA"),
                                         .date = march(3),
                                         .expected_delivery = march(20)};
        BuiltRecord built;
        // The same row is passed twice on purpose: the two are kept apart and numbered 1 and 2,
        // not merged into one of 14 pieces.
        ASSERT_OK(genera_dbaq_from_rowlist(order, std::vector<DBRARow>{row, row}, &built));
        db::Request<DBAQRecord> stored;
        ASSERT_OK(stored.load(built.id));
        const DBAQRecord& head = stored.record;
        EXPECT_EQ(built.number, head.head.number.get());
        EXPECT_EQ(head.progressive.get(), 10);
        EXPECT_EQ(head.state.get(), OrderStateFlags{}) << "unconfirmed";
        EXPECT_EQ(head.name, "Viterie Verdi Spa");
        EXPECT_EQ(head.address, "Via dei Mille 3");
        EXPECT_EQ(head.payment_term, "RB60");
        EXPECT_EQ(head.carriage, "Assegnato");
        EXPECT_EQ(head.destination_name, session().company.name) << "no destination: the company's own";
        EXPECT_TRUE(head.destination.is_blank());
        ASSERT_EQ(stored.rows.size(), 2u);
        EXPECT_EQ(stored.rows[1].head.number.get(), 2);
        DBMGRecord article{};
        must(db::find(article, ArticleKey::by_code, Text<16>("ZVITE")));
        // The order is stored with 7 pieces in each row, but an unconfirmed order does not count
        // in what the article has on order.
        EXPECT_EQ(article.ordered_from_suppliers, Quantity{}) << "nothing on order until it is confirmed";

        const std::int32_t before = db::count(DBAQRecord::archive_code).value();
        SupplierOrderToBuild unknown = order;
        unknown.supplier = Text<6>("F99999");
        EXPECT_EQ(genera_dbaq_from_rowlist(unknown, std::vector<DBRARow>{row}), ER_NO_KEY);
        // Starts again from the valid order, so that each attempt has just one unknown code: first
        // the supplier, then the document type. Both end with the same error and add no order.
        unknown = order;
        unknown.document_type = Text<2>("Z9");
        EXPECT_EQ(genera_dbaq_from_rowlist(unknown, std::vector<DBRARow>{row}), ER_NO_KEY);
        EXPECT_EQ(db::count(DBAQRecord::archive_code).value(), before);
    });
}

TEST_F(OrderBuilders, ASupplierOrderToADestinationIsNumberedUnderTheTypesLock) {
    driver.call([] {
        // Each field has a text of its own, so the checks can follow where it lands in the order's
        // head. The contact's name, for instance, ends up in the carrier's field, and the
        // destination's address line in the carriage.
        DBCFRecord destination{};
        destination.code = Text<6>("C00078");
        destination.name = Text<40>("Cantiere Seriate");
        destination.address = Text<40>("Via Nazionale 20");
        destination.reference = Text<30>("Geom. Neri");
        destination.destination_name = Text<40>("Ufficio tecnico");
        destination.destination_name_2 = Text<40>("Piano terra");
        destination.destination_address = Text<40>("Franco cantiere");
        destination.telephone = Text<60>("035 123456");
        ASSERT_OK(db::append(destination));
        DBRARow row{};
        row.article = Text<16>("ZDADO");
        row.quantity = pieces(2);
        row.fiscal_quantity = pieces(2);
        row.flags = OrderRowFlags{0xF};
        const SupplierOrderToBuild order{.supplier = Text<6>("F00077"),
                                         .document_type = Text<2>("ZA"),
                                         .date = march(3),
                                         .destination = Text<6>("C00078"),
                                         .options = SupplierOrderOptions::Destination | SupplierOrderOptions::Sogei |
                                                    SupplierOrderOptions::Payment342};
        BuiltRecord built;
        ASSERT_OK(genera_dbaq_from_rowlist(order, std::vector<DBRARow>{row}, &built));
        db::Request<DBAQRecord> stored;
        ASSERT_OK(stored.load(built.id));
        const DBAQRecord& head = stored.record;
        EXPECT_TRUE(has(head.state.get(), OrderStateFlags::Confirmed));
        EXPECT_EQ(head.progressive.get(), 10);
        TBTDRecord type{};
        must(db::find(type, DocumentTypeKey::by_code, Text<2>("ZA")));
        // The counter is read back from the stored type: it has moved from 9 to 10 with the
        // insert, so the next order built this way would get 11.
        EXPECT_EQ(type.last_number.get(), 10) << "the number is used at once";
        EXPECT_EQ(head.destination, "C00078");
        EXPECT_EQ(head.destination_name, "Cantiere Seriate");
        EXPECT_EQ(head.carrier, "Ufficio tecnico") << "the destination's contact";
        EXPECT_EQ(head.carriage, "Franco cantiere");
        // The reference, a "#", the second destination name and the telephone, joined with nothing
        // between the last two.
        EXPECT_EQ(head.notes, "Geom. Neri#Piano terra035 123456");
        EXPECT_EQ(head.second_carrier, "SOGEI");
        // The option's payment term takes the place of the supplier's RB60.
        EXPECT_EQ(head.payment_term, "342");
    });
}

TEST_F(OrderBuilders, AnEditInProgressInTheRecordWindowsIsLeftAlone) {
    driver.call([this] {
        // What a record window of each archive holds while its user types: its record, rows and pages.
        std::vector<ArchiveDesc*> archives;
        for (const FourCharCode code : {"DBDF"_cc, "DBMV"_cc, "DBAQ"_cc}) {
            ArchiveDesc* archive = find_archive_desc(code);
            ASSERT_NE(archive, nullptr);
            // The three buffers get different bytes, so the comparison would notice not only an
            // overwritten buffer but also one that was filled from another.
            archive->window.record.assign(200, 0x5A);
            archive->window.rows.assign(300, 0x5B);
            archive->window.page_rows.assign(300, 0x5C);
            archive->window.rows_in_use = 1;
            archives.push_back(archive);
        }
        const db::WithRows<DBORRecord> order = stored_order(order_);
        DocumentRowList document_rows;
        append_dbri_row_from_dbro(order.record, order.rows[0], pieces(1), document_rows);
        // One build for each of the three archives prepared above, so that each builder has a
        // chance to disturb the window state of the archive it writes to.
        ASSERT_OK(create_document_from_order(order.record, {.document = march(10)}, document_rows));
        MovementRowList movement_rows;
        append_dbrm_row_from_dbro(order.record, order.rows[1], pieces(1), 0, movement_rows);
        ASSERT_OK(create_movement_from_order(order.record, {.document = march(10)}, movement_rows));
        DBRARow row{};
        row.article = Text<16>("ZDADO");
        row.quantity = pieces(1);
        ASSERT_OK(
            genera_dbaq_from_rowlist({.supplier = Text<6>("F00077"), .document_type = Text<2>("ZA"), .date = march(3)},
                                     std::vector<DBRARow>{row}));
        // The sizes are compared along with the bytes, so a buffer that was emptied or resized
        // fails as well.
        for (const ArchiveDesc* archive : archives) {
            EXPECT_EQ(archive->window.record, ByteVector(200, 0x5A));
            EXPECT_EQ(archive->window.rows, ByteVector(300, 0x5B));
            EXPECT_EQ(archive->window.page_rows, ByteVector(300, 0x5C));
            EXPECT_EQ(archive->window.rows_in_use, 1);
        }
    });
}

TEST_F(OrderBuilders, TwoOrdersGroupedInOneDocumentEachNamedAndDelivered) {
    driver.call([this] {
        // Without the internal number the first reference row reads "Ordine Nr.5", and the
        // customer's reference adds a second row, so each order puts two rows before its goods.
        session().status.order_reference_row = OrderReferenceFlags::Enabled | OrderReferenceFlags::ProgressiveNumber |
                                               OrderReferenceFlags::CustomerReference;
        // A second order with the same content, so the two can be told apart only by the number
        // that their rows carry.
        const RecordId second = make_order();
        DocumentRowList rows;
        for (const RecordId id : {order_, second}) {
            const db::WithRows<DBORRecord> order = stored_order(id);
            EXPECT_EQ(append_order_reference_rows(order.record, rows), 2);
            for (const DBRORow& row : order.rows)
                append_dbri_row_from_dbro(order.record, row, row.quantity, rows);
        }
        // The head and charges of the last order.
        BuiltRecord built;
        ASSERT_OK(create_document_from_order(stored_order(second).record, {.document = march(10)}, rows, &built));
        db::Request<DBDFRecord> document;
        ASSERT_OK(document.load(built.id));
        // Two reference rows and two rows of goods for each of the two orders.
        ASSERT_EQ(document.rows.size(), 8u);
        EXPECT_EQ(document.rows[0].description.trimmed(), "Ordine Nr.5");
        EXPECT_EQ(document.rows[1].description.trimmed(), "Vs Rif Vs. ordine 118");
        // Twice 10 x 2,00 and 4 x 0,50: 44,00 and 22% VAT.
        EXPECT_EQ(document.record.total.second, Amount::from_units(5368, 2));
        // The head was built from the second order alone, yet both must be fulfilled: the delivery
        // follows the order named in each row, not the one behind the head.
        for (const RecordId id : {order_, second}) {
            const db::WithRows<DBORRecord> order = stored_order(id);
            EXPECT_TRUE(has(order.record.state.get(), OrderStateFlags::Fulfilled)) << id;
        }
    });
}

} // namespace
