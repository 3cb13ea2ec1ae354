// `expect pdf page PATH N TEXT...` and `expect pdf page lacks PATH N TEXT`: what one page of a printed PDF holds, as
// `pdftotext -layout` lays it out with each run of blanks made one; for prints that begin each party on a page of
// its own.

#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>

namespace {

std::string page_text(Driver& driver, const Words& words) {
    if (!std::filesystem::exists(words[0]))
        driver.fail("there is no file " + words[0]);
    const ProgramResult text = run_program({"pdftotext", "-layout", "-f", words[1], "-l", words[1], words[0], "-"});
    if (text.exit_code != 0)
        driver.fail("pdftotext cannot read page " + words[1] + " of " + words[0]);
    std::string text_of_page;
    for (const char c : text.output)
        if (c != ' ' || text_of_page.empty() || text_of_page.back() != ' ')
            text_of_page += c;
    return text_of_page;
}

const Verb expect_pdf_page("expect pdf page", "PATH N TEXT...", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::string text = page_text(driver, words);
    for (const std::string& part : std::span(words).subspan(2))
        if (text.find(part) == std::string::npos)
            driver.fail("page " + words[1] + " of " + words[0] + " lacks \"" + part + "\"; it reads:\n" + text);
});

const Verb expect_pdf_page_lacks("expect pdf page lacks", "PATH N TEXT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::string text = page_text(driver, words);
    if (text.find(words.at(2)) != std::string::npos)
        driver.fail("page " + words[1] + " of " + words[0] + " holds \"" + words[2] + "\"; it reads:\n" + text);
});

} // namespace
