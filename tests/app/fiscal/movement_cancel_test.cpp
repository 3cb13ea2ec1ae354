// A cancel pressed while a summary account's customers are being added up stops the sum, in a running print.
#include "app/fiscal/account_movements.h"
#include "app/print/print_front.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "tests/app/fiscal/journal_rows.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(MovementSums, ACancelWhileASummaryAccountExpandsStopsTheSumWithWhatWasAdded) {
    Driver driver{moxal_main_proc};
    start_on_preset_archive(driver);
    driver.call([&] {
        const int year = calendar_date(session().company.current_year_start).year;
        for (const char* code : {"C00001", "C00002"}) {
            DBCFRecord party{};
            party.code = Text<6>(code);
            party.summary_account = 1;
            ASSERT_OK(db::append(party));
            write_one_row_entry({code, "30.01.001", 100_dec, *day_from_calendar({year, 1, 15})});
        }
        std::optional<ReportPrint> running;
        ReportPrint& print = running.emplace(
            ReportRequest{.report = "PAFF"_cc, .layout = "LIPA"_cc, .dialog = "PART"_cc, .preview_only = true});
        ASSERT_TRUE(print.started());
        ProgressiveTotals totals{};
        std::int32_t counter = 0;
        const auto sum = [&] {
            return sum_account_tree_movements({.code = Text<10>("03.01.001"),
                                               .target = &totals,
                                               .fixed_data = session().fixed_data,
                                               .print = &print,
                                               .counter = &counter});
        };
        ASSERT_OK(sum());
        EXPECT_EQ(totals.debit, 200_dec);
        // Every customer under the position is counted, those of the preset archive too.
        const std::int32_t counted = counter;
        EXPECT_GE(counted, 2);
        // Cancelled before the first customer: nothing more is added, and the sum says so.
        print_state().run_state = RunState::Cancelled;
        EXPECT_EQ(sum(), ER_PRINT_CANCELLED);
        EXPECT_EQ(totals.debit, 200_dec);
        EXPECT_EQ(counter, counted + 1);
        // The print ends with the cancel, and the next one may start.
        running.reset();
        EXPECT_EQ(running_client_state(), FourCharCode::None);
    });
}

} // namespace
