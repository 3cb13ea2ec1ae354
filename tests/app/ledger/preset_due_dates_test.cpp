// The dialog of preset due dates as its opener uses it: the block shows with its totals, "Accetta" waits until the
// instalments add up, and the block comes back with undated amounts cleared; "Annulla" leaves it as it was.
#include "app/ledger/open_items/preset_due_dates.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "framework/ui/forms/form_view.h"
#include "records/rules/amounts.h"
#include "resources/ledger/open_items.h"
#include "resources/resources.h"
#include "tests/app/support/sub_dialog_test.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <cstring>

namespace {

// Drives the dialog of preset due dates over a block of instalments that the test shares with it.
// The fixture fills the block and starts the program; a test opens the dialog, types into its form
// and presses a button, then looks at the form, at the events its opener heard and at the block
// itself. The form works on its own values, so the block may change only on "Accetta". Amounts
// stand in the second half of each pair, the euro one, and the first half stays empty.
AmountPair euro(Amount amount) { return {{}, amount}; }

class PresetDueDatesDialog : public SubDialogTest {
protected:
    PresetDueDatesDialog() : SubDialogTest("DBPN"_cc) {
        driver.call([] {
            // The dictionary opened here is closed by the destructor, so the two must stay paired.
            must(open_data_dictionary());
            // As the program starts, a form's refusal reaches the user.
            FMInit(field_form_application, field_form_expression_hook);
        });
        // The block's amounts have only their euro half, so both fiscal years are set to euro.
        company.change([](SystemStatus& status) {
            status.current_year_currency = status.previous_year_currency = AccountCurrency::Euro;
        });
        // The total is 100 + 22 = 122. The first instalment covers 61 of it, and the 5 of the
        // second has no date, so the imbalance at the start is 61.
        block.taxable = euro(100_dec);
        block.vat = euro(22_dec);
        block.instalments[0] = {DayNumber(9000), euro(61_dec)};
        block.instalments[1] = {DayNumber(), euro(5_dec)};
    }
    ~PresetDueDatesDialog() override { close_data_dictionary(); }

    /// What the dialog's form holds.
    PresetDueDates shown(DialogDriver& dialog) {
        PresetDueDates values{};
        driver.call([&] {
            // The cast relies on the form's record beginning with the same layout as
            // PresetDueDates. If the form is not found, the values stay zero, and a test that
            // expects a zero imbalance could not tell the difference.
            if (const auto* form = WMGetFormRecord<PresetDueDatesForm>(dialog.dialog(), "FM01"_cc))
                values = *reinterpret_cast<const PresetDueDates*>(form);
        });
        return values;
    }

    DialogDriver open() {
        driver.call([&] { EXPECT_OK(open_preset_due_dates(given, owner)); });
        return DialogDriver(driver);
    }

    // Shared with the dialog when it opens. The block below refers to the same object, so it must
    // be declared after this pointer, and whatever the dialog hands back is seen through it.
    std::shared_ptr<PresetDueDates> given = std::make_shared<PresetDueDates>();
    PresetDueDates& block = *given;
    // The lambda is called on the spot, so the resources are registered before the program's main
    // procedure is made from the procedures it returns.
    Driver driver{dialog_main_proc([] {
        register_program_resources();
        return program_procedures();
    }())};
};

TEST_F(PresetDueDatesDialog, RefusesInstalmentsThatDoNotAddUp) {
    DialogDriver dialog = open();
    FormDriver form(driver, dialog);
    EXPECT_EQ(shown(dialog).total.second, 122_dec);
    EXPECT_EQ(shown(dialog).imbalance.second, 61_dec) << "an amount without its date does not count";
    // Its date makes it count.
    form.enter("SC02", "15/06/2026");
    // Leaving the field is what makes the form take the typed date: the 5 now counts, and 122 - 61
    // - 5 leaves 56.
    driver.key("Tab");
    EXPECT_EQ(shown(dialog).imbalance.second, 56_dec);
    dialog.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("Le scadenze non danno il totale"), std::string::npos);
    driver.answer("Correggi");
    // A refused "Accetta" sends the opener no event.
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(block.instalments[1].due.is_set()) << "the opener's block is untouched";
}

TEST_F(PresetDueDatesDialog, UndatedAmountsDoNotComeBack) {
    // Two dated instalments of 61 make the total of 122, so the undated 7 does not stop "Accetta".
    block.instalments[1] = {DayNumber(9030), euro(61_dec)};
    block.instalments[2] = {DayNumber(), euro(7_dec)};
    DialogDriver dialog = open();
    EXPECT_TRUE(shown(dialog).imbalance.second.is_zero()) << "an amount without its date does not count";
    dialog.press("Accetta");
    // Comparing the whole list also proves that the event came once and with no other.
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "SCAD"_cc}}));
    EXPECT_FALSE(is_amount_pair_nonzero(block.instalments[2].amount));
    EXPECT_EQ(block.instalments[1].amount.second, 61_dec);
}

TEST_F(PresetDueDatesDialog, AnnullaLeavesTheBlockAsItWas) {
    DialogDriver dialog = open();
    FormDriver form(driver, dialog);
    // The form must differ from the block before "Annulla"; otherwise an unchanged block would
    // prove nothing.
    form.enter("IM01", "122");
    driver.key("Tab");
    dialog.press("Annulla");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "SCAD"_cc}}));
    EXPECT_FALSE(has(owner.flags, ArchiveFlags::ChangedBySubDialog));
    EXPECT_EQ(block.instalments[0].amount.second, 61_dec);
    EXPECT_EQ(block.instalments[1].amount.second, 5_dec);
}

} // namespace
