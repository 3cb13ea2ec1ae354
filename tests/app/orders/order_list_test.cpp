// The list of the orders from customers on the preset company, to a tab-separated file: which orders the number and
// the zone choose whatever key the walk follows, the totals of an order as its window computes them, and a purge
// asked by a user who may not delete orders, refused before it prints.
#include "app/orders/order_lists/order_list.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/general_entries.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

// Prints the order list through the driver into a tab-separated file and checks the cells read
// back from it. The fixture's constructor stores two customers and three orders, and the tests
// count on the order in which they go in. `listed` puts the recall in the session, prints, and
// returns the order names in the sequence of the file; it also leaves `result_` and `lines_`
// behind, so a test must call it before looking at either. The purge test calls `print_order_list`
// itself, because `listed` expects a completed print.
std::filesystem::path data_folder() {
    std::string path;
    must(native_path(program_folder(), path));
    return path;
}

// Only the second amount of the pair is filled; the first keeps its default.
AmountPair euros(std::string_view text) { return {{}, entry_amount(text)}; }

class OrderListProgram : public testing::Test {
protected:
    // `driver` has its initializer at its declaration, so it is already built when this body runs.
    // No `store_customer` call is made for C00009, which is what leaves "Ordine C" without a
    // customer record.
    OrderListProgram() {
        start_on_preset_archive(driver);
        driver.call([this] {
            store_customer("C00001", "01");
            store_customer("C00002", "");
            // "Ordine A": internal 1, progressive 7, two tubes at 100,00 less 10 at 22 %; "Ordine B": internal 2,
            // progressive 3; "Ordine C": internal 3, not confirmed, of a customer that is not on file.
            store_order("Ordine A", "C00001", 7, "10");
            store_order("Ordine B", "C00002", 3, "");
            store_order("Ordine C", "C00009", 0, "");
        });
    }

    // The code doubles as the name. An empty zone is stored as it is: C00002 sorts below the zone
    // "01".
    void store_customer(std::string_view code, std::string_view zone) {
        db::Request<DBCFRecord> customer;
        customer.record.code = Text<6>(code);
        customer.record.name = Text<40>(code);
        customer.record.zone = Text<2>(zone);
        customer.record.summary_account = 1;
        must(customer.insert());
    }

    // Stores an order with a single row, so the list prints one row line for it between the head
    // and the totals.
    void store_order(std::string_view name, std::string_view customer, std::int32_t progressive,
                     std::string_view discount) {
        db::Request<DBORRecord> order;
        order.record.customer = Text<6>(customer);
        order.record.name = Text<40>(name);
        order.record.date = *day_from_calendar({2025, 3, 5});
        order.record.progressive = progressive;
        // The progressive number decides the state: 7 and 3 give confirmed orders, 0 an
        // unconfirmed one.
        order.record.state = progressive != 0 ? OrderStateFlags::Confirmed : OrderStateFlags{};
        order.record.global_discount = Text<12>(discount);
        DBRORow row{};
        row.article = Text<16>("TUBO");
        row.description = Text<40>("Tubo zincato");
        row.quantity = Quantity::from_units(2, 0);
        row.unit_price = euros("100.00");
        row.vat_code = Text<4>("22");
        row.vat_rate = Percent::from_units(22, 0);
        row.flags = static_cast<OrderRowFlags>(0xF);
        order.rows = {row};
        must(order.insert());
    }

    /// The names of the orders listed.
    std::vector<std::string> listed(OrderListSelection selection, OrderRecall recall) {
        // The recall has to be in the session before the print starts, since it is not part of the
        // selection.
        driver.call([&] {
            session().status.customer_order_recall = recall;
            result_ = print_order_list(selection, {}, list_file().string());
        });
        // An EXPECT and not an ASSERT, because a function that returns a value cannot use gtest's
        // fatal assertions.
        EXPECT_EQ(result_.outcome, PrintOutcome::Completed);
        lines_ = split_trimmed_tab_separated(read_file(list_file()));
        std::vector<std::string> names;
        // Names are kept in file order with repeats, so comparing them checks the sequence of the
        // walk as well as the choice.
        for (const auto& line : lines_)
            for (const std::string& field : line)
                if (field.starts_with("Ordine "))
                    names.push_back(field);
        return names;
    }

    std::filesystem::path list_file() const { return data_folder() / "ordini.txt"; }

    Driver driver{moxal_main_proc};
    OrderListResult result_;
    std::vector<std::vector<std::string>> lines_;
};

using testing::ElementsAre;
using Names = std::vector<std::string>;

// With key 1 and progressive numbers from 5, a walk that took 5 as its own start would begin past
// internal number 3 and find nothing; the expected "Ordine A" (progressive 7) shows that the
// number only filters there. With key 2 and internal numbers from 2, "Ordine C" comes before
// "Ordine B" because their progressive numbers are 0 and 3.
TEST_F(OrderListProgram, TheNumberComparedBoundsTheWalkOnlyOnItsOwnKey) {
    constexpr auto progressive = OrderRecall::ByProgressiveNumber, internal = OrderRecall::ByInternalNumber;
    const struct {
        OrderRecall recall;
        int key;
        // An upper number of 0 leaves the range open: from 5 to 0 still lists progressive 7.
        std::int32_t from, to;
        Names names;
    } cases[] = {
        // The progressive numbers 7 and 3 compared while the walk follows the internal ones, and the reverse.
        {progressive, 1, 5, 0, {"Ordine A"}}, {progressive, 2, 5, 0, {"Ordine A"}},
        {progressive, 1, 1, 3, {"Ordine B"}}, {internal, 2, 2, 0, {"Ordine C", "Ordine B"}},
        {internal, 1, 2, 2, {"Ordine B"}},    {internal, 5, 3, 0, {"Ordine C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.from << " to " << c.to);
        EXPECT_EQ(listed({.key = c.key, .from_number = c.from, .to_number = c.to}, c.recall), c.names);
    }
}

// "Ordine A" has zone 01, "Ordine B" an empty one, and "Ordine C" no customer to take a zone from.
// From "02" with an empty upper zone, 01 and the empty zone fall below the start, and only "Ordine
// C" remains.
TEST_F(OrderListProgram, AZoneUpToDollarsIsNoBoundAndACustomerNotOnFilePassesTheZone) {
    const struct {
        std::string_view from, to;
        Names names;
    } cases[] = {
        {"", "$$", {"Ordine A", "Ordine B", "Ordine C"}},
        {"01", "$$", {"Ordine A", "Ordine C"}},
        {"01", "01", {"Ordine A", "Ordine C"}},
        {"02", "", {"Ordine C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zones " << c.from << " to " << c.to);
        EXPECT_EQ(listed({.from_zone = Text<2>(c.from), .to_zone = Text<2>(c.to)}, OrderRecall::ByInternalNumber),
                  c.names);
    }
}

TEST_F(OrderListProgram, EachOrderClosesWithItsTotalsAsItsWindowComputesThem) {
    EXPECT_EQ(listed({.to_number = 1}, OrderRecall::ByInternalNumber), Names{"Ordine A"});
    ASSERT_EQ(lines_.size(), 3u) << "head, row and totals";
    EXPECT_THAT(lines_[1], testing::IsSupersetOf({"TUBO", "Tubo zincato", "2,00", "100,00", "22"}));
    // Two at 100,00 make 200,00; less 10 % is 180,00, the 22 % VAT on it is 39,60, and the sum is
    // 219,60.
    EXPECT_THAT(lines_[2], testing::IsSupersetOf({"180,00", "39,60", "219,60"}));
}

TEST_F(OrderListProgram, APurgeWithoutTheRightToDeleteOrdersIsRefusedBeforeAnythingPrints) {
    driver.call([&] {
        // A reference into the session: the rights change there for this test and no user record
        // is written.
        TBPURecord& user = session().user;
        user.right_codes[0] = DBORRecord::archive_code;
        user.right_masks[0] = static_cast<UserRights>(7);
        result_ = print_order_list({.purge = true}, {}, list_file().string());
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("autorizzazione a cancellare gli ordini"));
    // The alert is answered before `result_` is read, so that the refused print can finish and
    // hand back its outcome.
    driver.answer("Correggi");
    EXPECT_EQ(result_.outcome, PrintOutcome::Refused);
    // The refusal has to come before the file is created, not merely before rows are written to
    // it.
    EXPECT_FALSE(std::filesystem::exists(list_file()));
}

} // namespace
