// Verbs that read what a print wrote to a PDF file, and put the user's print modules where the program looks.

#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/windows_1252.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>

namespace {

/// The text of the PDF as `pdftotext -layout` lays it out must hold each part.
const Verb expect_pdf_text("expect pdf text", "PATH TEXT...", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!std::filesystem::exists(words[0]))
        driver.fail("there is no file " + words[0]);
    const ProgramResult text = run_program({"pdftotext", "-layout", words[0], "-"});
    if (text.exit_code != 0)
        driver.fail("pdftotext cannot read " + words[0]);
    for (const std::string& part : std::span(words).subspan(1))
        if (text.output.find(part) == std::string::npos)
            driver.fail(words[0] + " lacks \"" + part + "\"; it reads:\n" + text.output);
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
