// A verb that reads a bank file that the program wrote with a reader of its own: positions, record order and
// numbering, the trailer's counts and totals, the IBANs of the transfers.

#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// KIND is cbi, riba, riba-plain or rid; "crlf" reads records that end with CR LF. Each NAME=VALUE is a figure of the
/// file: bytes, records, count (transfers or bills) or total (in the file's cents or units).
const Verb expect_bank_file(
    "expect bank file", "KIND PATH [crlf] [NAME=VALUE...]", [](Workstation& station, const Words& words) {
        Driver& driver = station.driver();
        if (!std::filesystem::exists(words[1]))
            driver.fail("there is no file " + words[1]);
        std::vector<std::string> arguments{words[0], std::filesystem::absolute(words[1]).string()};
        std::size_t figures = 2;
        if (words.size() > 2 && words[2] == "crlf") {
            arguments.push_back("--line-ends");
            figures = 3;
        }
        const ProgramResult read = run_python("tests/app/ledger/bills/bank_files.py", arguments);
        if (read.exit_code != 0)
            driver.fail(words[1] + " is not a sound " + words[0] + " file: " + read.errors);
        for (std::size_t i = figures; i < words.size(); ++i) {
            const std::size_t equals = words[i].find('=');
            if (equals == std::string::npos)
                throw std::runtime_error("write each figure as NAME=VALUE");
            const std::string name = words[i].substr(0, equals);
            const std::string expected = words[i].substr(equals + 1);
            const std::string found = name == "bytes" ? std::to_string(std::filesystem::file_size(words[1]))
                                                      : summary_value(read.output, name);
            if (found != expected)
                driver.fail(words[1] + " has " + name + " " + found + ", not " + expected + "; the reader says " +
                            read.output);
        }
    });

} // namespace
