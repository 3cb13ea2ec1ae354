// Customers' orders printed to PDF through the print dialog on the preset company, and read back with pdftotext: the
// confirmation shows the customer, the place of delivery, the terms, its rows and its totals under the global
// discount, and never what the goods cost; ORX1 adds the VAT summary; equal rows print as one when the company joins
// them, and the figures come from the stored rows with their reference costs.
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_print.h"
#include "app/program.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbtd.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes whole cents, so 10000 is 100,00. The first amount of the pair stays at its initial value,
// and the checks on figures read .second.
AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }

// The discount stays text, so that a chain such as "10+5" reaches the program as a user would type
// it. Reference cost and delivered quantity are left empty for the tests that need them.
DBRORow article_row(std::string_view code, std::string_view description, int quantity, std::int64_t cents,
                    std::string_view discount, std::string_view vat, int rate) {
    DBRORow row{};
    row.article = Text<16>(code);
    row.description = Text<40>(description);
    row.unit = Text<4>("PZ");
    row.quantity = Quantity::from_units(quantity, 0);
    row.unit_price = euros(cents);
    row.discount = Text<12>(discount);
    row.vat_code = Text<4>(vat);
    row.vat_rate = Percent::from_units(rate, 0);
    row.expected_delivery = *day_from_calendar({2026, 4, 10});
    row.flags = OrderRowFlags{0xF};
    return row;
}

class CustomerOrderPrinting : public testing::Test {
protected:
    CustomerOrderPrinting() {
        start_on_preset_archive(driver);
        driver.call([] {
            // The company is changed in the archive and then read again into session().company by
            // the call that follows. Without that second step the session would keep the company
            // as it was before the change.
            ASSERT_OK(db::modify<TBUTRecord>(session().company_number(), [](TBUTRecord& company) {
                company.name = Text<40>("Ferramenta Rossi Srl");
                company.postcode = Text<6>("25121");
                company.town = Text<40>("Brescia");
                company.province = Text<2>("BS");
            }));
            (void)QRMGetRecordFromRecID("TBUT"_cc, session().company_number(), writable_bytes_of(session().company));
            DBCFRecord customer{};
            customer.code = Text<6>("C00001");
            customer.name = Text<40>("Edilizia Bianchi Srl");
            customer.tax_code = Text<16>("01234567890");
            ASSERT_OK(db::append(customer));
        });
    }

    /// An order of 3 x 100,00 less "10+5" under the customer's global discount of 2.
    static DBORRecord order() {
        // The customer's name and address are written on the head itself and not just reached
        // through the code, so the head alone carries what the confirmation shows of them.
        DBORRecord head{};
        head.document_type = Text<2>("OC");
        head.date = *day_from_calendar({2026, 3, 15});
        head.customer = Text<6>("C00001");
        head.name = Text<40>("Edilizia Bianchi Srl");
        head.address = Text<40>("Via Roma 1");
        head.postcode = Text<6>("24100");
        head.town = Text<40>("Bergamo");
        head.province = Text<2>("BG");
        head.destination_name = Text<40>("Cantiere di Seriate");
        head.destination_address = Text<40>("Via Nazionale 20");
        head.reference = Text<40>("Vs. ordine 118");
        head.global_discount = Text<12>("2");
        head.carriage = Text<30>("Franco destino");
        head.transport_by = TransportBy::Sender;
        head.notes = Text<60>("Consegna al mattino");
        return head;
    }

    static std::vector<DBRORow> rows() {
        DBRORow row = article_row("TUBO20", "Tubo zincato 20 mm", 3, 10000, "10+5", "22", 22);
        // Three pieces at 100,00 less 10% and 5% make 256,50. With the reference cost below, 61,25
        // a piece, the row costs 183,75, a figure that the confirmation must not show.
        row.reference_cost = euros(6125);
        DBRORow forgotten = article_row("DADI", "Dadi M8", 0, 100, "", "22", 22);
        // Differs from the other rows' 0xF in the lowest bit alone. Together with the quantity of
        // zero this is the row expected to be left out of the print.
        forgotten.flags = OrderRowFlags{0xE};
        DBRORow text{};
        text.article = Text<16>("################");
        text.description = Text<40>("Consegna in due volte");
        text.flags = OrderRowFlags{0xF};
        return {row, forgotten, text};
    }

    std::string printed(const DBORRecord& head, const std::vector<DBRORow>& rows, const std::string& name,
                        int copies = 1, std::int32_t number = 0) {
        // Both start as failures, so if the call leaves early, because the document type is not
        // found or the print does not start, the checks at the end fail instead of passing on
        // values that were never set.
        ErrorCode result = ER_PARAM;
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            TBTDRecord type{};
            ASSERT_GT(db::find(type, DocumentTypeKey::by_code, Text<2>("OC")).value(), 0);
            CustomerOrderPrintJob print(type);
            if (!print.started())
                return;
            result = print_customer_order(print, {.head = head, .rows = rows, .number = number}, copies);
            outcome = print.finish();
        });
        // Deals with the print dialog that the call above opens, choosing PDF and the file name.
        // The result and the outcome are settled once the print has run, so they are checked after
        // this line and not before.
        print_to_disk(driver, "PDF", name);
        EXPECT_OK(result);
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return text_of_pages(pdf_pages(sandbox_path(name + ".pdf")));
    }

    Driver driver{moxal_main_proc};
};

TEST_F(CustomerOrderPrinting, AConfirmationShowsTheCustomerRowsAndTotalsWithoutCosts) {
    DBORRecord head = order();
    // The deposit leaves the order's total alone and lowers what is still to pay: 306,67 less
    // 50,00 is 256,67.
    head.deposit = euros(5000);
    const std::string text = printed(head, rows(), "conferma", 1, 42);
    // The row shows 256,50, its net before the global discount, while the taxable total shows
    // 251,37, which is 256,50 less 2%. The two figures are meant to differ on the page.
    for (const std::string& expected :
         std::vector<std::string>{"Ferramenta Rossi Srl",
                                  "25121 Brescia (BS)",
                                  "CONFERMA D'ORDINE",
                                  "Numero 42 del 15/03/2026",
                                  "Edilizia Bianchi Srl",
                                  "Via Roma 1",
                                  "24100 Bergamo (BG)",
                                  "Destinazione merce",
                                  "Cantiere di Seriate",
                                  "Vs. riferimento Vs. ordine 118",
                                  "Porto Franco destino",
                                  "Mittente X",
                                  "TUBO20 Tubo zincato 20 mm PZ 3,00 100,00 10+5 256,50 22 10/04/2026",
                                  "Consegna in due volte",
                                  "Totale imponibile 251,37",
                                  "Totale IVA 55,30",
                                  "Totale ordine EUR 306,67",
                                  "Caparra 50,00",
                                  "Da pagare 256,67",
                                  "Consegna al mattino"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("DADI"), std::string::npos) << "a row of no quantity that is not marked to print";
    EXPECT_EQ(text.find("Segue"), std::string::npos);
    // The reference cost (61,25 a unit, 183,75 the row) and the margin stay off the customer's copy.
    for (const std::string_view cost : {"61,25", "183,75", "Aliquota"})
        EXPECT_EQ(text.find(cost), std::string::npos) << cost << "\n" << text;
}

TEST_F(CustomerOrderPrinting, TheVatLayoutAddsTheSummaryOfEachCode) {
    // The flag is added to those already set, so the other features of the preset program stay as
    // they were.
    driver.call([] { program_prefs().feature_flags = program_prefs().feature_flags.get() | prints_order_vat_lines; });
    std::vector<DBRORow> order_rows = rows();
    // Four at 5,00 are 20,00, less the order's 2% 19,60, and 10% of that is 1,96. This second rate
    // gives the summary two lines, so the test can see which one takes the transport.
    order_rows.push_back(article_row("CHIODI", "Chiodi zincati", 4, 500, "", "10", 10));
    DBORRecord head = order();
    // With the transport the taxable total is 261,37 plus 19,60, so 280,97; adding the taxes of
    // 57,50 and 1,96 gives the 340,43 of the order.
    head.transport_charges = euros(1000);
    const std::string text = printed(head, order_rows, "conferma_iva");
    // The transport goes on the larger line: 251,37 + 10,00 at 22%, and 19,60 at 10%.
    for (const std::string& expected :
         std::vector<std::string>{"IVA Descrizione Aliquota Imponibile Imposta", "22,00 261,37 57,50",
                                  "10,00 19,60 1,96", "Totale imponibile 280,97", "Totale ordine EUR 340,43"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(CustomerOrderPrinting, TheFiguresComeFromTheStoredRowsWithTheirReferenceCosts) {
    driver.call([] {
        // The print's figures whatever a window held: 3 at 61,25 against the taxable of 251,37. A row without a VAT
        // code prints its own amounts and stays out of the order's.
        std::vector<DBRORow> order_rows = rows();
        // Two pieces at 10,00 that cost 5,00 each: the row itself shows 20,00 and 10,00, yet the
        // order's taxable stays 251,37 and its cost 183,75, because without a VAT code it does not
        // enter the sums.
        DBRORow without_vat = article_row("CAMPIONE", "Campione omaggio", 2, 1000, "", "", 0);
        without_vat.reference_cost = euros(500);
        order_rows.push_back(without_vat);
        const ErrorOr<CustomerOrderTotals> totals = customer_order_totals(order(), order_rows);
        ASSERT_TRUE(totals.succeeded());
        EXPECT_EQ(totals.value().figures.taxable.second, Amount::from_units(25137, 2));
        EXPECT_EQ(totals.value().figures.vat.second, Amount::from_units(5530, 2));
        EXPECT_EQ(totals.value().figures.total.second, Amount::from_units(30667, 2));
        EXPECT_EQ(totals.value().cost.second, Amount::from_units(18375, 2));
        // The amounts stand at the same index as the rows handed in: 0 is the pipe, 2 the text row
        // and 3 the sample. The row that is not printed keeps its place at 1.
        EXPECT_EQ(totals.value().rows[0].cost.second, Amount::from_units(18375, 2));
        EXPECT_EQ(totals.value().rows[0].net.second, Amount::from_units(25650, 2));
        EXPECT_EQ(totals.value().rows[3].gross.second, Amount::from_units(2000, 2));
        EXPECT_EQ(totals.value().rows[3].net.second, Amount::from_units(2000, 2));
        EXPECT_EQ(totals.value().rows[3].cost.second, Amount::from_units(1000, 2));
        EXPECT_EQ(totals.value().rows[2].net, AmountPair{}) << "a text row";
        // The margin is taken on the taxable and not on the cost: 251,37 less 183,75 leaves 67,62,
        // which is 26,90% of 251,37.
        EXPECT_EQ(totals.value().margin, Percent::from_units(2690, 2));
    });
}

TEST_F(CustomerOrderPrinting, EqualRowsPrintAsOneWhenTheCompanyJoinsThem) {
    // Set in the session's status alone and not written to the archive, which is enough for the
    // print to join the rows.
    driver.call([] { session().status.merges_customer_order_rows = 1; });
    DBRORow first = article_row("TUBO20", "Tubo zincato 20 mm", 10, 1250, "10", "22", 22);
    first.delivered = Quantity::from_units(4, 0);
    // Copied after the delivered quantity is set, so both rows have delivered 4 and the joined row
    // must show 8.
    DBRORow second = first;
    second.quantity = Quantity::from_units(5, 0);
    // The row to be joined comes after a different article, so the test shows that equal rows need
    // not be neighbours and that the group keeps the place of its first row, ahead of CHIODI.
    const std::vector<DBRORow> order_rows{first, article_row("CHIODI", "Chiodi zincati", 4, 500, "", "10", 10), second,
                                          article_row("TUBO20", "Tubo zincato 20 mm", 2, 1250, "", "22", 22)};
    driver.call([&] {
        const ErrorOr<CustomerOrderTotals> totals = customer_order_totals(order(), order_rows);
        ASSERT_TRUE(totals.succeeded());
        // Takes the rows and their computed amounts side by side, so both must come from the same
        // list in the same order. Net amounts are added up: 112,50 for ten pieces and 56,25 for
        // five make 168,75.
        const std::vector<GroupedCustomerOrderRow> groups = group_customer_order_rows(order_rows, totals.value().rows);
        ASSERT_EQ(groups.size(), 3u) << "the row without the discount stays apart";
        EXPECT_EQ(groups[0].row.quantity, Quantity::from_units(15, 0));
        EXPECT_EQ(groups[0].row.delivered, Quantity::from_units(8, 0));
        EXPECT_EQ(groups[0].amounts.net.second, Amount::from_units(16875, 2));
        EXPECT_EQ(groups[1].row.article, "CHIODI");
    });
    const std::string text = printed(order(), order_rows, "unite", 3);
    // Counts how often a line occurs, since finding it once would not tell three copies from one,
    // nor a joined row from one printed twice.
    const auto count = [&](const std::string& wanted) {
        int found = 0;
        for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("TUBO20 Tubo zincato 20 mm PZ 15,00 12,50 10 168,75 22"), 3) << "once in each copy\n" << text;
    EXPECT_EQ(count("TUBO20 Tubo zincato 20 mm PZ 2,00 12,50 25,00 22"), 3) << text;
    EXPECT_EQ(count("CONFERMA D'ORDINE"), 3);
}

} // namespace
