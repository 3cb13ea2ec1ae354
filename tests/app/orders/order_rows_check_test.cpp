// The check of an order's rows before a save, which both kinds of order make: an order without rows is refused, a
// text row needs nothing, and the rows without a quantity or a price give their warnings together.
#include "app/orders/order_window.h"
#include "app/program.h"
#include "resources/sales/document_rows.h"
#include "tests/app/orders/order_rows_fixture.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CountedRow {
    bool text;
    int quantity;
    int price;
};

struct RowsCase {
    const char* what;
    std::vector<CountedRow> rows;
    ErrorCode result;
    std::vector<ErrorCode> warnings;
};

TEST(OrderRowsCheck, RefusesAnOrderWithoutRowsAndWarnsOfRowsWithoutQuantityOrPrice) {
    Driver driver{moxal_main_proc};
    start_on_preset_archive(driver);
    const RowsCase cases[] = {
        {"no rows", {}, msg::document_without_rows, {}},
        {"text rows only", {{true, 0, 0}}, ok, {}},
        {"an article row in full", {{false, 2, 10}, {true, 0, 0}}, ok, {}},
        {"no quantity", {{false, 0, 10}}, ok, {msg::row_without_quantity}},
        {"no price", {{false, 2, 0}, {false, 1, 5}}, ok, {msg::row_without_price}},
        {"neither, on two rows",
         {{false, 0, 10}, {false, 3, 0}},
         ok,
         {msg::row_without_quantity, msg::row_without_price}},
    };
    driver.call([&] {
        for (const RowsCase& tried : cases) {
            OrderRowsCheck check;
            for (const CountedRow& row : tried.rows)
                check.count(row.text, pieces(row.quantity), euros(row.price));
            std::vector<ErrorCode> warnings;
            EXPECT_EQ(check.result(warnings), tried.result) << tried.what;
            EXPECT_EQ(warnings, tried.warnings) << tried.what;
        }
    });
}

} // namespace
