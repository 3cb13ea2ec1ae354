// The code tables' record windows in the real program, with the tables' own handler and forms: what the family
// procedure does there once the window has installed it.
#include "app/archives/archive_decl.h"
#include "app/archives/record_window.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/app_resources.h"
#include "framework/ui/members/members.h"
#include "records/tables/tbai.h"
#include "records/tables/tbve.h"
#include "tests/app/archives/table_records.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

class TableWindows : public EmptyArchiveProgram {};

TEST_F(TableWindows, ACarrierIsSavedThroughItsFormAndASecondWithItsCodeIsRefusedAtTheCode) {
    DialogDriver window = open_table("TBVE"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "01");
    page.enter("Descrizione", "Corriere Città");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert()) << "saved once, by the form's final check";
    EXPECT_EQ(db::count("TBVE"_cc).value(), 1);
    TBVERecord carrier;
    ASSERT_GT(db::required(db::find(carrier, CarrierKey::by_code, "01")).value(), 0);
    EXPECT_EQ(carrier.description.trimmed(), "Corriere Citt\xE0");

    // The fresh record that follows: the code is refused as soon as it is left.
    page.enter("Codice", "01");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Codice gi\xC3\xA0 presente nella tabella"));
    driver.answer("Correggi");

    // Another workstation takes the code after the check: the store refuses it, with one message.
    page.enter("Codice", "02");
    driver.key("Tab");
    EXPECT_FALSE(driver.alert());
    TBVERecord other;
    other.code = "02";
    ASSERT_OK(db::append(other));
    page.enter("Descrizione", "Posta");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Codice gi\xC3\xA0 presente"));
    driver.answer("Correggi");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(page.text("Descrizione"), "Posta");
    EXPECT_EQ(db::count("TBVE"_cc).value(), 2);
}

TEST_F(TableWindows, ANewVatRateTakesItsDefaultsAndAStoredOneKeepsItsCode) {
    DialogDriver window = open_table("TBAI"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Riferimento elenco IVA"), "Non somma ai fini elenchi Cli/For");
    EXPECT_EQ(page.text("Inversione contabile"), "No");
    EXPECT_FALSE(page.is_protected("Codice"));
    page.enter("Codice", "22");
    page.enter("Descrizione", "Ordinaria");
    window.press("Accetta");
    const RecordId id = db::required(db::find_id(VatCodeKey::by_code, Text<4>("22"))).value();
    ASSERT_GT(id, 0);
    TBAIRecord rate;
    ASSERT_OK(db::read(rate, id));
    EXPECT_EQ(rate.list_kind, VatListKind::NotListed);
    EXPECT_EQ(rate.needs_reverse_charge, YesNo::No);

    // Once stored, a rate is changed in everything but its code.
    show_table_record(driver, "TBAI"_cc, id);
    window.press("Modifica");
    EXPECT_TRUE(page.is_protected("Codice"));
    EXPECT_FALSE(page.is_protected("Descrizione"));
}

} // namespace
