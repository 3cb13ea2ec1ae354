// The documents list on the preset company: which documents each choice lists, the totals it prints, the
// documents it deletes with their movements left behind, and the courier file written beside it.
#include "app/print/selection_conditions.h"
#include "app/sales/printing/document_list.h"
#include "app/sales/printing/document_texts.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The list is written in this folder, and the courier file's name in the result is relative to it.
std::filesystem::path data_folder() {
    std::string path;
    must(native_path(program_folder(), path));
    return path;
}

AmountPair euros(std::string_view text) { return {{}, entry_amount(text)}; }

// A row without discounts: the net unit value equals the price. The totals of the document are not
// worked out from it, so they have to be given to store() to match.
DBRIRow row(std::string_view article, int quantity, std::string_view price) {
    DBRIRow made{};
    made.article = Text<16>(article);
    made.description = Text<40>(std::string("Articolo ") + std::string(article));
    made.unit = Text<4>("PZ");
    made.quantity = Quantity::from_units(quantity, 0);
    made.unit_price = euros(price);
    made.net_unit_value = euros(price);
    made.vat_code = Text<4>("22");
    made.vat_rate = Percent::from_units(22, 0);
    return made;
}

// Starts the program on the preset archive and stores six documents before each test. A test then
// runs the list through list(), which leaves the outcome in result_ and returns the lines of the
// file, and asks stored() which documents are still there. The record ids are kept for the four
// documents of March 2025 that the tests name.
class DocumentListProgram : public testing::Test {
protected:
    DocumentListProgram() {
        // The archive has to be open before the documents can be stored in it.
        start_on_preset_archive(driver);
        driver.call([this] { store_documents(); });
    }

    // The day and month must make a real date, since the result is dereferenced without a check.
    DayNumber day(int d, int month) const { return *day_from_calendar({2025, month, d}); }

    void store_customer(std::string_view code, std::string_view name) {
        db::Request<DBCFRecord> customer;
        customer.record.code = Text<6>(code);
        customer.record.name = Text<40>(name);
        customer.record.summary_account = 1;
        must(customer.insert());
    }

    // Stores a document with its rows and returns its record id, which is also what a movement's
    // document field holds. Taxable, VAT and total go in as given and nothing here checks them
    // against the rows. A document is definitive and to be invoiced unless the caller says
    // otherwise.
    RecordId store(DocumentKind kind, std::int32_t number, DayNumber date, std::string_view customer,
                   std::vector<DBRIRow> rows, std::string_view taxable, std::string_view vat, std::string_view total,
                   DocumentFlags flags = DocumentFlags::Definitive, YesNo to_invoice = YesNo::Yes) {
        db::Request<DBDFRecord> document;
        document.record.kind = kind;
        document.record.number = Int32(number);
        document.record.date = date;
        document.record.customer = Text<6>(customer);
        // Differs from the name in the customer's own record, so a test can tell from which of the
        // two a printed name was taken.
        document.record.name = Text<40>(std::string("Cliente ") + std::string(customer));
        document.record.destination_name = document.record.name;
        document.record.to_invoice = to_invoice;
        document.record.flags = flags;
        document.record.taxable = euros(taxable);
        document.record.vat = euros(vat);
        document.record.total = euros(total);
        document.record.packages = Int16(2);
        document.rows = std::move(rows);
        return must(document.insert());
    }

    /// Two invoices and two delivery notes in March, one to invoice and one not; an invoice of February; and an
    /// invoice of the previous year.
    void store_documents() {
        store_customer("C00001", "Ferramenta Alfa Srl");
        // Quotes and a semicolon are the characters that a file separated by semicolons must quote
        // wherever this name is written to it.
        store_customer("C00002", "Bazar \"Il Sole\"; Verdi");
        first_invoice_ = store(DocumentKind::Invoice, 1, day(10, 3), "C00001", {row("A1", 3, "100.00")}, "300.00",
                               "66.00", "366.00");
        second_invoice_ =
            store(DocumentKind::Invoice, 2, day(12, 3), "C00002", {row("A2", 2, "50.00")}, "100.00", "22.00", "122.00");
        note_to_invoice_ = store(DocumentKind::DeliveryNote, 1, day(11, 3), "C00001", {row("A1", 1, "100.00")},
                                 "100.00", "22.00", "122.00");
        note_not_to_invoice_ = store(DocumentKind::DeliveryNote, 2, day(13, 3), "C00002", {row("A2", 1, "50.00")},
                                     "50.00", "11.00", "61.00", DocumentFlags::Definitive, YesNo::No);
        (void)store(DocumentKind::Invoice, 3, day(20, 2), "C00001", {row("A1", 1, "10.00")}, "10.00", "2.20", "12.20");
        (void)store(DocumentKind::Invoice, 9, day(11, 3), "C00001", {row("A1", 1, "10.00")}, "10.00", "2.20", "12.20",
                    DocumentFlags::Definitive | DocumentFlags::PreviousYear);
    }

    // Options for the whole of March, both end days included. Kind 8 lists invoices and delivery
    // notes together and takes the notes whether or not they are to be invoiced; with another kind
    // the notes are those to invoice, unless the test changes that afterwards.
    DocumentListOptions march(DocumentListType type, int kind) const {
        return {.type = type,
                .kind = kind,
                .notes = kind == 8 ? NotesToList::Both : NotesToList::ToInvoice,
                .order = DocumentListOrder::Date,
                .from_date = day(1, 3),
                .to_date = day(31, 3)};
    }

    // Each call replaces result_, so its counts must be read before the next list. The outcome is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::vector<std::string>> list(const DocumentListOptions& options) {
        driver.call([&] { result_ = list_fiscal_documents(options, {}, list_file().string()); });
        EXPECT_EQ(result_.outcome, PrintOutcome::Completed);
        return split_trimmed_tab_separated(read_file(list_file()));
    }

    // A read that fails for whatever reason counts as a document that is gone.
    bool stored(RecordId id) {
        bool found = false;
        driver.call([&] {
            DBDFRecord document;
            found = db::read(document, id).succeeded();
        });
        return found;
    }

    std::filesystem::path list_file() const { return data_folder() / "lista.txt"; }

    Driver driver{moxal_main_proc};
    DocumentListResult result_;
    RecordId first_invoice_ = 0, second_invoice_ = 0, note_to_invoice_ = 0, note_not_to_invoice_ = 0;
};

/// The lines whose fields hold this text.
std::vector<std::vector<std::string>> lines_with(const std::vector<std::vector<std::string>>& lines,
                                                 const std::string& text) {
    // Matches whole fields, not parts of them, and takes a line once even when several of its
    // fields hold the text.
    std::vector<std::vector<std::string>> found;
    for (const auto& line : lines)
        for (const std::string& field : line)
            if (field == text) {
                found.push_back(line);
                break;
            }
    return found;
}

// The four documents of March add up to 300 + 100 + 100 + 50 = 550,00 taxable and 66 + 22 + 22 +
// 11 = 121,00 VAT, so 671,00 in all. The expected size is a line for each of them plus the line of
// the totals.
TEST_F(DocumentListProgram, TotalsOnlyPrintsALineForEachDocumentOfTheMonthAndTheGrandTotals) {
    const auto lines = list(march(DocumentListType::TotalsOnly, 8));
    EXPECT_EQ(result_.listed, 4) << "the previous year's invoice and February's are not listed";
    ASSERT_EQ(lines.size(), 4u + 1);
    EXPECT_THAT(lines.back(), testing::IsSupersetOf({"550,00", "121,00", "671,00"})) << "the grand totals close it";
    EXPECT_EQ(lines_with(lines, "Ferramenta Alfa Srl").size(), 0u) << "no head band, only the document's name";
    EXPECT_EQ(lines_with(lines, "Cliente C00001").size(), 2u);
}

// Kind 2 takes the invoices and leaves the delivery notes out. Article A1 is also on a delivery
// note, on February's invoice and on the previous year's, so a single line for it shows that none
// of those three came in.
TEST_F(DocumentListProgram, TheNormalListShowsTheRowsAndTheVatSummaryOfEachDocument) {
    const auto lines = list(march(DocumentListType::Normal, 2));
    EXPECT_EQ(result_.listed, 2);
    const auto rows = lines_with(lines, "Articolo A1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_THAT(rows[0], testing::IsSupersetOf({"A1", "300,00"}));
    const auto summary = lines_with(lines, "22");
    EXPECT_FALSE(summary.empty());
    bool found = false;
    // Both amounts must stand on the same line: 300,00 alone is also on the row of the article.
    for (const auto& line : lines)
        if (std::ranges::find(line, "66,00") != line.end() && std::ranges::find(line, "300,00") != line.end())
            found = true;
    EXPECT_TRUE(found) << "the VAT line of the first invoice: 300,00 at 22 %, 66,00";
}

TEST_F(DocumentListProgram, DeliveryNotesAreChosenByWhetherTheyAreToBeInvoiced) {
    const struct {
        NotesToList notes;
        int listed;
    } cases[] = {{NotesToList::ToInvoice, 1}, {NotesToList::NotToInvoice, 1}, {NotesToList::Both, 2}};
    for (const auto& c : cases) {
        DocumentListOptions options = march(DocumentListType::TotalsOnly, 1);
        options.notes = c.notes;
        (void)list(options);
        EXPECT_EQ(result_.listed, c.listed) << static_cast<int>(c.notes);
    }
}

// Two runs on the same archive. The first removes the note that is not to be invoiced; the second,
// over the remaining three documents of March, removes the two invoices and leaves the note still
// to be invoiced.
TEST_F(DocumentListProgram, TheDeletionsTakeOnlyTheDocumentsTheirOptionNames) {
    DocumentListOptions notes = march(DocumentListType::TotalsOnly, 1);
    notes.notes = NotesToList::Both;
    notes.options = DocumentListOption::DeleteNotesNotToInvoice;
    (void)list(notes);
    EXPECT_EQ(result_.deleted, 1);
    EXPECT_FALSE(stored(note_not_to_invoice_));
    EXPECT_TRUE(stored(note_to_invoice_));

    // The first invoice's movement, as its document made it.
    RecordId movement_id = 0;
    driver.call([&] {
        DBMVRecord movement{};
        movement.date = day(10, 3);
        // Ties the movement to the invoice by record id, so that deleting the invoice has a link
        // to undo.
        movement.document = Int32(static_cast<std::int32_t>(first_invoice_));
        movement.flags = MovementFlags::Generated;
        movement_id = must(db::append(movement));
    });
    DocumentListOptions old = march(DocumentListType::TotalsOnly, 8);
    old.options = DocumentListOption::DeleteOldDocuments;
    (void)list(old);
    EXPECT_EQ(result_.deleted, 2) << "the note not to invoice went with the first run";
    EXPECT_FALSE(stored(first_invoice_));
    EXPECT_FALSE(stored(second_invoice_));
    EXPECT_TRUE(stored(note_to_invoice_)) << "a delivery note not yet invoiced stays";
    driver.call([&] {
        DBMVRecord movement;
        ASSERT_OK(db::read(movement, movement_id)) << "the movement stays";
        // The link is cleared and the Generated mark goes with it, while the movement's record
        // stays where it was.
        EXPECT_EQ(movement.document.get(), 0);
        EXPECT_FALSE(has(movement.flags.get(), MovementFlags::Generated)) << "as a movement of its own";
    });
}

// The condition is written into the stored query, compiled, saved and then packed, and the packed
// bytes go to the list. list() passes no conditions, so this test calls list_fiscal_documents
// itself.
TEST_F(DocumentListProgram, ADocumentWhoseCustomerFailsTheConditionsIsNeitherListedNorDeleted) {
    // The window's query, with a condition on the customers' names.
    ByteVector packed;
    driver.call([&] {
        ASSERT_GE(sel_create_query("LIDF"_cc), 0);
        SelectionQuery query;
        ASSERT_GE(sel_find_query("LIDF"_cc, query), 0);
        for (SelectionArchive& page : query.archives) {
            // The query has a page for each archive; the condition belongs on the customers' page
            // alone.
            if (page.archive != "DBCF"_cc)
                continue;
            const auto place = std::ranges::find(page.fields, "CFDE"_cc);
            ASSERT_NE(place, page.fields.end());
            // The texts of a page lie in one block with a slot of selection_text_length for each
            // field, so the field's position in the list gives the start of its slot.
            const auto start = static_cast<std::size_t>(place - page.fields.begin()) * selection_text_length;
            std::ranges::copy(std::string_view("Ferramenta"), page.texts->begin() + static_cast<std::ptrdiff_t>(start));
        }
        ASSERT_OK(sel_compile_conditions(query));
        ASSERT_GE(sel_update_query(query), 0);
        (void)sel_pack_conditions("LIDF"_cc, packed);
    });
    ASSERT_FALSE(packed.empty());
    DocumentListOptions options = march(DocumentListType::TotalsOnly, 8);
    options.options = DocumentListOption::DeleteOldDocuments | DocumentListOption::CourierFile;
    driver.call([&] { result_ = list_fiscal_documents(options, packed, list_file().string()); });
    EXPECT_EQ(result_.listed, 2) << "the invoice and the delivery note of Ferramenta Alfa";
    // Of the customer's two March documents the invoice goes and the delivery note stays, as it is
    // still to be invoiced.
    EXPECT_EQ(result_.deleted, 1);
    EXPECT_FALSE(stored(first_invoice_));
    EXPECT_TRUE(stored(second_invoice_)) << "its customer is not among those chosen";
    EXPECT_TRUE(stored(note_not_to_invoice_));
    const std::string courier = read_file(data_folder() / result_.courier_file);
    EXPECT_THAT(courier, Not(HasSubstr("Cliente C00002"))) << courier;
    EXPECT_THAT(courier, HasSubstr("Cliente C00001"));
}

// The file is read back by Python's own csv module, so the quoting is checked by a reader that
// shares no code with the program.
TEST_F(DocumentListProgram, TheCourierFileHasALineForEachListedDocument) {
    DocumentListOptions options = march(DocumentListType::TotalsOnly, 8);
    options.options = DocumentListOption::CourierFile;
    (void)list(options);
    ASSERT_FALSE(result_.courier_file.empty());
    EXPECT_TRUE(result_.courier_file.starts_with("VETTORE_"));
    const std::string text = read_file(data_folder() / result_.courier_file);
    const char* script = "import csv, sys\n"
                         "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='cp1252'), delimiter=';'))\n"
                         "print(len(rows), set(len(r) for r in rows))\n";
    const ProgramResult read =
        run_program({"/usr/bin/python3", "-c", script, (data_folder() / result_.courier_file).string()});
    // Four records, and a set of lengths with the one value 10. A semicolon or line break left
    // unquoted in a field would change one or the other.
    EXPECT_EQ(read.output, "4 {10}\n") << read.errors;
    EXPECT_THAT(text, HasSubstr("\"Cliente C00002")) << text;
}

// No document 4711 is stored: the movement is found by the number in its document field. The error
// code passed in does not come back as the answer, since both calls succeed.
TEST_F(DocumentListProgram, AnUnlinkedMovementStaysAsAMovementOfItsOwnWithTheInvoiceThatTookIt) {
    RecordId id = 0;
    driver.call([&] {
        DBMVRecord movement{};
        movement.date = day(11, 3);
        movement.document = Int32(4711);
        movement.flags = MovementFlags::Generated;
        id = must(db::append(movement));
        ASSERT_OK(unlink_document_movement(4711, ErrorCode(-20024), "42/FT and more", day(31, 3)));
        ASSERT_OK(db::read(movement, id));
        EXPECT_EQ(movement.document.get(), 0);
        EXPECT_FALSE(has(movement.flags.get(), MovementFlags::Generated));
        // The invoice's text is cut to the first ten characters, the last of which is a blank.
        EXPECT_EQ(movement.invoice.view(), "42/FT and ");
        EXPECT_EQ(movement.invoice_date, day(31, 3));
        EXPECT_OK(unlink_document_movement(4712, ErrorCode(-20024))) << "a document without a movement";
    });
}

} // namespace
