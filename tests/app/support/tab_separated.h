// A report printed to a tab-separated file, read back as its lines of cells.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// The cells of one line, as the tabs divide them.
using TabSeparatedLine = std::vector<std::string>;

/// The lines of the text, which end in CR or in CR LF; the empty ones are left out.
std::vector<TabSeparatedLine> split_tab_separated(std::string_view text);
/// The lines of the text as split_tab_separated gives them, each cell trimmed.
std::vector<TabSeparatedLine> split_trimmed_tab_separated(std::string_view text);

/// The lines of the file as split_tab_separated gives them; a missing file has none.
std::vector<TabSeparatedLine> read_tab_separated(const std::filesystem::path& path);

/// The cell without the blanks that pad it on either side.
std::string trimmed_cell(std::string cell);

/// The lines of the file as read_tab_separated gives them, each cell trimmed.
std::vector<TabSeparatedLine> read_trimmed_tab_separated(const std::filesystem::path& path);
