// A stored row of either kind of order through its entry in the window: a save gives back every field that a load
// took, with the figures the rules give the row; a copied row starts with nothing delivered and counted nowhere.
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/order_load.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "tests/records/euro_company.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

// Carries a stored order row into a window entry with `load_order_row_entry` and back out with
// `stored_order_row`, once for customer orders and once for supplier orders. `carried_row` builds
// the row both tests start from. The first test compares the row that comes back byte by byte; the
// second passes the entry through `start_copied_order_row` in between and checks that the delivery
// figures and the links to the stored row are gone.
Quantity quantity(int units) { return Quantity::from_units(units * 100, 2); }
// Takes cents: 1250 is 12,50. The first amount of the pair keeps its default.
AmountPair euros(int cents) { return {{}, Amount::from_units(cents, 2)}; }
Percent percent(int whole) { return Percent::from_units(whole, 0); }

// Maps a side to its head record. The general template is only declared, so a side without a
// specialization does not compile.
template <class Side>
struct OrderOf;
template <>
struct OrderOf<CustomerOrderSide> {
    using Head = DBORRecord;
};
template <>
struct OrderOf<SupplierOrderSide> {
    using Head = DBAQRecord;
};

/// Row 3 of order 7 with a value of its own in every field that the window carries, and none in the others. The
/// row's fiscal figures are those a save writes: the quantity, the net unit price.
template <class Side>
typename Side::Row carried_row() {
    typename Side::Row row{};
    row.head.master = 7;
    row.head.number = 3;
    row.article_number = 41;
    row.article = Text<16>("VITE");
    row.description = Text<40>("Vite a legno");
    row.unit = Text<4>("PZ");
    // Ordered 3 with 1 delivered and 1 not deliverable leaves 1 to deliver. The 1 delivered
    // elsewhere is not subtracted.
    row.quantity = quantity(3);
    row.unit_price = euros(1250);
    row.discount = DiscountText("20");
    row.vat_code = Text<4>("22");
    row.counter_account = Text<10>("0401001");
    row.reference = Text<30>("Rif. 12");
    row.increase = percent(5);
    // Has to agree with the price and the discount above: 12,50 less 20 % is 10,00.
    row.net_unit_price = euros(1000);
    row.fiscal_quantity = row.quantity;
    row.fiscal_unit_price = row.net_unit_price;
    row.vat_rate = percent(22);
    row.expected_delivery = DTDayFromYMD(2026, 4, 30);
    row.delivered = quantity(1);
    row.not_deliverable = quantity(1);
    row.delivered_elsewhere = quantity(1);
    // These flags must not make the row a counted one, since the first test expects
    // `loaded_counted` to be false.
    row.flags = static_cast<OrderRowFlags>(0x5);
    row.agreement = Text<16>("ACC1");
    // These fields are filled for customer orders alone; `if constexpr` keeps the branch from
    // being compiled for supplier rows.
    if constexpr (std::is_same_v<Side, CustomerOrderSide>) {
        row.agent = Text<4>("AG1");
        row.fixed_commission = percent(3);
        row.variable_commission = percent(2);
        row.category = Text<6>("CAT");
        row.product_type = Text<2>("PT");
        row.purchase_price = euros(600);
        row.sale_price = euros(1300);
        row.reference_cost = euros(650);
    }
    return row;
}

template <class Side>
class OrderRowThroughTheWindow : public testing::Test {};

using Sides = testing::Types<CustomerOrderSide, SupplierOrderSide>;
TYPED_TEST_SUITE(OrderRowThroughTheWindow, Sides);

TYPED_TEST(OrderRowThroughTheWindow, ASaveGivesBackWhatTheLoadTook) {
    using Side = TypeParam;
    const CompanyRules rules = euro_rules();
    const typename Side::Row loaded = carried_row<Side>();
    typename Side::Entry entry;
    load_order_row_entry<Side>(rules, entry, loaded);
    EXPECT_EQ(entry.shown.*Side::page.description, loaded.description);
    EXPECT_EQ(entry.shown.*Side::page.to_deliver, quantity(1)) << "ordered less delivered less not deliverable";
    EXPECT_EQ(entry.loaded_row.get(), 3);
    EXPECT_FALSE(entry.loaded_counted);
    EXPECT_TRUE(entry.has_vat_code());
    if constexpr (std::is_same_v<Side, CustomerOrderSide>) {
        EXPECT_EQ(entry.loaded_not_deliverable, quantity(1));
    }

    typename OrderOf<Side>::Head head{};
    // The head's number 7 and the row number 3 passed below repeat the keys of `carried_row`;
    // other values would make the byte comparison fail.
    head.head.number = 7;
    const ErrorOr<typename Side::Row> stored = stored_order_row<Side>(rules, entry, head, 3);
    ASSERT_TRUE(stored.succeeded());
    // The net price 10,00 plus 22 % is 12,20, and three pieces at 10,00 make the total of 30,00.
    EXPECT_EQ(stored.value().unit_price_with_vat, euros(1220));
    EXPECT_EQ(stored.value().total, euros(3000));
    typename Side::Row expected = loaded;
    // `carried_row` leaves these two figures at zero and the save computes them, so they are taken
    // from the result after being checked on their own.
    expected.unit_price_with_vat = stored.value().unit_price_with_vat;
    expected.total = stored.value().total;
    // Comparing the whole memory of the row also catches a field that was left empty and came back
    // with a value.
    EXPECT_EQ(std::memcmp(&expected, &stored.value(), sizeof expected), 0) << "every field the load took comes back";
}

TYPED_TEST(OrderRowThroughTheWindow, ACopiedRowHasNothingDeliveredAndIsCountedNowhere) {
    using Side = TypeParam;
    const CompanyRules rules = euro_rules();
    typename Side::Row loaded = carried_row<Side>();
    // Replaces the flags so that the entry starts out counted; otherwise the copy would have
    // nothing to clear.
    loaded.flags = OrderRowFlags::Counted;
    typename Side::Entry entry;
    load_order_row_entry<Side>(rules, entry, loaded);
    EXPECT_TRUE(entry.loaded_counted);
    start_copied_order_row<Side>(entry);
    EXPECT_EQ(entry.shown.*Side::page.delivered, Quantity{});
    // With nothing delivered or set aside, the whole ordered quantity of 3 is to be delivered
    // again.
    EXPECT_EQ(entry.shown.*Side::page.to_deliver, quantity(3));
    // The row number, article and quantity of the loaded row are reset, so the entry no longer
    // refers to the row it was copied from.
    EXPECT_EQ(entry.loaded_row.get(), 0);
    EXPECT_EQ(entry.loaded_article_id.get(), 0);
    EXPECT_EQ(entry.loaded_quantity, Quantity{});
    EXPECT_FALSE(entry.loaded_counted);
    if constexpr (std::is_same_v<Side, CustomerOrderSide>) {
        EXPECT_EQ(entry.loaded_not_deliverable, Quantity{});
    }

    typename OrderOf<Side>::Head head{};
    // The save must not bring the old figures back: the three delivery quantities are checked
    // again in the stored row, while the ordered 3 stay.
    const ErrorOr<typename Side::Row> stored = stored_order_row<Side>(rules, entry, head, 1);
    ASSERT_TRUE(stored.succeeded());
    EXPECT_EQ(stored.value().delivered, Quantity{});
    EXPECT_EQ(stored.value().not_deliverable, Quantity{});
    EXPECT_EQ(stored.value().delivered_elsewhere, Quantity{});
    EXPECT_EQ(stored.value().quantity, quantity(3));
}

} // namespace
