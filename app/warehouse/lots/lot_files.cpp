/*
 * Turns the lot movement on screen into a text file in the program's folder, in a plain or a
 * customer layout. The export first takes a snapshot of the window's head and rows, then wraps the
 * chosen layout in a writer function. For the customer layout it also follows the window's tied
 * stock movement to its first row's order. The writer fills a temporary file that is committed
 * once it succeeds, and the user hears the outcome last.
 */
#include "app/warehouse/lots/lot_files.h"

#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "records/orders/dbor.h"
#include "records/rules/movement_orders.h"
#include "records/warehouse/dbmv.h"

#include <vector>

namespace {

/// The customer's order of that number; blank when there is none.
LotFileOrder customer_order(std::int32_t number) {
    DBORRecord order;
    if (db::value_or_reported(db::find(order, CustomerOrderKey::by_number, Int32(number))) == 0)
        return {};
    LotFileOrder fields;
    fields.destination_address = order.destination_address;
    fields.destination_town = order.destination_town;
    fields.reference = order.reference;
    fields.causal = order.causal;
    return fields;
}

} // namespace

// Reading has a side effect: the rows page on screen is stored into the archive first. When the
// head form is not shown, the head fields keep their defaults and the lots are still gathered.
LotMovementShown lot_movement_shown(ArchiveDesc& archive) {
    LotMovementShown shown;
    if (const FormView* view = record_form(archive))
        if (const LotMovementHeadForm* head =
                view->shows<LotMovementHeadForm>() ? view->form<LotMovementHeadForm>() : nullptr) {
            shown.head.number = head->mlni.get();
            shown.head.delivery_note = head->mlnd;
            shown.head.delivery_note_date = head->mldd;
            shown.head.invoice = head->mlnf;
            shown.head.invoice_date = head->mldf;
        }
    // What is typed on the page shown counts as much as what the other pages keep.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    for (int n = 0; n < archive.window.page_rows_allocated; ++n) {
        // Allocated slots may be blank, so one without a record or with a zero rtnl is passed
        // over.
        const LotMovementPageRow* row = record_at<LotMovementPageRow>(page_row(archive, n));
        if (!row || row->shown.rtnl.get() == 0)
            continue;
        shown.lots.push_back({.identifier = row->shown.lode, .description = row->shown.mgde});
    }
    return shown;
}

LotFileOrder customer_order_of_movement(std::int32_t movement) {
    DBMVRecord head;
    if (movement == 0)
        return {};
    const ErrorOr<RecordId> found = db::find(head, StockMovementKey::by_number, Int32(movement));
    if (db::value_or_reported(found) == 0)
        return {};
    std::vector<DBRMRow> rows;
    if (db::read_rows(rows, found.value()).failed() || rows.empty())
        return {};
    // The first row alone decides: if it carries no order the result is blank, even when a later
    // row has one. A number with supplier_order_bit set must not be looked up among the customers'
    // orders.
    const std::int32_t order = rows.front().order.get();
    if (order == 0 || (order & supplier_order_bit) != 0)
        return {};
    return customer_order(order);
}

ErrorCode write_customer_lot_line(FileHandle& file, std::string_view record, std::string_view maker) {
    return FAWriteExact(file, customer_lot_line(record, maker));
}

ErrorCode write_lot_file(const FileSpec& folder, std::string_view name, const LotFileWriter& write) {
    AtomicFile file;
    TRY(file.open(folder.with_name(name)));
    // Unless it is committed, nothing of the file remains.
    TRY(write(file.file()));
    return file.commit();
}

void export_lot_file(ArchiveDesc& archive, bool for_customer) {
    const LotMovementShown shown = lot_movement_shown(archive);
    std::string name;
    LotFileWriter write;
    if (for_customer) {
        name = customer_lot_file_name(shown.head.number, shown.head.delivery_note);
        const LotFileOrder order = customer_order_of_movement(lot_movement_window(archive).tied_movement);
        // The writer runs after this block has ended, so it holds its own copy of order, while
        // shown outlives the call and is held by reference. With no lots the loop writes nothing
        // and still succeeds.
        write = [&shown, order](FileHandle& file) -> ErrorCode {
            for (const LotFileLot& lot : shown.lots)
                TRY(write_customer_lot_line(file, customer_lot_record_of(shown.head, lot, order), customer_lot_maker));
            return ok;
        };
    } else {
        name = plain_lot_file_name(shown.head.number);
        write = [&shown](FileHandle& file) -> ErrorCode {
            return FAWriteExact(file, plain_lot_file(shown.head, shown.lots));
        };
    }
    // The user hears of the file only once it is whole on the disk.
    if (const ErrorCode written = write_lot_file(program_folder(), name, write); written.failed()) {
        report_error(written, "LOTF"_cc, name);
        return;
    }
    (void)show_message_box(TXFormat(program_text("LOFC"_cc), name), 0, ButtonSet::Information);
}
