// The balance-sheet groupings that ship with the program: the file and the table it is written from, the offer at the
// first login on an empty archive, the preset archive that the wizard fills, and the tree that a database then holds.
#include "app/program.h"
#include "app/shell/session_area.h"
#include "app/textio/cee_groupings.h"
#include "app/textio/field_lists.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "records/core/cmmn.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbxe.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

const fs::path table_source = "resources/textio/cee_groupings.txt";
const fs::path shipped_source = "resources/textio/RaggruppamentiCEExbrl.txt";

/// The lines of the shipped file without their CR LF, each cut at its TABs.
std::vector<std::vector<std::string>> shipped_lines() {
    const std::string text = read_file(source_path(shipped_source.string()));
    std::vector<std::vector<std::string>> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no CR LF";
            break;
        }
        std::vector<std::string>& fields = lines.emplace_back();
        std::istringstream line(text.substr(at, end - at));
        for (std::string field; std::getline(line, field, '\t');)
            fields.push_back(field);
        if (end > at && text[end - 1] == '\t')
            fields.emplace_back();
        at = end + 2;
    }
    return lines;
}

std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

std::vector<std::string> codes_of(const std::vector<TBXERecord>& lines) {
    std::vector<std::string> codes;
    for (const TBXERecord& line : lines)
        codes.emplace_back(line.code.trimmed());
    return codes;
}

TEST(CeeGroupingsFile, IsWrittenFromItsTableAndShippedWithTheProgram) {
    const ProgramResult check = run_program({"python3", source_path("scripts/cee_groupings.py").string(), "--check"});
    EXPECT_EQ(check.exit_code, 0) << check.errors;

    std::string shipped;
    ASSERT_OK(native_path(shipped_file(cee_groupings_file), shipped));
    EXPECT_EQ(read_file(shipped), read_file(source_path(shipped_source.string())));

    // The table is checked as it is turned into the file: a code in the wrong place, a formula that names a line the
    // table lacks, a text too long for its field.
    const fs::path script = sandbox_path("scripts/cee_groupings.py");
    fs::create_directories(script.parent_path());
    fs::create_directories(sandbox_path(table_source.parent_path().string()));
    fs::copy_file(source_path("scripts/cee_groupings.py"), script);
    const std::string good = "1A | A | Attività | Crediti verso soci\n1B | B | Attività | Immobilizzazioni\n";
    struct Case {
        std::string table;
        std::string error;
    };
    for (const Case& c :
         {Case{good, ""}, Case{"1B | B | Attività | Immobilizzazioni\n1A | A | Attività | Crediti\n", "comes before"},
          Case{good + "1Z | | Attività | Totale | 1A+1C\n", "names 1C"}, Case{"1A | A | | Crediti\n", "nature"},
          Case{"1A | A | Attività | " + std::string(61, 'x') + "\n", "longer than 60"},
          Case{"1A.01 | A | Attività | Crediti\n", "nature"}}) {
        write_file(sandbox_path(table_source.string()), c.table);
        const ProgramResult made = run_program({"python3", script.string()});
        EXPECT_EQ(made.exit_code != 0, !c.error.empty()) << c.table << made.errors;
        EXPECT_THAT(made.errors, HasSubstr(c.error)) << c.table;
    }
    // A leaf gets the detail that the cards name, and a level that the law skips is filled in.
    write_file(sandbox_path(table_source.string()), "2B | B | Passività | Fondi\n2B.00.01 | B.1 | | Quiescenza\n");
    ASSERT_EQ(run_program({"python3", script.string()}).exit_code, 0);
    EXPECT_EQ(read_file(sandbox_path(shipped_source.string())), "2B\tFondi\tB\t2\t2\t1\t1\t\t\t\r\n"
                                                                "2B.00\tFondi\tB\t2\t1\t2\t1\t\t\t\r\n"
                                                                "2B.00.01\tQuiescenza\tB.1\t2\t2\t3\t1\t\t\t\r\n"
                                                                "2B.00.01.0\tQuiescenza\tB.1\t2\t1\t4\t1\t\t\t\r\n");
}

class CeeGroupings : public testing::Test {
protected:
    std::vector<TBXERecord> stored_lines() {
        std::vector<TBXERecord> lines;
        driver.call([&] {
            db::Scan<TBXERecord> scan(EecGroupingKey::by_code);
            for (const TBXERecord& line : scan)
                lines.push_back(line);
            EXPECT_OK(scan.status());
        });
        return lines;
    }

    bool is_marked() {
        CommonData common;
        driver.call([&] { EXPECT_OK(QRMUpdate_Local_CmmnData(common)); });
        return has(common.upgrades.get(), DataUpgrades::GroupingsOffered);
    }

    /// The database closed and opened again, which is a login of its own.
    void reopen() {
        driver.menu({"Archivio", "Chiudi Archivio"});
        driver.menu("APRI"_cc);
    }

    /// No log of the loading is left where the logs would go, nor beside the shipped file.
    void expect_no_logs() {
        std::string shipped;
        ASSERT_OK(native_path(shipped_file(cee_groupings_file), shipped));
        for (const fs::path& folder : {sandbox_path(), fs::path(shipped).parent_path()})
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
                const fs::path extension = entry.path().extension();
                EXPECT_TRUE(extension != ".msg" && extension != ".err") << entry.path();
            }
    }

    Driver driver{moxal_main_proc};
};

TEST_F(CeeGroupings, TheFirstLoginOnAnEmptyArchiveLoadsThemOnYesWithoutErrorsAndNeverAsksAgain) {
    const std::size_t count = shipped_lines().size();
    make_empty_archive_with_wizard(driver, "Sì");
    DialogDriver progress(driver);
    EXPECT_EQ(progress.text("MESS"), "Importazione dei raggruppamenti CEE");
    progress.press("Continua");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Schede importate: " + std::to_string(count)));
    EXPECT_THAT(driver.alert()->text, HasSubstr("Errori: 0"));
    EXPECT_THAT(driver.alert()->text, HasSubstr("Warning: 0"));
    driver.answer("Continua");
    EXPECT_EQ(stored_lines().size(), count);
    EXPECT_TRUE(is_marked());
    expect_no_logs();
    // An unexpected question would fail the test.
    reopen();
    EXPECT_EQ(stored_lines().size(), count);
}

TEST_F(CeeGroupings, ANoMarksTheArchiveAsWell) {
    make_empty_archive_with_wizard(driver, "No");
    EXPECT_TRUE(stored_lines().empty());
    EXPECT_TRUE(is_marked());
    reopen();
    EXPECT_TRUE(stored_lines().empty());
}

/// The tree as the balance sheet's readers take it: each code names its parents by its dotted levels, which are its
/// level; a card names a detail, whose section gives the nature that the card's group must have; a computed line adds
/// up lines of the table.
TEST_F(CeeGroupings, ThePresetArchiveGetsThemFromTheWizardAsTheBalanceSheetReadsThem) {
    start_on_preset_archive(driver);
    EXPECT_TRUE(is_marked());
    const std::vector<std::vector<std::string>> file = shipped_lines();
    const std::vector<TBXERecord> lines = stored_lines();
    ASSERT_EQ(lines.size(), file.size());
    expect_no_logs();

    std::vector<ExchangeField> fields;
    driver.call([&] { fields = archive_field_list(TBXERecord::archive_code); });
    std::map<std::string, const TBXERecord*> by_code;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(file[i].size(), fields.size()) << "every field in every line";
        EXPECT_EQ(lines[i].code.trimmed(), file[i][0]) << "the file is in the order of the key";
        by_code[std::string(lines[i].code.trimmed())] = &lines[i];
    }
    const std::vector<std::string> codes = codes_of(lines);
    for (const TBXERecord& line : lines) {
        const std::string code(line.code.trimmed());
        SCOPED_TRACE(code);
        const int level = static_cast<int>(line.level.get());
        EXPECT_EQ(level, static_cast<int>(std::ranges::count(code, '.')) + 1);
        for (int above = 1; above < level; ++above)
            EXPECT_TRUE(by_code.contains(without_blanks(copy_code_level(code, 12, above))));
        const TBXERecord& section = *by_code.at(std::string(split_code_levels(line.code).group.trimmed()));
        EXPECT_THAT(section.nature.get(), testing::AnyOf(AccountNature::Assets, AccountNature::Liabilities,
                                                         AccountNature::Costs, AccountNature::Revenues));
        EXPECT_EQ(line.nature.get(), section.nature.get());
        EXPECT_FALSE(line.description.is_blank());
        const bool has_lines_below =
            std::ranges::any_of(codes, [&](const std::string& other) { return other.starts_with(code + "."); });
        if (line.is_computed.get() == YesNo::Yes) {
            EXPECT_EQ(level, 1);
            EXPECT_FALSE(has_lines_below);
            std::string formula(line.formula.trimmed());
            std::ranges::replace(formula, '-', '+');
            std::istringstream terms(formula);
            for (std::string term; std::getline(terms, term, '+');)
                EXPECT_TRUE(by_code.contains(term)) << term;
        } else {
            EXPECT_TRUE(line.formula.is_blank());
            EXPECT_EQ(level == static_cast<int>(EecLevel::Detail), !has_lines_below) << "the cards name details";
        }
    }
    // The two sides and the result.
    for (const auto& [code, description] :
         {std::pair{"1Z", "Totale attivo"}, {"2Z", "Totale passivo"}, {"3Z", "Utile (perdita) dell'esercizio"}})
        EXPECT_EQ(by_code.at(code)->description.trimmed(), description);
    EXPECT_EQ(by_code.at("1C.02.01.0")->description.trimmed(), "Crediti verso clienti");
    EXPECT_EQ(by_code.at("1C.02.01.0")->label.trimmed(), "C.II.1");
}

/// A file in the program folder stands in for the shipped one. The preset archive is marked before it is loaded, so a
/// load that refuses a line, or stores none, is told as the wizard ends: it would not be offered again.
TEST_F(CeeGroupings, ThePresetArchiveTellsOfALoadThatWentWrong) {
    std::string folder;
    driver.call([&] { ASSERT_OK(native_path(program_folder(), folder)); });
    const std::string good = "1A\tCrediti verso soci\tA\t1\t2\t1\t1\t\t\t\r\n";
    write_file(fs::path(folder) / cee_groupings_file, good + "1A.00.00.0.0.0\tTroppo lungo\tA\t1\t1\t4\t1\t\t\t\r\n");
    std::vector<std::string> told;
    const ErrorReporter previous = set_error_reporter(collecting_errors(told));
    start_on_preset_archive(driver);
    set_error_reporter(previous);
    EXPECT_EQ(told, std::vector<std::string>{"-2362 WZRD"});
    EXPECT_EQ(codes_of(stored_lines()), std::vector<std::string>{"1A"});
    EXPECT_TRUE(is_marked());
}

TEST_F(CeeGroupings, LoadingThemAgainTakesEveryFieldFromTheFile) {
    start_on_preset_archive(driver);
    const std::vector<TBXERecord> loaded = stored_lines();
    ASSERT_FALSE(loaded.empty());
    const TBXERecord as_shipped =
        *std::ranges::find_if(loaded, [](const TBXERecord& line) { return line.code.trimmed() == "3BZ"; });
    driver.call([&] {
        TBXERecord changed = as_shipped;
        const ErrorCode id = db::required(db::find(changed, EecGroupingKey::by_code, as_shipped.code));
        ASSERT_OK(id);
        changed.description = "Cambiata";
        changed.label = "X";
        changed.nature = AccountNature::Transit;
        changed.is_printed = YesNo::No;
        changed.level = EecLevel::Detail;
        changed.is_computed = YesNo::No;
        changed.formula = "1A";
        changed.xbrl_element = "itcc-ci_Altro";
        changed.xbrl_total_element = "itcc-ci_Totale";
        ASSERT_OK(QRMPutRecordFromRecID(TBXERecord::archive_code, id.value(), bytes_of(changed)));
    });
    ImportTotals totals;
    driver.call([&] { totals = import_cee_groupings(shipped_file(cee_groupings_file), true); });
    EXPECT_EQ(totals, (ImportTotals{.imported = static_cast<int>(loaded.size())}));
    const std::vector<TBXERecord> again = stored_lines();
    ASSERT_EQ(again.size(), loaded.size());
    // Past the head, which the database keeps.
    const auto fields = [](const TBXERecord& line) {
        return std::string(reinterpret_cast<const char*>(&line) + sizeof(RecordHead), sizeof line - sizeof(RecordHead));
    };
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(fields(again[i]), fields(loaded[i])) << loaded[i].code.trimmed();
}

} // namespace
