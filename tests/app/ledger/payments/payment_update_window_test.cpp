// Window 1630 in the program: 55 proposals fill the first page and leave a second, empty one, and a state chosen on
// a page is kept while the user turns the pages, and the row entered shows its supplier's account and branch. The
// procedure page dims the payment type when every type is taken.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PaymentUpdateWindow : public EmptyArchiveProgram {
protected:
    /// Items of a supplier without a payment term, each one instalment of 10.00 due on its document's date.
    void write_items(int count) {
        driver.call([&] {
            for (int n = 1; n <= count; ++n) {
                DBPARecord item{};
                item.party = "F00001";
                item.year = "25";
                item.document_number = Text<10>(std::to_string(n));
                item.document_date = *day_from_calendar({2025, 3, 1 + n % 28});
                item.total = item.balance = {Amount::from_units(19363, 0), Amount::from_units(1000, 2)};
                item.payment_state = PaymentState::Normal;
                ASSERT_GT(db::append(item).value(), 0);
            }
        });
    }

    DialogDriver open_proposals() {
        driver.menu("DPAG"_cc);
        DialogDriver page(driver);
        // "Tutti" takes every payment type, so the type's pop-up goes dim.
        EXPECT_TRUE(page.is_enabled("TIPO"));
        page.choose("MODO", "Tutti");
        EXPECT_FALSE(page.is_enabled("TIPO"));
        page.choose("MODO", "Escludi il tipo");
        EXPECT_TRUE(page.is_enabled("TIPO"));
        page.choose("MODO", "Tutti");
        page.press("Aggiorna");
        return DialogDriver(driver);
    }
};

TEST_F(PaymentUpdateWindow, FiftyFiveProposalsMakeTwoPagesAndAChosenStateOutlivesAPageTurn) {
    write_items(55);
    DialogDriver window = open_proposals();
    FormDriver rows(driver, window);
    FormDriver totals(driver, window, "FM02");
    EXPECT_EQ(window.text("PAGS"), "1/2");
    EXPECT_FALSE(window.is_enabled("< Pagina precedente"));
    EXPECT_TRUE(window.is_enabled("Pagina successiva >"));
    // The last due day, the 28th, has documents 27 and 55, in the order of their numbers.
    EXPECT_EQ(rows.text("PAND", 54), "27");
    EXPECT_EQ(rows.text("PAND", 55), "55");
    EXPECT_EQ(totals.text("TOTA"), "550,00");

    rows.enter("PAST", "Sospeso", 55);
    driver.key("Tab");
    EXPECT_EQ(totals.text("TOTS"), "10,00");
    EXPECT_EQ(totals.text("TOTE"), "540,00");

    window.press("Pagina successiva >");
    EXPECT_EQ(window.text("PAGS"), "2/2");
    EXPECT_EQ(rows.text("PACC", 1), "");
    EXPECT_FALSE(window.is_enabled("Pagina successiva >"));
    window.press("< Pagina precedente");
    EXPECT_EQ(window.text("PAGS"), "1/2");
    EXPECT_EQ(rows.text("PAST", 55), "Sospeso");
    EXPECT_EQ(totals.text("TOTS"), "10,00");
}

TEST_F(PaymentUpdateWindow, AProposalEnteredShowsItsSuppliersAccountAndBranch) {
    driver.call([] {
        DBBARecord branch{};
        branch.code = "ISP01";
        branch.description = "Intesa Sanpaolo";
        branch.abi = "03069";
        branch.cab = "09606";
        ASSERT_GT(db::append(branch).value(), 0);
        DBCFRecord supplier{};
        supplier.code = "F00001";
        supplier.name = "Carta e Penne Spa";
        supplier.bank = "ISP01";
        supplier.bank_account = "000000012345";
        supplier.bank_check_letter = "X";
        ASSERT_GT(db::append(supplier).value(), 0);
    });
    write_items(2);
    DialogDriver window = open_proposals();
    FormDriver rows(driver, window);
    FormDriver totals(driver, window, "FM02");
    rows.click("PAST", 2);
    EXPECT_EQ(totals.text("BADE"), "Intesa Sanpaolo");
    EXPECT_EQ(totals.text("BAAB"), "03069");
    EXPECT_EQ(totals.text("BACA"), "09606");
    EXPECT_EQ(totals.text("CFCC"), "000000012345");
    EXPECT_EQ(totals.text("CFII"), "X");
}

} // namespace
