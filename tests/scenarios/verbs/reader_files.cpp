// Verbs that read a file that the program wrote with a reader of its own and compare the figures of its summary: a
// bank file (positions, record order and numbering, the trailer's counts and totals, the IBANs of the transfers), a
// telematic fiscal file (the length and the closing of every record, their order, the trailer's counts) and a
// tab-separated file of the lots (the serial numbers delivered or the lots' extended data, each line in Windows-1252,
// ended by CR LF and as wide as its fields).

#include "tests/app/ledger/bills/bank_file_reader.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// What a NAME=VALUE word is compared with: the figure of that name in the reader's summary.
using Figure = std::function<std::string(const std::string& summary, const std::string& name)>;

/// Has `reader` check the file words[1] as a words[0] file, with `extra` after the two, then compares each NAME=VALUE
/// word from `first` on with its figure. The scenario fails where the file is missing, unsound or other.
void expect_read_file(Workstation& station, const Words& words, const std::string& reader,
                      std::vector<std::string> extra, std::size_t first, const Figure& figure) {
    Driver& driver = station.driver();
    if (!std::filesystem::exists(words[1]))
        driver.fail("there is no file " + words[1]);
    std::vector<std::string> arguments{words[0], std::filesystem::absolute(words[1]).string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProgramResult read = run_python(reader, arguments);
    if (read.exit_code != 0)
        driver.fail(words[1] + " is not a sound " + words[0] + " file: " + read.errors);
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            throw std::runtime_error("write each figure as NAME=VALUE");
        const std::string name = words[i].substr(0, equals);
        const std::string expected = words[i].substr(equals + 1);
        const std::string found = figure(read.output, name);
        if (found != expected)
            driver.fail(words[1] + " has " + name + " " + found + ", not " + expected + "; the reader says " +
                        read.output);
    }
}

/// The figure of the summary, a text without its quotes.
std::string unquoted_value(const std::string& summary, const std::string& name) {
    std::string found = summary_value(summary, name);
    if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
        found = found.substr(1, found.size() - 2);
    return found;
}

/// KIND is cbi, riba, riba-plain or rid; "crlf" reads records that end with CR LF. Each NAME=VALUE is a figure of the
/// file: bytes, records, count (transfers or bills) or total (in the file's cents or units).
const Verb expect_bank_file("expect bank file", "KIND PATH [crlf] [NAME=VALUE...]",
                            [](Workstation& station, const Words& words) {
                                const bool line_ends = words.size() > 2 && words[2] == "crlf";
                                expect_read_file(
                                    station, words, "tests/app/ledger/bills/bank_files.py",
                                    line_ends ? std::vector<std::string>{"--line-ends"} : std::vector<std::string>{},
                                    line_ends ? 3 : 2, [&](const std::string& summary, const std::string& name) {
                                        return name == "bytes" ? std::to_string(std::filesystem::file_size(words[1]))
                                                               : summary_value(summary, name);
                                    });
                            });

/// KIND is a kind that tests/app/fiscal/telematic_files.py reads. Each NAME=VALUE is a figure of its summary, a text
/// without its quotes.
const Verb expect_telematic_file("expect telematic file", "KIND PATH [NAME=VALUE...]",
                                 [](Workstation& station, const Words& words) {
                                     expect_read_file(station, words, "tests/app/fiscal/telematic_files.py", {}, 2,
                                                      unquoted_value);
                                 });

/// KIND is "serials" or "extended". Each NAME=VALUE is a figure of the reader's summary: "lines", or a column's
/// title with the value of the last data line.
const Verb expect_lot_file("expect lot file", "KIND PATH [NAME=VALUE...]",
                           [](Workstation& station, const Words& words) {
                               expect_read_file(station, words, "tests/app/sales/lot_files.py", {}, 2, unquoted_value);
                           });

} // namespace
