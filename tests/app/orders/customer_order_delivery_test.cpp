// The delivery day of a customer order's row from availability, on the preset company: the confirmed supplier rows
// of the article that still have goods to come are counted in order of their days, and the trace of the figures is
// left in the program folder.
#include "app/orders/customer/customer_order_delivery.h"
#include "app/program.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DayNumber march(int day) { return DTDayFromYMD(2025, 3, day); }

/// At the preset company's two quantity decimals.
Quantity pieces(int count) { return Quantity::from_units(count * 100, 2); }

/// A row of a supplier order, of its article, due on that day.
DBRARow supplier_row(std::int32_t order, std::int16_t number, std::string_view article, int ordered, DayNumber due,
                     OrderRowFlags flags) {
    DBRARow row{};
    row.head.master = order;
    row.head.number = number;
    row.article = Text<16>(article);
    row.supplier = Text<6>("F00001");
    row.quantity = pieces(ordered);
    row.expected_delivery = due;
    row.flags = flags;
    return row;
}

std::string read_text(const FileSpec& spec) {
    ByteVector bytes;
    if (FAReadWholeFile(bytes, spec).failed())
        return {};
    return std::string(bytes.begin(), bytes.end());
}

class CustomerOrderDelivery : public testing::Test {
protected:
    CustomerOrderDelivery() {
        start_on_preset_archive(driver);
        driver.call([] {
            for (const std::int32_t number : {1, 2, 3}) {
                DBAQRecord head{};
                head.head.number = number;
                head.supplier = Text<6>("F00001");
                const ErrorCode id = db::append(head);
                ASSERT_OK(id);
                ASSERT_EQ(id.value(), number);
            }
            const OrderRowFlags confirmed = OrderRowFlags::Printed | OrderRowFlags::Counted;
            // Five due on the 20th and five on the 10th, stored in that order; a row not confirmed on the 5th, one
            // received on the 6th and another article's on the 1st never count.
            for (const DBRARow& row : {supplier_row(1, 1, "VITE", 5, march(20), confirmed),
                                       supplier_row(2, 1, "VITE", 5, march(10), confirmed),
                                       supplier_row(3, 1, "VITE", 50, march(5), OrderRowFlags::Printed),
                                       supplier_row(3, 2, "VITE", 50, march(6), confirmed | OrderRowFlags::Fulfilled),
                                       supplier_row(3, 3, "VITEX", 50, march(1), confirmed)})
                ASSERT_OK(db::append(row));
        });
    }

    Driver driver{moxal_main_proc};
};

TEST_F(CustomerOrderDelivery, TheSupplierRowThatCoversTheRowGivesItsDayAndTheTraceTellsHow) {
    driver.call([] {
        const FixedClock clock({2025, 3, 14}, 9, 30, 15);
        // Stock 5, of which customers have ordered 3: free stock 2, ten wanted.
        EXPECT_EQ(compute_order_row_delivery_date(Text<16>("VITE"), pieces(10), pieces(5), pieces(3)), march(20));
        const std::string trace = read_text(program_folder().with_name("startex093015140325.txt"));
        EXPECT_EQ(trace, "qta disponibile 5,00\r\n"
                         "qta ordinata da clienti 3,00\r\n"
                         "qta riga ordine in esame 10,00\r\n"
                         "-------\r\n"
                         "qta_rimanente 2,00\r\n"
                         "nr int. 2 riga 1 qta 5,00 data prev. cons. 100325 rimanente 7,00\r\n"
                         "nr int. 1 riga 1 qta 5,00 data prev. cons. 200325 rimanente 12,00\r\n");

        EXPECT_EQ(compute_order_row_delivery_date(Text<16>("VITE"), pieces(2), pieces(5), pieces(3)), march(14))
            << "the free stock covers the row: today";
        EXPECT_EQ(compute_order_row_delivery_date(Text<16>("VITE"), pieces(13), pieces(5), pieces(3)), DayNumber())
            << "not enough on order: no day";
    });
}

TEST_F(CustomerOrderDelivery, ATraceThatCannotBeWrittenStopsNothing) {
    driver.call([] {
        const FixedClock clock({2025, 3, 14}, 10, 0, 0);
        // A folder where the trace would go takes its name.
        const FileSpec blocked = program_folder().with_name("startex100000140325.txt");
        ASSERT_OK(FACreateFolder(blocked));
        EXPECT_EQ(compute_order_row_delivery_date(Text<16>("VITE"), pieces(10), pieces(2), {}), march(20));
    });
}

} // namespace
