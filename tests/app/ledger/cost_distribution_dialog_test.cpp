// The distribution dialog as the journal uses it: percentages and values follow each other with the remainder on the
// share that completes the side, a rule typed in the head fills the rows, and the list goes back only on "Accetta".
#include "app/ledger/cost_centres/distribution.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "database/database.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcr.h"
#include "records/tables/tbmm.h"
#include "resources/resources.h"
#include "tests/app/support/sub_dialog_test.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <string>

namespace {

// Plays a user at the dialog: tests type into the head form FM01 and the row form FM02, press Tab,
// read the derived fields back as text, and close with a button. The fixture prepares three
// centres and one CostDistribution that it shares with the dialog, so what a test puts in the list
// before open() is what the dialog loads, and what it finds there after the button is what was
// handed back. The base fixture's owner flags and heard events tell whether the owner was told of
// a confirmation or a cancellation.
DayNumber day(int d, int m) { return DTDayFromYMD(2026, m, d); }

// The entry is initialised first, so the fields not given here hold what init_allocation_entry
// sets and a test overrides just those it is about.
AllocationEntry entry_of(std::string_view centre, Percent share, Amount amount) {
    AllocationEntry entry;
    init_allocation_entry(entry);
    entry.cost_centre = Text<16>(centre);
    entry.share = share;
    entry.amount = amount;
    return entry;
}

class CostDistributionDialog : public SubDialogTest {
protected:
    CostDistributionDialog() : SubDialogTest("DBPN"_cc) {
        driver.call([] {
            must(open_data_dictionary());
            FMInit(field_form_application, field_form_expression_hook);
        });
        // These codes are the ones that the rows and rules below use, and "Centro " plus the code
        // is the text expected back in CRDE and in an accepted entry's description.
        for (const char* code : {"PROD", "VEND", "AMM"}) {
            TBCRRecord centre{};
            centre.code = Text<16>(code);
            centre.description = Text<40>(std::string("Centro ") + code);
            must(db::append(centre));
        }
        // The head form shows the account and the kind, and the document date comes back as the
        // start date of rows filled by a rule.
        distribution->account = Text<10>("6010001");
        distribution->description = Text<40>("Materie prime");
        distribution->kind = AllocationKind::Costs;
        distribution->document_date = day(15, 3);
    }
    // A destructor's body runs before the members are destroyed, so the dictionary is closed while
    // driver still exists.
    ~CostDistributionDialog() override { close_data_dictionary(); }

    // The amount is set before the dialog opens, on the same distribution each time: a second
    // open() in one test starts from the list that the first left.
    DialogDriver open(Amount amount) {
        distribution->amount = amount;
        driver.call([&] { EXPECT_OK(open_cost_centre_dialog(owner, distribution)); });
        return DialogDriver(driver);
    }

    /// Types a centre and then its percentage or its value into a row.
    void type_row(FormDriver& rows, int row, std::string_view centre, std::string_view field, std::string_view value) {
        rows.enter("CRCD", centre, row);
        driver.key("Tab");
        rows.enter(field, value, row);
        driver.key("Tab");
    }

    struct Share {
        std::string_view centre;
        Percent share;
    };
    // The shares are stored in the order given, and tests rely on it: one expects the rule's first
    // centre, another its third in row 3. Nothing here checks that they make 100%.
    void store_rule(std::string_view code, std::initializer_list<Share> shares) {
        db::Request<DBDRRecord> rule;
        rule.record.code = Text<10>(code);
        for (const Share& share : shares) {
            DBRHRow row{};
            row.cost_centre = Text<16>(share.centre);
            row.share = share.share;
            rule.rows.push_back(row);
        }
        must(rule.insert());
    }

    // With no alert the text is empty, so callers can search it or add it to a failure message
    // without testing first.
    std::string alert_text() {
        const auto alert = driver.alert();
        return alert ? alert->text : std::string();
    }

    // The fixture keeps its own reference, so the list can still be read after the dialog has
    // closed.
    std::shared_ptr<CostDistribution> distribution = std::make_shared<CostDistribution>();
    // The lambda runs at once, so the program's resources are registered before its procedures are
    // handed over and before the driver is constructed.
    Driver driver{dialog_main_proc([] {
        register_program_resources();
        return program_procedures();
    }())};
};

TEST_F(CostDistributionDialog, TheShareThatCompletesTheSideTakesTheRemainder) {
    {
        // 100.01 in two halves: the second half's value gives up the cent that the first took.
        DialogDriver dialog = open(100.01_dec);
        FormDriver head(driver, dialog, "FM01");
        FormDriver rows(driver, dialog, "FM02");
        EXPECT_EQ(head.text("PCCD"), "6010001");
        EXPECT_EQ(head.text("TIPO"), "Costi");
        EXPECT_EQ(head.text("DAPN"), "100,01");
        // Half of 100.01 is 50.005, which rounds up to 50.01.
        type_row(rows, 1, "PROD", "CRPE", "50");
        EXPECT_EQ(rows.text("CRVA", 1), "50,01");
        EXPECT_EQ(rows.text("CRDE", 1), "Centro PROD");
        // 50 + 50 completes the side, so the value is what remains, 100.01 - 50.01 = 50.00, and
        // not a second 50.01.
        type_row(rows, 2, "VEND", "CRPE", "50");
        EXPECT_EQ(rows.text("CRVA", 2), "50,00");
        // Nothing left to assign shows as an empty field, not as "0,00".
        EXPECT_EQ(head.text("VDAS"), "");
        EXPECT_EQ(head.text("PDAS"), "");
        dialog.press("Annulla");
    }
    {
        // Three thirds of 100.00 leave a cent and a hundredth of a percent, which 33.34 takes.
        DialogDriver dialog = open(100_dec);
        FormDriver head(driver, dialog, "FM01");
        FormDriver rows(driver, dialog, "FM02");
        type_row(rows, 1, "PROD", "CRPE", "33,33");
        type_row(rows, 2, "VEND", "CRPE", "33,33");
        type_row(rows, 3, "AMM", "CRPE", "33,33");
        EXPECT_EQ(head.text("PDAS"), "0,01");
        EXPECT_EQ(head.text("VDAS"), "0,01");
        // Typing over row 3 replaces its share: 33.33 + 33.33 + 33.34 makes 100, and both
        // remainders go blank.
        rows.enter("CRPE", "33,34", 3);
        driver.key("Tab");
        EXPECT_EQ(rows.text("CRVA", 3), "33,34");
        EXPECT_EQ(head.text("PDAS"), "");
        EXPECT_EQ(head.text("VDAS"), "");
        dialog.press("Annulla");
    }
    // A value gives its percentage cut, not rounded; the last value that makes the amount takes what is left.
    DialogDriver dialog = open(300_dec);
    FormDriver rows(driver, dialog, "FM02");
    // 200 of 300 is 66.666...%, cut to 66.66 where rounding would give 66.67.
    type_row(rows, 1, "PROD", "CRVA", "200");
    EXPECT_EQ(rows.text("CRPE", 1), "66,66");
    // Alone, 100 of 300 would give 33.33, but 200 + 100 reaches the amount, so the share is 100 -
    // 66.66 = 33.34.
    type_row(rows, 2, "VEND", "CRVA", "100");
    EXPECT_EQ(rows.text("CRPE", 2), "33,34");
    dialog.press("Accetta");
    ASSERT_EQ(distribution->list.size(), 2U);
    EXPECT_EQ(distribution->list[1].share, 33.34_dec);
    EXPECT_TRUE(distribution->unassigned.is_zero());
    // A row typed by hand is out of budget and repeatable "No", as first proposed and as accepted.
    const AllocationEntry& typed = distribution->list[0];
    for (const Int16 flag : {typed.out_of_budget, typed.repeatable, typed.proposed_out_of_budget,
                             typed.accepted_out_of_budget, typed.proposed_repeatable, typed.accepted_repeatable})
        EXPECT_EQ(flag.get(), 1);
}

// A percentage of a zero amount would need a division by zero; the field is expected to stay
// empty, with no alert raised.
TEST_F(CostDistributionDialog, ANothingToDivideGivesNoPercentage) {
    DialogDriver dialog = open(0_dec);
    FormDriver rows(driver, dialog, "FM02");
    type_row(rows, 1, "PROD", "CRVA", "10");
    EXPECT_EQ(rows.text("CRPE", 1), "");
    EXPECT_FALSE(driver.alert()) << alert_text();
}

TEST_F(CostDistributionDialog, CodesMissingFromTheirArchivesAreRefused) {
    for (const char* field : {"CRCD", "CRSK"}) {
        DialogDriver dialog = open(10_dec);
        FormDriver rows(driver, dialog, "FM02");
        rows.enter(field, "NONE");
        driver.key("Tab");
        EXPECT_NE(alert_text().find("Il codice scritto non esiste"), std::string::npos) << field << alert_text();
        // The alert has to be answered before the dialog can be used again, and the cursor is
        // expected back in the field that was refused.
        driver.answer("Correggi");
        EXPECT_EQ(rows.current(), field);
        dialog.press("Annulla");
    }
}

TEST_F(CostDistributionDialog, ByCardAnAccountProposesTheFirstCentreOfItsRule) {
    // The rule's code differs from the account's, so the link can come just from the card's
    // cost_centre_split below. VEND is stored first and is therefore the centre to expect.
    store_rule("R1", {{"VEND", 70_dec}, {"PROD", 30_dec}});
    DBSKRecord card{};
    card.code = Text<10>("6010001");
    card.level = AccountLevel::SubAccount;
    card.cost_centre_split = Text<10>("R1");
    must(db::append(card));
    for (const CostCentreMode mode : {CostCentreMode::CostsAndRevenues, CostCentreMode::Custom}) {
        // The mode is changed before the dialog opens. The same account is then typed under both
        // modes, and the centre is proposed under Custom alone.
        company.change([&](SystemStatus& status) { status.cost_centre_mode = mode; });
        DialogDriver dialog = open(10_dec);
        FormDriver rows(driver, dialog, "FM02");
        rows.enter("CRSK", "6010001");
        driver.key("Tab");
        EXPECT_EQ(rows.text("CRCD"), mode == CostCentreMode::Custom ? "VEND" : "");
        dialog.press("Annulla");
    }
}

TEST_F(CostDistributionDialog, ARuleFillsTheRowsAndAnnullaLeavesTheSideAsItWas) {
    store_rule("TERZI", {{"PROD", 33.33_dec}, {"VEND", 33.33_dec}, {"AMM", 33.34_dec}});
    // An existing entry, unlike anything in the rule, shows whether the list was touched by the
    // rows filled on screen.
    distribution->list = {entry_of("VEND", 100_dec, 100_dec)};
    {
        DialogDriver dialog = open(100_dec);
        FormDriver head(driver, dialog, "FM01");
        FormDriver rows(driver, dialog, "FM02");
        head.enter("STRU", "TERZI");
        driver.key("Tab");
        EXPECT_EQ(rows.text("CRCD", 3), "AMM");
        EXPECT_EQ(rows.text("CRVA", 3), "33,34");
        EXPECT_EQ(rows.text("RBDI", 1), "15/03/2026");
        dialog.press("Annulla");
    }
    // The whole vector is compared, so a confirmation sent besides the cancellation would fail
    // too.
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "CORI"_cc}}));
    ASSERT_EQ(distribution->list.size(), 1U);
    EXPECT_EQ(distribution->list[0].cost_centre, "VEND");
    EXPECT_FALSE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));

    // Accepted, the rule's shares are the side's.
    DialogDriver dialog = open(100_dec);
    FormDriver head(driver, dialog, "FM01");
    head.enter("STRU", "TERZI");
    driver.key("Tab");
    dialog.press("Accetta");
    // The list still held the VEND entry when this dialog opened; three entries and not four show
    // that the rule's rows replace what was there.
    ASSERT_EQ(distribution->list.size(), 3U);
    EXPECT_EQ(distribution->list[2].amount, 33.34_dec);
    EXPECT_EQ(distribution->list[0].description, "Centro PROD");
    EXPECT_EQ(distribution->list[0].accepted_start, day(15, 3));
    EXPECT_TRUE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));
    // Just the last event is compared, because heard still holds the first dialog's cancellation.
    EXPECT_EQ(heard.back(), (Heard{ArchiveEvent::SubDialogConfirmed, "CORI"_cc}));
}

TEST_F(CostDistributionDialog, CancellaTuttoThenAccettaHandsBackAnEmptyList) {
    distribution->list = {entry_of("PROD", 60_dec, 60_dec), entry_of("VEND", 40_dec, 40_dec)};
    DialogDriver dialog = open(100_dec);
    FormDriver head(driver, dialog, "FM01");
    EXPECT_EQ(head.text("TOTV"), "100,00");
    dialog.press("Cancella tutto");
    EXPECT_EQ(head.text("VDAS"), "100,00");
    dialog.press("Accetta");
    EXPECT_TRUE(distribution->list.empty());
    // An undivided side can be accepted: with no entries left, the full 100 is reported as
    // unassigned.
    EXPECT_EQ(distribution->unassigned, 100_dec);
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "CORI"_cc}}));
}

TEST_F(CostDistributionDialog, AStoredListKeepsWhatItWasLoadedWith) {
    // Shares rounded on the way, over an amount that the values give whole: the greatest share makes 100%.
    distribution->list = {entry_of("PROD", 33.33_dec, 33.33_dec), entry_of("VEND", 33.33_dec, 33.33_dec),
                          entry_of("AMM", 33.33_dec, 33.34_dec)};
    // The two dates differ so that they can be told apart after "Accetta": the proposed start
    // stays 1 January, while the accepted start becomes the period's, 1 February.
    distribution->list[1].proposed_start = day(1, 1);
    distribution->list[1].period_start = day(1, 2);
    distribution->list[2].account = Text<10>("6020002");
    TBMMRecord job{};
    job.code = Text<8>("BENE1");
    job.description = Text<60>("Capannone");
    must(db::append(job));
    // The job is put on the first entry alone; it shows in the head, and accepting gives it to the
    // second entry as well.
    distribution->list[0].job = job.code;
    // Past the rows that the dialog shows, the side's entries stay and count.
    for (int n = 0; n < 100; ++n)
        distribution->list.push_back(entry_of("PROD", 0_dec, 0_dec));
    // The value sits on the very last entry, so the total reaches 101 only if entries beyond the
    // visible rows are counted: 33.33 + 33.33 + 33.34 + 1.
    distribution->list.back().amount = 1_dec;
    DialogDriver dialog = open(101_dec);
    FormDriver head(driver, dialog, "FM01");
    FormDriver rows(driver, dialog, "FM02");
    EXPECT_EQ(head.text("TOTV"), "101,00");
    EXPECT_EQ(head.text("RBMM"), "BENE1") << "the side's job stays unless another is typed";
    // The stored shares add up to 99.99 and are all equal, so the missing 0.01 goes to row 1.
    EXPECT_EQ(rows.text("CRPE", 1), "33,34") << "the shares make 100% on the first of the greatest";
    EXPECT_EQ(rows.text("CRSK", 3), "6020002");
    dialog.press("Accetta");
    ASSERT_EQ(distribution->list.size(), 103U);
    EXPECT_EQ(distribution->list.back().amount, 1_dec);
    const AllocationEntry& second = distribution->list[1];
    EXPECT_EQ(second.proposed_start, day(1, 1));
    EXPECT_EQ(second.accepted_start, day(1, 2));
    EXPECT_EQ(second.job, "BENE1");
}

} // namespace
