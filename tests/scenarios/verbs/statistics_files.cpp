// A verb that reads a partner's file of the statistics with a reader of its own: the encoding, the CR LF of every
// record, the length of each kind of record and the trailer's count.

#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <string>

namespace {

/// KIND is flash, infoscan, sellout or stock; PATH is from the folder the scenario runs in.
const Verb expect_statistics_file("expect statistics file", "KIND PATH", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (!std::filesystem::exists(words[1]))
        driver.fail("there is no file " + words[1]);
    const ProgramResult read =
        run_python("tests/app/sales/statistics_outputs.py", {words[0], std::filesystem::absolute(words[1]).string()});
    if (read.exit_code != 0 || read.output != "ok\n")
        driver.fail(words[1] + " is not a sound " + words[0] + " file: " + read.output + read.errors);
});

} // namespace
