// The batch fulfilment against another workstation: an order it holds is left as it is and named at the end, and
// the next run, once the order is free, delivers it.
#include "app/orders/batch_fulfilment/batch_fulfilment.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the batch fulfilment twice over a company with one confirmed order, first while a second
// workstation holds that order's lock and then after the lock is released. The fixture stores the
// article and the order through the driver, and the helpers read the movements and the delivered
// quantity back from the database, so the run's own result is checked against what was stored. The
// first run stops at an alert, and its result can be read only after the alert has been answered.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// Adds the customer C00001, whom the order names, to the preset company's text, so the record is
// there before the program starts.
std::string preset_books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
)";
}

class BatchFulfilmentRunTest : public testing::Test {
protected:
    BatchFulfilmentRunTest() {
        driver.call([this] {
            // The form hooks and the data dictionary are set up here because the driver's main
            // procedure runs the tests' calls without the usual start of the program.
            FMInit(field_form_application, field_form_expression_hook);
            must(open_data_dictionary());
            DBMGRecord article{};
            article.code = Text<16>("VITE");
            article.description = Text<40>("Vite a testa piatta");
            article.unit = Text<4>("PZ");
            article.vat_code = Text<4>("22");
            article.type = ArticleType::Standard;
            must(db::append(article));
            db::Request<DBORRecord> order;
            order.record.customer = Text<6>("C00001");
            order.record.causal = "SC";
            order.record.exit_warehouse = "01";
            order.record.exit_deposit = "01";
            order.record.date = DTDayFromYMD(2026, 3, 2);
            order.record.progressive = 7;
            // Confirmed, with 5 pieces and none delivered, so a run that reaches the order has
            // exactly one movement to make.
            order.record.state = OrderStateFlags::Confirmed;
            DBRORow row{};
            row.article = Text<16>("VITE");
            row.description = Text<40>("Vite a testa piatta");
            row.quantity = row.fiscal_quantity = pieces(5);
            row.unit_price = {{}, Amount::from_units(200, 2)};
            row.vat_code = "22";
            row.flags = OrderRowFlags::Counted;
            order.rows = {row};
            order_ = must(order.insert());
        });
    }
    // The body runs before the members are destroyed, so the driver can still take the call that
    // closes the dictionary.
    ~BatchFulfilmentRunTest() override {
        driver.call([] { close_data_dictionary(); });
    }

    /// Every due order into a stock movement, printed to a file. An alert leaves the run open: `result` is written
    /// once it is answered.
    void run_into_movements(BatchFulfilmentResult& result) {
        const BatchFulfilmentRun run{.generation = {.generating = true, .target = BatchTarget::Movement},
                                     .document_date = DTDayFromYMD(2026, 3, 31),
                                     .tab_separated_file = sandbox_path("evas.txt").string()};
        // The run's settings are captured by value because the call may still be open, behind an
        // alert, when this function has returned. The result is captured by reference, so the
        // caller must keep it alive until then.
        driver.call([&result, run] { result = run_order_fulfilment(run, {}); });
    }

    int movements() {
        int count = 0;
        driver.call([&] {
            db::Scan<DBMVRecord> scan(DBMVRecord::Key::by_number);
            while (scan.next())
                ++count;
            // The loop also ends when the scan fails, so without this check an error could pass
            // for a count of zero.
            EXPECT_OK(scan.status());
        });
        return count;
    }

    Quantity delivered() {
        Quantity quantity;
        driver.call([&] {
            db::Request<DBORRecord> order;
            must(order.load(order_));
            quantity = order.rows.at(0).delivered;
        });
        return quantity;
    }

    // Declared before the driver, so the company's database exists when the program starts and is
    // destroyed after it.
    TestCompany company{preset_books()};
    Driver driver{dialog_main_proc(registered_procedures())};
    RecordId order_ = 0;
};

TEST_F(BatchFulfilmentRunTest, AnOrderThatAnotherWorkstationHoldsIsLeftAndNamed) {
    OtherWorkstation other(company.database);
    // Held through a pointer so that the lock outlives the call that takes it and can be released
    // later from the same workstation.
    std::unique_ptr<db::RecordLock> held;
    other.run([&] { held = std::make_unique<db::RecordLock>(DBORRecord::archive_code, order_); });
    ASSERT_OK(held->status());

    BatchFulfilmentResult result;
    run_into_movements(result);
    const std::optional<AlertState> alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->text.find("altra postazione"), std::string::npos) << alert->text;
    EXPECT_NE(alert->text.find(std::to_string(order_)), std::string::npos) << alert->text;
    driver.answer("Correggi");
    // Nothing to do in itself: it goes through the program once more after the answer, so that the
    // run has finished and written its result before the checks read it.
    driver.call([] {});
    EXPECT_EQ(result.locked, std::vector<std::int32_t>{static_cast<std::int32_t>(order_)});
    EXPECT_EQ(result.made, 0);
    EXPECT_EQ(movements(), 0);
    EXPECT_TRUE(delivered().is_zero());

    // Once the other workstation lets the order go, the next run delivers it.
    other.run([&] { held.reset(); });
    // The same variable is assigned anew as a whole, so the order listed as locked by the first
    // run does not linger in it.
    run_into_movements(result);
    EXPECT_FALSE(driver.alert());
    EXPECT_TRUE(result.locked.empty());
    EXPECT_EQ(result.made, 1);
    EXPECT_EQ(movements(), 1);
    EXPECT_EQ(delivered(), pieces(5));
}

} // namespace
