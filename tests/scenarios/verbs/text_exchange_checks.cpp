// What the scenarios of the text import and export run, and what they check on disk. `take file PATTERN NAME`: the one
// file of the shared folder whose name matches the pattern (a log named after the hour of its run), renamed. `replace
// in file PATH OLD NEW`: a correction made by hand, every occurrence. `expect no file PATTERN`: nothing of that name is
// left. `export as text FOLDER ARCHIVE...` and `import from text FOLDER ARCHIVE...`: each archive with all its fields,
// as the import and export window runs it when the user chooses nothing, through FOLDER/CODE.txt; `tables` stands for
// every table of the window's list but those that each archive keeps as its own. An import must count no error. `expect
// same files FOLDER FOLDER`: the same names, byte for byte. `expect tab columns FOLDER`: Python's csv module, TAB as
// its separator, counts as many columns on every line of a file (of each record type, where lines have one). `write
// numbered customers PATH COUNT`: C00000, C00001... each with a name, one a line. `let imports take TICKS per column`:
// the clock, which stands still in a scenario, moves on as each column is read, as it would on a slow disk, so that the
// progress window is drawn and hears its buttons. `expect records as counted ARCHIVE [BELOW]`: the archive holds as
// many records as the open alert says were imported, and fewer than BELOW.
#include "app/shell/archive_desc.h"
#include "app/shell/import_export_form.h"
#include "app/shell/text_exchange.h"
#include "app/textio/import_run.h"
#include "app/textio/text_import.h"
#include "database/database.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/runtime/text_format.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

namespace {

/// The pattern's folder, if it names one, or the shared folder.
std::vector<std::filesystem::path> matching_files(const std::string& pattern) {
    const std::filesystem::path path(pattern);
    const std::string name = path.filename().string();
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(path.has_parent_path() ? path.parent_path() : "."))
        if (entry.is_regular_file() && fnmatch(name.c_str(), entry.path().filename().c_str(), 0) == 0)
            found.push_back(entry.path());
    return found;
}

const Verb take_file("take file", "PATTERN NAME", [](Workstation& station, const Words& words) {
    const std::vector<std::filesystem::path> found = matching_files(words[0]);
    if (found.size() != 1)
        station.driver().fail(std::to_string(found.size()) + " files match " + words[0]);
    std::filesystem::rename(found.front(), words[1]);
});

const Verb replace_in_file("replace in file", "PATH OLD NEW", [](Workstation& station, const Words& words) {
    std::string content = read_file(words[0]);
    std::size_t replaced = 0;
    for (std::size_t at = content.find(words[1]); at != std::string::npos;
         at = content.find(words[1], at + words[2].size())) {
        content.replace(at, words[1].size(), words[2]);
        ++replaced;
    }
    if (replaced == 0)
        station.driver().fail(words[0] + " does not hold \"" + words[1] + "\"");
    write_file(words[0], content);
});

const Verb expect_no_file("expect no file", "PATTERN", [](Workstation& station, const Words& words) {
    if (const std::vector<std::filesystem::path> found = matching_files(words[0]); !found.empty())
        station.driver().fail(found.front().string() + " is there");
});

/// What each archive keeps as its own, and never takes from another: its fixed codes, its users and their rights, and
/// its currencies.
constexpr std::array company_configuration = {"TBXF"_cc, "TBUT"_cc, "TBPU"_cc, "TBVA"_cc};

std::vector<FourCharCode> archives_named(Driver& driver, std::span<const std::string> words) {
    std::vector<FourCharCode> codes;
    for (const std::string& word : words) {
        if (word != "tables") {
            codes.push_back(code_from_text(word));
            continue;
        }
        std::vector<ExchangeArchive> rows;
        driver.call([&rows] { rows = exchange_archive_rows(ExchangeMode::Export); });
        for (const ExchangeArchive& row : rows)
            if (code_to_text(row.code).starts_with("TB") &&
                std::ranges::find(company_configuration, row.code) == company_configuration.end())
                codes.push_back(row.code);
    }
    return codes;
}

/// The run as the window starts it, its file dialog answered; the text of the alert that closes it.
std::string run_exchange(Driver& driver, FourCharCode code, bool exports, const std::filesystem::path& file) {
    driver.call([code, exports] {
        const TextExchange* exchange = text_exchange();
        ArchiveDesc* archive = find_archive_desc(code);
        if (!exchange || !archive)
            return;
        const ItemSet map = exchange->field_map(exchange->archive_fields(code));
        if (exports)
            exchange->export_archive(*archive, map, {}, {});
        else
            exchange->import_archive(archive, map, {});
    });
    // The window of the run waits to be started, then asks for the file, then tells its counts.
    for (int step = 0; step < 3; ++step) {
        if (driver.file_dialog())
            driver.choose_file(file.string());
        else if (const std::optional<AlertState> alert = driver.alert()) {
            if (alert->text.find("Schede") == std::string::npos)
                driver.fail(code_to_text(code) + " asks: " + alert->text);
            driver.answer("Continua");
            return alert->text;
        } else
            DialogDriver(driver).press("Continua");
    }
    driver.fail("the run of " + code_to_text(code) + " tells nothing at its end");
}

void exchange_archives(Workstation& station, const Words& words, bool exports) {
    Driver& driver = station.driver();
    std::filesystem::create_directories(words[0]);
    for (const FourCharCode code : archives_named(driver, std::span(words).subspan(1))) {
        // The save dialog adds the extension of its type itself.
        const std::filesystem::path file =
            std::filesystem::path(words[0]) / (code_to_text(code) + (exports ? "" : ".txt"));
        const std::string told = run_exchange(driver, code, exports, file);
        if (!exports && told.find("Errori: 0") == std::string::npos)
            driver.fail(code_to_text(code) + ": " + told);
    }
}

const Verb export_as_text("export as text", "FOLDER ARCHIVE...",
                          [](Workstation& station, const Words& words) { exchange_archives(station, words, true); });

const Verb import_from_text("import from text", "FOLDER ARCHIVE...",
                            [](Workstation& station, const Words& words) { exchange_archives(station, words, false); });

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

const Verb expect_same_files("expect same files", "FOLDER FOLDER", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::vector<std::string> first = names_in(words[0]);
    expect_equal(driver, "the files of " + words[1], joined(names_in(words[1])), joined(first));
    for (const std::string& name : first) {
        const std::string a = read_file(std::filesystem::path(words[0]) / name);
        const std::string b = read_file(std::filesystem::path(words[1]) / name);
        if (a == b)
            continue;
        const auto [at, unused] = std::ranges::mismatch(a, b);
        const std::size_t line_start = a.rfind('\n', static_cast<std::size_t>(at - a.begin()));
        const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
        driver.fail(name + " differs at byte " + std::to_string(at - a.begin()) + ", in the line \"" +
                    a.substr(from, a.find('\r', from) - from) + "\"");
    }
});

/// The files named after the other arguments hold typed lines, which begin with their record type.
constexpr std::string_view column_check = R"(
import csv, os, sys
folder, typed_files = sys.argv[1], sys.argv[2:]
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), encoding="cp1252", newline="") as file:
        rows = list(csv.reader(file, delimiter="\t"))
    typed = name in typed_files
    counts = {}
    for number, row in enumerate(rows, 1):
        counts.setdefault(row[0].strip() if typed else "", {}).setdefault(len(row), number)
    for kind, seen in counts.items():
        if len(seen) > 1:
            print(name, "type " + kind if kind else "", "lines of", sorted(seen), "columns, first at", seen)
)";

const Verb expect_tab_columns("expect tab columns", "FOLDER", [](Workstation& station, const Words& words) {
    std::vector<std::string> arguments{"/usr/bin/python3", "-c", std::string(column_check), words[0]};
    for (const std::string& name : names_in(words[0])) {
        const std::string code = std::filesystem::path(name).stem().string();
        bool typed = false;
        station.driver().call([&] {
            const ArchiveDesc* archive = code.size() == 4 ? find_archive_desc(code_from_text(code)) : nullptr;
            typed = archive && is_typed_archive(*archive);
        });
        if (typed)
            arguments.push_back(name);
    }
    const ProgramResult result = run_program(arguments);
    if (result.exit_code != 0 || !result.output.empty())
        station.driver().fail("the columns differ: " + result.output + result.errors);
});

const Verb write_numbered_customers("write numbered customers", "PATH COUNT", [](Workstation&, const Words& words) {
    std::string content;
    for (int n = 0; n < number_in(words[1]); ++n)
        content += TXFormat("C%05d\tCliente numero %d\r\n", n, n);
    write_file(words[0], content);
});

const Verb let_imports_take("let imports take", "TICKS per column", [](Workstation& station, const Words& words) {
    const int ticks = number_in(words[0]);
    station.driver().call([ticks] {
        const TextExchange* installed = text_exchange();
        if (!installed)
            return;
        TextExchange slow = *installed;
        slow.import_archive = [ticks](ArchiveDesc* archive, const ItemSet& map, ImportOptions options) {
            const TextFieldProcedure slowly = [ticks](const TextRecordEvent&) {
                SHWaitTicks(ticks);
                return false;
            };
            choose_and_import_file(archive, slowly, map,
                                   {.commit = !options.check_only, .deletion = options.multiple_deletion},
                                   options.change_file);
        };
        set_text_exchange(std::move(slow));
    });
});

const Verb expect_records_as_counted(
    "expect records as counted", "ARCHIVE [BELOW]", [](Workstation& station, const Words& words) {
        Driver& driver = station.driver();
        const std::optional<AlertState> alert = driver.alert();
        constexpr std::string_view counted = "Schede importate: ";
        const std::size_t at = alert ? alert->text.find(counted) : std::string::npos;
        if (at == std::string::npos)
            driver.fail("no alert tells the records imported");
        const std::string told =
            alert->text.substr(at + counted.size(),
                               alert->text.find_first_not_of("0123456789", at + counted.size()) - at - counted.size());
        int count = 0;
        driver.call([&] { count = db::count(code_from_text(words[0])).value(); });
        expect_equal(driver, "the records of " + words[0], std::to_string(count), told);
        if (words.size() > 1 && count >= number_in(words[1]))
            driver.fail(words[0] + " holds " + std::to_string(count) + " records, not fewer than " + words[1]);
    });

} // namespace
