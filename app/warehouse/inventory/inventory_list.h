// The counted quantities of a physical inventory while they are edited: one entry for each article listed, in the
// order of the print, with its book stock, the counted quantity stored in the article and the one being edited;
// "Accetta" writes the changed ones into the articles.
#pragma once

#include "app/warehouse/inventory/inventory_articles.h"
#include "framework/runtime/bytes.h"

#include <string>
#include <vector>

inline constexpr int inventory_page_rows = 55;

struct InventoryEntry {
    std::int32_t row = 0; ///< from 1
    Text<16> code;
    Quantity book;
    Quantity stored; ///< the counted quantity in the article when the list was built
    Quantity edited;
};

struct InventoryList {
    std::vector<InventoryEntry> entries;
    CountedTitles titles;
    int page = 1;

    /// One more than the full pages: 55 entries give two, the second empty.
    int pages() const { return static_cast<int>(entries.size()) / inventory_page_rows + 1; }
    /// The page that shows the row, within the pages.
    int page_of_row(std::int32_t row) const;
    /// The entry of that article, or null.
    InventoryEntry* find(const Text<16>& code);
};

struct InventoryListOptions {
    InventoryRanges ranges;
    CountedTitles titles;
    /// "Aggiorna con allineamento": the counted quantity starts as the book stock, and zero where that is negative.
    bool aligned = false;
};

/// The articles of the ranges and conditions, read from the book as it is now.
ErrorCode build_inventory_list(const InventoryListOptions& options, ByteView conditions, InventoryList& list);

/// Writes each edited quantity that differs from the stored one into its article, each article read and written in a
/// transaction of its own so that nobody's posting between them is lost. The codes of the articles not written, and
/// of those no longer there, are given back.
struct InventoryWriteOutcome {
    std::vector<std::string> not_written;
    std::vector<std::string> missing;
    int written = 0;
};
InventoryWriteOutcome write_inventory_counts(InventoryList& list);
