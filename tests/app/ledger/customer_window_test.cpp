// The customers' window in the program: the IBAN typed for a customer makes the branch it names once and finds it
// again, a branch that cannot be stored leaves the customer's bank as it was, and a print band takes a customer's
// fields.
#include "app/archives/archive_windows.h"
#include "app/archives/notes_window.h"
#include "app/archives/record_window.h"
#include "app/ledger/accounts/account_reports.h"
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/customers/customers.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/members/members.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbcf.h"
#include "records/rules/codes.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test types into the real customer window and then checks two places: the form, for what the
// user sees, and the database, for what was kept. Code that touches the database, the session or
// the archive descriptors runs inside driver.call, and its results come out through captured
// variables.
class CustomerWindow : public EmptyArchiveProgram {
protected:
    // Nothing is stored here: the customer exists only in the form until the caller presses
    // "Accetta". The name is built from the code, so C00042 becomes "Cliente C00042", which later
    // tests compare.
    DialogDriver new_customer(std::string_view code) {
        DialogDriver window = open_table("DBCF"_cc, RecordCommand::New);
        FormDriver form(driver, window);
        form.enter("Codice", code);
        form.enter("Ragione Sociale", "Cliente " + std::string(code));
        return window;
    }

    /// "IBAN", then the dialog as the user fills and accepts it; the bank code it proposed.
    std::string press_iban(DialogDriver& window, std::string_view iban, std::string_view bank_code = {}) {
        window.press("IBAN");
        DialogDriver dialog(driver);
        FormDriver form(driver, dialog);
        // Read before anything is typed in the dialog, so this is the program's own proposal and
        // not an effect of the IBAN.
        const std::string proposed = form.text("BACD");
        form.enter("IBAN", iban);
        driver.key("Tab");
        // With no code given the proposed one stands; a caller passes one to collide with a branch
        // that exists.
        if (!bank_code.empty())
            form.enter("BACD", bank_code);
        form.enter("BADE", "Banca di prova");
        driver.key("Tab");
        dialog.press("Accetta");
        return proposed;
    }

    int branch_count() {
        int count = 0;
        driver.call([&] { count = db::count("DBBA"_cc).value(); });
        return count;
    }
};

TEST_F(CustomerWindow, TheBranchIsMadeOnceAndTheCustomerTakesTheIbansParts) {
    DialogDriver window = new_customer("C00042");
    // The proposal is the customer's code with B in place of C.
    EXPECT_EQ(press_iban(window, "IT60X0542811101000000123456"), "B00042");
    FormDriver form(driver, window);
    // The IBAN splits as IT, 60, X, 05428, 11101, 000000123456. Check digits, CIN and account
    // appear twice, in the CF fields and in the XX fields, and both sets must agree.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"CFCB", "B00042"}, {"CFIC", "60"}, {"CFII", "X"},     {"CFCC", "000000123456"}, {"XXIP", "IT"},
        {"XXIC", "60"},     {"XXII", "X"},  {"XXAB", "05428"}, {"XXCA", "11101"},        {"XXCC", "000000123456"}};
    for (const auto& [field, text] : shown)
        EXPECT_EQ(form.text(field), text) << field;
    DBBARecord branch;
    // The customer has not been accepted yet, so finding the branch now shows that the IBAN dialog
    // stores it by itself. A find result above zero means found. A failed ASSERT inside the lambda
    // leaves only the lambda, not the test.
    driver.call([&] { ASSERT_GT(db::required(db::find(branch, BankKey::by_code, Text<6>("B00042"))).value(), 0); });
    EXPECT_EQ(branch.abi.trimmed(), "05428");
    EXPECT_EQ(branch.cab.trimmed(), "11101");
    EXPECT_EQ(branch.iban_country.view(), "IT");
    EXPECT_EQ(branch.description.trimmed(), "Banca di prova");
    window.press("Accetta");

    // The same IBAN on another customer finds that branch.
    DialogDriver second = new_customer("C00043");
    press_iban(second, "IT60X0542811101000000123456");
    // The branch keeps the code made from the first customer, B00042, although this one is C00043;
    // the count below proves that no second branch was added.
    EXPECT_EQ(FormDriver(driver, second).text("CFCB"), "B00042");
    EXPECT_EQ(branch_count(), 1);
}

TEST_F(CustomerWindow, ABranchThatCannotBeStoredIsNotNamed) {
    DialogDriver window = new_customer("C00050");
    // No bank code is passed, so the branch takes the proposed B00050, the code that the second
    // customer then collides with.
    press_iban(window, "IT60X0542811101000000123456");
    window.press("Accetta");

    // Another branch under a code that is taken: the database refuses it, and the customer keeps no bank.
    DialogDriver second = new_customer("C00051");
    // These coordinates, 03069 and 09606, differ from the stored 05428 and 11101, so the existing
    // branch is no match and a new one has to be stored under the occupied code.
    press_iban(second, "IT02L0306909606100000012345", "B00050");
    ASSERT_TRUE(driver.alert().has_value());
    driver.answer("Correggi");
    FormDriver form(driver, second);
    // The parts split from the IBAN must be blank along with the bank code; otherwise the customer
    // would hold an account at a branch that was never stored.
    for (const char* field : {"CFCB", "CFIC", "CFII", "CFCC", "XXAB", "XXCA"})
        EXPECT_EQ(form.text(field), "") << field;
    EXPECT_EQ(branch_count(), 1);
}

TEST_F(CustomerWindow, TheCinFollowsTheAccountAndWrongCoordinatesAreAWarning) {
    DialogDriver window = new_customer("C00060");
    press_iban(window, "IT60X0542811101000000123456");
    FormDriver form(driver, window);
    // Another account gives its own CIN; a blank one none.
    form.enter("CFCC", "000000654321");
    // Leaving the account field is what makes the window work out the CIN again, so each change of
    // account here is followed by a Tab.
    driver.key("Tab");
    // The CIN is computed over bank, branch and account run together: 05428, 11101 and
    // 000000654321 give the 22 characters passed here.
    const char letter = compute_cin_letter("0542811101000000654321");
    EXPECT_EQ(form.text("CFII"), std::string(1, letter));
    EXPECT_EQ(form.text("XXCC"), "000000654321");
    form.enter("CFCC", "");
    driver.key("Tab");
    EXPECT_EQ(form.text("CFII"), "");

    // A CIN that does not match is a warning: "Correggi" keeps the customer to be corrected, "Prosegui" stores it.
    form.enter("CFCC", "000000123456");
    driver.key("Tab");
    // The account is 000000123456 again, whose CIN is X, so either letter chosen here is wrong and
    // acceptance must warn.
    form.enter("CFII", letter == 'A' ? "B" : "A");
    driver.key("Tab");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert().has_value());
    driver.answer("Correggi");
    DBCFRecord stored;
    // Zero or less means that no record was found: "Correggi" wrote nothing. The window stays open
    // with the wrong letter, so the next "Accetta" warns again.
    driver.call([&] { EXPECT_LE(db::required(db::find(stored, PartyKey::by_code, Text<6>("C00060"))).value(), 0); });
    window.press("Accetta");
    ASSERT_TRUE(driver.alert().has_value());
    driver.answer("Prosegui");
    driver.call([&] { ASSERT_GT(db::required(db::find(stored, PartyKey::by_code, Text<6>("C00060"))).value(), 0); });
    EXPECT_EQ(stored.bank_account.trimmed(), "000000123456");
}

TEST_F(CustomerWindow, WithoutACodeTheDialogDoesNotOpen) {
    DialogDriver window = open_table("DBCF"_cc, RecordCommand::New);
    // The code is just the letter C with no number after it, which is not enough to open the IBAN
    // dialog.
    FormDriver(driver, window).enter("Codice", "C");
    window.press("IBAN");
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_NE(driver.alert()->text.find("codice cliente-fornitore"), std::string::npos) << driver.alert()->text;
    driver.answer("Continua");
    // A fresh DialogDriver takes the dialog now in front; it must still be the customer window.
    EXPECT_EQ(DialogDriver(driver).window(), window.window()) << "no dialog opened over the customer";
    EXPECT_EQ(branch_count(), 0);
}

TEST_F(CustomerWindow, TheNotesWindowIsHeadedByTheCodeAndTheNameTyped) {
    DialogDriver window = new_customer("C00042");
    // Leaves the name field, so that the name is taken from the keyboard before the notes window
    // reads it.
    driver.key("Tab");
    // The customer has not been accepted, so the heading can only come from what the form holds,
    // not from a stored record.
    driver.call([&] { (void)open_notes_window(*find_archive_desc("DBCF"_cc)); });
    DialogDriver notes(driver);
    EXPECT_EQ(notes.text("CODE"), "C00042");
    EXPECT_EQ(notes.text("DESC"), "Cliente C00042");
}

TEST_F(CustomerWindow, BothWarningsAreAskedAndEachCanStopTheSave) {
    DialogDriver window = new_customer("C00065");
    press_iban(window, "IT60X0542811101000000123456");
    FormDriver form(driver, window);
    // The first of the two faults: the IBAN gave X, so A does not match the account.
    form.enter("CFII", "A");
    driver.key("Tab");
    // A destination's locality without its name.
    form.enter("CFLD", "Milano");
    driver.key("Tab");
    const auto stored = [&] {
        bool found = false;
        driver.call([&] { found = db::exists(PartyKey::by_code, Text<6>("C00065")).value(); });
        return found;
    };
    // No alert gives an empty text, so the checks below can compare texts without first testing
    // for an alert.
    const auto next_alert = [&] {
        const std::optional<AlertState> alert = driver.alert();
        return alert ? alert->text : std::string();
    };

    // "Correggi" on either stops the save; the second is asked only after "Prosegui" on the first.
    for (const char* last : {"Correggi", "Prosegui"}) {
        // The first pass ends with "Correggi" on the second warning, the next with "Prosegui" on
        // both. The window stays open between them with the same faults, so the warnings must come
        // back in the same order.
        window.press("Accetta");
        const std::string first = next_alert();
        driver.answer("Correggi");
        EXPECT_FALSE(driver.alert().has_value()) << "asked again: " << driver.alert()->text;
        // On the second pass this also proves that "Correggi" on the second warning stored nothing
        // in the first pass.
        EXPECT_FALSE(stored());
        window.press("Accetta");
        EXPECT_EQ(next_alert(), first);
        driver.answer("Prosegui");
        const std::string second = next_alert();
        EXPECT_FALSE(second.empty());
        EXPECT_NE(second, first);
        driver.answer(last);
    }
    EXPECT_TRUE(stored());
}

TEST_F(CustomerWindow, ACopyTakesItsOwnCodeAndTheCreditLimitButNoFigures) {
    DialogDriver window = new_customer("C00090");
    FormDriver form(driver, window);
    form.enter("CFFI", "1000");
    driver.key("Tab");
    window.press("Accetta");
    RecordId id = 0;
    driver.call([&] {
        id = db::required(db::find_id(PartyKey::by_code, Text<6>("C00090"))).value();
        ASSERT_GT(id, 0);
        // The figures are written straight to the database, past the window, so the record must be
        // shown again before the form has them.
        EXPECT_OK(db::modify<DBCFRecord>(id, [](DBCFRecord& party) {
            party.totals[0].latest.debit = Amount(500_dec);
            party.totals[0].latest.balance = Amount(500_dec);
            party.open_items_balance.second = Amount(300_dec);
        }));
        run_record_command(*find_archive_desc("DBCF"_cc), RecordCommand::ShowRecord, id);
    });
    EXPECT_EQ(form.text("CFD0"), "500,00");

    driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
    EXPECT_EQ(get_record_state("DBCF"_cc), 2);
    EXPECT_FALSE(form.is_protected("CFCD")) << "a copy needs a code of its own";
    // The form is blank at once, before the copy is stored; the records read below check the
    // stored side.
    EXPECT_EQ(form.text("CFD0"), "");
    form.enter("CFCD", "C00091");
    driver.key("Tab");
    window.press("Accetta");

    // Both records are read, because clearing the copy's figures must not clear those of the
    // customer it came from.
    DBCFRecord copy, first;
    driver.call([&] {
        ASSERT_GT(db::required(db::find(copy, PartyKey::by_code, Text<6>("C00091"))).value(), 0);
        ASSERT_OK(db::read(first, id));
    });
    // Only the code was retyped, so the name still carries the old one.
    EXPECT_EQ(copy.name.trimmed(), "Cliente C00090");
    EXPECT_EQ(copy.credit_limit.second, Amount(1000_dec));
    EXPECT_EQ(copy.totals[0].latest.debit, Amount());
    EXPECT_EQ(copy.open_items_balance.second, Amount());
    EXPECT_EQ(first.totals[0].latest.debit, Amount(500_dec));
    EXPECT_EQ(first.open_items_balance.second, Amount(300_dec));
}

TEST_F(CustomerWindow, EachYearShowsAndStoresItsOwnFiguresAndOpeningBalance) {
    DialogDriver window = new_customer("C00095");
    window.press("Accetta");
    RecordId id = 0;
    driver.call([&] {
        id = db::required(db::find_id(PartyKey::by_code, Text<6>("C00095"))).value();
        ASSERT_GT(id, 0);
        EXPECT_OK(db::modify<DBCFRecord>(id, [](DBCFRecord& party) {
            // Index 0 is the current year and 1 the previous. The balances follow from the
            // figures: 300 less 100 leaves 200, and 50 less 20 leaves 30.
            party.totals[0].latest = {300_dec, 100_dec, {}, 200_dec};
            party.totals[1].latest = {50_dec, 20_dec, {}, 30_dec};
            party.openings[0].opening = 7_dec;
            party.openings[1].opening = 5_dec;
        }));
        SessionArea& area = session();
        // Flags are added with OR so that those already set in the session remain.
        area.common.upgrades = area.common.upgrades.get() | DataUpgrades::TwoYearsAllowed;
        area.status.flags = area.status.flags.get() | StatusFlags::TwoYearsOpen;
        area.status.adds_previous_balance = 1;
    });
    // The current year shows 200 + 30 = 230 and the previous year its own 30 alone. The cases
    // share one record and depend on their order: the second expects 6 as the other year's
    // opening, the value typed in the first, not the initial 7.
    const struct {
        FiscalYear year;
        const char *debit, *caption, *previous, *balance, *opening, *typed;
        Amount stored_opening, other_opening;
    } cases[] = {
        // The current year adds the previous one's balance to the balance it shows, never to the one it stores.
        {FiscalYear::Current, "300,00", "Saldo Es.Prec.", "30,00", "230,00", "7,00", "6", 6_dec, 5_dec},
        {FiscalYear::Previous, "50,00", "", "", "30,00", "5,00", "4", 4_dec, 6_dec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year == FiscalYear::Current ? "current year" : "previous year");
        driver.call([&] {
            // The year is set before the record is shown, since showing it is what fills the form
            // with that year's figures.
            session().fiscal_year = c.year;
            run_record_command(*find_archive_desc("DBCF"_cc), RecordCommand::ShowRecord, id);
        });
        FormDriver form(driver, window);
        EXPECT_EQ(form.text("CFD0"), c.debit);
        EXPECT_EQ(form.text("CFYD"), c.caption);
        EXPECT_EQ(form.text("CFEP"), c.previous);
        EXPECT_EQ(form.text("CFS0"), c.balance);
        EXPECT_EQ(form.text("CFSA"), c.opening);
        window.press("Modifica");
        // The opening balance is protected even in "Modifica"; this key opens it for typing.
        driver.key("Ctrl+Up");
        form.enter("CFSA", c.typed);
        driver.key("Tab");
        window.press("Accetta");
        ASSERT_FALSE(driver.alert()) << driver.alert()->text;
        DBCFRecord stored;
        driver.call([&] { ASSERT_OK(db::read(stored, id)); });
        const std::size_t year = c.year == FiscalYear::Current ? 0 : 1;
        EXPECT_EQ(stored.openings[year].opening, c.stored_opening);
        EXPECT_EQ(stored.openings[1 - year].opening, c.other_opening) << "the other year's";
        // Still 200, not the 230 shown: saving must not write the sum back, or each save would add
        // the previous year again.
        EXPECT_EQ(stored.totals[0].latest.balance, Amount(200_dec));
        EXPECT_EQ(stored.totals[1].latest.debit, Amount(50_dec));
    }
}

TEST_F(CustomerWindow, CtrlUpOpensTheFiguresOfTheCustomerShownOnly) {
    DialogDriver window = new_customer("C00096");
    window.press("Accetta");
    RecordId id = 0;
    driver.call([&] { id = db::required(db::find_id(PartyKey::by_code, Text<6>("C00096"))).value(); });
    ASSERT_GT(id, 0);
    FormDriver form(driver, window);
    const char* figures[] = {"CFD0", "CFA0", "CFT0", "CFSA"};
    // The second round shows that "Annulla" and a new showing close the figures that Ctrl+Up had
    // opened.
    for (int shown = 1; shown <= 2; ++shown) {
        driver.call([&] { run_record_command(*find_archive_desc("DBCF"_cc), RecordCommand::ShowRecord, id); });
        window.press("Modifica");
        for (const char* field : figures)
            EXPECT_TRUE(form.is_protected(field)) << field << ", showing " << shown;
        driver.key("Ctrl+Up");
        for (const char* field : figures)
            EXPECT_FALSE(form.is_protected(field)) << field << ", showing " << shown;
        window.press("Annulla");
    }
    driver.call([&] { run_record_command(*find_archive_desc("DBCF"_cc), RecordCommand::ShowRecord, id); });
    window.press("Modifica");
    // The figures are opened once more and the window goes straight to a new customer, with no
    // stored record shown between, so New itself must leave them protected.
    driver.key("Ctrl+Up");
    window.press("Annulla");
    driver.call([&] { run_record_command(*find_archive_desc("DBCF"_cc), RecordCommand::New); });
    for (const char* field : figures)
        EXPECT_TRUE(form.is_protected(field)) << field << " of a new customer";
}

TEST_F(CustomerWindow, APrintBandTakesTheCustomersFieldsByCode) {
    DialogDriver window = new_customer("C00070");
    window.press("Accetta");
    // The fields lie end to end: 6 bytes from 0, 40 from 6 and 4 from 46, which make the 50 bytes
    // of the band.
    static const FormField band_fields[] = {
        FormField{"CFCD"_cc, FieldType::Text, 6, 0, 1},
        FormField{"CFDE"_cc, FieldType::Text, 40, 6, 1},
        FormField{"ZZZZ"_cc, FieldType::Text, 4, 46, 1},
    };
    // Dashes mark the bytes that nobody has written.
    std::string band(50, '-');
    const auto fill = [&](std::string_view code) {
        driver.call([&] {
            prn_fill_dbcf_fields(code,
                                 RecordDescriptor(FieldTable(band_fields),
                                                  ByteSpan(reinterpret_cast<std::uint8_t*>(band.data()), band.size())));
        });
    };
    // A code that no customer has leaves the whole band as it was.
    fill("C99999");
    EXPECT_EQ(band, std::string(50, '-'));
    fill("C00070");
    EXPECT_EQ(band.substr(0, 6), "C00070");
    // Position 0 means that the field begins with the name; what pads the rest of its 40 bytes is
    // left open.
    EXPECT_EQ(band.substr(6, 40).find("Cliente C00070"), 0u);
    // ZZZZ is not a field of the customer, so its four bytes keep their dashes.
    EXPECT_EQ(band.substr(46), "----");
}

TEST_F(CustomerWindow, APrintButtonLightsOnceItsPrintIsInstalled) {
    DialogDriver window = new_customer("C00080");
    window.press("Accetta");
    ArchiveDesc* archive = nullptr;
    RecordId id = 0;
    driver.call([&] {
        archive = find_archive_desc("DBCF"_cc);
        id = db::required(db::find_id(PartyKey::by_code, Text<6>("C00080"))).value();
    });
    ASSERT_NE(archive, nullptr);
    ASSERT_GT(id, 0);
    // The buttons are checked only after the record is shown again, as that is when they follow
    // the prints installed.
    const auto show_stored = [&] { driver.call([&] { run_record_command(*archive, RecordCommand::ShowRecord, id); }); };

    // The warehouse installs the movement card: taken away, the button is dimmed; so is the orders' situation.
    driver.call([] {
        // An empty function takes the print away.
        set_movement_card_print({});
        set_order_situation_print({});
    });
    show_stored();
    EXPECT_FALSE(window.is_enabled("Scheda"));
    std::vector<std::string> printed;
    driver.call([&] {
        set_movement_card_print([&](std::string_view code) {
            printed.emplace_back(code);
            return ErrorCode(ok);
        });
    });
    show_stored();
    EXPECT_TRUE(window.is_enabled("Scheda"));
    // Installing one print must not light the button of the other.
    EXPECT_FALSE(window.is_enabled("Situazione Ordini"));
    window.press("Scheda");
    // One press calls the print once, with the code of the customer shown.
    EXPECT_EQ(printed, std::vector<std::string>{"C00080"});
    // The installed function refers to the local list above, so it must be removed before the test
    // returns.
    driver.call([] { set_movement_card_print({}); });
}

} // namespace
