// `expect figures PATH equal script SCRIPT [ARGUMENT...]`: the figures that a print wrote to a file are those that a
// Python script of the source tree works out by itself. The script prints one line for each row of the print that
// it checks, "LABEL<tab>FIGURE<tab>FIGURE...", the figures written as the print writes them ("1.234,56"); the print
// (a text file, or a PDF read with `pdftotext -layout`) must have a line that begins with LABEL, once its leading
// blanks are gone and each run of blanks is one, whose figures hold the script's in that order, others between them
// allowed; for a print that writes a name above its figures, the figures of the line after it count with the line's
// own. The failure names
// every label whose figures differ, with the line that the print has for it.

#include "framework/runtime/windows_1252.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
        parts.emplace_back(text.substr(start, end - start));
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// A figure as prints write them: digits with dots between the thousands, a comma before the decimals, a sign.
bool is_figure(std::string_view word) {
    if (word.starts_with('-'))
        word.remove_prefix(1);
    if (word.empty() || word.front() < '0' || word.front() > '9')
        return false;
    for (const char c : word)
        if ((c < '0' || c > '9') && c != '.' && c != ',')
            return false;
    return true;
}

/// The figures of a line, in their order; a tab separates words as a blank does.
std::vector<std::string> figures_of(std::string_view line) {
    std::vector<std::string> figures;
    std::string word;
    std::istringstream words{std::string(line)};
    while (words >> word)
        if (is_figure(word))
            figures.push_back(word);
    return figures;
}

/// Whether the expected figures come in the line's figures in their order.
bool holds_in_order(const std::vector<std::string>& line, const std::vector<std::string>& expected) {
    std::size_t next = 0;
    for (const std::string& figure : line)
        if (next < expected.size() && figure == expected[next])
            ++next;
    return next == expected.size();
}

std::string print_text(Driver& driver, const std::string& path) {
    if (!std::filesystem::exists(path))
        driver.fail("there is no file " + path);
    if (!path.ends_with(".pdf"))
        return to_utf8(read_file(path));
    const ProgramResult text = run_program({"pdftotext", "-layout", path, "-"});
    if (text.exit_code != 0)
        driver.fail("pdftotext cannot read " + path);
    return text.output;
}

/// The text with each run of blanks and tabs made one blank.
std::string squeezed(std::string_view text) {
    std::string one;
    for (const char c : trimmed(text)) {
        const char blank_or_c = c == '\t' ? ' ' : c;
        if (blank_or_c != ' ' || one.empty() || one.back() != ' ')
            one += blank_or_c;
    }
    return one;
}

/// The line that begins with the label, and the line after it.
std::optional<std::pair<std::string, std::string>> lines_of(const std::vector<std::string>& lines,
                                                            std::string_view label) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string text = squeezed(lines[n]);
        if (text.starts_with(label) && (text.size() == label.size() || text[label.size()] == ' '))
            return std::pair{text, n + 1 < lines.size() ? squeezed(lines[n + 1]) : std::string()};
    }
    return std::nullopt;
}

/// What differs between the script's row and the print: nothing when the print holds the row's figures.
std::string difference(const std::vector<std::string>& lines, const std::string& row) {
    std::vector<std::string> columns = split(row, '\t');
    const std::string label = squeezed(columns.front());
    columns.erase(columns.begin());
    std::string expected;
    for (const std::string& figure : columns)
        expected += " " + figure;
    const auto found = lines_of(lines, label);
    if (!found)
        return "\n  " + label + ":" + expected + " expected, but no line of the print begins with it";
    const auto& [line, next] = *found;
    const std::vector<std::string> own = figures_of(line.substr(label.size()));
    std::vector<std::string> with_next = own;
    if (is_figure(next.substr(0, next.find(' '))))
        for (std::string& figure : figures_of(next))
            with_next.push_back(std::move(figure));
    if (holds_in_order(own, columns) || holds_in_order(with_next, columns))
        return {};
    return "\n  " + label + ":" + expected + " expected, the print has \"" + line + "\"" +
           (with_next.size() > own.size() ? ", then \"" + next + "\"" : std::string());
}

void expect_figures_equal(Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (words.size() < 4 || words[1] != "equal" || words[2] != "script")
        driver.fail("write: expect figures PATH equal script SCRIPT [ARGUMENT...]");
    const ProgramResult script = run_python(words[3], std::vector<std::string>(words.begin() + 4, words.end()));
    if (script.exit_code != 0)
        driver.fail(words[3] + " fails: " + script.errors);
    const std::vector<std::string> lines = split(print_text(driver, words[0]), '\n');
    std::string differences;
    int checked = 0;
    for (const std::string& row : split(script.output, '\n')) {
        if (trimmed(row).empty())
            continue;
        ++checked;
        differences += difference(lines, row);
    }
    if (checked == 0)
        driver.fail(words[3] + " prints no figures");
    if (!differences.empty())
        driver.fail(words[0] + " differs from " + words[3] + ":" + differences);
}

const Verb expect_figures("expect figures", "PATH equal script SCRIPT [ARGUMENT...]", expect_figures_equal);

} // namespace
