// A verb that counts the pages of a printed PDF: a print that breaks its pages leaves none empty at its end.

#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <sstream>

namespace {

const Verb expect_pdf_pages("expect pdf pages", "PATH COUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!std::filesystem::exists(words[0]))
        driver.fail("there is no file " + words[0]);
    const ProgramResult info = run_program({"pdfinfo", words[0]});
    if (info.exit_code != 0)
        driver.fail("pdfinfo cannot read " + words[0]);
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Pages:")) {
            std::istringstream count(line.substr(6));
            std::string pages;
            count >> pages;
            if (pages != words[1])
                driver.fail(words[0] + " has " + pages + " pages, not " + words[1]);
            return;
        }
    driver.fail("pdfinfo gives no page count for " + words[0]);
});

} // namespace
