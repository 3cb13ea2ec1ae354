// The window "Verifica degli Ordini".
#include "app/orders/order_check/order_check.h"
#include "app/print/print_windows.h"
#include "resources/orders/order_check.h"

namespace {

constexpr FourCharCode window_code = "VERO"_cc;

} // namespace

// The defaults set kind to 1 in the dialog's data; the report takes its option TIST from the
// dialog itself, so neither the bytes passed nor run_order_check's answer is used.
void register_order_check() {
    add_print_window({
        .code = window_code,
        .member = members::vero,
        .window = windows::order_check,
        .defaults = [](DialogObject& dialog) { dialog.data<OrderCheckData>().kind = 1; },
        .report = [](DialogObject& dialog, ByteView) { (void)run_order_check(option_value(dialog, "TIST"_cc)); },
    });
}
