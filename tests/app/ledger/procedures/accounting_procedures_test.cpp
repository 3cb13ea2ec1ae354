// The table of the accounting procedures' windows: a command is offered once its window is in the table.
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/shell/commands.h"
#include "tests/support/testing.h"

namespace {

TEST(AccountingProcedures, OnlyTheWindowsInTheTableHaveACommand) {
    register_accounting_procedures();
    register_accounting_procedures();
    for (const FourCharCode code : {"RIPS"_cc, "VERS"_cc}) {
        EXPECT_TRUE(is_command_registered(code)) << code_to_text(code);
        ASSERT_NE(find_accounting_procedure(code), nullptr);
        EXPECT_EQ(find_accounting_procedure(code)->code, code);
    }
    // The year closing adds its window on its own, from the ledger's registration: until it does, its menu entry
    // stays hidden.
    EXPECT_FALSE(is_command_registered("BILC"_cc));
    EXPECT_EQ(find_accounting_procedure("BILC"_cc), nullptr);
    EXPECT_TRUE(find_accounting_procedure("RIPS"_cc)->closes_after_report);
    EXPECT_FALSE(find_accounting_procedure("VERS"_cc)->closes_after_report);
}

} // namespace
