// Fiscal documents printed to PDF through the print dialog on the preset company, and read back with pdftotext: an
// invoice shows what the law and the customer need, a long document its totals on the last page only, and each kind
// its own title and notes.
#include "app/program.h"
#include "app/sales/printing/document_print.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbtd.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Takes the price in cents and fills only the second amount of the pair, leaving the first at its
// default. With two decimals, 10000 becomes 100,00 and 1500 becomes 15,00.
AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }

/// Valid numbers, as python-stdnum checks them.
constexpr std::string_view company_vat = "01234560124";
constexpr std::string_view customer_vat = "09876540221";
// Must stay in step with the branch and the bank that the fixture stores, because the IBAN is
// checked against their pieces: IT, check digits 61, check letter X, 03069, 09606 and account
// 100000012345.
constexpr std::string_view company_iban = "IT61X0306909606100000012345";

// A row that sells an article. Quantity and rate are whole numbers while the price is in cents, so
// 3 and 10000 print as 3,00 and 100,00. No amount is set here, so the one on the page comes from
// the printing code. The rate is not looked up from the VAT code: the caller has to pass two that
// agree.
DBRIRow article_row(std::string_view code, std::string_view description, int quantity, std::int64_t cents,
                    std::string_view discount, std::string_view vat, int rate) {
    DBRIRow row{};
    row.article = Text<16>(code);
    row.description = Text<40>(description);
    row.unit = Text<4>("PZ");
    row.quantity = Quantity::from_units(quantity, 0);
    row.unit_price = euros(cents);
    row.discount = Text<12>(discount);
    row.vat_code = Text<4>(vat);
    row.vat_rate = Percent::from_units(rate, 0);
    // A row with this mask is expected on the page; the lots test sets the mask to 0 for a row
    // that must stay off it.
    row.print_mask = 15;
    return row;
}

// A row that prints its description alone. The article is sixteen # characters, which fill the
// field, and the quantity, price and VAT stay at their defaults, which the page must not show as
// zeros.
DBRIRow text_row(std::string_view text) {
    DBRIRow row{};
    row.article = Text<16>("################");
    row.description = Text<40>(text);
    row.print_mask = 15;
    return row;
}

/// The words of each line joined by one blank.
/// The file as pdftotext lays it out, with the blanks between its columns.
std::string laid_out(const std::string& name) {
    // The final dash makes pdftotext write to its standard output, which is what gets returned.
    // The PDF must already be in the sandbox, so this comes after the print of the same name.
    return run_program({"pdftotext", "-layout", sandbox_path(name + ".pdf").string(), "-"}).output;
}

// Each test starts from a new fixture: the preset archive, then a company, a bank with its branch
// and a customer whose values the tests look for on the page. A test builds a head with
// document(), adjusts it, and hands it with its rows to printed(), which returns the pages read
// back from the PDF.
class DocumentPrint : public testing::Test {
protected:
    // The archive has to be started before the records can be written. The ASSERT_OK checks sit in
    // a lambda because GoogleTest's fatal assertions need a function returning void and cannot
    // stand in a constructor. A failure therefore leaves the lambda only, and the constructor
    // still completes.
    DocumentPrint() {
        start_on_preset_archive(driver);
        driver.call([] {
            ASSERT_OK(db::modify<TBUTRecord>(session().company_number(), [](TBUTRecord& company) {
                company.name = Text<40>("Ferramenta Rossi Srl");
                company.address = Text<40>("Via Garibaldi 12");
                company.postcode = Text<6>("25121");
                company.town = Text<40>("Brescia");
                company.province = Text<2>("BS");
                company.vat_number = Text<12>(company_vat);
                company.tax_code = Text<16>(company_vat);
            }));
            // The bank below names this branch by its code ISP01, and the heads name the bank as
            // C01. The printed IBAN needs both records: the country, ABI and CAB come from the
            // branch, the check characters and account number from the bank.
            DBBARecord branch{};
            branch.code = Text<6>("ISP01");
            branch.description = Text<40>("Intesa Sanpaolo");
            branch.town = Text<40>("Brescia");
            branch.abi = Text<6>("03069");
            branch.cab = Text<6>("09606");
            branch.iban_country = Text<2>("IT");
            ASSERT_OK(db::append(branch));
            DBBZRecord bank{};
            bank.code = Text<6>("C01");
            bank.description = Text<40>("Conto ordinario");
            bank.branch = Text<6>("ISP01");
            bank.account_number = Text<20>("100000012345");
            bank.check_letter = Text<1>("X");
            bank.iban_check_digits = Text<2>("61");
            ASSERT_OK(db::append(bank));
            DBCFRecord customer{};
            customer.code = Text<6>("C00001");
            customer.name = Text<40>("Edilizia Bianchi Spa");
            customer.address = Text<40>("Corso Magenta 5");
            customer.postcode = Text<6>("20123");
            customer.town = Text<40>("Milano");
            customer.province = Text<2>("MI");
            customer.vat_number = Text<12>(customer_vat);
            customer.tax_code = Text<16>(customer_vat);
            ASSERT_OK(db::append(customer));
        });
    }

    /// A document of the type's kind for the customer, dated 15 March 2026, with the bank and the term RB30.
    static DBDFRecord document(std::string_view type, DocumentKind kind) {
        DBDFRecord head{};
        head.type = Text<2>(type);
        head.kind = kind;
        head.number = 42;
        head.suffix = Text<2>("A");
        head.date = *day_from_calendar({2026, 3, 15});
        head.customer = Text<6>("C00001");
        head.name = Text<40>("Edilizia Bianchi Spa");
        head.address = Text<40>("Corso Magenta 5");
        head.postcode = Text<6>("20123");
        head.town = Text<40>("Milano");
        head.province = Text<2>("MI");
        head.vat_number = Text<12>(customer_vat);
        // A destination other than the customer's own address, so that the page has a separate
        // place of delivery to show.
        head.destination_name = Text<40>("Cantiere Bianchi");
        head.destination_address = Text<40>("Via Cantore 9");
        head.destination_town = Text<40>("Monza");
        head.payment_term = Text<8>("RB30");
        head.company_bank = Text<6>("C01");
        head.causal = Text<4>("SC");
        // The accounting causal also decides a note on the page: with FV an invoice prints that
        // its VAT is due at once, with FVSP the split payment note. A delivery note has none.
        head.accounting_causal = Text<4>(kind == DocumentKind::DeliveryNote ? "" : "FV");
        head.reference = Text<40>("Ordine 77 del 02/03/2026");
        head.traceability = Text<40>("CIG Z1234567890");
        head.notes = Text<60>("Consegna al piano terra");
        head.charges_expenses = YesNo::No;
        head.transport_reason = Text<30>("Vendita");
        head.transport_by = TransportBy::Sender;
        head.goods_appearance = Text<30>("Scatole");
        head.packages = 3;
        head.weight = Text<8>("12,5 kg");
        // One day after the document's date, so a check can tell which of the two was printed.
        head.transport_date = *day_from_calendar({2026, 3, 16});
        // Milliseconds since midnight: 28,800,000 for eight hours and 1,800,000 for thirty
        // minutes, printed as 08:30.
        head.transport_time = 8 * 3600 * 1000 + 30 * 60 * 1000;
        return head;
    }

    // Reads the document type through the database, so both callers run it inside driver.call. An
    // id of zero counts as not found. The expectation is not fatal: on failure the test is marked
    // as failed and goes on with the record as it stands.
    static TBTDRecord type_of(std::string_view code) {
        TBTDRecord type{};
        const ErrorOr<RecordId> found = db::find(type, DocumentTypeKey::by_code, Text<2>(code));
        EXPECT_TRUE(found.succeeded() && found.value() > 0) << code;
        return type;
    }

    /// The document printed on its type's layout in `copies` copies to a PDF file of that name, read back.
    std::vector<PdfPage> printed(const DBDFRecord& head, const std::vector<DBRIRow>& rows, const std::string& name,
                                 int copies = 1) {
        // Both start as failures, so a job that never starts, and leaves the lambda early, still
        // fails the two checks below.
        ErrorCode result = ER_PARAM;
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] {
            const TBTDRecord type = type_of(head.type.view());
            DocumentPrintJob job(type);
            if (!job.started())
                return;
            result = print_fiscal_document_copies(job, {.head = head, .rows = rows}, copies);
            outcome = job.finish();
        });
        // Answers the print dialog, choosing PDF and the file name. The result and the outcome are
        // read only after this returns, and the file is opened after that.
        print_to_disk(driver, "PDF", name);
        EXPECT_OK(result);
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return pdf_pages(sandbox_path(name + ".pdf"));
    }

    Driver driver{moxal_main_proc};
};

TEST_F(DocumentPrint, AnInvoiceShowsWhatTheCustomerAndTheLawNeed) {
    DBDFRecord head = document("FT", DocumentKind::Invoice);
    // The discount of 2% applies to the sum of the rows: 256,50 + 100,00 + 20,00 = 376,50, less
    // 7,53, gives 368,97. The transport charges of 15,00 bring it to the 383,97 from which the
    // advance is taken.
    head.global_discount = Text<12>("2");
    // These charges are taxed with the 22% goods: 251,37 + 15,00 = 266,37 gives 58,60 of VAT, and
    // 98,00 at 10% gives 9,80, together the 68,40 before the advance. The stamp duty bears no VAT
    // and is added at the end: 333,97 + 57,40 + 2,00 = 393,37.
    head.transport_charges = euros(1500);
    head.stamp_duty = euros(200);
    head.first_deduction.number = 7;
    head.first_deduction.taxable = euros(5000);
    head.first_deduction.vat_code = Text<4>("22");
    head.first_deduction.vat = euros(1100);
    // The discount 10+5 is applied in sequence, not as 15%: 300,00 becomes 270,00 and then 256,50.
    // The rows cover two rates, an exempt code and a text row, so the VAT summary has three
    // groups.
    const std::vector<DBRIRow> rows{article_row("VITI8", "Viti da legno 8 mm", 3, 10000, "10+5", "22", 22),
                                    text_row("Consegna in due colli"),
                                    article_row("CHIODI", "Chiodi zincati", 2, 5000, "", "10", 10),
                                    article_row("MANUALE", "Manuale di posa", 1, 2000, "", "E10", 0)};
    // A count of copies outside 1 to 99 prints one.
    const std::vector<PdfPage> pages = printed(head, rows, "fattura", 150);
    // Fatal, since it proves two things at once: 150 copies came down to one, and the whole
    // invoice fits on one page.
    ASSERT_EQ(pages.size(), 1u);
    const std::string text = text_of_pages(pages);
    for (const std::string& wanted : std::vector<std::string>{
             "Ferramenta Rossi Srl", "Via Garibaldi 12", "25121 Brescia (BS)", "P.IVA 01234560124",
             "Cod. Fiscale 01234560124", "FATTURA", "Numero 42/A del 15/03/2026", "Pag. 1", "Edilizia Bianchi Spa",
             "Corso Magenta 5", "20123 Milano (MI)", "P.IVA 09876540221", "Luogo di destinazione", "Cantiere Bianchi",
             "Via Cantore 9", "Monza", "Pagamento Ricevuta bancaria 30 gg f.m.", "Rif. ordine Ordine 77 del 02/03/2026",
             "CIG/CUP CIG Z1234567890",
             // The rows: the price, the discount and the amount right-aligned, a text row with its text alone.
             "VITI8 Viti da legno 8 mm PZ 3,00 100,00 10+5 256,50 22", "Consegna in due colli",
             "CHIODI Chiodi zincati PZ 2,00 50,00 100,00 10",
             // The VAT summary, a zero rate with its code's description, and the totals in euro.
             "E10 Esente art. 10", "Sconto globale 2 7,53", "Spese 15,00", "Bolli 2,00", "Acconti detratti 61,00",
             // Less the advance: 383,97 - 50,00 and 68,40 - 11,00, with the stamp duty.
             "Totale imponibile 333,97", "Totale IVA 57,40", "Totale documento EUR 393,37", "Importo a scadenza 393,37",
             "Operazione con IVA a esigibilita' immediata", "Consegna al piano terra",
             "IBAN " + std::string(company_iban), "Conto ordinario", "Scadenze 30/04/2026",
             // An invoice that names its transport carries it, with the signatures.
             "Causale del trasporto Vendita", "Aspetto dei beni Scatole", "Colli 3 Peso 12,5 kg",
             "Inizio trasporto 16/03/2026 ore 08:30", "Firma del conducente"}) {
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
    }
    EXPECT_EQ(text.find("Segue"), std::string::npos) << "a one-page document has only its last page";
    EXPECT_EQ(text.find("Consegna in due colli 0"), std::string::npos) << "a text row shows no zeros";
    const std::string laid = laid_out("fattura");
    // The same pairs do occur in the page text above, where words are one blank apart. In the laid
    // out text a single blank would mean that the columns touch.
    for (const char* touching : {"256,50 22", "20,00 E10"})
        EXPECT_EQ(laid.find(touching), std::string::npos) << "the amount stands apart from the VAT code\n" << laid;

    // The numbers read back from the page are valid ones.
    const ProgramResult checked = run_python("tests/app/sales/document_numbers.py", {}, text);
    EXPECT_EQ(checked.exit_code, 0) << checked.output << checked.errors;
    // The comparison is exact, so the order counts: the IBAN first, then the company's number,
    // then the customer's.
    EXPECT_EQ(checked.output, "IBAN " + std::string(company_iban) + "\nP.IVA " + std::string(company_vat) + "\nP.IVA " +
                                  std::string(customer_vat) + "\n");
}

// The head still carries all the transport data that document() fills in, so it is the Deferred
// flag that must keep the transport block and its signatures off the page.
TEST_F(DocumentPrint, ADeferredInvoiceLeavesTheTransportToItsNotes) {
    DBDFRecord head = document("FT", DocumentKind::Invoice);
    head.flags = DocumentFlags::Definitive | DocumentFlags::Deferred;
    const std::vector<DBRIRow> rows{article_row("VITI8", "Viti da legno 8 mm", 3, 10000, "", "22", 22)};
    const std::string text = text_of_pages(printed(head, rows, "differita"));
    EXPECT_NE(text.find("Totale documento EUR"), std::string::npos) << text;
    for (const char* transport : {"Causale del trasporto", "Inizio trasporto", "Firma del conducente"})
        EXPECT_EQ(text.find(transport), std::string::npos) << transport << "\n" << text;
}

TEST_F(DocumentPrint, ALongDocumentHasItsTotalsOnTheLastPageOfEachCopy) {
    DBDFRecord head = document("FT", DocumentKind::Invoice);
    // Codes and rates are parallel arrays read with the same index, n % 8, so each code gets
    // fifteen of the 120 rows. The last four have a zero rate.
    const char* codes[] = {"22", "10", "5", "4", "E10", "N8", "N41", "X15"};
    const int rates[] = {22, 10, 5, 4, 0, 0, 0, 0};
    std::vector<DBRIRow> rows;
    for (int n = 0; n < 120; ++n) {
        const std::string code = "ART" + std::to_string(1000 + n);
        // The widest case for a row: the description with its three digits fills all 40
        // characters, and the price is 9.999.999,99. With a quantity of 1 and no discount, the
        // amount equals the price.
        rows.push_back(article_row(code, "Descrizione lunga quaranta caratteri " + std::to_string(100 + n), 1,
                                   999999999, "", codes[n % 8], rates[n % 8]));
    }
    const std::vector<PdfPage> pages = printed(head, rows, "lunga", 2);
    // At least two pages for each copy, or there would be no page before the last to check. The
    // even count is needed before the pages are halved.
    ASSERT_GE(pages.size(), 4u);
    ASSERT_EQ(pages.size() % 2, 0u) << "both copies have as many pages";
    const std::size_t per_copy = pages.size() / 2;
    int rows_seen = 0;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        // Copies follow one another in the file, so page numbers start again at each copy. With
        // three pages each, for instance, the pages at index 2 and 5 would be the last ones.
        const bool last = n % per_copy == per_copy - 1;
        EXPECT_TRUE(page_has(pages[n], "Pag. " + std::to_string(n % per_copy + 1))) << n;
        EXPECT_EQ(page_has(pages[n], "Segue"), !last) << n;
        EXPECT_EQ(page_has(pages[n], "Totale documento EUR"), last) << n;
        EXPECT_EQ(page_has(pages[n], "Scadenze 30/04/2026"), last) << n;
        EXPECT_EQ(page_has(pages[n], company_iban), last) << n << ": the bank is with what is due";
        for (const std::string& line : lines_of(pages[n]))
            if (line.starts_with("ART"))
                ++rows_seen;
    }
    // 120 rows in each of two copies. A row lost at a page break, or printed again after it, would
    // change the count.
    EXPECT_EQ(rows_seen, 240) << "every row of each copy, none cut";
    const std::vector<std::string> last = lines_of(pages[per_copy - 1]);
    // The last row has n = 119: article 1000 + 119, description 100 + 119, and code X15 because
    // 119 % 8 is 7.
    EXPECT_TRUE(page_has(pages[per_copy - 1], "ART1119 Descrizione lunga quaranta caratteri 219 PZ 1,00 "
                                              "9.999.999,99 9.999.999,99 X15"));
    // 120 times 9.999.999,99, a total in cents that is too large for 32 bits.
    EXPECT_TRUE(page_has(pages[per_copy - 1], "Totale imponibile 1.199.999.998,80"));
    EXPECT_TRUE(page_has(pages[per_copy - 1], "N41 Non imponibile intracomunitaria"));
}

TEST_F(DocumentPrint, EachKindHasItsTitleAndItsNotes) {
    // One line for each kind, with the type code that selects its layout. The second list holds
    // text that must be absent: a delivery note shows no prices, totals or IBAN, although its head
    // names the bank and its row has a price.
    const struct {
        const char* type;
        DocumentKind kind;
        const char* causal;
        std::vector<std::string> shown;
        std::vector<std::string> not_shown;
    } cases[] = {
        {"DT",
         DocumentKind::DeliveryNote,
         "",
         {"DOCUMENTO DI TRASPORTO", "(D.P.R. 472 del 14/08/1996)", "Trasporto a cura del Mittente X",
          "Firma del destinatario", "VITI8 Viti da legno 8 mm PZ 3,00"},
         {"Prezzo", "100,00", "Totale documento", "IBAN"}},
        {"FT", DocumentKind::Invoice, "FVSP", {"FATTURA", "Scissione dei pagamenti - art. 17-ter DPR 633/72"}, {}},
        {"NC", DocumentKind::CreditNote, "NV", {"NOTA DI CREDITO", "Totale documento EUR"}, {}},
        {"PF", DocumentKind::ProForma, "", {"FATTURA PRO FORMA", "Non costituisce fattura"}, {}},
        {"RF", DocumentKind::FiscalReceipt, "CO", {"RICEVUTA FISCALE"}, {}},
        {"ND", DocumentKind::DebitNote, "FV", {"NOTA DI DEBITO"}, {}},
        {"FR", DocumentKind::InvoiceReceipt, "FV", {"FATTURA - RICEVUTA FISCALE"}, {}},
    };
    for (const auto& c : cases) {
        DBDFRecord head = document(c.type, c.kind);
        // Replaces the causal set by document(), since the notes of some kinds depend on it.
        head.accounting_causal = Text<4>(c.causal);
        const std::vector<DBRIRow> rows{article_row("VITI8", "Viti da legno 8 mm", 3, 10000, "", "22", 22)};
        // The type code in the name gives each case a PDF of its own, such as kind_DT.pdf, so no
        // case reads the pages of the one before.
        const std::string text = text_of_pages(printed(head, rows, std::string("kind_") + c.type));
        for (const std::string& wanted : c.shown)
            EXPECT_NE(text.find(wanted), std::string::npos) << c.type << ": " << wanted << "\n" << text;
        for (const std::string& unwanted : c.not_shown)
            EXPECT_EQ(text.find(unwanted), std::string::npos) << c.type << ": " << unwanted << "\n" << text;
    }
}

TEST_F(DocumentPrint, LotsFollowTheirRowAfterItsTextRowsAndGoOnASheetOfTheirOwn) {
    driver.call([] {
        ASSERT_OK(db::modify<SystemStatus>(session().company_number(),
                                           [](SystemStatus& status) { status.lot_printing = LotPrinting::ExtraRows; }));
        // The session holds its own copy of the status, which is set here along with the stored
        // record.
        session().status.lot_printing = LotPrinting::ExtraRows;
    });
    const DBDFRecord head = document("DT", DocumentKind::DeliveryNote);
    // With a mask of 0 this row must not print, yet it keeps its place in the list: the second
    // article is at index 3, and its lots must be found there.
    DBRIRow hidden = text_row("Solo sugli ordini");
    hidden.print_mask = 0;
    const std::vector<DBRIRow> rows{article_row("VITI8", "Viti da legno 8 mm", 3, 10000, "", "22", 22),
                                    text_row("Lotti certificati"), hidden,
                                    article_row("CHIODI", "Chiodi zincati", 2, 5000, "", "22", 22)};
    // The entries and the lots run parallel to the rows, so both are resized to the same count
    // before they are filled, hidden and text rows included.
    DocumentRowEntries entries;
    entries.entries.resize(rows.size());
    entries.lots.resize(rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        entries.entries[n].shown.rica = rows[n].article;
        entries.entries[n].flags = DocumentRowFlags::InUse;
        entries.entries[n].lot_flag = document_article_uses_lots;
    }
    const auto lot = [](std::string_view identifier, int quantity) {
        LotListEntry entry{};
        entry.identifier = Text<30>(identifier);
        entry.quantity = Quantity::from_units(quantity, 0);
        entry.expiry = *day_from_calendar({2027, 6, 30});
        return entry;
    };
    // The lot without an identifier must be left out of both prints, even with a quantity of 5.
    // The other two add up to the row's quantity of 3.
    entries.lots[0] = {lot("L2026-01", 2), lot("", 5), lot("L2026-02", 1)};
    entries.lots[3] = {lot("Z-77", 2)};

    ErrorCode attached = ER_PARAM;
    driver.call([&] {
        DocumentPrintJob job(type_of("DT"));
        if (!job.started())
            return;
        // This local hides the fixture's printed(), which cannot be used here because the
        // attachment needs the job's target.
        const DocumentToPrint printed{.head = head, .rows = rows, .entries = &entries};
        EXPECT_OK(print_fiscal_document_copies(job, printed, 1));
        EXPECT_EQ(job.finish(), PrintOutcome::Completed);
        // Printed after the document is finished but while the job still exists, because it takes
        // its target from the job. It goes to a PDF of its own.
        attached = print_lots_attachment(printed, job.target(), 1);
    });
    print_to_disk(driver, "PDF", "lotti");
    EXPECT_OK(attached);

    std::vector<std::string> rows_printed;
    // Only lines with these beginnings are kept. Lott catches both the text row and the lots, and
    // Solo is there so that the hidden row would show up if it were printed.
    for (const std::string& line : lines_of(pdf_pages(sandbox_path("lotti.pdf")).at(0)))
        if (line.starts_with("VITI8") || line.starts_with("CHIODI") || line.starts_with("Lott") ||
            line.starts_with("Solo"))
            rows_printed.push_back(line);
    const std::vector<std::string> expected{
        "VITI8 Viti da legno 8 mm PZ 3,00",     "Lotti certificati",
        "Lotto L2026-01 2,00 Scad. 30/06/2027", "Lotto L2026-02 1,00 Scad. 30/06/2027",
        "CHIODI Chiodi zincati PZ 2,00",        "Lotto Z-77 2,00 Scad. 30/06/2027"};
    // Compares the whole list, so order counts: the lots of the first article come after its text
    // row and before the next article.
    EXPECT_EQ(rows_printed, expected);

    const std::string sheet = text_of_pages(pdf_pages(sandbox_path("_allegato.pdf")));
    // On the sheet each lot has its article's code in front and its quantity last, after the
    // expiry, unlike the lot lines in the document.
    for (const char* wanted : {"Allegato al documento 42/A del 15/03/2026", "VITI8 L2026-01 30/06/2027 2,00",
                               "VITI8 L2026-02 30/06/2027 1,00", "CHIODI Z-77 30/06/2027 2,00"})
        EXPECT_NE(sheet.find(wanted), std::string::npos) << wanted << "\n" << sheet;
}

} // namespace
