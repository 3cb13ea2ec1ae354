// A printed PDF read back as words, for the tests that check the figures on its pages.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// The words of one line of a page, as `pdftotext -layout` lays them out.
using PdfLine = std::vector<std::string>;
/// A page's lines that hold any word.
using PdfPage = std::vector<PdfLine>;

/// A page to each form feed, without the empty pages at the end; a failure of pdftotext fails the test.
std::vector<PdfPage> pdf_pages(const std::filesystem::path& path);
