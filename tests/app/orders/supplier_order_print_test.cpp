// Orders to suppliers printed to PDF through the print dialog on the preset company, and read back with pdftotext:
// an order shows the supplier, the terms, its rows and its totals with the transport on the prevailing VAT line; a
// long one its totals on the last page of each copy only; equal rows print as one when the company joins them.
#include "app/orders/supplier/supplier_order_print.h"
#include "app/program.h"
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

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An amount in the second half of the pair, the first left at zero. The amount is given in cents:
// 1250 is 12,50.
AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }

// A row with the price in cents and the VAT rate in whole percent. The discount is text, as on the
// order: "10" takes 10% off, and an empty one takes nothing off.
DBRARow article_row(std::string_view code, std::string_view description, int quantity, std::int64_t cents,
                    std::string_view discount, std::string_view vat, int rate) {
    DBRARow row{};
    row.article = Text<16>(code);
    row.description = Text<40>(description);
    row.unit = Text<4>("PZ");
    row.quantity = Quantity::from_units(quantity, 0);
    row.unit_price = euros(cents);
    row.discount = Text<12>(discount);
    row.vat_code = Text<4>(vat);
    row.vat_rate = Percent::from_units(rate, 0);
    row.expected_delivery = *day_from_calendar({2026, 4, 10});
    // The lowest bit marks the row to print even when its quantity is zero; the first test clears
    // it with 0xE to see such a row left out.
    row.flags = OrderRowFlags{0xF};
    return row;
}

class SupplierOrderPrinting : public testing::Test {
protected:
    SupplierOrderPrinting() {
        start_on_preset_archive(driver);
        driver.call([] {
            // The company is changed in the archive first and then read again into the session, so
            // that both hold the same name and address.
            ASSERT_OK(db::modify<TBUTRecord>(session().company_number(), [](TBUTRecord& company) {
                company.name = Text<40>("Ferramenta Rossi Srl");
                company.address = Text<40>("Via Garibaldi 12");
                company.postcode = Text<6>("25121");
                company.town = Text<40>("Brescia");
                company.province = Text<2>("BS");
            }));
            (void)QRMGetRecordFromRecID("TBUT"_cc, session().company_number(), writable_bytes_of(session().company));
            // Only the code and the name are stored. The address the tests expect on paper, such
            // as "Via Milano 4", therefore comes from the head of the order.
            DBCFRecord supplier{};
            supplier.code = Text<6>("F00001");
            supplier.name = Text<40>("Viterie Lombarde Spa");
            ASSERT_OK(db::append(supplier));
        });
    }

    static DBAQRecord order() {
        DBAQRecord head{};
        head.document_type = Text<2>("OF");
        // The head has no number of its own; the one on paper is passed to the print separately,
        // as the 17 of the first test.
        head.progressive = 0;
        head.date = *day_from_calendar({2026, 3, 15});
        head.supplier = Text<6>("F00001");
        head.name = Text<40>("Viterie Lombarde Spa");
        head.address = Text<40>("Via Milano 4");
        head.postcode = Text<6>("24100");
        head.town = Text<40>("Bergamo");
        head.province = Text<2>("BG");
        head.destination_name = Text<40>("Magazzino di Ospitaletto");
        head.destination_address = Text<40>("Via Industria 2");
        head.carriage = Text<30>("Franco destino");
        head.transport_by = TransportBy::Recipient;
        head.notes = Text<60>("Consegna al mattino");
        head.entry_warehouse = Text<2>("01");
        return head;
    }

    // Prints the order to a PDF file of the given name in the sandbox and returns its pages. The
    // job runs inside the program, print_to_disk deals with the dialog, and only then are the
    // results checked and the file read.
    std::vector<PdfPage> printed(const DBAQRecord& head, const std::vector<DBRARow>& rows, const std::string& name,
                                 int copies = 1, std::int32_t number = 0) {
        // Both results start as failures: a job that does not start returns early and leaves them
        // so, and the checks below then fail.
        ErrorCode result = ER_PARAM;
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            TBTDRecord type{};
            // The job is built from the stored document type, so the "OF" record must be found
            // before the job is made.
            ASSERT_GT(db::find(type, DocumentTypeKey::by_code, Text<2>("OF")).value(), 0);
            SupplierOrderPrintJob print(type);
            if (!print.started())
                return;
            result = print_supplier_order(print, {.head = head, .rows = rows, .number = number}, copies);
            // The pages are printed before the job is finished; the outcome comes from finish,
            // apart from the error of the printing itself.
            outcome = print.finish();
        });
        print_to_disk(driver, "PDF", name);
        EXPECT_OK(result);
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return pdf_pages(sandbox_path(name + ".pdf"));
    }

    Driver driver{moxal_main_proc};
};

TEST_F(SupplierOrderPrinting, AnOrderShowsItsSupplierTermsRowsAndTotals) {
    DBAQRecord head = order();
    head.transport_charges = euros(1000);
    // Two rows of no quantity that differ in the print mark: this one must be missing on paper,
    // while the one called wanted must appear.
    DBRARow forgotten = article_row("DADI", "Dadi M8", 0, 100, "", "22", 22);
    forgotten.flags = OrderRowFlags{0xE};
    DBRARow wanted = article_row("ROSETTE", "Rosette piane", 0, 100, "", "22", 22);
    // 10 at 12,50 make 125,00, less 10% 112,50; 4 at 5,00 make 20,00. With 10,00 of transport the
    // taxable total is 142,50. The VAT is 26,95 on 122,50 and 2,00 on 20,00, together 28,95, and
    // the order comes to 171,45.
    const std::vector<DBRARow> rows{article_row("VITI8", "Viti da legno 8 mm", 10, 1250, "10", "22", 22),
                                    article_row("CHIODI", "Chiodi zincati", 4, 500, "", "10", 10), forgotten, wanted};
    const std::vector<PdfPage> pages = printed(head, rows, "ordine", 1, 17);
    ASSERT_EQ(pages.size(), 1u);
    const std::string text = text_of_pages(pages);
    for (const std::string& expected : std::vector<std::string>{
             "Ferramenta Rossi Srl", "25121 Brescia (BS)", "ORDINE A FORNITORE", "Numero 17 del 15/03/2026",
             "Viterie Lombarde Spa", "Via Milano 4", "24100 Bergamo (BG)", "Consegnare a", "Magazzino di Ospitaletto",
             "Porto Franco destino", "Destinatario X",
             "VITI8 Viti da legno 8 mm PZ 10,00 12,50 10 112,50 22 10/04/2026",
             "CHIODI Chiodi zincati PZ 4,00 5,00 20,00 10 10/04/2026", "ROSETTE Rosette piane",
             // The transport goes on the 22% line, the larger one: 122,50 at 22% and 20,00 at 10%.
             "Totale imponibile 142,50", "Totale IVA 28,95", "Totale ordine EUR 171,45", "Consegna al mattino"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("DADI"), std::string::npos) << "a row of no quantity that is not marked to print";
    // "Segue" marks a page that is followed by another, so an order of one page must not have it.
    EXPECT_EQ(text.find("Segue"), std::string::npos);
}

TEST_F(SupplierOrderPrinting, ALongOrderHasItsTotalsOnTheLastPageOfEachCopy) {
    std::vector<DBRARow> rows;
    // 130 rows of 1,00 make 130,00, and with 28,60 of VAT 158,60, the total looked for below.
    // Counting from 1000 gives codes of equal length.
    for (int n = 0; n < 130; ++n)
        rows.push_back(
            article_row("ART" + std::to_string(1000 + n), "Articolo " + std::to_string(n), 1, 100, "", "22", 22));
    const std::vector<PdfPage> pages = printed(order(), rows, "lungo", 3);
    // At least two pages a copy; with one alone, the carrying over to a next page would not be
    // tested.
    ASSERT_GE(pages.size(), 6u);
    ASSERT_EQ(pages.size() % 3, 0u) << "each copy has as many pages";
    const std::size_t per_copy = pages.size() / 3;
    int rows_seen = 0;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        // The page within its copy decides, not the page within the file. With 6 pages and 2 a
        // copy, the pages at 1, 3 and 5 are last, and the printed numbers run 1, 2, 1, 2, 1, 2.
        const bool last = n % per_copy == per_copy - 1;
        EXPECT_TRUE(page_has(pages[n], "Pag. " + std::to_string(n % per_copy + 1))) << n;
        EXPECT_EQ(page_has(pages[n], "Segue"), !last) << n;
        EXPECT_EQ(page_has(pages[n], "Totale ordine EUR 158,60"), last) << n;
        EXPECT_EQ(page_has(pages[n], "Totale imponibile"), last) << n << ": no empty totals before the last page";
        // Rows are counted by lines that begin with the code. The descriptions begin with
        // "Articolo", which the capitals of "ART" do not match.
        for (const std::string& line : lines_of(pages[n]))
            if (line.starts_with("ART"))
                ++rows_seen;
    }
    EXPECT_EQ(rows_seen, 3 * 130) << "every row of every copy";
}

TEST_F(SupplierOrderPrinting, EqualRowsPrintAsOneWhenTheCompanyJoinsThem) {
    driver.call([] { session().status.merges_supplier_order_rows = 1; });
    // The second row is a copy with another quantity, so the 4 delivered are in both: joined, the
    // two rows give 15 ordered and 8 delivered.
    DBRARow first = article_row("VITI8", "Viti da legno 8 mm", 10, 1250, "10", "22", 22);
    first.delivered = Quantity::from_units(4, 0);
    DBRARow second = first;
    second.quantity = Quantity::from_units(5, 0);
    // The equal rows are not neighbours: CHIODI stands between them, and the joined row keeps the
    // place of the first. The last row has the same article and price but no discount.
    const std::vector<DBRARow> rows{first, article_row("CHIODI", "Chiodi zincati", 4, 500, "", "10", 10), second,
                                    article_row("VITI8", "Viti da legno 8 mm", 2, 1250, "", "22", 22)};
    driver.call([&] {
        const ErrorOr<SupplierOrderTotals> totals = supplier_order_totals(order(), rows);
        ASSERT_TRUE(totals.succeeded());
        // The amounts are worked out row by row before the joining and handed over beside the
        // rows: 112,50 and 56,25 add up to 168,75.
        const std::vector<GroupedOrderRow> groups = group_supplier_order_rows(rows, totals.value().rows);
        ASSERT_EQ(groups.size(), 3u) << "the row without the discount stays apart";
        EXPECT_EQ(groups[0].row.quantity, Quantity::from_units(15, 0));
        EXPECT_EQ(groups[0].row.delivered, Quantity::from_units(8, 0));
        EXPECT_EQ(groups[0].amounts.net.second, Amount::from_units(16875, 2));
        EXPECT_EQ(groups[1].row.article, "CHIODI");
    });
    const std::string text = text_of_pages(printed(order(), rows, "unite"));
    EXPECT_NE(text.find("VITI8 Viti da legno 8 mm PZ 15,00 12,50 10 168,75 22"), std::string::npos) << text;
    // The empty discount leaves no gap in the text read back, so the price is followed directly by
    // the amount.
    EXPECT_NE(text.find("VITI8 Viti da legno 8 mm PZ 2,00 12,50 25,00 22"), std::string::npos) << text;
}

} // namespace
