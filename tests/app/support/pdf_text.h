// A printed PDF read back as words, for the tests that check the figures on its pages.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// The words of one line of a page, as `pdftotext -layout` lays them out.
using PdfLine = std::vector<std::string>;
/// A page's lines that hold any word.
using PdfPage = std::vector<PdfLine>;

/// A page to each form feed, without the empty pages at the end; a failure of pdftotext fails the test.
std::vector<PdfPage> pdf_pages(const std::filesystem::path& path);

/// Each line of the page as its words with one blank between them.
std::vector<std::string> lines_of(const PdfPage& page);
/// The pages' lines as lines_of gives them, each ended by a newline, one page after another.
std::string text_of_pages(const std::vector<PdfPage>& pages);
/// Whether a line of the page holds `wanted`.
bool page_has(const PdfPage& page, std::string_view wanted);
