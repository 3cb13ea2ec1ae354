// A verb that reads a tab-separated file of the lots that the program wrote, with a reader of its own: the serial
// numbers delivered or the lots' extended data, each line in Windows-1252, ended by CR LF and as wide as its fields.

#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// KIND is "serials" or "extended". Each NAME=VALUE is a figure of the reader's summary: "lines", or a column's
/// title with the value of the last data line.
const Verb
    expect_lot_file("expect lot file", "KIND PATH [NAME=VALUE...]", [](Workstation& station, const Words& words) {
        Driver& driver = station.driver();
        if (!std::filesystem::exists(words[1]))
            driver.fail("there is no file " + words[1]);
        const ProgramResult read =
            run_python("tests/app/sales/lot_files.py", {words[0], std::filesystem::absolute(words[1]).string()});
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
