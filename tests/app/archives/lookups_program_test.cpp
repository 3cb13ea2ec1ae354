// A code field's lookup and a record's notes in the real program: a discount class's group is chosen from the
// customer groups, and a carrier takes a note.
#include "app/archives/archive_windows.h"
#include "app/archives/field_services.h"
#include "app/archives/record_window.h"
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "app/shell/record_io.h"
#include "database/database.h"
#include "framework/runtime/app_resources.h"
#include "framework/ui/members/members.h"
#include "records/tables/tbrg.h"
#include "records/tables/tbve.h"
#include "resources/archives/lookups.h"
#include "tests/app/archives/table_records.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

/// For looking at: build/screenshots/NAME.png.
void shoot(Driver& driver, const DialogDriver& window, const std::string& name) {
    // The call does nothing when the directory is already there, so each picture can make it; in a
    // fresh build it has to come before the first screenshot is written.
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
}

// Starts the program on an archive made through the wizard and files three customer groups before
// the test's body runs. Two of their codes begin with G and one with D, so a search for "G" has to
// leave exactly one out.
class ProgramLookups : public testing::Test {
protected:
    ProgramLookups() {
        make_empty_archive_with_wizard(driver);
        driver.call([] {
            for (const auto& [code, description] : {std::pair{"GD", "Grande distribuzione"},
                                                    std::pair{"GR", "Grossisti"}, std::pair{"DT", "Dettaglianti"}}) {
                TBRGRecord group;
                group.code = code;
                group.description = description;
                ASSERT_OK(db::append(group));
            }
            (void)close_database();
            // Closing and opening again makes the program meet the new groups as it would in a
            // later session, instead of with whatever it held about the archive before they were
            // appended.
            open_database();
        });
    }

    /// A new class of a group, whose group field is open to typing.
    DialogDriver open_new_class() {
        // TIPO is set here, before the window is handed out, so that a test can go straight to
        // "Codice Gruppo".
        DialogDriver window = open_table_record_window(driver, "DBCS"_cc, RecordCommand::New);
        window.choose("TIPO", "per Gruppo");
        return window;
    }

    // As a member it is built before the constructor's body, which already needs it for the
    // wizard.
    Driver driver{moxal_main_proc};
};

// The descriptor of the groups is one object shared by their own list and by whatever looks them
// up. The test therefore brings it to a known state, goes through a whole lookup from another
// archive's window, and compares that state at the end.
TEST_F(ProgramLookups, ACodeFieldsLookupFiltersGivesTheChosenCodeAndLeavesTheArchivesListAsItWas) {
    ArchiveDesc& groups = *find_archive_desc("TBRG"_cc);
    // Reading the third entry moves the list off its starting state. With an untouched list, a
    // lookup that reset the descriptor could pass unnoticed.
    driver.call([&] { ASSERT_OK(read_list_record(groups, 3)); });
    const int own_key = groups.list.key_number;
    const int own_first = groups.list.read_ahead_first;
    const int own_count = groups.list.read_ahead_count;

    DialogDriver window = open_new_class();
    FormDriver page(driver, window);
    page.click("Codice Gruppo");
    // The request concerns the field that has the caret, so the click on "Codice Gruppo" has to
    // come first.
    driver.call([&] { (void)archive_field_event(page.view(), FieldRequest::CodeList); });
    DialogDriver lookup(driver);
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Raggruppamento Clienti-Fornitori");
    EXPECT_EQ(lookup.maximum("LIST"), 0); // nothing before a search

    FormDriver(driver, lookup).enter("STRN", "G");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 2); // GD and GR
    // No row is selected by the test: Accetta takes the first of the two rows found, GD before GR.
    lookup.press("Accetta");
    EXPECT_FALSE(driver.find_window("Elementi dell'Archivio"));
    EXPECT_EQ(page.text("Codice Gruppo"), "GD");

    EXPECT_EQ(groups.list.key_number, own_key);
    // The search for "G" made a selection; if it stayed in the shared descriptor, the groups' own
    // list would be narrowed by it.
    EXPECT_EQ(groups.list.selection, std::nullopt);
    EXPECT_EQ(groups.list.read_ahead_first, own_first);
    EXPECT_EQ(groups.list.read_ahead_count, own_count);
}

/// The program on an empty archive, with the tables' own handler.
class ProgramTables : public EmptyArchiveProgram {};

// The record is first saved without a note, so the note arrives through a change of an existing
// record and not through its insert.
TEST_F(ProgramTables, ACarriersNoteIsWrittenWithItsRecordAndShownWhenTheRecordIsOpenedAgain) {
    DialogDriver window = open_table("TBVE"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "01");
    // C3 A0 is à in UTF-8, the form in which the driver types texts and reads them back.
    page.enter("Descrizione", "Corriere Citt\xC3\xA0");
    window.press("Accetta");
    TBVERecord carrier;
    const RecordId id = static_cast<RecordId>(db::required(db::find(carrier, CarrierKey::by_code, "01")).value());
    ASSERT_GT(id, 0);

    show_table_record(driver, "TBVE"_cc, id);
    // Modifica has to precede NOTE here because the note is to be typed. Below, after the restart,
    // NOTE is pressed without it, merely to read.
    window.press("Modifica");
    window.press("NOTE");
    DialogDriver notes(driver);
    EXPECT_EQ(driver.title(notes.window()), "Note");
    EXPECT_EQ(notes.text("NAME"), "Vettori");
    EXPECT_EQ(notes.text("CODE"), "01");
    EXPECT_EQ(notes.text("DESC"), "Corriere Citt\xC3\xA0");
    EXPECT_FALSE(notes.is_enabled("Accetta"));
    notes.enter("DATA", "Ritiro solo al mattino");
    EXPECT_TRUE(notes.is_enabled("Accetta"));
    shoot(driver, notes, "notes-window");
    notes.press("Accetta");
    EXPECT_FALSE(driver.find_window("Note"));
    // The first Accetta handed the note to the record window; this second one saves the record,
    // and the note with it. Without it the reopened database would have no note to show.
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    // After a restart of the database, the record opens with its note.
    driver.call([] {
        (void)close_database();
        open_database();
    });
    show_table_record(driver, "TBVE"_cc, id);
    EXPECT_EQ(page.text("Descrizione"), "Corriere Citt\xC3\xA0");
    window.press("NOTE");
    DialogDriver again(driver);
    EXPECT_EQ(again.text("DATA"), "Ritiro solo al mattino");
    again.press("Annulla");
    EXPECT_FALSE(driver.find_window("Note"));
}

// Three windows meet here: the carriers' own list, sorted by description, a form that receives a
// code, and the lookup. The sort, filter and choice made in the lookup must not show in the first
// of them.
TEST_F(ProgramTables, ALookupsTitleClickAndSearchLeaveTheTablesOwnOpenListAsItWas) {
    driver.call([] {
        for (const auto& [code, description] :
             {std::pair{"01", "Corriere Citt\xE0"}, std::pair{"02", "Bartolini"}, std::pair{"03", "Posta"}}) {
            TBVERecord carrier;
            carrier.code = code;
            // Records hold their text in a single-byte character set, so à is the one byte E0
            // here, unlike the two bytes typed through the driver.
            carrier.description = description;
            ASSERT_OK(db::append(carrier));
        }
        (void)close_database();
        open_database();
    });
    ArchiveDesc& carriers = *find_archive_desc("TBVE"_cc);
    driver.menu({"Tabelle", "Vendite", "Vettori"});
    DialogDriver list(driver);
    list.choose("SORT", "Descrizione");
    const std::int64_t own_sort = list.value("SORT");
    const int own_key = carriers.list.key_number;
    const std::vector<std::string> own_first_row = list.row("INDX", 1);
    // SORT counts its entries from 1, with the code first and the description second. The own list
    // must stand on 2, because the title click below moves the lookup to 1 and a list already on 1
    // could not show the difference.
    ASSERT_EQ(own_sort, 2);
    shoot(driver, list, "carriers-list");

    // A form to receive the code: the archive lookup's search form, on the VAT rates.
    driver.call([] {
        // The search form takes its archives from this request as it opens, so the request is
        // filled in before the Open message is sent.
        archive_windows().search_list = {.archives = {"TBAI"_cc}, .count = 1, .mode = LookupMode::Browse};
        (void)SHMemberSend(members::lkar, MemberMessage::Open, OpenFlags::ByNumber, windows::lkar);
    });
    DialogDriver caller(driver);
    driver.call([&] {
        const FourCharCode archives[] = {"TBVE"_cc};
        (void)open_field_lookup(FormDriver(driver, caller).view(), archives, true);
    });
    DialogDriver lookup(driver);
    EXPECT_EQ(driver.title(lookup.window()), "Elementi della Tabella: Vettori");
    ASSERT_EQ(lookup.maximum("LIST"), 3);
    EXPECT_THAT(lookup.row("LIST", 1), testing::Contains(testing::HasSubstr("Bartolini")));
    shoot(driver, lookup, "table-lookup-carriers");

    const DialogItem& rows = lookup.item("LIST");
    // The point lies just inside the top left corner of the list, on the title of its first
    // column, the code.
    driver.click(lookup.window(), {rows.rect.left + 12, rows.rect.top + 8});
    EXPECT_EQ(lookup.value("SORT"), 1);
    EXPECT_THAT(lookup.row("LIST", 1), testing::Contains(testing::HasSubstr("Corriere")));
    EXPECT_EQ(list.value("SORT"), own_sort);
    EXPECT_EQ(carriers.list.key_number, own_key);

    // The click left the lookup sorted by code, while "Po" is the beginning of a description,
    // "Posta", whose code is 03.
    lookup.choose("SORT", "Descrizione");
    FormDriver(driver, lookup).enter("STRN", "Po");
    lookup.press("Trova");
    ASSERT_EQ(lookup.maximum("LIST"), 1);
    lookup.press("Accetta");
    EXPECT_EQ(FormDriver(driver, caller).text("STRN"), "03");

    EXPECT_EQ(carriers.list.selection, std::nullopt);
    EXPECT_EQ(list.value("SORT"), own_sort);
    EXPECT_EQ(list.row("INDX", 1), own_first_row);

    // "Aggiungi" opens the carriers' list and record windows on a new carrier.
    driver.close(list.window());
    ASSERT_FALSE(SHMemberTestFlags(carriers.list_window, MemberFlags::Open));
    driver.call([&] {
        const FourCharCode archives[] = {"TBVE"_cc};
        (void)open_field_lookup(FormDriver(driver, caller).view(), archives, true);
    });
    DialogDriver(driver).press("Aggiungi");
    driver.settle();
    EXPECT_TRUE(SHMemberTestFlags(carriers.list_window, MemberFlags::Open));
    ASSERT_TRUE(SHMemberTestFlags(carriers.record_window, MemberFlags::Open));
    // The button opens two windows, so the record's one is named through its member instead of
    // being taken as the latest.
    DialogDriver record(driver, SHMemberEntry(carriers.record_window)->window);
    EXPECT_EQ(FormDriver(driver, record).text("Codice"), "");
    // An empty code that can also be typed shows a new record, not just a form with nothing
    // loaded.
    EXPECT_FALSE(FormDriver(driver, record).is_protected("Codice"));
}

} // namespace
