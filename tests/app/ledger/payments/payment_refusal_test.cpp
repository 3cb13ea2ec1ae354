// A payment whose charges the journal refuses, in the program: the refusal is shown only once the payment written
// before it has been rolled back, so that no box waits for the user while the transaction holds the books.
#include "app/ledger/payments/payment_orders.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

/// The program on the preset company that the wizard makes.
class PresetProgram : public testing::Test {
protected:
    PresetProgram() { start_on_preset_archive(driver); }

    Driver driver{moxal_main_proc};
};

TEST_F(PresetProgram, ARefusedChargeIsToldOnlyOnceThePaymentBeforeItIsUndone) {
    ErrorCode posted = ok;
    bool returned = false;
    driver.call([&] {
        const CompanyFixedData& fixed = session().fixed_data;
        const PaymentPostingGround ground{
            .date = DTToday(),
            .causal = fixed.payment_causal,
            .causal_description = Text<30>("Pagamento"),
            .bank_account = fixed.payment_account,
            .charges_causal = fixed.bank_fees_causal,
            .charges_account = Text<10>("99.99.999"),
            .charges = Amount::from_units(300, 2),
        };
        // A plain entry of one row in its place: the purchases against the payments account.
        const PaymentEntry payment = *build_charges_entry({
            .date = ground.date,
            .bank_account = fixed.payment_account,
            .charges_causal = fixed.payment_causal,
            .charges_account = Text<10>("20.01.001"),
            .charges = Amount::from_units(1000, 2),
        });
        const ArchiveDesc* journal = find_archive_desc("DBPN"_cc);
        ASSERT_NE(journal, nullptr);
        posted = post_payment_entries(*journal, payment, build_charges_entry(ground));
        returned = true;
    });
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_FALSE(returned);
    EXPECT_FALSE(db::is_in_transaction());
    EXPECT_EQ(db::count(DBPNRecord::archive_code).value(), 0);
    driver.answer("Correggi");
    EXPECT_TRUE(returned);
    EXPECT_TRUE(posted.failed());
    EXPECT_EQ(db::count(DBPNRecord::archive_code).value(), 0);
}

} // namespace
