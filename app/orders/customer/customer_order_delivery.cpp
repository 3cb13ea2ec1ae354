// The delivery day proposed for a row of a customer order from its article's availability: today when the free stock
// covers the row, else the day of the supplier-order row whose arrival covers it. Each proposal leaves a trace of
// its figures in the program folder; a trace that cannot be written stops nothing.
#include "app/orders/customer/customer_order_delivery.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "records/orders/dbaq.h"

namespace {

/// The trace of a proposal, in the program folder; a trace is only an aid, and a failure to write it is passed over.
void write_delivery_trace(const DateTime& now, const std::string& trace) {
    FileHandle file = FACreateAndOpen(program_folder().with_name(delivery_trace_name(now.day, now.time.get())),
                                      FileMode::Write | FileMode::Open | FileMode::DeleteFirst);
    if (!file)
        return;
    (void)FAWrite(file, trace);
    (void)FACloseFile(file);
}

} // namespace

int collect_open_supplier_order_rows(const Text<16>& code, std::vector<SupplierDelivery>& deliveries) {
    const CompanyRules& rules = company_rules();
    int count = 0;
    db::Scan<DBRARow> rows(SupplierOrderRowKey::by_article, code);
    while (const DBRARow* row = rows.next()) {
        if (const std::optional<SupplierDelivery> open = open_supplier_delivery(rules, *row)) {
            deliveries.push_back(*open);
            ++count;
        }
    }
    // A scan that failed counts on no supplier: the day stays open, and the user is told why.
    if (const ErrorCode status = rows.status(); status.failed()) {
        report_error(status);
        deliveries.resize(deliveries.size() - static_cast<std::size_t>(count));
        return 0;
    }
    return count;
}

DayNumber compute_order_row_delivery_date(const Text<16>& code, const Quantity& quantity, const Quantity& stock,
                                          const Quantity& on_customer_orders) {
    const DateTime now = DTNow();
    const DeliveryProposal proposal =
        propose_delivery_day(company_rules(), now.day,
                             {.stock = stock, .on_customer_orders = on_customer_orders, .quantity = quantity}, [&code] {
                                 std::vector<SupplierDelivery> deliveries;
                                 (void)collect_open_supplier_order_rows(code, deliveries);
                                 return deliveries;
                             });
    write_delivery_trace(now, proposal.trace);
    return proposal.day;
}
