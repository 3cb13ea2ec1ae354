// The detail rows of a record window in pages of 100: the store of all rows, the page that the rows page shows, and
// the buttons and label that move between pages.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/platform/window_id.h"

#include <algorithm>
#include <cstring>
#include <vector>

class DialogObject;

inline constexpr int rows_per_page = 100;

enum class RowsPageCommand { Add = 1, Previous = 2, Next = 3 };

/// Every row of the store cleared, as big as the pages need, and the handler told of each new row. False when the store
/// cannot grow (reported with tag SHSI).
bool prepare_page_rows(ArchiveDesc& archive, int pages);
/// The bytes of a row of the store, from 0.
ByteSpan page_row(ArchiveDesc& archive, int row);
/// How many rows the store holds, in all its pages.
inline int page_row_count(const ArchiveDesc& archive) {
    return archive.page_row_stride == 0
               ? 0
               : static_cast<int>(archive.window.page_rows.size() / static_cast<std::size_t>(archive.page_row_stride));
}

/// The handler prepares each row of the range.
void init_rows_range(ArchiveDesc& archive, int first, int count);
/// The current page from the store into the rows page.
void load_rows_page(ArchiveDesc& archive, WindowId window, DialogObject& dialog, bool scroll_to_top);
/// What was typed into the rows page back into the store, so that no page loses it.
void store_rows_page(ArchiveDesc& archive, DialogObject& dialog);
void change_rows_page(ArchiveDesc& archive, WindowId window, DialogObject& dialog, RowsPageCommand command);
/// From 1; past the last page, the last.
void go_to_rows_page(ArchiveDesc& archive, WindowId window, DialogObject& dialog, int page);
void show_rows_page_label(ArchiveDesc& archive, WindowId window, DialogObject& dialog);

/// The detail rows that the record window holds for the record shown, as read or as the last collect left them.
template <class Row>
std::vector<Row> window_rows(const ArchiveDesc& archive) {
    const std::size_t size = sizeof(Row);
    const int count = std::min(archive.window.rows_in_use, static_cast<int>(archive.window.rows.size() / size));
    std::vector<Row> rows(static_cast<std::size_t>(std::max(count, 0)));
    for (int n = 0; n < count; ++n)
        std::memcpy(&rows[static_cast<std::size_t>(n)], archive.window.rows.data() + n * size, size);
    return rows;
}

/// The detail rows that the next write stores, in place of those the window holds.
template <class Row>
void set_window_rows(ArchiveDesc& archive, const std::vector<Row>& rows) {
    const std::size_t room = std::max(rows.size(), static_cast<std::size_t>(archive.window.rows_allocated));
    archive.window.rows.assign(room * sizeof(Row), 0);
    // A record without rows has no bytes to copy, nor an address for them.
    if (!rows.empty())
        std::memcpy(archive.window.rows.data(), rows.data(), rows.size() * sizeof(Row));
    archive.window.rows_allocated = static_cast<int>(room);
    archive.window.rows_in_use = static_cast<int>(rows.size());
}
