// Verbs that read what a print wrote to a PDF file, and put the user's print modules where the program looks.

#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/windows_1252.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <span>
#include <vector>

namespace {

/// The text of a printed PDF as `pdftotext -layout` lays it out: the whole file, or one page of it with each run of
/// blanks made one, for prints that begin each party on a page of its own.
std::string pdf_text(Driver& driver, const std::string& path, const std::string& page = {}) {
    if (!std::filesystem::exists(path))
        driver.fail("there is no file " + path);
    std::vector<std::string> command{"pdftotext", "-layout"};
    if (!page.empty())
        command.insert(command.end(), {"-f", page, "-l", page});
    command.insert(command.end(), {path, "-"});
    const ProgramResult text = run_program(command);
    if (text.exit_code != 0)
        driver.fail("pdftotext cannot read " + (page.empty() ? "" : "page " + page + " of ") + path);
    if (page.empty())
        return text.output;
    std::string squeezed;
    for (const char c : text.output)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    return squeezed;
}

void expect_parts(Driver& driver, const std::string& what, const std::string& text, std::span<const std::string> parts,
                  bool held) {
    for (const std::string& part : parts)
        if ((text.find(part) != std::string::npos) != held)
            driver.fail(what + (held ? " lacks \"" : " holds \"") + part + "\"; it reads:\n" + text);
}

/// The text of the PDF must hold each part.
const Verb expect_pdf_text("expect pdf text", "PATH TEXT...", [](Workstation& station, const Words& words) {
    expect_parts(station.driver(), words[0], pdf_text(station.driver(), words[0]), std::span(words).subspan(1), true);
});

const Verb expect_pdf_lacks("expect pdf lacks", "PATH TEXT", [](Workstation& station, const Words& words) {
    expect_parts(station.driver(), words[0], pdf_text(station.driver(), words[0]), std::span(words).subspan(1), false);
});

/// What one page holds, and what it does not.
const Verb expect_pdf_page("expect pdf page", "PATH N TEXT...", [](Workstation& station, const Words& words) {
    expect_parts(station.driver(), "page " + words[1] + " of " + words[0],
                 pdf_text(station.driver(), words[0], words[1]), std::span(words).subspan(2), true);
});

const Verb expect_pdf_page_lacks("expect pdf page lacks", "PATH N TEXT", [](Workstation& station, const Words& words) {
    expect_parts(station.driver(), "page " + words[1] + " of " + words[0],
                 pdf_text(station.driver(), words[0], words[1]), std::span(words).subspan(2), false);
});

/// A text file that a print wrote must not hold the part: a line printed twice, say.
const Verb expect_file_lacks("expect file lacks", "PATH TEXT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::string text = to_utf8(read_file(words[0]));
    if (text.find(words[1]) != std::string::npos)
        driver.fail(words[0] + " holds \"" + words[1] + "\"; it reads:\n" + text);
});

/// A print modules file that the build made (in tests/scenarios/print-modules) becomes the user's, "QuenMod.edic" in
/// the program folder.
const Verb install_modules("install modules", "FILE", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::filesystem::path made = build_path("tests/scenarios/print-modules") / words[0];
    std::string folder;
    if (native_path(program_folder(), folder).failed())
        driver.fail("the program folder has no path");
    std::error_code failed;
    std::filesystem::copy_file(made, std::filesystem::path(folder) / "QuenMod.edic",
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed)
        driver.fail("cannot install " + made.string() + ": " + failed.message());
});

} // namespace
