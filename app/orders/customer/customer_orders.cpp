// The archive handler of the orders from customers: the pages of the window and their procedures, the rows between
// the stored rows and the window's entries, the marks of a confirmed and a fully delivered order, the buttons and
// keys, and the answers of the dialogs it opens.
#include "resources/orders/customer_orders.h"

#include "app/archives/archive_registration.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_state.h"
#include "framework/runtime/dates.h"
#include "resources/declared_archives.h"
#include "resources/orders/customer_order_rows.h"

namespace {

/// The orders go by the internal number that the database gives them from the company's counter; the head has five
/// pages, and the rows page holds all of an order's rows with the current row's detail and the totals beside them.
class CustomerOrderWindows final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOOR"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRORow::archive_code;
        archive.page_forms = {forms::customer_order_head, forms::customer_order_rows, forms::customer_order_row_detail,
                              0};
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        // The rows are shown first, the current row's detail and the totals on demand.
        if (offsetof(CustomerOrderWindowData, most) < data_record.size())
            data_record[offsetof(CustomerOrderWindowData, most)] = 1;
        if (offsetof(CustomerOrderWindowData, page) < data_record.size())
            data_record[offsetof(CustomerOrderWindowData, page)] = 1;
        CustomerOrderWindowState& state = customer_order_state(archive);
        state = CustomerOrderWindowState{};
        state.archive = &archive;
        const OpenRecordWindow open = open_record_window(archive);
        state.window = open.window;
        state.dialog = open.dialog;
        state.today = DTToday();
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/orders/customer_orders.res, and called when the orders register.
void register_customer_orders() {
    declare_archive_windows(archive_declaration(declared::archive(DBORRecord::archive_code)),
                            std::make_shared<CustomerOrderWindows>());
}
