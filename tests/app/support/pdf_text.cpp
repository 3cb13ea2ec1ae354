/*
 * Runs pdftotext and parses its output into pages, lines and words; text_of_pages and page_has
 * both go through lines_of to join the words again. Column spacing is lost on the way, so a wanted
 * text needs single blanks between its words.
 */
#include "tests/app/support/pdf_text.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

std::vector<PdfPage> pdf_pages(const std::filesystem::path& path) {
    const ProgramResult text = run_program({"pdftotext", "-layout", path.string(), "-"});
    EXPECT_EQ(text.exit_code, 0) << path;
    std::vector<PdfPage> pages(1);
    std::istringstream lines(text.output);
    std::string line;
    while (std::getline(lines, line)) {
        // A form feed stands ahead of the next page's first words: "\f\fTotale 5" adds two pages,
        // leaves the first empty and puts the words on the second.
        for (std::size_t feed; (feed = line.find('\f')) != std::string::npos; line.erase(0, feed + 1))
            pages.emplace_back();
        std::istringstream words(line);
        PdfLine split;
        for (std::string word; words >> word;)
            split.push_back(word);
        if (!split.empty())
            pages.back().push_back(std::move(split));
    }
    // The feed that ends the last page has opened one more. Empty pages in between stay, so page
    // indexes still match the PDF.
    while (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

std::vector<std::string> lines_of(const PdfPage& page) {
    std::vector<std::string> lines;
    for (const PdfLine& words : page) {
        std::string joined;
        for (const std::string& word : words)
            joined += (joined.empty() ? "" : " ") + word;
        lines.push_back(joined);
    }
    return lines;
}

std::string text_of_pages(const std::vector<PdfPage>& pages) {
    std::string text;
    for (const PdfPage& page : pages)
        for (const std::string& line : lines_of(page))
            text += line + "\n";
    return text;
}

bool page_has(const PdfPage& page, std::string_view wanted) {
    const std::vector<std::string> lines = lines_of(page);
    return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(wanted) != std::string::npos; });
}
