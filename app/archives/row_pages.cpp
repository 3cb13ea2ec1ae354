/*
 * Moves detail rows between one byte store that holds all pages and the hundred rows of the page
 * on screen. A page change runs in a fixed order: the screen is copied back to the store,
 * current_page is changed, the new page is copied out and redrawn, and the label, the buttons and
 * the handler follow. The store, its allocated row count, the page count and the current page live
 * in archive.window, so these functions keep no state of their own. Rows are counted from 0 across
 * all pages, and page_row is the bounds-checked way to reach one.
 */
#include "app/archives/row_pages.h"

#include "app/archives/record_forms.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FourCharCode rows_page = "FM02"_cc;

// The larger of the two, so that a stored row has room for the page_row_width bytes that the
// screen copies. A stride of 0 with a width of 120 gives 120.
int stride_of(const ArchiveDesc& archive) { return std::max(archive.page_row_stride, archive.page_row_width); }

/// The data of the rows page: a hundred rows of page-row-width bytes.
ByteSpan rows_page_data(DialogObject& dialog) { return page_image(dialog, rows_page).record; }

// Also called when a move had nowhere to go, so PageChanged does not prove that the page number
// differs.
void after_move(ArchiveDesc& archive, WindowId window, DialogObject& dialog) {
    show_rows_page_label(archive, window, dialog);
    (void)archive.handler(archive, ArchiveEvent::PageChanged, archive.window.current_page, archive.window.page_count);
}

/// The store holds at least that many rows, and the row buffer as many; the handler hears of the growth.
bool grow_page_rows(ArchiveDesc& archive, int rows) {
    if (archive.window.page_rows_allocated >= rows)
        return true;
    const std::size_t bytes = static_cast<std::size_t>(rows) * stride_of(archive);
    try {
        // Resize keeps the rows already stored and zeroes the new ones, where prepare_page_rows
        // wipes them all. The allocated count is raised after it, so a failed growth leaves the
        // store as it was.
        archive.window.page_rows.resize(bytes);
    } catch (const std::bad_alloc&) {
        report_error(ER_NO_MEMORY, "SHSI"_cc);
        return false;
    }
    const int old = archive.window.page_rows_allocated;
    archive.window.page_rows_allocated = rows;
    if (archive.window.rows_allocated < rows) {
        // At least one byte a row, even for an archive whose largest row is 0.
        archive.window.rows.resize(static_cast<std::size_t>(rows) * std::max(archive.largest_row, 1));
        archive.window.rows_allocated = rows;
    }
    (void)archive.handler(archive, ArchiveEvent::RowsGrown, old, rows);
    return true;
}

} // namespace

ByteSpan page_row(ArchiveDesc& archive, int row) {
    const std::size_t stride = stride_of(archive);
    // The count and the byte size are both checked, and a row outside them gets an empty span,
    // which callers take as "skip this row".
    if (row < 0 || row >= archive.window.page_rows_allocated || (row + 1) * stride > archive.window.page_rows.size())
        return {};
    return ByteSpan(archive.window.page_rows).subspan(row * stride, stride);
}

bool prepare_page_rows(ArchiveDesc& archive, int pages) {
    // No pages counts as one: 0 gives 100 rows, 3 gives 300.
    const int rows = std::max(pages, 1) * rows_per_page;
    if (archive.window.page_rows_allocated < rows) {
        try {
            archive.window.page_rows.assign(static_cast<std::size_t>(rows) * stride_of(archive), 0);
        } catch (const std::bad_alloc&) {
            report_error(ER_NO_MEMORY, "SHSI"_cc);
            return false;
        }
        // Must come before init_rows_range, because page_row refuses rows at or past this count
        // and the handler would then prepare none.
        archive.window.page_rows_allocated = rows;
        init_rows_range(archive, 0, rows);
    }
    return true;
}

void init_rows_range(ArchiveDesc& archive, int first, int count) {
    for (int row = first; row < first + count; ++row)
        if (const ByteSpan bytes = page_row(archive, row); !bytes.empty())
            (void)archive.handler(archive, ArchiveEvent::InitRow, {}, bytes);
}

namespace {

enum class PageCopy { ToScreen, ToRows };

/// The rows of the current page between the archive's rows and the page's data record, each row as wide as the
/// narrower of the two.
void copy_page_rows(ArchiveDesc& archive, DialogObject& dialog, PageCopy direction) {
    const ByteSpan data = rows_page_data(dialog);
    const std::size_t width = archive.page_row_width;
    if (width == 0)
        return;
    // Stops early when the page's record is short: with a width of 120 and 1,000 bytes, 8 rows fit
    // (960) and a ninth would need 1,080.
    for (int i = 0; i < rows_per_page && (i + 1) * width <= data.size(); ++i) {
        const ByteSpan row = page_row(archive, archive.window.current_page * rows_per_page + i);
        if (row.empty())
            continue;
        // Screen rows lie width bytes apart and store rows stride bytes apart, so the two offsets
        // are computed separately.
        std::uint8_t* shown = data.data() + i * width;
        if (direction == PageCopy::ToScreen)
            std::memcpy(shown, row.data(), std::min(width, row.size()));
        else
            std::memcpy(row.data(), shown, std::min(width, row.size()));
    }
}

} // namespace

void load_rows_page(ArchiveDesc& archive, WindowId /*window*/, DialogObject& dialog, bool scroll_to_top) {
    copy_page_rows(archive, dialog, PageCopy::ToScreen);
    WMItemOp(dialog, rows_page, WMFORM_MSG_UPDATE_FIELD, 0);
    if (scroll_to_top) {
        WMItemOp(dialog, rows_page, WMFORM_MSG_GOTO_FIELD, 0, 0);
        Item(dialog, "VSFM"_cc).select(1);
    }
}

void store_rows_page(ArchiveDesc& archive, DialogObject& dialog) { copy_page_rows(archive, dialog, PageCopy::ToRows); }

void change_rows_page(ArchiveDesc& archive, WindowId window, DialogObject& dialog, RowsPageCommand command) {
    // Has to run while current_page still names the page on screen; after the change, typed values
    // would land in another page's rows.
    store_rows_page(archive, dialog);
    switch (command) {
        case RowsPageCommand::Add: {
            // With 2 pages the new rows start at 200 and the store must hold 300.
            const int first_new = archive.window.page_count * rows_per_page;
            // When the store cannot grow, the page count and the current page stay as they were,
            // and what was typed is already stored.
            if (!grow_page_rows(archive, first_new + rows_per_page))
                return;
            ++archive.window.page_count;
            init_rows_range(archive, first_new, rows_per_page);
            archive.window.current_page = archive.window.page_count - 1;
            break;
        }
        case RowsPageCommand::Previous:
            if (archive.window.current_page == 0)
                return after_move(archive, window, dialog);
            --archive.window.current_page;
            break;
        case RowsPageCommand::Next:
            if (archive.window.current_page >= archive.window.page_count - 1)
                return after_move(archive, window, dialog);
            ++archive.window.current_page;
            break;
    }
    load_rows_page(archive, window, dialog, true);
    after_move(archive, window, dialog);
}

void go_to_rows_page(ArchiveDesc& archive, WindowId window, DialogObject& dialog, int page) {
    store_rows_page(archive, dialog);
    // Page 9 of 3 gives index 2, and page 0 gives index 0. std::clamp needs page_count to be at
    // least 1.
    archive.window.current_page = std::clamp(page, 1, archive.window.page_count) - 1;
    load_rows_page(archive, window, dialog, true);
    after_move(archive, window, dialog);
}

void show_rows_page_label(ArchiveDesc& archive, WindowId /*window*/, DialogObject& dialog) {
    Item(dialog, "PAGS"_cc).set(TXFormat("Pagina %d/%d", archive.window.current_page + 1, archive.window.page_count));
    // The lowest bit stays on; the other two follow whether a page lies before or after. Page 2 of
    // 3 gives 7, a single page gives 1.
    std::uint32_t mask = 0x1;
    if (archive.window.current_page > 0)
        mask |= 0x2;
    if (archive.window.current_page < archive.window.page_count - 1)
        mask |= 0x4;
    Item(dialog, "SCBT"_cc).enable_only(mask);
}
