// The note and import outcome prints as they reach a text file through the print dialog.
#include "app/archives/import_outcome_log.h"
#include "app/print/window_prints.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"
#include "resources/resources.h"
#include "tests/app/print/window_prints_support.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Registers the resources before the procedure table is built. As the argument of the driver's
// initializer it runs ahead of the fixture's constructor body.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

/// The lines of a text, without their blanks on the right and without empty ones.
std::vector<std::string> printed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // The carriage return goes first because it would hide the blanks before it: "abc  \r"
        // becomes "abc". A line of blanks alone ends up empty and is left out below.
        std::erase(line, '\r');
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The fields not set here stay value-initialized, so a record differs from the next only in its
// code and description.
DBMGRecord article(std::string_view code, std::string_view description) {
    DBMGRecord record{};
    record.code = code;
    record.description = description;
    return record;
}

// Keeps the error reporter, the data dictionary and the import log ready around a driver that runs
// the program's dialogs. The tests fill the log through add and print it on the driver, either
// through print_to_text or straight into the preview.
class WindowPrintOutput : public testing::Test {
protected:
    WindowPrintOutput() {
        // This folder is for the print's file alone: print_to_text takes whatever single file it
        // finds there.
        fs::create_directory(sandbox_path("stampe"));
        EXPECT_OK(open_data_dictionary());
        // The reporter holds a pointer to this fixture, so it must not outlive it; the destructor
        // puts the previous one back.
        previous_ = set_error_reporter(
            [this](ErrorCode code, FourCharCode tag, std::string_view, Severity) { reported.emplace_back(code, tag); });
        EXPECT_OK(init_import_report(log));
    }
    // This body runs before the members are destroyed, so the client state is cleared and the
    // reporter restored while the log and the driver still exist.
    ~WindowPrintOutput() override {
        clear_client_state();
        set_error_reporter(previous_);
        close_data_dictionary();
    }

    /// Runs the print in the program, sends it to a text file through the dialog, and gives the file's lines.
    std::vector<std::string> print_to_text(const std::function<PrintOutcome()>& print) {
        std::optional<PrintOutcome> outcome;
        // The call comes back while the print still waits for its dialog, which is why the dialog
        // can be driven afterwards. The outcome is written through a reference once the print
        // returns, so it must stay in scope until then.
        driver.call([&] { outcome = print(); });
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "Testo");
        dialog.press("Stampa");
        EXPECT_TRUE(driver.file_dialog());
        driver.choose_file(sandbox_path("stampe/esito").string());
        // An empty optional never equals a value, so this also fails when the print has not
        // returned yet.
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        EXPECT_THAT(reported, testing::IsEmpty());
        // The folder is listed instead of opening "esito" by name, so the check does not depend on
        // the file name that the print finally uses.
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(sandbox_path("stampe")))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::vector<std::string>{} : printed_lines(to_utf8(read_file(files.front())));
    }

    // A failed ASSERT inside a helper leaves only the helper: the failure is recorded, but the
    // test that called it goes on.
    void add(std::int16_t outcome, const DBMGRecord& record, std::optional<ComparisonValues> comparison = {}) {
        ASSERT_OK(add_import_report_line(log, outcome, "DBMG"_cc, bytes_of(record), std::nullopt, comparison));
    }

    // The log and this list are declared before the driver, so they are built before it and
    // destroyed after it.
    std::vector<std::pair<ErrorCode, FourCharCode>> reported;
    ImportOutcomeLog log;
    Driver driver{dialog_main_proc(registered_procedures())};

private:
    ErrorReporter previous_;
};

TEST_F(WindowPrintOutput, ANotePrintsItsRecordAboveAndItsTextInLinesBelow) {
    // 72 dashes and the 8 characters of " termine" make exactly 80, a full line. The blank before
    // "segue" is then the 81st character and is dropped, so "segue" opens the next line; the 90
    // letters x, having no blank to break at, split into 80 and 10.
    const std::string full = std::string(72, '-') + " termine";
    const std::string text = "Consegnare solo al mattino\r" + full + " segue\r" + std::string(90, 'x');
    const std::vector<std::string> lines = print_to_text([&] {
        return print_note({.archive_name = "Clienti e fornitori dell'anno in corso",
                           .code = "C00042-COMMERCIALE-NORD",
                           .description = "Ferramenta Alfa S.r.l.",
                           .text = text});
    });
    // The header's texts are cut to their widths: 30, 16 and 40 characters.
    EXPECT_THAT(lines, testing::Contains(AllOf(HasSubstr("Clienti e fornitori dell'anno "),
                                               HasSubstr("C00042-COMMERCIA "), HasSubstr("Ferramenta Alfa S.r.l."))));
    // "C00042-COMMERCIA" is already 16 characters long, so the L that follows it in the code must
    // not reach the paper.
    EXPECT_THAT(lines, testing::Not(testing::Contains(HasSubstr("C00042-COMMERCIAL"))));
    const auto first = std::ranges::find(lines, "Consegnare solo al mattino");
    ASSERT_NE(first, lines.end());
    EXPECT_THAT(std::vector<std::string>(first, lines.end()),
                ElementsAre("Consegnare solo al mattino", full, "segue", std::string(80, 'x'), std::string(10, 'x')));
}

TEST_F(WindowPrintOutput, AnImportOutcomePrintsItsCountsTitleAndALinePerRecord) {
    // The outcome number picks the word of the line: 3 prints as "Modificato", 2 as "Respinto" and
    // -5 as "Errore". Three lines with 3 and one with 2 give the counts 3 and 1 below, so the line
    // with the error is not counted among the rejected ones.
    add(3, article("VT-0001", "Vite svasata"), ComparisonValues{.sign_value = 1, .value = 12});
    add(3, article("VT-0002", "Dado esagonale"));
    add(2, article("VT-0003", "Rondella"));
    add(3, article("VT-0004", "Bullone"));
    add(-5, article("VT-0005", "Chiodo"));
    const std::vector<std::string> lines = print_to_text([&] { return print_import_report(log, false, false); });
    EXPECT_THAT(lines, testing::Contains(HasSubstr("Record importati, modificati e respinti")));
    EXPECT_THAT(lines, testing::Contains(AllOf(HasSubstr("Respinti      1"), HasSubstr("Modificati      3"))))
        << testing::PrintToString(lines);
    EXPECT_THAT(lines, testing::Contains(AllOf(HasSubstr("Modificato     "), HasSubstr("Articoli"),
                                               HasSubstr("VT-0001"), HasSubstr("Vite svasata"), HasSubstr("12"))));
    EXPECT_THAT(lines, testing::Contains(AllOf(HasSubstr("Respinto"), HasSubstr("VT-0003"))));
    EXPECT_THAT(lines, testing::Contains(AllOf(HasSubstr("Errore"), HasSubstr("VT-0005"), HasSubstr("Chiodo"))));
}

TEST_F(WindowPrintOutput, CountsPrintInFullAndEachLineTakesTheBandOfItsComparison) {
    // The layout has to be in the user's modules before the print starts, since its bands carry
    // the words that the expectations look for.
    write_marked_outcome_layout();
    // Only the sign of sign_value matters for the band: -4 gives MENO, 9 gives PIU, and 0 gives
    // PARI, just as a line without comparison does. The agreement row added below has a band of
    // its own, RIGA.
    add(3, article("A-MENO", "Vite"), ComparisonValues{.sign_value = -4, .value = 1});
    add(3, article("A-NESSUNO", "Dado"));
    add(1, article("A-PIU", "Rondella"), ComparisonValues{.sign_value = 9, .value = 1});
    add(1, article("A-PARI", "Bullone"), ComparisonValues{.sign_value = 0, .value = 1});
    DBRQRow row{};
    row.article = "R-ARTICOLO";
    ASSERT_OK(add_import_report_line(log, 1, "DBRQ"_cc, bytes_of(row)));
    // Set after the lines are added, so that this is the value printed. 70000 does not fit in 16
    // bits, where it would wrap to 4464, and the exact comparison below would catch that.
    log.counters[0] = 70'000; // as a long import counts them
    const std::vector<std::string> lines = print_to_text([&] { return print_import_report(log, true, false); });
    EXPECT_THAT(lines, testing::Contains(testing::StrEq("Importati 70000")));
    // The layout pads its word to 7 characters, hence three blanks after MENO and four after PIU.
    EXPECT_THAT(lines, testing::IsSupersetOf({HasSubstr("MENO   A-MENO"), HasSubstr("PARI   A-NESSUNO"),
                                              HasSubstr("PIU    A-PIU"), HasSubstr("PARI   A-PARI"),
                                              HasSubstr("RIGA   R-ARTICOLO")}))
        << testing::PrintToString(lines);
}

TEST_F(WindowPrintOutput, AnUnattendedImportShowsItsOutcomeInThePreviewWithoutAsking) {
    add(1, article("VT-0009", "Grano saraceno"));
    std::optional<PrintOutcome> outcome;
    // No dialog holds this print up, so its outcome is expected as soon as the call comes back.
    driver.call([&] { outcome = print_import_report(log, false, true); });
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    EXPECT_FALSE(driver.find_window("Stampa"));
    const std::vector<std::string> shown = driver.texts(driver.window("Stampa Quenvast Software"));
    EXPECT_THAT(shown, testing::IsSupersetOf({HasSubstr("Importato"), HasSubstr("VT-0009")}))
        << testing::PrintToString(shown);
    // The preview window is still open here; the state set for the print must be gone all the
    // same.
    EXPECT_EQ(running_client_state(), FourCharCode::None) << "the import's print is over";
}

TEST_F(WindowPrintOutput, AnEmptyLogOrOneOfAnotherArchivePrintsNothingAndAsksNothing) {
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_import_report(log, false, false); });
    EXPECT_EQ(outcome, PrintOutcome::Refused);
    // The log now has a line, so the second refusal cannot come from the log being empty.
    ASSERT_OK(add_import_report_line(log, 1, "DBCF"_cc, {}));
    // Without the reset, the first refusal would still be there and would pass for the second one.
    outcome.reset();
    driver.call([&] { outcome = print_import_report(log, false, false); });
    EXPECT_EQ(outcome, PrintOutcome::Refused);
    EXPECT_FALSE(driver.find_window("Stampa"));
}

} // namespace
