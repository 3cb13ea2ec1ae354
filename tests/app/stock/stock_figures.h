// The stock as the books hold it, written out as plain text for a computation of its own: the causals, the articles,
// every stock movement with its rows, every stored block of every article, the lots with their movements and rows,
// and the orders with their rows.
#pragma once

#include <filesystem>

/// In one snapshot.
void write_stock_figures(const std::filesystem::path& path);
