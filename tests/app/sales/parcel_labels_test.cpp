// The labels of a document's parcels on the preset company: one for each parcel, numbered, with the destination or
// the customer, and the document's own fields when its customer is gone.
#include "app/program.h"
#include "app/sales/documents/document_hooks.h"
#include "app/sales/printing/parcel_labels.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::Not;

// Prints the parcel labels of a delivery document to a text file and checks the cells of each
// label. The fixture starts the program on the preset archive, adds a customer and renames the
// company, then fills a document in memory that the tests alter before they print. labels() does
// the printing through the driver, reads the file back and returns one line of trimmed cells for
// each label. Both tests compare those cells with the fields of the document and of the company.
class ParcelLabels : public testing::Test {
protected:
    ParcelLabels() {
        start_on_preset_archive(driver);
        driver.call([] {
            DBCFRecord customer{};
            customer.code = "C00001";
            customer.name = Text<40>("Ferramenta Alfa Srl");
            customer.town = Text<40>("Bologna");
            customer.postcode = "40100";
            must(db::append(customer));
            // The sender printed on the labels is read from the company's own record, whose id is
            // the session's company number.
            must(db::modify<TBUTRecord>(static_cast<RecordId>(session().company_number()),
                                        [](TBUTRecord& company) { company.name = Text<40>("Idraulica Beta Spa"); }));
        });
        document.type = "DT";
        document.number = 12;
        document.customer = "C00001";
        document.name = Text<40>("Ferramenta Alfa Srl");
        document.address = Text<40>("Via Emilia 10");
        document.town = Text<40>("Bologna");
        document.postcode = "40100";
        document.province = "BO";
        document.packages = 3;
        document.transport_by = TransportBy::Sender;
    }

    /// Each label's cells, without their padding.
    std::vector<TabSeparatedLine> labels() {
        // The outcome starts as a refusal, so a print that never sets it fails the check below.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = print_parcel_labels(document, 0, sandbox_path("colli.txt").string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        std::vector<TabSeparatedLine> lines = read_tab_separated(sandbox_path("colli.txt"));
        for (TabSeparatedLine& line : lines)
            for (std::string& cell : line) {
                // A cell of blanks only is emptied here, because the search finds nothing and the
                // erase runs to the end. The next line then erases from position 0 of an empty
                // string, which does nothing.
                cell.erase(0, cell.find_first_not_of(' '));
                cell.erase(cell.find_last_not_of(' ') + 1);
            }
        return lines;
    }

    Driver driver{moxal_main_proc};
    // The document is passed straight to the print and never stored, so a test can change a field
    // between two prints without touching the archive.
    DBDFRecord document{};
};

TEST_F(ParcelLabels, ThreeParcelsGiveThreeLabelsNumberedOneToThreeOfThree) {
    const std::vector<TabSeparatedLine> lines = labels();
    ASSERT_EQ(lines.size(), 3u);
    for (int parcel = 1; parcel <= 3; ++parcel) {
        const TabSeparatedLine& line = lines[static_cast<std::size_t>(parcel - 1)];
        ASSERT_GE(line.size(), 2u);
        EXPECT_THAT(line, Contains("Collo " + std::to_string(parcel) + " di 3"));
        EXPECT_THAT(line, Contains("Via Emilia 10")) << "the customer's address, with no destination";
        EXPECT_THAT(line, Contains("Bologna"));
        // Contains compares whole cells, so the document's number must stand alone in a cell of
        // its own.
        EXPECT_THAT(line, Contains("12"));
        EXPECT_THAT(line, Contains("Mittente")) << "who carries the goods";
        EXPECT_THAT(line, Contains("Idraulica Beta Spa")) << "the sender";
    }

    // A destination of its own wins over the customer; no parcel still gives one label.
    document.destination_name = Text<40>("Cantiere Nord");
    document.destination_town = Text<40>("Modena");
    document.packages = 0;
    // The second print goes to the same file; a single line shows that it replaced the three
    // earlier labels.
    const std::vector<TabSeparatedLine> one = labels();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_THAT(one[0], Contains("Cantiere Nord"));
    EXPECT_THAT(one[0], Contains("Modena"));
    // The destination has no address of its own, yet the customer's address must not fill the gap:
    // the two are not mixed on one label.
    EXPECT_THAT(one[0], Not(Contains("Via Emilia 10")));
    EXPECT_THAT(one[0], Contains("Collo 1 di 1"));

    bool installed = false;
    // This checks only that a function is installed in the hook; it does not call it.
    driver.call([&] { installed = static_cast<bool>(document_hooks().parcel_labels); });
    EXPECT_TRUE(installed) << "the document window's button prints them";
}

TEST_F(ParcelLabels, ADocumentWhoseCustomerIsGoneStillPrintsItsOwnFields) {
    // No customer has this code in what the fixture stores, so name and town can come only from
    // the document's own fields.
    document.customer = "C99999";
    const std::vector<TabSeparatedLine> lines = labels();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], Contains("Ferramenta Alfa Srl"));
    EXPECT_THAT(lines[0], Contains("Bologna"));
    EXPECT_THAT(lines[0], Contains("12"));
    EXPECT_THAT(lines[0], Contains("Idraulica Beta Spa"));
}

} // namespace
