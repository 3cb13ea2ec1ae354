/*
 * Keeps the order's rows in one store that runs through the window's pages, a store row being the
 * page number times the page size plus the row on the page. The store is the source: a changed
 * entry reaches the form when its row is shown or the page is redrawn. Growing the store can move
 * its entries, so a reference to an entry is taken again after a call that may grow it.
 */
#include "app/orders/supplier/supplier_order_state.h"

#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <algorithm>

static_assert(supplier_order_page_rows == rows_per_page, "the order's rows go in the window's pages of rows");

SupplierOrderWindowState& supplier_order_state(ArchiveDesc& archive) {
    SupplierOrderWindowState& state = window_state<SupplierOrderWindowState>(archive);
    // Linked again on every call, since the functions handed only the state reach the rows through
    // it.
    state.archive = &archive;
    return state;
}

ArchiveDesc* open_supplier_order_archive() { return find_archive_desc(DBAQRecord::archive_code); }

SupplierOrderRowEntry& order_row_entry(ArchiveDesc& archive, int row) {
    return *record_at<SupplierOrderRowEntry>(page_row(archive, row));
}

int order_row_count(const ArchiveDesc& archive) { return page_row_count(archive); }

int current_store_row(const SupplierOrderWindowState& state) {
    // A negative current row counts as the page's first; on page 2, row 5 gives store row 205.
    const int row = std::max(state.current_row, 0);
    return state.archive ? state.archive->window.current_page * supplier_order_page_rows + row : row;
}

bool ensure_order_rows(SupplierOrderWindowState& state, int rows) {
    ArchiveDesc& archive = *state.archive;
    const int have = order_row_count(archive);
    if (rows <= have)
        return true;
    // Rounded up to whole pages: 101 rows ask for 200, 100 for 100.
    const int wanted = (rows + supplier_order_page_rows - 1) / supplier_order_page_rows * supplier_order_page_rows;
    try {
        archive.window.page_rows.resize(static_cast<std::size_t>(wanted) * archive.page_row_stride, 0);
    } catch (const std::bad_alloc&) {
        report_error(ER_NO_MEMORY, "NEWH"_cc);
        return false;
    }
    archive.window.page_rows_allocated = wanted;
    // The page count only grows here.
    archive.window.page_count = std::max(archive.window.page_count, wanted / supplier_order_page_rows);
    // Zeroed bytes are not yet a clear entry, whose row flags start at window_row_flags; the rows
    // already held are left alone.
    for (int row = have; row < wanted; ++row)
        clear_order_row_entry(order_row_entry(archive, row));
    return true;
}

void clear_order_row_entry(SupplierOrderRowEntry& entry) { entry = SupplierOrderRowEntry{}; }

void clear_supplier_order_form_row(SupplierOrderRowsRow& row) { row = SupplierOrderRowsRow{}; }

void show_order_row(SupplierOrderWindowState& state, int row) {
    ArchiveDesc& archive = *state.archive;
    const int on_page = row - archive.window.current_page * supplier_order_page_rows;
    FormView* rows = order_rows_form(state);
    if (!rows || on_page < 0 || on_page >= supplier_order_page_rows)
        return;
    if (SupplierOrderRowsForm* form = rows->form<SupplierOrderRowsForm>()) {
        form->rows[on_page] = order_row_entry(archive, row).shown;
        // Field numbers start at 1: the third row on the page redraws fields 19 to 27.
        for (int field = 1; field <= supplier_order_row_fields; ++field)
            (void)rows->update_field(on_page * supplier_order_row_fields + field);
    }
}

void redraw_order_rows(SupplierOrderWindowState& state) {
    if (!state.archive)
        return;
    if (const OpenRecordWindow open = open_record_window(*state.archive); open.dialog)
        load_rows_page(*state.archive, open.window, *open.dialog, false);
}
