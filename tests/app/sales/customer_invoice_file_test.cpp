// Ctrl with "Stampa" in the customer edition: the document shown, as the window holds it, goes to the bank's invoice
// file in the program's folder; its rows grouped by the codes of their reference.
#include "app/sales/documents/document_hooks.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/files/folders.h"
#include "tests/app/sales/document_fixture.h"
#include "tests/app/support/reported_errors.h"
#include "tests/support/sandbox.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using testing::HasSubstr;

// Fills the document window's state with a header and rows, calls the hook behind the button and
// checks the box that answers and the file left in the program's folder. The constructor turns on
// the customer edition and sets the header, row fills one line of the window, press runs the hook
// and records splits the file. The document is not saved first: the file is made from what the
// window holds.
class CustomerInvoiceFile : public DocumentStore {
protected:
    CustomerInvoiceFile() {
        driver.call([this] {
            program_prefs().client_flags = static_cast<std::int16_t>(customer_edition_flag);
            // The header record shows number and suffix as "125/A", while the name of the file
            // takes the number alone.
            head().number = 125;
            head().suffix = "A";
            head().date = DTDayFromYMD(2016, 3, 31);
            // Set by itself and not added up from the rows, which make 42,00 in the first test:
            // the 45,50 in the header record must come from these totals.
            state().totals.total.second = euro("45,50");
        });
    }

    // Writes straight into the window's line at this position, with no checks of typed input. A
    // row with the code "#" is text alone, and its quantity and price stay at zero.
    void row(int at, std::string_view code, std::string_view description, std::string_view reference = {},
             int quantity = 0, std::string_view unit = "0") {
        DocumentRowEntry& typed = entry(at);
        typed.shown.rica = Text<16>(code);
        typed.shown.ride = Text<40>(description);
        typed.reference = Text<30>(reference);
        typed.shown.riqt = units(quantity);
        typed.net_unit_value.second = euro(unit);
        typed.flags = DocumentRowFlags::InUse;
    }

    /// Ctrl+"Stampa" as the window calls it; the text of the box that answers, with the box closed.
    std::string press() {
        // An empty result means that no box was opened, and the tests use it as such. The text is
        // copied before the answer, since the answer closes the box it belongs to.
        driver.call([this] { document_hooks().customer_files(archive); });
        std::string said;
        if (driver.alert()) {
            said = driver.alert()->text;
            driver.answer(driver.alert()->buttons.front());
        }
        return said;
    }

    std::filesystem::path home() {
        std::string path;
        // A fatal assertion returns from a function without a value, so it stands inside the
        // lambda and not in this method, which returns a path.
        driver.call([&] { ASSERT_OK(native_path(program_folder(), path)); });
        return path;
    }

    // Records end in CR LF, which is not part of the returned text. Whatever follows the last CR
    // LF is dropped, so a last record without its line end would be missing from the count.
    std::vector<std::string> records(const std::string& name) {
        const std::string text = read_file(home() / name);
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                break;
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
};

// A "#" row that names a delivery note holds for the rows after it. Rows 1 and 4 share a reference
// and form one group: 2 at 3,50 and 3 at 5,00 make 22,00 for 5 pieces. Row 1 came under note 123
// and row 4 under 130, and the record names the later one. The closing "Grazie" gives no record.
TEST_F(CustomerInvoiceFile, ADeferredInvoiceGivesAHeaderAndOneRecordForEachGroup) {
    driver.call([this] {
        row(0, "#", "DdT nr. 123 del 05/03/16");
        row(1, "VITE", "Viti", "0000GRUPPO0001000000LOTTO", 2, "3,50");
        row(2, "#", "DdT nr. 130 del 09/03/16");
        row(3, "DADO", "Dadi", "0000GRUPPO0002000000LOTTO", 4, "5,00");
        row(4, "VITE", "Viti", "0000GRUPPO0001000000LOTTO", 3, "5,00");
        row(5, "#", "Grazie");
    });
    EXPECT_EQ(press(), "Generato il file Tramelco_PZR_Fatture_125.txt");
    const std::vector<std::string> file = records("Tramelco_PZR_Fatture_125.txt");
    // One header and two groups, from three article rows.
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[0].size(), 519u);
    EXPECT_EQ(file[0].substr(0, 39), "1XKA20160331        125/A           PZR");
    // The amount is filled with zeros on the left up to 29 characters, and a blank follows.
    EXPECT_EQ(file[0].substr(80, 30), std::string(24, '0') + "45,50 ");
    for (std::size_t i = 1; i < file.size(); ++i)
        EXPECT_EQ(file[i].size(), 241u) << i;
    EXPECT_EQ(file[1].substr(17, 50), "1     GRUPPO0001LOTTO130                I520160309")
        << "the group's last row came with the second delivery note";
    EXPECT_EQ(file[1].substr(74, 31), std::string(24, '0') + "22,00 5");
    EXPECT_EQ(file[2].substr(17, 50), "2     GRUPPO0002LOTTO130                I520160309");
}

// Outside the edition the hook answers with a beep, without a box and without a file. In the
// edition a write that fails goes to the error reporter, and the box that announces the file must
// not open.
TEST_F(CustomerInvoiceFile, OutsideTheCustomerEditionNothingIsWrittenAndAFailedWriteIsTold) {
    driver.call([this] {
        row(0, "VITE", "Viti", "0000GRUPPO0001000000LOTTO", 2, "3,50");
        program_prefs().client_flags = 0;
    });
    // Beeps left from the set-up are taken away first, so that the count below is of this press
    // alone.
    driver.take_beeps();
    EXPECT_EQ(press(), "");
    EXPECT_EQ(driver.take_beeps(), 1);
    EXPECT_FALSE(std::filesystem::exists(home() / "Tramelco_PZR_Fatture_125.txt"));

    // The edition is on again, so what stops the file now is the folder in its place.
    driver.call([] { program_prefs().client_flags = static_cast<std::int16_t>(customer_edition_flag); });
    // A folder stands where the file would go.
    std::filesystem::create_directories(home() / "Tramelco_PZR_Fatture_125.txt" / "inside");
    std::vector<std::string> reported;
    // The collector fills a local list, so the earlier reporter is put back right after the press,
    // before the list goes out of scope.
    const ErrorReporter previous = set_error_reporter(collecting_errors(reported));
    const std::string said = press();
    set_error_reporter(previous);
    EXPECT_EQ(reported, (std::vector<std::string>{"-5 PFIL"})) << "the error is told";
    EXPECT_EQ(said, "") << "and nothing else";
}

} // namespace
