// The window "Verifica delle Giacenze", and the article card's check of one article.
#include "app/print/print_windows.h"
#include "app/warehouse/articles/article_hooks.h"
#include "app/warehouse/utilities/stock_check.h"
#include "resources/warehouse/stock_utilities.h"

namespace {

constexpr FourCharCode window_code = "VERG"_cc;

} // namespace

void register_stock_check() {
    // The value 2 of "TIST" makes the run definitive; with another value it lists the differences
    // and writes nothing.
    add_print_window({
        .code = window_code,
        .member = members::verg,
        .window = windows::stock_check,
        .defaults = [](DialogObject& dialog) { dialog.data<StockCheckData>().kind = 1; },
        .report = [](DialogObject& dialog, ByteView) { (void)run_stock_check(option_value(dialog, "TIST"_cc) == 2); },
    });
    // The card gets ok whatever the check found: `StockCheck::run` reports its errors itself, and
    // the outcome and count are dropped here.
    set_article_stock_check([](const Text<16>& article) -> ErrorCode {
        (void)check_article_stock(article);
        return ok;
    });
}
