// `write purchase order files as NAME` stands for the data exchange's purchase-order file of the orders to
// suppliers, under the workstation's preference for it: the file NAME is "written", and the name `fail` makes every
// write fail as a full disk would.
#include "app/orders/supplier/supplier_order_sending.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/system_error.h"
#include "tests/driver/scenario.h"

namespace {

constexpr std::uint32_t sends_purchase_order_csv = 0x8000;

const Verb
    write_purchase_order_files("write purchase order files as", "NAME", [](Workstation& station, const Words& words) {
        const std::string name = words[0];
        station.driver().call([name] {
            ProgramPrefs& prefs = program_prefs();
            prefs.feature_flags = prefs.feature_flags.get() | sends_purchase_order_csv;
            program_registry().part<OrderSendOperations>().operations[static_cast<std::size_t>(
                OrderSend::PurchaseOrderCsv)] = [name](const OrderSendCall&, OrderSendResult& result) -> ErrorCode {
                if (name == "fail")
                    return ER_DISK_FULL;
                result.file = name;
                return ok;
            };
        });
    });

} // namespace
