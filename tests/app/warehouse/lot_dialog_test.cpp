// The lot dialog over a movement window's rows: what a typed identifier proposes, the checks of the lines against the
// company's lot settings and each lot's stock, and what "Accetta" and "Annulla" give back to the row.
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "framework/runtime/dates.h"
#include "resources/resources.h"
#include "tests/app/support/sub_dialog_test.h"
#include "tests/app/warehouse/lot_fixtures.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <string>

namespace {

// The arguments go day first and the year is fixed: day(15, 3) is 15 March 2026, the date of the
// movement in these tests.
DayNumber day(int d, int m) { return DTDayFromYMD(2026, m, d); }

// Opens the dialog on one shared context, which stands for a movement's row. A test first sets
// is_load, the company's lot settings and the stock, then calls open() and types as a user would.
// The outcome is read from the context, from the owner's flags and from heard, the list of the
// dialog's events.
class LotDialog : public SubDialogTest {
protected:
    LotDialog() : SubDialogTest("DBMV"_cc) {
        driver.call([] {
            must(open_data_dictionary());
            FMInit(field_form_application, field_form_expression_hook);
        });
        // Lots are managed for both directions, so is_load decides whether a test meets the rules
        // of loads or those of unloads.
        company.change([](SystemStatus& status) {
            status.lot_managed_in = LotMovementFlags::Load | LotMovementFlags::Unload;
            status.lot_mode = LotMode::Lots;
        });
        context->owner = held;
        context->article = Text<16>("ART1");
        context->description = Text<40>("Vite a testa piana");
        context->date = day(15, 3);
        context->row = 0;
    }
    ~LotDialog() override { close_data_dictionary(); }

    /// The edited row is the first of the movement window's rows.
    DialogDriver open(std::int64_t quantity, LotList lots = {}) {
        context->quantity = units(quantity);
        // The context takes its copy of the lots first: the next line moves them into the row, and
        // after that this list can no longer be relied on.
        context->lots = lots;
        rows.add_row("ART1", quantity, std::move(lots));
        movement_state(owner).lot_dialog = context;
        driver.call([&] { open_lot_dialog(context); });
        return DialogDriver(driver);
    }

    void unload_checks(LotCheckFlags checks) {
        context->is_load = false;
        company.change([&](SystemStatus& status) { status.lot_unload_checks = checks; });
    }

    // Gives an empty text when no alert is up, so a search for a message fails as an expectation
    // instead of reading an alert that is not there.
    std::string alert_text() {
        const auto alert = driver.alert();
        return alert ? alert->text : std::string();
    }

    std::shared_ptr<LotDialogContext> context = std::make_shared<LotDialogContext>();
    MovementRowsFixture rows{owner};
    // The function is called at once, before the driver is built: the resources are registered
    // first, then the program's procedures are returned. As the last member, the driver is
    // destroyed first, while rows and context still exist.
    Driver driver{dialog_main_proc([] {
        register_program_resources();
        return program_procedures();
    }())};
};

TEST_F(LotDialog, AnIdentifierProposesWhatIsLeftOrOneSerialNumber) {
    // Lots: the quantity still to assign; serial numbers: one unit each, and the barcode reader goes on to the next
    // line's identifier.
    context->is_load = true;
    {
        DialogDriver dialog = open(10);
        FormDriver lines(driver, dialog, "FM02");
        lines.enter("RMDE", "L1");
        driver.key("Tab");
        // The line is offered the whole 10 of the row; the rest is then zero, which the head shows
        // as blank and not as 0,00.
        EXPECT_EQ(lines.text("RMQT"), "10,00");
        EXPECT_EQ(lines.current(), "RMQT");
        FormDriver head(driver, dialog, "FM01");
        EXPECT_EQ(head.text("QTDA"), "") << "nothing left to assign";
        dialog.press("Annulla");
    }
    company.change([](SystemStatus& status) {
        status.lot_mode = LotMode::SerialNumbers;
        status.scanner = ScannerFlags::Enabled;
    });
    DialogDriver dialog = open(3);
    FormDriver lines(driver, dialog, "FM02");
    lines.enter("RMDE", "M-001");
    driver.key("Return");
    EXPECT_EQ(lines.text("RMQT"), "1,00");
    EXPECT_EQ(lines.current(), "RMDE");
    EXPECT_EQ(lines.current_row(), 2) << "the caret goes on five fields";
    // No field is chosen here: the text goes where the caret is, so the second number lands on its
    // line only if Return has moved there.
    driver.type("M-002");
    driver.key("Return");
    EXPECT_EQ(lines.text("RMQT", 2), "1,00");
    dialog.press("Accetta");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "LOMA"_cc},
                                         {ArchiveEvent::SubDialogConfirmed, "LOMA"_cc}}));
    ASSERT_EQ(context->lots.size(), 2U);
    // Two serial numbers of one unit each, out of 3, leave 1: a row that is not fully assigned can
    // still be accepted.
    EXPECT_EQ(context->unassigned, units(1));
    EXPECT_TRUE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));
}

// Each line's 3 would fit in the stock of 5, and together they are exactly the row's 6, so nothing
// but the sum by lot shows the lack.
TEST_F(LotDialog, TwoLinesOfOneLotAreSummedAgainstItsStock) {
    unload_checks(LotCheckFlags::Stock);
    put_lot("ART1", "L1", 5);
    DialogDriver dialog = open(6, {lot_entry("L1", 3), lot_entry("L1", 3)});
    dialog.press("Accetta");
    EXPECT_NE(alert_text().find("La giacenza del lotto L1 non basta"), std::string::npos) << alert_text();
    driver.answer("Correggi");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(context->lots.size(), 2U);
}

TEST_F(LotDialog, AStoredUnloadThatEmptiedItsLotOpensAndSavesAgain) {
    // The row's 6 are out of the lot's stock already: typing them again, or accepting, claims nothing more.
    unload_checks(LotCheckFlags::Stock | LotCheckFlags::Exists);
    const std::int32_t lot = put_lot("ART1", "L1", 0);
    // The stock of 0 and the 6 that the row has already taken leave 6 available: typing 6 passes
    // and 7 is refused.
    DialogDriver dialog = open(6, {lot_entry("L1", 6, 6, static_cast<std::uint32_t>(lot))});
    FormDriver lines(driver, dialog, "FM02");
    lines.enter("RMQT", "6");
    driver.key("Tab");
    EXPECT_FALSE(driver.alert()) << alert_text();
    lines.enter("RMQT", "7");
    driver.key("Tab");
    EXPECT_NE(alert_text().find("La giacenza del lotto non basta"), std::string::npos) << alert_text();
    driver.answer("Correggi");
    lines.enter("RMQT", "6");
    driver.key("Tab");
    dialog.press("Accetta");
    EXPECT_FALSE(driver.alert()) << alert_text();
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "LOMA"_cc}}));
    ASSERT_EQ(context->lots.size(), 1U);
    EXPECT_EQ(context->lots[0].stored, units(6));
}

TEST_F(LotDialog, MoreAssignedThanTheRowIsRefused) {
    context->is_load = true;
    DialogDriver dialog = open(5, {lot_entry("L1", 7)});
    dialog.press("Accetta");
    EXPECT_NE(alert_text().find("I lotti assegnati superano"), std::string::npos) << alert_text();
    driver.answer("Correggi");
    EXPECT_TRUE(heard.empty());
}

TEST_F(LotDialog, EveryLotOfALoadHasTheFieldsThatTheCompanyRequires) {
    context->is_load = true;
    company.change([](SystemStatus& status) { status.lot_required_fields = LotRequiredFlags::ExpiryDate; });
    LotList lots = {lot_entry("L1", 6), lot_entry("L2", 4)};
    // The first line alone gets its date, so a check that stopped at the first lot would let this
    // load pass.
    lots[0].expiry = day(1, 12);
    DialogDriver dialog = open(10, lots);
    dialog.press("Accetta");
    EXPECT_NE(alert_text().find("Manca la data di scadenza del lotto"), std::string::npos)
        << "the second line lacks it: " << alert_text();
    driver.answer("Correggi");
    EXPECT_TRUE(heard.empty());
}

TEST_F(LotDialog, TheDatesOfAStoredLotAreNotTypedOver) {
    context->is_load = true;
    const std::int32_t lot = put_lot("ART1", "L1", 8, day(1, 12));
    LotList lots = {lot_entry("L1", 2, 2, static_cast<std::uint32_t>(lot)), lot_entry("NEW", 1)};
    lots[0].expiry = day(1, 12);
    DialogDriver dialog = open(3, lots);
    FormDriver lines(driver, dialog, "FM02");
    // One key is enough: the alert comes on typing, before the caret leaves the field. The first
    // line is linked to a stored lot, whose dates are not the row's to change; the second line's
    // lot has no link yet and takes a date.
    lines.click("LODS");
    driver.type("1");
    EXPECT_NE(alert_text().find("le sue date si cambiano"), std::string::npos) << alert_text();
    driver.answer("Correggi");
    lines.enter("LODS", "01/06/2026", 2);
    driver.key("Tab");
    EXPECT_FALSE(driver.alert()) << alert_text();
    EXPECT_EQ(lines.text("LODS", 2), "01/06/2026");
}

TEST_F(LotDialog, LotsPastTheHundredLinesStayWithTheRowAndCount) {
    context->is_load = true;
    LotList lots;
    // Three lots more than the dialog has lines. Each holds 1, so a total of 103 shows that those
    // without a line are counted, and L103 at the end of the list shows that accepting keeps them
    // in order.
    for (int n = 1; n <= 103; ++n)
        lots.push_back(lot_entry("L" + std::to_string(n), 1));
    DialogDriver dialog = open(103, lots);
    EXPECT_NE(dialog.text("MORE").find("103"), std::string::npos);
    FormDriver head(driver, dialog, "FM01");
    EXPECT_EQ(head.text("QTTO"), "103,00");
    EXPECT_EQ(head.text("QTDA"), "") << "nothing left to assign";
    dialog.press("Accetta");
    ASSERT_EQ(context->lots.size(), 103U);
    EXPECT_EQ(context->lots.back().identifier, Text<30>("L103"));
    EXPECT_TRUE(context->unassigned.is_zero());
}

TEST_F(LotDialog, AnnullaLeavesTheRowsLotsAsTheyWere) {
    context->is_load = true;
    DialogDriver dialog = open(4, {lot_entry("L1", 4)});
    FormDriver lines(driver, dialog, "FM02");
    // A line without an identifier would be dropped by "Accetta"; after "Annulla" the context must
    // still have its lot.
    lines.enter("RMDE", "");
    driver.key("Tab");
    dialog.press("Annulla");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "LOMA"_cc}}));
    ASSERT_EQ(context->lots.size(), 1U);
    EXPECT_FALSE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));
    EXPECT_FALSE(context->open);
}

TEST_F(LotDialog, AQuantityOnALineWithoutALotIsNotAssigned) {
    // Such lines are not kept, nor is a link whose lot has gone: what they hold is still to assign, and the row is not
    // marked as complete.
    context->is_load = true;
    // The 6 of L1 count and the 2 without an identifier do not, so 4 of the row's 10 are left. The
    // 3 typed on the third line, which has no lot either, change neither figure.
    LotList lots = {lot_entry("L1", 6), lot_entry("", 2, 2)};
    DialogDriver dialog = open(10, lots);
    FormDriver head(driver, dialog, "FM01");
    EXPECT_EQ(head.text("QTTO"), "6,00");
    EXPECT_EQ(head.text("QTDA"), "4,00");
    FormDriver lines(driver, dialog, "FM02");
    lines.enter("RMQT", "3", 3);
    driver.key("Tab");
    EXPECT_EQ(head.text("QTTO"), "6,00");
    EXPECT_EQ(head.text("QTDA"), "4,00");
    dialog.press("Accetta");
    ASSERT_EQ(context->lots.size(), 1U);
    EXPECT_EQ(context->unassigned, units(4));
}

TEST_F(LotDialog, ANewIdentifierOverALineStartsItAfresh) {
    // The line held 6 of L1, an emptied lot: the 6 and its expiry are not another lot's, and come back with L1.
    unload_checks(LotCheckFlags::Stock);
    const std::int32_t first = put_lot("ART1", "L1", 0, day(1, 12));
    put_lot("ART1", "L2", 2);
    LotList lots = {lot_entry("L1", 6, 6, static_cast<std::uint32_t>(first))};
    lots[0].expiry = day(1, 12);
    DialogDriver dialog = open(6, lots);
    FormDriver lines(driver, dialog, "FM02");
    lines.enter("RMDE", "NEW");
    driver.key("Tab");
    EXPECT_EQ(lines.text("LODS"), "") << "the old lot's expiry";
    // The quantity proposed is the smaller of what is still to assign and what the lot has: 6 and
    // 2 give 2.
    lines.enter("RMDE", "L2");
    driver.key("Tab");
    EXPECT_EQ(lines.text("RMQT"), "2,00") << "no more than L2 has";
    // L1 has a stock of 0, but the 6 that the row had taken from it count as available again, so 6
    // is proposed and no alert comes.
    lines.enter("RMDE", "L1");
    driver.key("Tab");
    EXPECT_FALSE(driver.alert()) << alert_text();
    EXPECT_EQ(lines.text("RMQT"), "6,00") << "what the line held of L1 is L1's again";
    EXPECT_EQ(lines.text("LODS"), "01/12/2026");
}

TEST_F(LotDialog, TheLotsThatTheChecksRefuse) {
    // The movement is of 15 March, so an expiry of 1 March is already past.
    const std::int32_t expired = put_lot("ART1", "OLD", 5, day(1, 3));
    const std::int32_t undated = put_lot("ART1", "NODATE", 5);
    LotList dated = {lot_entry("OLD", 1, 0, static_cast<std::uint32_t>(expired))};
    dated[0].expiry = day(1, 3);
    const LotList no_dates = {lot_entry("NODATE", 1, 0, static_cast<std::uint32_t>(undated))};
    LotList dated_new = {lot_entry("NEW", 1)};
    dated_new[0].expiry = day(1, 12);
    const LotCheckFlags must_exist = LotCheckFlags::Exists | LotCheckFlags::ExpiryDate;
    // A case with a field types into the first line and expects the alert on leaving it; one
    // without presses "Accetta" on the lots it opened with. The same rule is thus met both ways:
    // OLD is refused when it is typed and when the row already has it.
    const struct {
        bool load;
        LotCheckFlags checks;
        LotRequiredFlags required;
        LotList lots;
        const char* field; ///< typed into the first line; none: "Accetta"
        const char* typed;
        const char* alert;
    } cases[] = {
        {false, LotCheckFlags::Exists, {}, {}, "RMDE", "NESSUNO", "Il codice scritto non esiste"},
        {false, must_exist, {}, {}, "RMDE", "OLD", "scaduto alla data del movimento"},
        {false, must_exist, {}, {}, "RMDE", "NODATE", "Manca la data di scadenza del lotto, che in scarico"},
        {false, LotCheckFlags::ExpiryDate, {}, {lot_entry("NEW", 1)}, "LODS", "01/03/2026", "scaduto alla data"},
        {false, LotCheckFlags::ExpiryDate, {}, dated_new, "LODS", "", "che in scarico"},
        {false, LotCheckFlags::ExpiryDate, {}, dated, nullptr, nullptr, "scaduto alla data"},
        {false, LotCheckFlags::ExpiryDate, {}, no_dates, nullptr, nullptr, "che in scarico"},
        {true, {}, LotRequiredFlags::Identifier, {}, nullptr, nullptr, "Manca l'identificativo del lotto"},
        {true, {}, LotRequiredFlags::ProductionDate, dated, nullptr, nullptr, "Manca la data di produzione"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        unload_checks(c.checks);
        // This has to come after unload_checks(), which sets is_load to false.
        context->is_load = c.load;
        company.change([&](SystemStatus& status) { status.lot_required_fields = c.required; });
        // The "Annulla" that ends the case before has left its event here, and the check for an
        // empty list would find it.
        heard.clear();
        DialogDriver dialog = open(1, c.lots);
        if (c.field) {
            FormDriver lines(driver, dialog, "FM02");
            lines.enter(c.field, c.typed);
            driver.key("Tab");
        } else {
            dialog.press("Accetta");
        }
        EXPECT_NE(alert_text().find(c.alert), std::string::npos) << alert_text();
        // When the expected alert is missing the case has failed already; answering just an alert
        // that is up lets the rest of the table run.
        if (driver.alert())
            driver.answer("Correggi");
        EXPECT_TRUE(heard.empty()) << "nothing accepted";
        dialog.press("Annulla");
    }
}

} // namespace
