// The operation log printed to PDF and read back.
#include "framework/runtime/text_format.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/app/textio/log_prints.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

namespace {

class OperationLogPrint : public EmptyArchiveProgram {
protected:
    /// The words of the log's texts, row by row: a row that begins a line loses its date and time, which
    /// `dated_rows` counts.
    std::vector<PdfLine> printed_rows(const std::vector<std::string>& lines, const std::string& name) {
        bool started = false;
        // The call comes back while the print dialog still waits for an answer, so `started` has
        // its final value only after print_to_disk has dealt with the dialog.
        driver.call([&] { started = print_operation_log(lines); });
        print_to_disk(driver, "PDF", name);
        EXPECT_TRUE(started);
        EXPECT_FALSE(client_operation_runs());
        std::vector<PdfLine> rows;
        // A row counts when its first word, or its third after a date and a time, begins with
        // "voce"; whatever else stands on the pages is dropped.
        for (const PdfPage& page : pdf_pages(sandbox_path(name + ".pdf")))
            for (const PdfLine& line : page)
                if (!line.empty() && line.front().starts_with("voce"))
                    rows.push_back(line);
                else if (line.size() > 2 && line[2].starts_with("voce")) {
                    rows.push_back(PdfLine(line.begin() + 2, line.end()));
                    ++dated_rows;
                }
        return rows;
    }

    // Adds up over all calls within one test, as printed_rows does not reset it.
    int dated_rows = 0;
};

TEST_F(OperationLogPrint, ALongLineGoesOnInFurtherRowsAndComesBackWhole) {
    std::string longest;
    std::vector<std::string> words;
    // 128 words of 7 characters and 127 blanks make 896 + 127 = 1023 characters.
    for (int n = 1; n <= 128; ++n) {
        words.push_back(TXFormat("voce%03d", n));
        longest += (n == 1 ? "" : " ") + words.back();
    }
    ASSERT_EQ(longest.size(), 1023u);
    const std::vector<PdfLine> rows = printed_rows({"voce breve", longest, "voce ultima"}, "giornale");
    // The two short lines take a row each, so ten rows in all mean at least eight for the long
    // one.
    ASSERT_GE(rows.size(), 3u + 7u);
    EXPECT_EQ(rows.front(), (PdfLine{"voce", "breve"}));
    EXPECT_EQ(rows.back(), (PdfLine{"voce", "ultima"}));
    EXPECT_EQ(dated_rows, 3) << "the date and time on the first row of each line only";
    PdfLine joined;
    // Leaves out the first and last row, which belong to the short lines. Joined again, the words
    // must come back in order with none lost or doubled where a row breaks.
    for (std::size_t row = 1; row + 1 < rows.size(); ++row) {
        EXPECT_LE(rows[row].size(), 132u / 8 + 1);
        joined.insert(joined.end(), rows[row].begin(), rows[row].end());
    }
    EXPECT_EQ(joined, words);
}

TEST_F(OperationLogPrint, ACancelledDialogSkipsTheWorkAndClearsTheOperation) {
    // Starts as true, so that false afterwards shows that the call returned and reported the
    // cancelled dialog.
    bool started = true;
    driver.call([&] { started = print_operation_log({"voce"}); });
    DialogDriver(driver, driver.window("Stampa")).press("Annulla");
    EXPECT_FALSE(started);
    EXPECT_FALSE(client_operation_runs());
}

} // namespace
