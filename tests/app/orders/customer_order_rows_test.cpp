// The rows of an order from a customer as its rows page and its row detail work on them, without the window: text
// rows, codes that lead nowhere, repeated articles, the fields that a delivered order keeps, the day that the
// availability proposes for a quantity, the transport that the rows charge, and the checks before a save.
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_rows.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/program.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/forms/form_def.h"
#include "records/orders/dbaq.h"
#include "records/warehouse/dbac.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/orders/customer_order_rows.h"
#include "resources/orders/order_rows.h"
#include "resources/orders/order_rules.h"
#include "resources/sales/document_rows.h"
#include "resources/warehouse/messages.h"
#include "tests/app/orders/order_rows_fixture.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DayNumber march(int day) { return DTDayFromYMD(2025, 3, day); }

/// An order's descriptor and state without its window, on the preset company, and a rows form and a detail form
/// that the field procedures are handed as the window would hand them.
class CustomerOrderRows : public testing::Test {
protected:
    CustomerOrderRows() {
        start_on_preset_archive(driver);
        driver.call([this] {
            archive.code = DBORRecord::archive_code;
            archive.record_of<DBORRecord>().date = march(14);
            archive.record_of<DBORRecord>().customer = Text<6>("C00001");
            // Opened on no window: the views exist to hold the field values and the read-only
            // answer that the field procedures work with.
            rows_view = FMNewFormView(WindowId::None, *FMLoadForm(forms::customer_order_rows), {});
            detail_view = FMNewFormView(WindowId::None, *FMLoadForm(forms::customer_order_row_detail), {});
        });
    }
    // The views are disposed of inside the program, through the driver, while it is still running.
    // The driver is declared before them, so it is also destroyed after them.
    ~CustomerOrderRows() override {
        driver.call([this] {
            FMDisposeFormView(rows_view);
            FMDisposeFormView(detail_view);
        });
    }

    CustomerOrderWindowState& state() { return customer_order_state(archive); }
    CustomerOrderRowEntry& entry(int row) { return order_row_entry(state(), row); }
    std::string code(int row) { return text_of(entry(row).shown.roca); }

    void add(const DBMGRecord& made) {
        driver.call([&] { ASSERT_OK(db::append(made)); });
    }

    /// Types into a field of a row; the answer of the procedure. Called from inside the program.
    ErrorCode type_into(int row, FourCharCode field, const auto& value) {
        CustomerOrderRowsForm* form = rows_view->form<CustomerOrderRowsForm>();
        if (!form)
            return ER_PARAM;
        // The row's shown values are copied into the form first, so the procedure finds the other
        // fields of the row as the state has them and not as an earlier call left them.
        form->rows[static_cast<std::size_t>(row)] = entry(row).shown;
        // Fields are numbered row after row, so the number is the row times the fields in a row,
        // plus the field's place within the first row.
        const int number = row * customer_order_row_fields + FMFieldIndex(*rows_view, field);
        TRY(FMSetFieldText(*rows_view, number, ByteView(bytes_of(value))));
        FieldCall call{*rows_view, rows_view->record(), field, number, {}};
        // The answer goes back unchecked, because many tests expect a refusal and compare its
        // code.
        return customer_order_parts().rows_field_proc(state())(call);
    }
    ErrorCode type_article(int row, std::string_view code) { return type_into(row, "ROCA"_cc, Text<16>(code)); }
    ErrorCode type_quantity(int row, int count) { return type_into(row, "ROQT"_cc, pieces(count)); }

    /// The read-only answer of the rows page for a row's field as the caret enters it.
    std::int16_t entering(int row, FourCharCode field) {
        const int number = row * customer_order_row_fields + FMFieldIndex(*rows_view, field);
        FieldCall call{*rows_view, rows_view->record(), field, field_event::entered, {}};
        // On entry the event takes the place that the field number has when typing, so the field
        // is told through the selection; the procedure finds the caret's row from it.
        call.selection[0] = number;
        EXPECT_OK(customer_order_parts().rows_field_proc(state())(call));
        // Zero means that the field can be edited; another value is the code of the message that
        // explains why it cannot.
        return rows_view->read_only_code();
    }

    /// Types into a field of the detail page of the current row.
    ErrorCode type_detail(FourCharCode field, const auto& value) {
        // The detail form shows one row, so the field's index is its number. Which row is written
        // depends on state().current_row, and a test must set that first.
        const int number = FMFieldIndex(*detail_view, field);
        TRY(FMSetFieldText(*detail_view, number, ByteView(bytes_of(value))));
        FieldCall call{*detail_view, detail_view->record(), field, number, {}};
        return customer_order_parts().detail_field_proc(state())(call);
    }

    /// The form check of the rows page: leaving it with Accept.
    ErrorCode check() {
        FieldCall call{*rows_view, rows_view->record(), FourCharCode::None, field_event::leaving, {}};
        return customer_order_parts().rows_field_proc(state())(call);
    }

    Driver driver{moxal_main_proc};
    ArchiveDesc archive;
    std::shared_ptr<FormView> rows_view;
    std::shared_ptr<FormView> detail_view;
};

TEST_F(CustomerOrderRows, ATextRowIsTypedAsHashAndCodesThatLeadNowhereAreRefusedKeepingTheirText) {
    // ASS1 stands for ASS2 and ASS2 for ASS1, so following the links never reaches a real article.
    // The program has to give up with an error instead of going round.
    DBMGRecord first = article("ASS1", ArticleType::Associated);
    first.primary_article = Text<16>("ASS2");
    add(first);
    DBMGRecord second = article("ASS2", ArticleType::Associated);
    second.primary_article = Text<16>("ASS1");
    add(second);
    add(article("VITE"));
    DBMGRecord link = article("ASS3", ArticleType::Associated);
    link.primary_article = Text<16>("VITE");
    add(link);
    driver.call([&] {
        ASSERT_OK(type_article(0, "#"));
        EXPECT_EQ(entry(0).shown.roca, order_text_row_code);
        EXPECT_TRUE(entry(0).in_use());
        EXPECT_EQ(type_quantity(0, 1), msg::text_row_quantity) << "a text row has no quantity";

        EXPECT_EQ(type_article(1, "NESSUNO"), msg::code_not_found);
        EXPECT_EQ(code(1), "NESSUNO") << "the refused code stays as typed";
        EXPECT_EQ(type_article(1, "ASS1"), msg::linked_article_unreadable) << "linked articles in a ring";
        // Typed on the row that still holds a refused code, which shows that a refusal does not
        // block the next entry there.
        ASSERT_OK(type_article(1, "ASS3"));
        EXPECT_EQ(code(1), "VITE") << "a linked article gives way to the one it stands for";
        EXPECT_TRUE(entry(1).in_use());

        // A quantity typed back to zero leaves nothing ordered and nothing to deliver.
        ASSERT_OK(type_quantity(1, 5));
        // With nothing delivered yet, the quantity still to deliver follows the quantity ordered.
        EXPECT_EQ(entry(1).shown.roqv, pieces(5));
        ASSERT_OK(type_quantity(1, 0));
        EXPECT_TRUE(entry(1).ordered.is_zero());
        EXPECT_TRUE(entry(1).shown.roqv.is_zero());
    });
}

TEST_F(CustomerOrderRows, InRepeatedArticleModeAnArticleAlreadyOnAnEarlierRowAddsAUnitThereAndLeavesItsRowBlank) {
    add(article("VITE"));
    add(article("DADO"));
    (void)driver.take_beeps();
    driver.call([&] {
        SystemStatus& status = session().status;
        status.scanner = status.scanner.get() | ScannerFlags::Enabled;
        ASSERT_OK(QRMWrite_Systatus(status));
        // The articles go on rows 2, 4 and 6 with blank rows between them, so the search for an
        // earlier row with the same article has to pass over gaps.
        ASSERT_OK(type_article(2, "VITE"));
        EXPECT_EQ(entry(2).shown.roqt, pieces(1)) << "repeated-article mode orders one unit";
        ASSERT_OK(type_article(4, "DADO"));
        ASSERT_OK(type_article(6, "VITE"));
        EXPECT_EQ(entry(2).shown.roqt, pieces(2));
        EXPECT_EQ(entry(2).shown.roqv, pieces(2)) << "and one more to deliver";
        EXPECT_TRUE(entry(6).is_blank());
        EXPECT_FALSE(entry(6).in_use());
        EXPECT_EQ(code(4), "DADO");
    });
    EXPECT_EQ(driver.take_beeps(), 1) << "the repeated article beeps, and only it";
}

TEST_F(CustomerOrderRows, ADeliveredOrderKeepsTheArticlesOfItsLoadedRowsButNotOfTheFirstNewOne) {
    driver.call([&] {
        for (int row = 0; row < 3; ++row) {
            // The rows are written straight into the state, without the field procedures, so the
            // in-use flag and the quantity to deliver have to be set here by hand.
            entry(row).shown.roca = Text<16>("VITE");
            entry(row).shown.roqt = pieces(5);
            entry(row).shown.roqv = pieces(5);
            entry(row).flags = OrderEntryFlags::InUse;
        }
        // Row 1 has delivered 2 of its 5.
        entry(1).shown.roqe = pieces(2);
        entry(1).shown.roqv = pieces(3);
        // Rows 0 and 1 count as loaded from the archive, and row 2 is the first new one. The order
        // as a whole is partly fulfilled, though row 0 has delivered nothing itself.
        state().loaded_rows = 2;
        state().loaded_state = OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled;
        // A row with deliveries locks both article and quantity. Row 0, loaded but not delivered,
        // locks its article with another message and leaves the quantity free.
        EXPECT_EQ(entering(1, "ROCA"_cc), msg::order_row_received.value());
        EXPECT_EQ(entering(1, "ROQT"_cc), msg::order_row_received.value());
        EXPECT_EQ(entering(1, "ROPU"_cc), 0) << "its price stays free";
        EXPECT_EQ(entering(0, "ROCA"_cc), msg::received_order_row_locked.value());
        EXPECT_EQ(entering(0, "ROQT"_cc), 0);
        // The row after the last one loaded was never delivered against.
        EXPECT_EQ(entering(2, "ROCA"_cc), 0);
        // Left by the last call of entering, which was on row 2; the procedure moves the current
        // row as the caret enters a field.
        EXPECT_EQ(state().current_row, 2) << "the caret's row is the current one";
    });
}

TEST_F(CustomerOrderRows, WithTheFeatureAQuantityIsProposedTheDayTheStockOrTheSuppliersCanDeliverIt) {
    add(article("VITE"));
    driver.call([&] {
        // Holds today at 14 March 2025, the order's own date, so the days proposed below do not
        // depend on when the test runs.
        const FixedClock clock({2025, 3, 14}, 9);
        // The later delivery is stored first, so the right answer needs the supplier orders taken
        // by due day and not in the order of their records.
        for (const auto& [number, due] : {std::pair{1, march(20)}, std::pair{2, march(10)}}) {
            DBAQRecord head{};
            head.head.number = number;
            const ErrorCode id = db::append(head);
            ASSERT_OK(id);
            DBRARow row{};
            // Ties the row to its order by the id that the append of the head answered.
            row.head.master = static_cast<std::int32_t>(id.value());
            row.head.number = 1;
            row.article = Text<16>("VITE");
            row.quantity = pieces(5);
            row.expected_delivery = due;
            row.flags = OrderRowFlags::Printed | OrderRowFlags::Counted;
            ASSERT_OK(db::append(row));
        }
        ASSERT_OK(type_article(0, "VITE"));
        // Set after the article is typed, because the typing fills the row and could replace these
        // figures. With nothing on customers' orders, both pieces in stock are free.
        entry(0).stock = pieces(2);
        entry(0).stock_shown = pieces(2);
        entry(0).on_customer_orders = {};

        ASSERT_OK(type_quantity(0, 10));
        EXPECT_EQ(entry(0).shown.rodp, DayNumber()) << "without the feature the day stays as it was";

        ProgramPrefs& prefs = program_prefs();
        prefs.feature_flags = prefs.feature_flags.get() | 0x20000;
        ASSERT_OK(type_quantity(0, 10));
        // By the 10th there are 2 and 5, which is 7 and too few for 10; the 5 of the 20th bring it
        // to 12.
        EXPECT_EQ(entry(0).shown.rodp, march(20)) << "free stock 2 and 5 due on the 10th and 5 on the 20th";
        ASSERT_OK(type_quantity(0, 2));
        EXPECT_EQ(entry(0).shown.rodp, march(14)) << "the stock covers it: today";
        ASSERT_OK(type_quantity(0, 13));
        // Stock and supplier orders reach 12 in all, one short of 13. The day proposed for the
        // previous quantity is cleared and not left standing.
        EXPECT_EQ(entry(0).shown.rodp, DayNumber()) << "not enough on order: no day";
        // Switched off again so that the days typed below are judged by the order's date without a
        // proposal in between.
        prefs.feature_flags = prefs.feature_flags.get() & ~0x20000u;

        // The order is dated 14 March: the day before is refused, and the same day is accepted.
        EXPECT_EQ(type_into(0, "RODP"_cc, march(13)), msg::row_delivery_before_order);
        EXPECT_OK(type_into(0, "RODP"_cc, march(14)));
    });
}

TEST_F(CustomerOrderRows, TheChecksBeforeASaveRefuseAnOrderWithoutRowsAndInTheCustomerEditionARowWithoutCost) {
    driver.call([&] {
        EXPECT_EQ(check(), msg::document_without_rows);
        CustomerOrderRowEntry& row = entry(3);
        row.shown.roca = Text<16>("VITE");
        row.shown.roqt = pieces(3);
        row.shown.ropu = euros(100);
        row.vat_code = Text<4>("22");
        // Filled by hand, so the flags must agree with the fields: a code on the row and a VAT
        // code to go with it.
        row.flags = OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
        EXPECT_OK(check()) << "outside the customer edition a row needs no reference cost";

        ProgramPrefs& prefs = program_prefs();
        // The flags are 16 bits wide and the OR yields an int, hence the cast back. Adding the bit
        // keeps the other client flags.
        prefs.client_flags = static_cast<std::int16_t>(prefs.client_flags.get() | customer_edition_flag);
        EXPECT_EQ(check(), msg::row_without_reference_cost);
        row.shown.ropu = {};
        // Calls the cost check alone, so that no other check of the page can decide the result for
        // a row without a price.
        EXPECT_OK(check_order_rows_reference_cost(state())) << "nor one without a price";
        row.shown.ropu = euros(100);
        row.reference_cost = euros(60);
        EXPECT_OK(check_order_rows_reference_cost(state()));
        prefs.client_flags = static_cast<std::int16_t>(prefs.client_flags.get() & ~customer_edition_flag);
    });
}

TEST_F(CustomerOrderRows, TheRowsChargeTransportByTheirArticlesOrByTheBracketTheirAmountsReach) {
    driver.call([&] {
        for (int row = 0; row < 2; ++row) {
            CustomerOrderRowEntry& made = entry(row);
            made.shown.roca = Text<16>("ART" + std::to_string(row));
            // Gives 2 and 3 pieces. At 3,00 each they charge 6,00 and 9,00, which is the 15,00
            // expected below.
            made.fiscal_quantity = pieces(row + 2);
            made.transport_charges = euros(3);
            made.net = euros(50);
            made.flags = OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
        }
        // A row without quantity charges nothing.
        entry(2) = entry(0);
        entry(2).fiscal_quantity = {};
        SystemStatus& status = session().status;
        status.transport_charge_mode = TransportChargeMode::PerArticle;
        // The optional tells a charge worked out from the rows from no answer at all; in the
        // second case the caller must keep the charge it has and not read it as zero.
        const std::optional<AmountPair> per_article = sum_order_rows_transport_base(state());
        ASSERT_TRUE(per_article.has_value());
        EXPECT_EQ(per_article->second, Amount::from_units(1500, 2)) << "3,00 a piece for 2 and 3 pieces";
        status.transport_charge_mode = TransportChargeMode::PerCustomer;
        EXPECT_FALSE(sum_order_rows_transport_base(state()).has_value()) << "the other ways leave the charge alone";
    });
}

TEST_F(CustomerOrderRows, TheDetailPageWritesItsFieldsBackIntoTheCurrentRow) {
    add(article("VITE"));
    driver.call([&] {
        ASSERT_OK(type_article(0, "VITE"));
        ASSERT_OK(type_quantity(0, 3));
        ASSERT_OK(type_into(0, "ROPU"_cc, euros(100)));
        // The detail page works on the current row, so row 0 is named before the first
        // type_detail.
        state().current_row = 0;
        ASSERT_TRUE(entry(0).has_vat_code());

        // A blank VAT code takes the row out of the VAT summary, in use all the same.
        ASSERT_OK(type_detail("ROCI"_cc, Text<4>()));
        EXPECT_FALSE(entry(0).has_vat_code());
        EXPECT_TRUE(entry(0).in_use());
        ASSERT_OK(type_detail("ROCI"_cc, Text<4>("22")));
        EXPECT_TRUE(entry(0).has_vat_code());

        // Kept before the commission is typed, to show that the row's amounts are not touched by
        // it.
        const AmountPair net = entry(0).net;
        ASSERT_OK(type_detail("ROPC"_cc, Percent::from_units(5, 0)));
        EXPECT_EQ(entry(0).fixed_commission, Percent::from_units(5, 0));
        EXPECT_EQ(entry(0).net, net) << "a commission changes nothing else";
        ASSERT_OK(type_detail("ROMA"_cc, Percent::from_units(10, 0)));
        EXPECT_EQ(entry(0).net.second, Amount::from_units(33000, 2)) << "300,00 with the 10% increase";

        ASSERT_OK(type_detail("ROQN"_cc, pieces(1)));
        // The pieces that will not be delivered come off what is still to deliver: 3 less 1 is 2.
        EXPECT_EQ(entry(0).shown.roqv, pieces(2)) << "one of the three will not be delivered";
        EXPECT_EQ(type_detail("ROCP"_cc, Text<10>("VENDITE")), msg::not_a_subaccount);

        // A description typed on an empty row makes it a text row.
        state().current_row = 5;
        ASSERT_OK(type_detail("RODE"_cc, Text<40>("Consegna al piano")));
        EXPECT_EQ(entry(5).shown.roca, order_text_row_code);
        EXPECT_EQ(text_of(entry(5).shown.rode), "Consegna al piano");
        EXPECT_TRUE(entry(5).in_use());
    });
}

TEST_F(CustomerOrderRows, ADeliveredOrderKeepsItsRowsAgreement) {
    driver.call([&] {
        state().loaded_state = OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled;
        // Once the order is fulfilled the agreement field is locked while ROPM stays open; with
        // the order merely confirmed, the agreement can be changed again.
        EXPECT_EQ(check_order_row_detail_editable(state(), "ROGS"_cc), msg::received_order_row_locked);
        EXPECT_OK(check_order_row_detail_editable(state(), "ROPM"_cc));
        state().loaded_state = OrderStateFlags::Confirmed;
        EXPECT_OK(check_order_row_detail_editable(state(), "ROGS"_cc));
    });
}

TEST_F(CustomerOrderRows, AnAgreementOfTheRowGivesItsPriceDiscountAndCostOrIsRefusedWhereItHasNoRowForTheArticle) {
    add(article("VITE"));
    driver.call([&] {
        // Both agreements suit the customer and the whole of March; ACC1 alone gets a row for
        // VITE. The refusal of ACC2 can therefore come from the missing article and not from its
        // dates or its customer.
        for (const char* code : {"ACC1", "ACC2"}) {
            DBACRecord agreement{};
            agreement.code = Text<16>(code);
            agreement.customer = Text<6>("C00001");
            agreement.first_day = march(1);
            agreement.last_day = march(31);
            const ErrorCode id = db::append(agreement);
            ASSERT_OK(id);
            if (std::string_view(code) != "ACC1")
                continue;
            DBRQRow agreed{};
            agreed.head.master = static_cast<std::int32_t>(id.value());
            agreed.head.number = 1;
            agreed.article = Text<16>("VITE");
            agreed.sale_price = euros(80);
            agreed.sale_discount = Text<12>("5");
            agreed.purchase_price = euros(50);
            ASSERT_OK(db::append(agreed));
        }
        ASSERT_OK(type_article(0, "VITE"));
        ASSERT_OK(type_quantity(0, 3));
        ASSERT_OK(type_into(0, "ROPU"_cc, euros(100)));
        state().current_row = 0;

        // The refusal comes before anything is written: the row keeps a blank agreement and its
        // typed price of 100,00.
        EXPECT_EQ(type_detail("ROGS"_cc, Text<16>("ACC2")), msg::agreement_without_article);
        EXPECT_TRUE(entry(0).agreement.is_blank()) << "the refused agreement is not the row's";
        EXPECT_EQ(entry(0).shown.ropu, euros(100));

        ASSERT_OK(type_detail("ROGS"_cc, Text<16>("ACC1")));
        EXPECT_EQ(text_of(entry(0).agreement), "ACC1");
        EXPECT_EQ(entry(0).shown.ropu, euros(80));
        EXPECT_EQ(text_of(entry(0).shown.rosc), "5");
        EXPECT_EQ(entry(0).reference_cost, euros(50));
        // Three at 80,00 are 240,00, and 5% off leaves 228,00, so the row's net is worked out
        // again when the agreement is taken.
        EXPECT_EQ(entry(0).net.second, Amount::from_units(22800, 2)) << "3 at 80,00 less 5%";

        // The order's date moves past 31 March, so an agreement accepted a moment ago is now
        // refused; the dates are checked against the order and not against today.
        archive.record_of<DBORRecord>().date = DTDayFromYMD(2025, 4, 10);
        EXPECT_EQ(type_detail("ROGS"_cc, Text<16>("ACC1")), msg::day_outside_agreement);
        archive.record_of<DBORRecord>().date = march(14);
        // Blanking the agreement also takes back the cost of 50,00 that it had given. The order's
        // date is put back first, so that it plays no part in this step.
        ASSERT_OK(type_detail("ROGS"_cc, Text<16>()));
        EXPECT_EQ(entry(0).reference_cost, AmountPair{}) << "the article's own reference cost, of a raw article none";
    });
}

} // namespace
