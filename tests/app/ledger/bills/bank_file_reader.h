// The bank files as a reader of their own sees them: bank_files.py checks a file's positions, counts, totals and
// IBANs and sums it up as JSON.
#pragma once

#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

/// The summary of a file that the reader accepted; the test fails with the reader's complaint otherwise.
inline std::string read_bank_file(std::string_view kind, const std::filesystem::path& file, bool line_ends = false) {
    std::vector<std::string> arguments{std::string(kind), file.string()};
    if (line_ends)
        arguments.push_back("--line-ends");
    const ProgramResult result = run_python("tests/app/ledger/bills/bank_files.py", arguments);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return result.output;
}

/// `"name": value` of the summary.
inline std::string summary_value(const std::string& summary, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "\": ";
    const std::size_t start = summary.find(key);
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + key.size();
    std::size_t end = from;
    for (int depth = 0; end < summary.size(); ++end) {
        const char c = summary[end];
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        if (depth == 0 && (c == ',' || c == '}'))
            break;
        if (depth == 0 && c == ']') {
            ++end;
            break;
        }
    }
    return summary.substr(from, end - from);
}
