// A verb that reads a telematic fiscal file that the program wrote with a reader of its own: the length and the
// closing of every record, their order, and the trailer's counts.

#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// KIND is a kind that tests/app/fiscal/telematic_files.py reads. Each NAME=VALUE is a figure of its summary, a text
/// without its quotes.
const Verb expect_telematic_file(
    "expect telematic file", "KIND PATH [NAME=VALUE...]", [](Workstation& station, const Words& words) {
        Driver& driver = station.driver();
        if (!std::filesystem::exists(words[1]))
            driver.fail("there is no file " + words[1]);
        const ProgramResult read =
            run_python("tests/app/fiscal/telematic_files.py", {words[0], std::filesystem::absolute(words[1]).string()});
        if (read.exit_code != 0)
            driver.fail(words[1] + " is not a sound " + words[0] + " file: " + read.errors);
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::size_t equals = words[i].find('=');
            if (equals == std::string::npos)
                throw std::runtime_error("write each figure as NAME=VALUE");
            const std::string name = words[i].substr(0, equals);
            const std::string expected = words[i].substr(equals + 1);
            std::string found = summary_value(read.output, name);
            if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
                found = found.substr(1, found.size() - 2);
            if (found != expected)
                driver.fail(words[1] + " has " + name + " " + found + ", not " + expected + "; the reader says " +
                            read.output);
        }
    });

} // namespace
