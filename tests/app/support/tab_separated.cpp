/*
 * Splits text at CR into lines and at tabs into cells. The trimmed variants run the same split
 * before stripping blanks, and the file variants put read_file in front.
 */
#include "tests/app/support/tab_separated.h"

#include "tests/support/sandbox.h"

#include <sstream>
#include <utility>

std::vector<TabSeparatedLine> split_tab_separated(std::string_view text) {
    std::vector<TabSeparatedLine> lines;
    std::istringstream stream{std::string(text)};
    for (std::string line; std::getline(stream, line, '\r');) {
        // Cutting at CR leaves the LF of a CR LF at the head of the next piece: "a\r\nb\r\n" gives
        // "a", "\nb" and "\n", and the last is dropped as empty.
        if (!line.empty() && line.front() == '\n')
            line.erase(0, 1);
        if (line.empty())
            continue;
        TabSeparatedLine cells;
        std::istringstream cut(line);
        // A tab at the very end adds no cell: "a\t\t" gives "a" and one empty cell.
        for (std::string cell; std::getline(cut, cell, '\t');)
            cells.push_back(cell);
        lines.push_back(cells);
    }
    return lines;
}

std::vector<TabSeparatedLine> read_tab_separated(const std::filesystem::path& path) {
    return split_tab_separated(read_file(path));
}

std::vector<TabSeparatedLine> read_trimmed_tab_separated(const std::filesystem::path& path) {
    return split_trimmed_tab_separated(read_file(path));
}

std::string trimmed_cell(std::string cell) {
    // In a cell of blanks alone nothing is found, so this erases it all; below, npos + 1 wraps to
    // 0, which is valid on the empty string.
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    return cell;
}

std::vector<TabSeparatedLine> split_trimmed_tab_separated(std::string_view text) {
    std::vector<TabSeparatedLine> lines = split_tab_separated(text);
    for (TabSeparatedLine& line : lines)
        for (std::string& cell : line)
            cell = trimmed_cell(std::move(cell));
    return lines;
}
