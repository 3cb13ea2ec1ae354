// The two text files of a lot movement's lots: their lines byte for byte, their names, and the export from the lot
// movements' window, over every page of rows, which tells of the file only once it is whole on the disk.
#include "app/archives/archive_windows.h"
#include "app/warehouse/lots/lot_files.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/orders/dbor.h"
#include "records/rules/lot_files.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Only the invoice may be left out: it then stays empty with a default DayNumber, which these
// tests use as the date of nothing.
LotFileHead head_of(std::int32_t number, std::string_view delivery_note, DayNumber delivery_date,
                    std::string_view invoice = {}, DayNumber invoice_date = {}) {
    LotFileHead head;
    head.number = number;
    head.delivery_note = delivery_note;
    head.delivery_note_date = delivery_date;
    head.invoice = invoice;
    head.invoice_date = invoice_date;
    return head;
}

LotFileLot lot_of(std::string_view identifier, std::string_view description) {
    LotFileLot lot;
    lot.identifier = identifier;
    lot.description = description;
    return lot;
}

// Makes the width exact in both directions, since resize also cuts: a text longer than the column
// loses its end, just as a shorter one gains blanks. Widths count bytes.
std::string pad(std::string_view text, std::size_t width) {
    std::string padded(text);
    padded.resize(width, ' ');
    return padded;
}

TEST(LotFiles, ThePlainLineHasItsSixColumnsAndADocumentWithoutDateIsBlank) {
    const LotFileLot lot = lot_of("L2026-001", "Vite testa piana 4x20");
    // Dates have two-digit years here, so eight characters and two blanks fill a column of ten.
    // The description's 21 characters get three blanks to reach 24.
    const std::string both =
        plain_lot_line(head_of(125, "DDT 12", DTDayFromYMD(2026, 3, 1), "FT 40", DTDayFromYMD(2026, 3, 31)), lot);
    EXPECT_EQ(both, "01/03/26  \tDDT 12    \t31/03/26  \tFT 40     \t" + pad("L2026-001", 30) + "\t" +
                        pad("Vite testa piana 4x20", 24) + "\r\n");
    // A number without its date is not written; nor is a date of nothing.
    const std::string without = plain_lot_line(head_of(125, "DDT 12", DayNumber(), "FT 40", DayNumber()), lot);
    // Both numbers are given, yet their columns are blank because each depends on its own date.
    // The tabs stay, so later columns keep their place.
    EXPECT_EQ(without, pad("", 10) + "\t" + pad("", 10) + "\t" + pad("", 10) + "\t" + pad("", 10) + "\t" +
                           pad("L2026-001", 30) + "\t" + pad("Vite testa piana 4x20", 24) + "\r\n");
    // There is no heading line, so a movement without lots gives an empty text rather than a lone
    // line end.
    EXPECT_EQ(plain_lot_file(head_of(1, "", DayNumber()), std::vector<LotFileLot>{}), "");
}

TEST(LotFiles, TheDistributorsLineReadsItsRecordByPosition) {
    LotFileOrder order;
    order.destination_address = "Via Roma 1";
    order.destination_town = "Bologna";
    // After "V" and 23 more characters, the date starts at the 25th: "30X04X2026" is written as
    // 30/04/2026, its separators replaced by slashes. The reference itself still goes out whole in
    // its 40-character column.
    order.reference = "V1234567890123456789012330X04X2026 ord";
    order.causal = "9030";
    const LotFileHead head = head_of(125, "DDT 12", DTDayFromYMD(2026, 3, 1));
    const std::string record = customer_lot_record_of(head, lot_of("SN0001", "Televisore 40 pollici"), order);
    // The line is cut out of the record by position, so a record of another length would shift
    // every later field. The test stops here in that case.
    ASSERT_EQ(record.size(), customer_lot_record_length);
    // Causal 9030 gives the closing words "Presa visione". Town, one blank and the 40-character
    // address share a column: "Bologna " and the address make 48 characters, within the limit of
    // 50 that the next case reaches.
    EXPECT_EQ(customer_lot_line(record, customer_lot_maker),
              "Tramelco SpA\tDDT 12    \t01/03/2026\t" + pad(order.reference.view(), 40) + "\t" + "30/04/2026" +
                  "\tSamsung\t" + pad("Televisore 40 pollici", 40) + "\t" + pad("SN0001", 30) + "\t" + "Bologna " +
                  pad("Via Roma 1", 40) + "\tPresa visione\r\n");

    // A reference that does not begin with "V" gives its characters from the 19th; another causal is a purchase.
    order.reference = "ORD-2026-00000123-15.03.2026";
    order.causal = "1000";
    order.destination_town = "San Giovanni in Persiceto e dintorni";
    order.destination_address = "Via del Lavoro 1234";
    const std::string other =
        customer_lot_line(customer_lot_record_of(head_of(7, "", DayNumber()), lot_of("SN2", "Radio"), order), "X");
    // The town takes 36 characters and the blank one, which leaves 13 of the 50 for the address:
    // "Via del Lavor". A missing delivery date shows as 00/00/0000, unlike the blanks of the plain
    // file, and the maker is written as passed.
    EXPECT_EQ(other, "Tramelco SpA\t" + pad("", 10) + "\t00/00/0000\t" + pad(order.reference.view(), 40) +
                         "\t15/03/2026\tX\t" + pad("Radio", 40) + "\t" + pad("SN2", 30) + "\t" +
                         "San Giovanni in Persiceto e dintorni Via del Lavor" + "\tAcquisto\r\n");

    // Lots that no order moved: the order's fields are blank.
    const std::string typed =
        customer_lot_line(customer_lot_record_of(head, lot_of("SN3", "Radio"), LotFileOrder{}), customer_lot_maker);
    // With a blank reference the date keeps its slashes between blanks, and with no town the
    // separating blank still stands before the 40 blanks of the address.
    EXPECT_EQ(typed, "Tramelco SpA\tDDT 12    \t01/03/2026\t" + pad("", 40) + "\t  /  /    \tSamsung\t" +
                         pad("Radio", 40) + "\t" + pad("SN3", 30) + "\t " + pad("", 40) + "\tAcquisto\r\n");
}

TEST(LotFiles, TheNamesTakeTheMovementAndTheTransportDocumentThatCannotMakeThemAPath) {
    EXPECT_EQ(plain_lot_file_name(125), "125_lotti.txt");
    EXPECT_EQ(customer_lot_file_name(125, Text<10>("DDT 12")), "PZR125_DDT 12_lotti.txt");
    // Without a transport document its underscore goes too, so the name has no doubled separator.
    EXPECT_EQ(customer_lot_file_name(125, Text<10>()), "PZR125_lotti.txt");
    EXPECT_EQ(customer_lot_file_name(125, Text<10>("12/A")), "PZR125_12_A_lotti.txt");
    // Backslash and tab each become an underscore, while dots and blanks are kept. With no
    // separator left, the two dots are just part of a name and cannot climb to a parent folder.
    EXPECT_EQ(customer_lot_file_name(125, Text<10>("..\\1\t2")), "PZR125_.._1_2_lotti.txt");
}

// ---- The export from the window ----

class LotFileExport : public EmptyArchiveProgram {
protected:
    /// A movement of `count` rows, each a lot of its own, of the article ART1, tied to the stock movement `tied`.
    std::int32_t store_movement(int count, std::string_view delivery_note, std::int32_t tied = 0) {
        // Stays 0 if a step below fails, because an ASSERT inside the lambda leaves the lambda and
        // not this method.
        std::int32_t number = 0;
        driver.call([&] {
            DBMGRecord article{};
            article.code = "ART1";
            // The lots get no description of their own, so the text expected in the files comes
            // from here. It is cut to its first 24 characters, "Vite a testa piana 4x20 " with the
            // last blank included.
            article.description = "Vite a testa piana 4x20 zincata";
            ASSERT_OK(db::append(article));
            db::Request<DBMLRecord> movement;
            movement.record.direction = LotDirection::In;
            movement.record.date = DTDayFromYMD(2026, 3, 2);
            movement.record.delivery_note = delivery_note;
            movement.record.delivery_note_date = DTDayFromYMD(2026, 3, 1);
            for (int n = 1; n <= count; ++n) {
                DBLORecord lot{};
                lot.article = "ART1";
                lot.identifier = "L" + std::to_string(n);
                const RecordId added = db::append(lot).value();
                ASSERT_GT(added, 0);
                // Read back because the row below refers to the lot by the number in its stored
                // head, not by the record id that append returns.
                ASSERT_OK(db::read(lot, added));
                DBRTRow row{};
                row.lot = lot.head.number;
                row.quantity = 1_dec;
                row.movement = tied;
                // Rows of the stock movement count from 1, so lot n is tied to row n; 0 in both
                // fields means no tie.
                row.movement_row = static_cast<std::int16_t>(tied == 0 ? 0 : n);
                movement.rows.push_back(row);
            }
            ASSERT_OK(movement.insert());
            number = movement.record.head.number.get();
        });
        return number;
    }

    std::filesystem::path folder() {
        std::string path;
        driver.call([&] { ASSERT_OK(native_path(program_folder(), path)); });
        return path;
    }

    std::string read(const std::string& name) {
        // Binary mode keeps each "\r\n" as written, so tests can compare bytes. A file that cannot
        // be opened reads as an empty string.
        std::ifstream file(folder() / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    DialogDriver open_movement(std::int32_t number) {
        RecordId id = 0;
        driver.call([&] {
            DBMLRecord found;
            // The window opens by record id, while tests and file names use the movement's number,
            // hence this lookup.
            id = db::find(found, LotMovementKey::by_number, Int32(number)).value();
        });
        return open_table("DBML"_cc, RecordCommand::ShowRecord, id);
    }
};

TEST_F(LotFileExport, EveryRowWithALotIsWrittenOverAllPagesAndTheUserIsToldOnce) {
    const std::int32_t number = store_movement(150, "12/A");
    DialogDriver window = open_movement(number);
    // The window shows the first page, so finding L150 in the file below proves that the export
    // also went through the second.
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/2");
    window.press("xbut", "Esporta");
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->text,
              "E' stato creato il file " + std::to_string(number) + "_lotti.txt nella cartella del programma");
    driver.answer("Continua");
    const std::string plain = read(std::to_string(number) + "_lotti.txt");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 150);
    EXPECT_THAT(plain, HasSubstr("\t" + pad("L150", 30) + "\t" + pad("Vite a testa piana 4x20 ", 24) + "\r\n"));

    // With Ctrl, the distributor's file, named after the transport document with its "/" made harmless.
    driver.hold(ModifierKeys::Control);
    // Control must be down during the press, as it selects the other file, and is released
    // straight after so that later presses are plain ones.
    window.press("xbut", "Esporta");
    driver.hold(ModifierKeys::None);
    ASSERT_TRUE(driver.alert());
    const std::string name = "PZR" + std::to_string(number) + "_12_A_lotti.txt";
    EXPECT_THAT(driver.alert()->text, HasSubstr(name));
    driver.answer("Continua");
    const std::string customer = read(name);
    EXPECT_EQ(std::count(customer.begin(), customer.end(), '\n'), 150);
    // Inside the file the document keeps its slash; only the file's name replaces it. The date is
    // the delivery note's, 1 March, not the movement's, 2 March.
    EXPECT_THAT(customer, testing::StartsWith("Tramelco SpA\t12/A      \t01/03/2026\t"));
}

TEST_F(LotFileExport, AFileThatCannotBeWrittenGivesTheErrorAndNoWordOfSuccess) {
    const std::int32_t number = store_movement(2, "");
    // A folder stands where the file would go.
    std::filesystem::create_directories(folder() / (std::to_string(number) + "_lotti.txt") / "inside");
    DialogDriver window = open_movement(number);
    std::vector<std::string> reported;
    const ErrorReporter previous = set_error_reporter(collecting_errors(reported));
    window.press("xbut", "Esporta");
    // Restored before any check, since the collecting reporter fills a vector local to this test.
    set_error_reporter(previous);
    EXPECT_EQ(reported.size(), 1u) << "the error is told";
    // The message is evaluated only if the expectation fails, that is when an alert exists to be
    // read.
    EXPECT_FALSE(driver.alert()) << "and nothing else: " << driver.alert()->text;
    EXPECT_TRUE(std::filesystem::is_directory(folder() / (std::to_string(number) + "_lotti.txt")));
}

TEST_F(LotFileExport, TheDistributorsFileTakesTheCustomersOrderOfTheStockMovementThatMovedTheLots) {
    std::int32_t tied = 0;
    driver.call([&] {
        DBORRecord order{};
        order.destination_address = "Via Emilia 12";
        order.destination_town = "Modena";
        order.reference = "V12345678901234567890123"
                          "30X04X2026";
        order.causal = "9030";
        const RecordId order_id = db::append(order).value();
        ASSERT_GT(order_id, 0);
        ASSERT_OK(db::read(order, order_id));
        TBCMRecord purchase{};
        purchase.code = "CF";
        purchase.goods = CausalGoods::Own;
        purchase.type = StockCausalType::Purchase;
        ASSERT_OK(db::append(purchase));
        db::Request<DBMVRecord> movement;
        movement.record.causal = "CF";
        movement.record.type = MovementType::Load;
        movement.record.date = DTDayFromYMD(2026, 3, 2);
        DBRMRow row{};
        row.article = "ART9";
        // The link that the export follows: lot row to stock movement, that movement's row to
        // order. This row's article, ART9, differs from the lots' ART1, so the order is reached
        // through numbers and not by matching articles.
        row.order = order.head.number;
        movement.rows = {row};
        ASSERT_OK(movement.insert());
        tied = movement.record.head.number.get();
    });
    const std::int32_t number = store_movement(1, "", tied);
    DialogDriver window = open_movement(number);
    driver.hold(ModifierKeys::Control);
    window.press("xbut", "Esporta");
    driver.hold(ModifierKeys::None);
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    // The delivery note is empty but its date is still written, whereas the plain file blanks a
    // document's number and date together.
    const std::string expected = "Tramelco SpA	" + pad("", 10) + "	01/03/2026	" +
                                 pad("V1234567890123456789012330X04X2026", 40) + "	30/04/2026	Samsung	" +
                                 pad("Vite a testa piana 4x20 ", 40) + "	" + pad("L1", 30) + "	Modena " +
                                 pad("Via Emilia 12", 40).substr(0, 43) + "	Presa visione\r\n";
    EXPECT_EQ(read("PZR" + std::to_string(number) + "_lotti.txt"), expected);

    // A copy, saved or not, is the same delivery to the same customer; once stored, its rows are tied to no stock
    // movement, which keeps its own lots.
    driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
    const std::string copy = FormDriver(driver, window).text("MLNI");
    // A number of its own gives the copy another file name, so the read below cannot pick up the
    // first export.
    ASSERT_NE(copy, std::to_string(number));
    driver.hold(ModifierKeys::Control);
    window.press("xbut", "Esporta");
    driver.hold(ModifierKeys::None);
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    // Exported before "Accetta", the copy still gives the order's address, reference and causal,
    // byte for byte as the original did.
    EXPECT_EQ(read("PZR" + copy + "_lotti.txt"), expected);
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    driver.call([&] {
        DBMLRecord stored;
        const RecordId id = db::find(stored, LotMovementKey::by_number, Int32(std::stoi(copy))).value();
        ASSERT_GT(id, 0);
        std::vector<DBRTRow> rows;
        ASSERT_OK(db::read_rows(rows, id));
        ASSERT_EQ(rows.size(), 1u);
        // Both halves of the tie are cleared in the stored row, although the export made before
        // storing still found the order.
        EXPECT_EQ(rows[0].movement.get(), 0);
        EXPECT_EQ(rows[0].movement_row.get(), 0);
    });
}

} // namespace
