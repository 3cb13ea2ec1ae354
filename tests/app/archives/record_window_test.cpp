// The record window of an archive, driven through the real program on an empty company, with handlers of the tests'
// own: a table of carriers, and discount classes whose rows are shown in pages.
#include "app/archives/field_services.h"
#include "app/archives/layout_windows.h"
#include "app/archives/record_templates.h"
#include "app/archives/record_window.h"
#include "app/archives/row_pages.h"
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/shell/window_positions.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "records/tables/tbve.h"
#include "records/warehouse/dbcs.h"
#include "tests/app/archives/resources/resources.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Numbers of the forms among the tests' own resources, which the fixture registers before a
// descriptor can name them.
constexpr int carrier_form = 30001, discount_class_form = 30002, discount_rows_form = 30003;
// The width of a discount in bytes. The handler copies this many between a row's discount and the
// page store, so it has to match the field in DBRLRow.
constexpr int discount_width = 12;

// Starts the program on an archive made by the wizard. A test then declares an archive with a
// handler of its own and drives that archive's record window, or works with a table as the program
// declares it.
class RecordWindow : public testing::Test {
protected:
    RecordWindow() {
        make_empty_archive_with_wizard(driver);
        driver.call([] { register_record_tests_resources(); });
    }

    /// A member for the archive's record window, the handler, and a login that gives it its descriptor.
    ArchiveDesc& declare(FourCharCode code, ArchiveHandler handler) {
        // The order of the steps matters. The member is added first, because the handler answers
        // Describe with its number. The registry is renewed before the handler is registered, or
        // the handler would go with the old one. Opening the database comes last, since it builds
        // the descriptors and sends Describe.
        driver.call([&] {
            // The member's procedure passes its messages on to run_record_command, so commands
            // sent to the window by its number end in the same place as those given with the
            // descriptor.
            member = SHMemberAdd(main_member, code, {}, MemberClass::Window, MemberFlags::None,
                                 [](int number, MemberMessage message, Arg a, Arg b) {
                                     return run_record_command(number, message, a, b);
                                 })
                         .value();
            // Only the test's own handler: the program's tables have theirs.
            renew_program_registry();
            register_archive_handler(code, std::move(handler));
            (void)close_database();
            open_database();
        });
        // The reference is good until the descriptors are built again. A test that calls
        // declare_groups afterwards has to look its archive up anew.
        return *find_archive_desc(code);
    }

    /// The customer groups as a plain table, for the code fields that look them up.
    void declare_groups() {
        // To be called after declare, which renews the registry and would drop this handler. The
        // handler names no record window, as the groups are looked up here and not edited.
        driver.call([] {
            register_archive_handler("TBRG"_cc, [](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
                if (event == ArchiveEvent::Describe)
                    archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
                return ErrorCode(ok);
            });
            (void)close_database();
            open_database();
        });
    }

    /// Opens the record window with one of the standard layouts and carries out a command in it.
    DialogDriver open(ArchiveDesc& archive, int layout, RecordCommand command, RecordId id = 0) {
        // The window is described by a record filled in here instead of by a stored resource, so
        // any standard layout can be used with any archive. The command runs after the opening,
        // because it needs a window to show the record in.
        driver.call([&] {
            WindowCreateData record;
            record.code = archive.code;
            record.layout = layout;
            record.procedure = "archive_window_proc";
            record.title = "Scheda";
            record.flags = NewWindowFlags::Visible | NewWindowFlags::SystemMenu | NewWindowFlags::Resizable |
                           NewWindowFlags::SizeBoxes;
            (void)SHMemberSend(archive.record_window, MemberMessage::Open, OpenFlags::FromRecord, record);
            run_record_command(archive, command, id);
        });
        return DialogDriver(driver, SHMemberEntry(archive.record_window)->window);
    }

    // Reads the stored note by the code of its record. A record without a note is no error and
    // gives an empty string.
    std::string notes_of(FourCharCode archive, std::string_view code) {
        GrowBuffer notes(0);
        EXPECT_OK(
            QRMRead_Notes2(archive, ByteView(reinterpret_cast<const std::uint8_t*>(code.data()), code.size()), notes));
        const ByteView bytes = std::as_const(notes).bytes();
        return std::string(bytes.begin(), bytes.end());
    }

    Driver driver{moxal_main_proc};
    // Stays 0 until declare adds the member. The handlers hold a reference to it and read it
    // during Describe.
    int member = 0;
};

ArchiveHandler carriers_handler(const int& member) {
    // The number is captured by reference because the handler is made as an argument of declare,
    // before the member exists; a copy taken at that moment would keep 0.
    return [&member](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
        if (event == ArchiveEvent::Describe) {
            archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
            archive.record_window = member;
            // One form for the first page; a 0 stands for a page that is not there.
            archive.page_forms = {carrier_form, 0, 0, 0};
        }
        return ErrorCode(ok);
    };
}

RecordId add_carrier(std::string_view code, std::string_view description) {
    // Appends straight to the database, without a window or its checks, as another workstation
    // would.
    TBVERecord carrier;
    carrier.code = code;
    carrier.description = description;
    return db::append(carrier).value();
}

TBVERecord carrier(RecordId id) {
    TBVERecord record;
    // Reads the record from the database each time, so a test sees what was stored and not what a
    // window holds.
    EXPECT_OK(db::read(record, id));
    return record;
}

// Two saves in one window: the first is stored together with its note, and the second is refused
// for its code and must leave both the form and the table as they are.
TEST_F(RecordWindow, ANewRecordIsSavedWithItsNotesAndASecondWithTheSameCodeKeepsWhatWasTyped) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "01");
    page.enter("Descrizione", "Corriere Città");
    driver.call([&] {
        // Does by hand what the notes window does on Accetta: it sets the text and marks it as
        // changed. Without the mark the save would not know of a new note.
        carriers.window.notes = {'f', 'r', 'a', 'g', 'i', 'l', 'e'};
        carriers.flags = carriers.flags | ArchiveFlags::NotesChanged;
    });
    window.press("Accetta");

    const RecordId id = db::required(db::find_id(CarrierKey::by_code, "01")).value();
    ASSERT_GT(id, 0);
    // The à typed in UTF-8 is stored as the one byte E0. The field has a fixed width, so the
    // blanks after the text are cut off before comparing.
    EXPECT_EQ(carrier(id).description.trimmed(), "Corriere Citt\xE0");
    // The head of the record says that there is a note, apart from the note itself, so the two are
    // checked one after the other.
    EXPECT_TRUE(has(carrier(id).head.flags.get(), HeadFlags::HasNotes));
    EXPECT_EQ(notes_of("TBVE"_cc, "01"), "fragile");
    // A fresh record follows the insert.
    EXPECT_EQ(carriers.window.edit_state, EditState::New);
    EXPECT_EQ(carriers.window.record_id, 0);
    EXPECT_FALSE(has(carriers.flags, ArchiveFlags::NotesChanged));

    page.enter("Codice", "01");
    page.enter("Descrizione", "Altro corriere");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Codice gi"));
    // Correggi goes back to the form. The state is still New, so the typed record can be saved
    // under another code.
    driver.answer("Correggi");
    EXPECT_EQ(page.text("Descrizione"), "Altro corriere");
    EXPECT_EQ(carriers.window.edit_state, EditState::New);
    EXPECT_EQ(db::count("TBVE"_cc).value(), 1);
}

/// What a handler keeps for its record window, counted as it is made and destroyed.
struct KeptByWindow {
    // Goes up in the constructor and down in the destructor. Copying is deleted, since a copy
    // would be destroyed without having been counted.
    static inline int alive = 0;
    int typed = 0;
    KeptByWindow() { ++alive; }
    KeptByWindow(const KeptByWindow&) = delete;
    ~KeptByWindow() { --alive; }
};

// Follows one value through the life of its window: made at the first request, found again at the
// second, let go when the window closes, and replaced by a fresh one in the next window.
TEST_F(RecordWindow, WhatTheHandlerKeepsGoesWithTheWindowAndNothingOfItReachesTheNext) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::New);
    std::shared_ptr<KeptByWindow> dialogs_share;
    driver.call([&] {
        // The first call makes the value and the second finds the same one, so the 7 is still
        // there.
        window_state<KeptByWindow>(carriers).typed = 7;
        EXPECT_EQ(window_state<KeptByWindow>(carriers).typed, 7) << "one value of each type";
        // A shared pointer, as a dialog that may outlast the window would hold.
        dialogs_share = carriers.window.states.share<KeptByWindow>();
    });
    EXPECT_EQ(KeptByWindow::alive, 1);

    // Closing drops the window's own share, so find gives nothing. The value itself lives on
    // through dialogs_share and ends with the reset below.
    driver.close(window.window());
    driver.call([&] { EXPECT_EQ(carriers.window.states.find<KeptByWindow>(), nullptr); });
    EXPECT_EQ(dialogs_share->typed, 7) << "a dialog that shares it keeps it until it ends";
    dialogs_share.reset();
    EXPECT_EQ(KeptByWindow::alive, 0);

    // A procedure that runs after the window has closed makes a value that the next window does not see.
    driver.call([&] { window_state<KeptByWindow>(carriers).typed = 9; });
    DialogDriver again = open(carriers, standard_record_layout, RecordCommand::New);
    driver.call([&] { EXPECT_EQ(window_state<KeptByWindow>(carriers).typed, 0); });
    // One is left, the value of the new window, which shows that the one holding 9 was destroyed
    // and not merely hidden.
    EXPECT_EQ(KeptByWindow::alive, 1);
}

// Uses the carriers as the program declares them, with their own handler and layout, so declare is
// not called.
TEST_F(RecordWindow, AProgramTableOpensInItsDeclaredWindowAndOpensAgainWhereItWasLeft) {
    ArchiveDesc* carriers = nullptr;
    driver.call([&] { carriers = find_archive_desc("TBVE"_cc); });
    ASSERT_TRUE(carriers);
    const auto open_declared = [&] {
        driver.call([&] {
            // An answer of -1 means that the window is open. The command needs it, so the check
            // comes first.
            ASSERT_EQ(open_layout_window(carriers->record_window, carriers->record_layout_id), -1);
            run_record_command(*carriers, RecordCommand::New);
        });
        return DialogDriver(driver, SHMemberEntry(carriers->record_window)->window);
    };
    DialogDriver window = open_declared();
    // The title names the books that the window works on.
    EXPECT_THAT(driver.title(window.window()), testing::StartsWith("Vettori - "));
    FormDriver page(driver, window);
    page.enter("Codice", "01");
    page.enter("Descrizione", "Corriere Città");
    page.enter("Località", "Forlì");
    window.press("Accetta");
    const RecordId id = db::required(db::find_id(CarrierKey::by_code, "01")).value();
    ASSERT_GT(id, 0);
    // The ì typed in UTF-8 is stored as the single byte EC.
    EXPECT_EQ(carrier(id).town.trimmed(), "Forl\xEC");

    // The window is resized before its place is kept, so the second opening has to repeat a size
    // that differs from the one it is given by default.
    driver.resize(window.window(), 1000, 480);
    Rect left;
    // Measured in the parent's coordinates, so that the comparison covers the position as well as
    // the size.
    driver.call([&] { left = WMGetClientRectInParent(window.window()); });
    driver.close(window.window());
    DialogDriver again = open_declared();
    driver.call([&] { EXPECT_EQ(WMGetClientRectInParent(again.window()), left); });
}

// A note is stored under its record's code after the record itself has been saved. When the save
// fails, the note must stay in the window with its mark, to go with the next attempt.
TEST_F(RecordWindow, NotesOfAFailedSaveAreNotStoredAndStayToBeSaved) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    add_carrier("01", "Primo");
    const RecordId second = add_carrier("02", "Secondo");
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowRecord, second);
    FormDriver page(driver, window);
    window.press("Modifica");
    // The code of the other carrier makes the save fail.
    page.enter("Codice", "01");
    driver.call([&] {
        carriers.window.notes = {'n', 'o'};
        carriers.flags = carriers.flags | ArchiveFlags::NotesChanged;
    });
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    driver.answer("Correggi");
    // Nothing was written under the old code, although the note was already marked when Accetta
    // was pressed.
    EXPECT_EQ(notes_of("TBVE"_cc, "02"), "");
    EXPECT_TRUE(has(carriers.flags, ArchiveFlags::NotesChanged));
    // The record stays locked for the correction, with what was typed.
    EXPECT_EQ(carriers.window.edit_state, EditState::Editing);
    EXPECT_EQ(page.text("Codice"), "01");

    // A free code lets the same window save: the record keeps its id, takes the code 03, and the
    // waiting note is found under that code.
    page.enter("Codice", "03");
    window.press("Accetta");
    EXPECT_EQ(carrier(second).code, "03");
    EXPECT_EQ(notes_of("TBVE"_cc, "03"), "no");
    // After a change the window goes back to showing the record, while after an insert it would go
    // on with a new one.
    EXPECT_EQ(carriers.window.edit_state, EditState::ReadOnly);
}

// A list row is a place in an order that others can change. The window has to remember the id of
// the record it shows, and lock, save and show again by that id.
TEST_F(RecordWindow, TheRecordChangedIsTheOneThatWasShownWhenTheListMovedUnderIt) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    const RecordId milan = add_carrier("M1", "Milano");
    driver.call([&] { ASSERT_OK(count_archive_records(carriers)); });
    // No list window is open, so the count and the place that it would set are set by hand.
    // ShowListRow then takes the record at place 1.
    carriers.list.list_count = carriers.list.record_count;
    carriers.list.list_position = 1;
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowListRow);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Codice"), "M1");
    // Another workstation files a record ahead of it.
    const RecordId ancona = add_carrier("A1", "Ancona");

    // By code, A1 now stands before M1, so place 1 belongs to Ancona. Going by the place, Modifica
    // would lock and change the wrong record.
    window.press("Modifica");
    EXPECT_EQ(page.text("Codice"), "M1");
    page.enter("Descrizione", "Milano Nord");
    window.press("Accetta");
    EXPECT_EQ(carrier(milan).description.trimmed(), "Milano Nord");
    EXPECT_EQ(carrier(ancona).description.trimmed(), "Ancona");
    // After the save the window shows the record saved, not the one now at its place in the list.
    EXPECT_EQ(carriers.window.record_id, milan);
    EXPECT_EQ(page.text("Codice"), "M1");
}

// Modifica reads the record again before it lets the user type, which is how a deletion made in
// the meantime comes to light.
TEST_F(RecordWindow, ARecordDeletedElsewhereIsToldAndNothingIsLockedOrWritten) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    const RecordId id = add_carrier("01", "Corriere");
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowRecord, id);
    // Another workstation deletes it while it is shown here.
    ASSERT_OK(db::remove<TBVERecord>(id));
    window.press("Modifica");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("cancellata da un'altra postazione"));
    driver.answer("Correggi");
    EXPECT_EQ(carriers.window.edit_state, EditState::ReadOnly);
    EXPECT_EQ(db::count("TBVE"_cc).value(), 0);
    driver.call([&] {
        int holder = 0;
        // Taking the lock and giving it back by hand both succeed, which shows that the refused
        // Modifica left none behind.
        EXPECT_OK(QRMLockEx("TBVE"_cc, id, holder));
        EXPECT_OK(QRMUnlock("TBVE"_cc, id));
    });
}

// Going past the end of the list is a way to add a record, so it asks for the same right as the
// button does and stays on the last record when that right is missing.
TEST_F(RecordWindow, NextOnTheLastRecordOpensANewOneAndAsksForTheRightToAdd) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    add_carrier("01", "Primo");
    add_carrier("02", "Secondo");
    driver.call([&] { ASSERT_OK(count_archive_records(carriers)); });
    carriers.list.list_count = carriers.list.record_count;
    carriers.list.list_position = 1;
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowListRow);
    FormDriver page(driver, window);
    window.press(">>");
    EXPECT_EQ(page.text("Codice"), "02");
    // A template can fill a new record but not one that is being shown; the button comes on at the
    // end of this test.
    EXPECT_FALSE(window.is_enabled("Modello"));
    window.press("<<");
    EXPECT_EQ(page.text("Codice"), "01");
    window.press(">>");

    driver.call([] {
        TBPURecord& user = session().user;
        // The two arrays go together by place: the mask at 0 holds the rights on the archive named
        // at 0.
        user.right_codes[0] = "TBVE"_cc;
        // With the mask 2 adding is refused, and with 3, set further down, it is allowed. The two
        // differ in the lowest bit, so adding depends on that one.
        user.right_masks[0] = UserRights(2);
    });
    window.press(">>");
    ASSERT_TRUE(driver.alert());
    driver.answer("Correggi");
    EXPECT_EQ(page.text("Codice"), "02");

    driver.call([] { session().user.right_masks[0] = UserRights(3); });
    window.press(">>");
    EXPECT_EQ(carriers.window.edit_state, EditState::New);
    // With two records in the list, the new one stands at the place after the last, 3.
    EXPECT_EQ(carriers.list.list_position, 3);
    EXPECT_EQ(page.text("Codice"), "");
    EXPECT_TRUE(window.is_enabled("Modello"));
}

// The copy takes the fields of the record but neither its note nor the sign in its head that it
// has one.
TEST_F(RecordWindow, ADuplicateIsANewRecordWithoutTheNotes) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    const RecordId first = add_carrier("01", "Corriere");
    driver.call([&] {
        GrowBuffer notes(0);
        ASSERT_OK(BFAppend(notes, "urgente", 7));
        // The note is stored for the first record before the window opens, so that the window
        // loads it along with the record.
        ASSERT_OK(QRMWrite_Notes("TBVE"_cc, first, {}, first, 0, notes));
    });
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowRecord, first);
    FormDriver page(driver, window);
    // The command goes straight to the window's dialog procedure, without a menu or a button.
    driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
    EXPECT_EQ(get_record_state("TBVE"_cc), 2);
    EXPECT_EQ(page.text("Descrizione"), "Corriere");
    page.enter("Codice", "02");
    window.press("Accetta");

    const RecordId copy = db::required(db::find_id(CarrierKey::by_code, "02")).value();
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, first);
    EXPECT_EQ(carrier(copy).description.trimmed(), "Corriere");
    // With the flag copied along, the new record would announce a note that is not stored under
    // its code.
    EXPECT_FALSE(has(carrier(copy).head.flags.get(), HeadFlags::HasNotes));
    EXPECT_EQ(notes_of("TBVE"_cc, "02"), "");
    EXPECT_EQ(notes_of("TBVE"_cc, "01"), "urgente");
}

// An archive whose records are not added by hand: "Nuovo" is off, and the duplicate, asked for
// directly, is refused with a message.
TEST_F(RecordWindow, ADepositTitleIsNeitherDuplicatedNorAdded) {
    ArchiveDesc& titles = declare("TBDE"_cc, [this](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
        if (event == ArchiveEvent::Describe) {
            archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
            archive.record_window = member;
        }
        return ErrorCode(ok);
    });
    driver.call([&] { ASSERT_OK(count_archive_records(titles)); });
    // As no list window is open, the list's count and place are set by hand before its first row
    // is asked for.
    titles.list.list_count = titles.list.record_count;
    titles.list.list_position = 1;
    DialogDriver window = open(titles, standard_record_layout, RecordCommand::ShowListRow);
    EXPECT_FALSE(window.is_enabled("Nuovo"));
    driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non si pu"));
    driver.answer("Correggi");
    // The state that is 2 while a duplicate is being entered stays 0 here, so the refused command
    // did not begin one.
    EXPECT_EQ(get_record_state("TBDE"_cc), 0);
}

// Goes through the ways to change, add, duplicate or use a template with a mask that allows
// looking but none of these, and checks at the end that the window did not move.
TEST_F(RecordWindow, AUserWhoMayOnlyLookIsRefusedEveryChange) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    const RecordId id = add_carrier("01", "Corriere");
    driver.call([] {
        TBPURecord& user = session().user;
        user.right_codes[0] = "TBVE"_cc;
        user.right_masks[0] = UserRights(2);
    });
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowRecord, id);
    // Carries out one action and expects the message about the missing permission. The message is
    // answered here, so that the next action meets the window and not an open alert.
    const auto refused = [&](const std::function<void()>& action) {
        action();
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, HasSubstr("non ha il permesso"));
        driver.answer("Correggi");
    };
    refused([&] { window.press("Modifica"); });
    refused([&] { window.press("Nuovo"); });
    refused([&] { driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); }); });
    refused([&] {
        // The message is handed to the window's procedure directly, so the refusal has to come
        // from the procedure itself and does not depend on a button being off.
        driver.call([&] {
            (void)archive_window_proc(
                {window.window(), window.dialog(), nullptr, "TMPL"_cc, WTextChanged, Arg(0), Arg(1)});
        });
    });
    refused([&] { driver.call([&] { run_record_command(carriers, RecordCommand::NewFromTemplate); }); });
    // Still the same record, shown and not edited, and out of template mode: none of the refused
    // actions got halfway.
    EXPECT_EQ(carriers.window.edit_state, EditState::ReadOnly);
    EXPECT_EQ(carriers.window.record_id, id);
    EXPECT_FALSE(carriers.window.template_mode);
}

// The settings have to be in place before the window opens, since the form is prepared with them.
TEST_F(RecordWindow, TheUsersFieldSettingsProtectOrHideTheirFields) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    driver.call([&] {
        UserSetting setting;
        setting.code = "TBVE"_cc;
        // One setting names the archive in its code, the form in its flags, as the number made of
        // the four letters, and the field in its sub code. The value 2 protects the field and 3
        // hides it.
        setting.flags = static_cast<std::uint32_t>("FM01"_cc);
        setting.sub_code = "VENO"_cc;
        setting.value = field_setting_value(2);
        UserSetting hidden = setting;
        hidden.sub_code = "VEDE"_cc;
        hidden.value = field_setting_value(3);
        session().user_settings = {setting, hidden};
        // The settings of all archives stand in one list. The descriptor says which stretch is its
        // own: here two, starting at 0.
        carriers.user_setting_first = 0;
        carriers.user_setting_count = 2;
    });
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_TRUE(page.is_protected("Note"));
    // "Nascosto": the description is neither shown nor reached by the keys.
    std::vector<std::string> shown;
    // Collects the labels of the fields that the form reads out. A hidden one is missing from
    // them, while a protected one would still be there.
    driver.call([&] {
        for (const SlotReading& slot : page.view().read())
            shown.push_back(slot.label);
    });
    EXPECT_THAT(shown, Contains("Codice"));
    EXPECT_THAT(shown, Not(Contains("Descrizione")));
}

// Closes the same window twice, with both answers. After the first the change and the lock stay;
// after the second both are gone and the record is as it was.
TEST_F(RecordWindow, ClosingWithChangesAsksAndCancellingKeepsThemAndTheLock) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    const RecordId id = add_carrier("01", "Corriere");
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    window.press("Modifica");
    page.enter("Descrizione", "Cambiato");
    driver.close(window.window());
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Abbandonarle"));
    // Annulla calls off the closing and not the change, so the editing goes on.
    driver.answer("Annulla");
    EXPECT_EQ(page.text("Descrizione"), "Cambiato");
    EXPECT_EQ(carriers.window.edit_state, EditState::Editing);

    driver.close(window.window());
    driver.answer("Continua");
    EXPECT_EQ(SHMemberDialog(carriers.record_window), nullptr);
    EXPECT_EQ(carriers.window.edit_state, EditState::None);
    // The lock went with the window.
    driver.call([&] {
        int holder = 0;
        EXPECT_OK(QRMLockEx("TBVE"_cc, id, holder));
        EXPECT_OK(QRMUnlock("TBVE"_cc, id));
    });
    // The text given up never reached the database.
    EXPECT_EQ(carrier(id).description.trimmed(), "Corriere");
}

// In template mode Accetta stores what was typed as a template and closes the window, instead of
// filing a record: the carriers are still none.
TEST_F(RecordWindow, ATemplateStoredInTemplateModeFillsTheNextNewRecord) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::NewFromTemplate);
    EXPECT_THAT(driver.title(window.window()), HasSubstr("Modello di Vettori"));
    FormDriver(driver, window).enter("Note", "Consegna al mattino");
    window.press("Accetta");
    EXPECT_EQ(SHMemberDialog(carriers.record_window), nullptr);
    EXPECT_EQ(db::count("TBVE"_cc).value(), 0);

    DialogDriver again = open(carriers, standard_record_layout, RecordCommand::New);
    FormDriver page(driver, again);
    // A new record starts empty even when a template exists; the template comes in with the
    // button.
    EXPECT_EQ(page.text("Note"), "");
    again.press("Modello");
    EXPECT_EQ(page.text("Note"), "Consegna al mattino");
    // Filling in the template does not save anything. The record is still a new one, with the code
    // to be typed.
    EXPECT_EQ(carriers.window.edit_state, EditState::New);
}

TEST_F(RecordWindow, ATemplateKeepsTheFieldStillBeingTypedAndIsNotCheckedAsARecord) {
    // The program's carriers, whose form checks a whole record when its last field is left.
    ArchiveDesc* carriers = nullptr;
    driver.call([&] {
        carriers = find_archive_desc("TBVE"_cc);
        ASSERT_TRUE(carriers);
        ASSERT_EQ(open_layout_window(carriers->record_window, carriers->record_layout_id), -1);
        run_record_command(*carriers, RecordCommand::NewFromTemplate);
    });
    DialogDriver window(driver, SHMemberEntry(carriers->record_window)->window);
    FormDriver page(driver, window);
    // The text is typed without leaving the field, so Accetta meets it while it still has the
    // caret. The template has to take that text over and must not run the form's check, which
    // would miss the empty code.
    page.click("Note");
    driver.type("Solo al mattino");
    window.press("Accetta");
    // The code was left empty, and no message follows.
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(SHMemberDialog(carriers->record_window), nullptr);

    driver.call([&] {
        ASSERT_EQ(open_layout_window(carriers->record_window, carriers->record_layout_id), -1);
        run_record_command(*carriers, RecordCommand::New);
    });
    DialogDriver again(driver, SHMemberEntry(carriers->record_window)->window);
    again.press("Modello");
    EXPECT_EQ(FormDriver(driver, again).text("Note"), "Solo al mattino");
    EXPECT_EQ(db::count("TBVE"_cc).value(), 0);
}

TEST_F(RecordWindow, ATemplateOfAnotherLayoutGivesOnlyTheFieldsThatTheFormStillHas) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    // Each field gives its name, type, width and offset in the data. The first is 8 wide at 0 and
    // the second 60 wide at 8, which makes 68 bytes in all. The carriers' form has no field with
    // the first name.
    const FormField fields[] = {{"XXXX"_cc, FieldType::Text, 8, 0}, {"VENO"_cc, FieldType::Text, 60, 8}};
    // "perduto " fills the 8 bytes of the first field exactly, so the second text begins at 8. The
    // rest is padded with blanks to 68, as the fields have fixed widths.
    std::string data = "perduto " + std::string("Solo al pomeriggio");
    data.resize(68, ' ');
    const ByteVector part =
        build_template_part(fields, ByteView(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    driver.call([&] {
        ResFile file;
        ASSERT_OK(open_prefs_file(file));
        // A template is kept in the preferences under the archive's code, with the record type as
        // its number; this one is for type 1.
        ASSERT_OK(RFPutResource(file, "TBVE"_cc, 1, part));
        // A damaged template of another record type is passed over.
        ASSERT_OK(RFPutResource(file, "TBVE"_cc, 2, ByteView(part).first(20)));
        ASSERT_OK(RFCloseFile(file));
    });
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    window.press("Modello");
    // The field is filled from its own offset, so the text of the unknown field before it is
    // skipped and does not slip into the note.
    EXPECT_EQ(page.text("Note"), "Solo al pomeriggio");
    EXPECT_EQ(page.text("Codice"), "");

    // Twenty bytes end before the 68 of the data, so the part is refused as a whole instead of
    // being read as far as it goes.
    EXPECT_FALSE(read_template_parts(ByteView(part).first(20)));
    const auto parts = read_template_parts(part);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 1u);
    EXPECT_EQ((*parts)[0].fields.size(), 2u);
    EXPECT_EQ((*parts)[0].data.size(), 68u);
}

TEST_F(RecordWindow, AFieldShowsItsHelpWhileItHasTheCaret) {
    ArchiveDesc& carriers = declare("TBVE"_cc, carriers_handler(member));
    DialogDriver window = open(carriers, standard_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    page.click("Descrizione");
    // The help line follows the caret: it shows the text of the field just entered, and is emptied
    // by a field that has none.
    EXPECT_EQ(window.text("HELP"), "Il nome del vettore (il codice si sceglie dall'elenco)");
    page.click("Note");
    EXPECT_EQ(window.text("HELP"), "");
    // A field that names no archive has no record to open: a beep.
    (void)driver.take_beeps();
    // The answer 0 says that nothing was opened; a request that is carried out gives -1, as the
    // list of codes does further down.
    driver.call([&] { EXPECT_EQ(archive_field_event(page.view(), FieldRequest::OpenRecord), 0); });
    EXPECT_EQ(driver.take_beeps(), 1);
}

// A new warehouse is asked about before it is written. Annulla leaves the table and the typed
// fields as they are, and the next Accetta asks again.
TEST_F(RecordWindow, ANewWarehouseIsSavedOnlyOnceTheUserAgrees) {
    ArchiveDesc& warehouses = declare("TBMA"_cc, [this](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
        if (event == ArchiveEvent::Describe) {
            archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
            archive.record_window = member;
            archive.page_forms = {30005, 0, 0, 0};
        }
        return ErrorCode(ok);
    });
    DialogDriver window = open(warehouses, standard_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "02");
    page.enter("Descrizione", "Deposito");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("nuovo magazzino"));
    driver.answer("Annulla");
    // The wizard's archive already has one warehouse, so 1 means that nothing was added.
    EXPECT_EQ(db::count("TBMA"_cc).value(), 1);
    EXPECT_EQ(page.text("Descrizione"), "Deposito");
    window.press("Accetta");
    driver.answer("Continua");
    EXPECT_EQ(db::count("TBMA"_cc).value(), 2);
}

// The handler here chooses the page by record type, so changing the type swaps the form. What was
// typed would be lost with it, which is why a question comes first.
TEST_F(RecordWindow, ChoosingAnotherRecordTypeShowsItsPagesAndTheCurrencyButtonSwitchesTheAmounts) {
    std::vector<int> currency_heard;
    ArchiveDesc& carriers = declare("TBVE"_cc, [&](ArchiveDesc& archive, ArchiveEvent event, Arg a, Arg b) {
        switch (event) {
            case ArchiveEvent::Describe:
                archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
                archive.record_window = member;
                break;
            case ArchiveEvent::SetPages:
                // The form follows from the record type: 30004 for type 2, the carriers' form for
                // the others.
                archive.page_forms = {archive.record_type == 2 ? 30004 : carrier_form, 0, 0, 0};
                break;
            case ArchiveEvent::RecordType:
                // The entry chosen in TIPO, from 1, is the data record's first byte.
                return ErrorCode(a == 0 ? b.bytes()[0] : archive.record_type);
            case ArchiveEvent::CurrencyToggled: currency_heard.push_back(a.integer()); break;
            default: break;
        }
        return ErrorCode(ok);
    });
    // This window comes from the tests' own resources by its number, because it needs the type and
    // currency controls.
    driver.call([&] {
        (void)SHMemberSend(carriers.record_window, MemberMessage::Open, OpenFlags::ByNumber, 30010);
        run_record_command(carriers, RecordCommand::New);
    });
    DialogDriver window(driver, SHMemberEntry(carriers.record_window)->window);
    // Something has to be typed before the type is changed, for there to be anything to ask about.
    FormDriver(driver, window).enter("Note", "Solo al mattino");
    window.choose("Tipo", "Contatti");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("cambiando il tipo"));
    driver.answer("Annulla");
    EXPECT_EQ(carriers.record_type, 1);
    EXPECT_EQ(FormDriver(driver, window).text("Note"), "Solo al mattino");
    // The type that the record still has is chosen first, so that "Contatti" is again a change of
    // the entry. This time the question is answered with Continua.
    window.choose("Tipo", "Anagrafica");
    window.choose("Tipo", "Contatti");
    driver.answer("Continua");
    EXPECT_EQ(carriers.record_type, 2);
    FormDriver contacts(driver, window);
    contacts.enter("Telefono", "0543 123456");
    // The state at the start is read and not assumed. The checks compare with it, so they hold
    // whichever currency the archive starts in.
    const bool second = has(carriers.flags, ArchiveFlags::SecondCurrency);
    window.press("Valuta");
    EXPECT_NE(has(carriers.flags, ArchiveFlags::SecondCurrency), second);
    window.press("Valuta");
    EXPECT_EQ(has(carriers.flags, ArchiveFlags::SecondCurrency), second);
    // The handler hears the new state after each press: starting from the first currency it is 1
    // and then 0, and starting from the second 0 and then 1.
    EXPECT_EQ(currency_heard, (std::vector{second ? 0 : 1, second ? 1 : 0}));
    EXPECT_EQ(contacts.text("Telefono"), "0543 123456");
}

/// Discount classes whose rows show their discount in pages: the handler moves rows between the record and the store.
ArchiveHandler discount_classes_handler(const int& member) {
    // The record's rows are raw bytes of DBRLRow, while the page store holds only the discounts.
    // Load copies them out to the store, and Collect builds the rows again from it before a save.
    return [&member](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
        switch (event) {
            case ArchiveEvent::Describe:
                archive.flags = ArchiveFlags::Page1 | ArchiveFlags::Page2 | ArchiveFlags::HasRows |
                                ArchiveFlags::ReadWithRows | ArchiveFlags::PagedRows;
                archive.record_window = member;
                archive.page_forms = {discount_class_form, discount_rows_form, 0, 0};
                // The stride equals the width, so the rows of the store lie one after the other
                // without a gap.
                archive.page_row_width = archive.page_row_stride = discount_width;
                break;
            case ArchiveEvent::Load:
                for (int i = 0; i < archive.window.rows_in_use; ++i) {
                    DBRLRow row;
                    // Copied into a row of its own, since the buffer is plain bytes and need not
                    // be aligned for one.
                    std::memcpy(&row, archive.window.rows.data() + i * sizeof row, sizeof row);
                    std::memcpy(page_row(archive, i).data(), &row.discount, discount_width);
                }
                break;
            case ArchiveEvent::Collect: {
                int used = 0;
                // Goes through the rows of every page, not just those shown, so that changes made
                // on other pages are saved too.
                for (int i = 0; i < archive.window.page_rows_allocated; ++i) {
                    const ByteSpan stored = page_row(archive, i);
                    // A row of zeros or blanks is empty and is left out, and the later ones move
                    // up. With the store's rows 0 and 2 filled, they become numbers 1 and 2 of the
                    // record.
                    if (std::ranges::all_of(stored, [](std::uint8_t c) { return c == 0 || c == ' '; }))
                        continue;
                    DBRLRow row;
                    row.head.master = archive.window.record_id;
                    row.head.number = static_cast<std::int16_t>(used + 1);
                    std::memcpy(&row.discount, stored.data(), discount_width);
                    // The buffer grows when needed and never shrinks here. After rows have been
                    // removed it can be longer than what is used, so the count set at the end is
                    // what tells how many rows are valid.
                    if (archive.window.rows.size() < (used + 1) * sizeof row)
                        archive.window.rows.resize((used + 1) * sizeof row);
                    std::memcpy(archive.window.rows.data() + used * sizeof row, &row, sizeof row);
                    ++used;
                }
                archive.window.rows_in_use = used;
                break;
            }
            default: break;
        }
        return ErrorCode(ok);
    };
}

TEST_F(RecordWindow, ACodeFieldAsksForTheListOfItsArchive) {
    // The reference that declare returns is not kept, because the next call builds the descriptors
    // again.
    declare("DBCS"_cc, discount_classes_handler(member));
    declare_groups(); // the descriptors are built again
    ArchiveDesc& classes = *find_archive_desc("DBCS"_cc);
    DialogDriver window = open(classes, standard_rows_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    page.click("Codice Gruppo");
    // The answer -1 means that the request was carried out. What the lookup was asked for can then
    // be read from the shared request.
    driver.call([&] { EXPECT_EQ(archive_field_event(page.view(), FieldRequest::CodeList), -1); });
    const SearchListRequest& request = archive_windows().search_list;
    EXPECT_EQ(request.count, 1);
    EXPECT_EQ(request.archives[0], "TBRG"_cc);
    EXPECT_EQ(request.mode, LookupMode::FillField);
    // The request points to the form that asked, which is where the chosen code is to go.
    EXPECT_EQ(request.form, &page.view());
}

TEST_F(RecordWindow, ControlKeysOfAFieldAskForItsCodesOrBeepWhereThereAreNone) {
    declare("DBCS"_cc, discount_classes_handler(member));
    declare_groups(); // the descriptors are built again
    ArchiveDesc& classes = *find_archive_desc("DBCS"_cc);
    DialogDriver window = open(classes, standard_rows_record_layout, RecordCommand::New);
    FormDriver page(driver, window);
    page.click("Codice Gruppo");
    // Emptied first, so that what is found below was put there by the key and not by an earlier
    // request.
    archive_windows().search_list = SearchListRequest{};
    // Control with "D" reaches the form as a command key whenever the menus do not take it.
    driver.call([&] { EXPECT_EQ(FMGetAppProc()(page.view(), FormSelector::CommandKey, std::int32_t{'D'}, {}), 1); });
    EXPECT_EQ(archive_windows().search_list.archives[0], "TBRG"_cc);
    EXPECT_EQ(archive_windows().search_list.form, &page.view());

    // The rows have a form of their own in the same window, so they need a driver of their own.
    FormDriver rows(driver, window, "FM02");
    rows.click("Sconto", 1);
    (void)driver.take_beeps();
    // The discount field has no codes to list, so the key gives one beep. Earlier beeps were taken
    // just before.
    driver.key("Ctrl+<");
    EXPECT_EQ(driver.take_beeps(), 1);
}

/// A discount class of that many rows, each discount "R" and its number.
RecordId add_discount_class(int rows) {
    db::Request<DBCSRecord> request;
    request.record.group = "GR";
    // The texts count from 1 like the rows on the screen, so the row at index 200 reads "R201".
    for (int i = 1; i <= rows; ++i) {
        DBRLRow row;
        row.discount = "R" + std::to_string(i);
        request.rows.push_back(row);
    }
    EXPECT_OK(request.insert());
    // The number is given to the record by the insert, so it is read after it.
    return request.record.head.number.get();
}

// Guards the store of rows when editing begins on a later page. With 100 rows to a page, 250 rows
// make three pages and the third begins with R201.
TEST_F(RecordWindow, ModifyingFromALaterRowsPageStartsOnTheFirstAndEveryRowKeepsItsPlace) {
    ArchiveDesc& classes = declare("DBCS"_cc, discount_classes_handler(member));
    RecordId id = 0;
    driver.call([&] { id = add_discount_class(250); });
    DialogDriver window = open(classes, standard_rows_record_layout, RecordCommand::ShowRecord, id);
    FormDriver rows(driver, window, "FM02");
    driver.call([&] { go_to_rows_page(classes, window.window(), window.dialog(), 3); });
    EXPECT_EQ(rows.text("Sconto", 1), "R201");

    window.press("Modifica");
    // Modifica goes back to the first page, and the text of the page and the rows shown have to
    // agree on it.
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/3");
    EXPECT_EQ(rows.text("Sconto", 1), "R1");
    rows.enter("Sconto", "10", 1);
    window.press("Accetta");

    std::vector<DBRLRow> stored;
    ASSERT_OK(db::read_rows(stored, id));
    ASSERT_EQ(stored.size(), 250u);
    EXPECT_EQ(stored[0].discount.trimmed(), "10");
    EXPECT_EQ(stored[1].discount.trimmed(), "R2");
    // Index 200 is the first row of the page left by Modifica. The change made to row 1 of the
    // first page must not land here.
    EXPECT_EQ(stored[200].discount.trimmed(), "R201");
}

// Changes one row on the last page and checks its neighbours, so that a save that shifted the rows
// or wrote one page alone would show.
TEST_F(RecordWindow, RowsInPagesOfAHundredAreChangedOnTheirPageAndSavedWithTheOthers) {
    ArchiveDesc& classes = declare("DBCS"_cc, discount_classes_handler(member));
    RecordId id = 0;
    driver.call([&] { id = add_discount_class(250); });
    DialogDriver window = open(classes, standard_rows_record_layout, RecordCommand::ShowRecord, id);
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/3");
    FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.text("Sconto", 1), "R1");

    window.press("Modifica");
    // Page 7 does not exist; the request ends on the last page, 3 of 3.
    driver.call([&] { go_to_rows_page(classes, window.window(), window.dialog(), 7); });
    EXPECT_EQ(window.text("PAGS"), "Pagina 3/3");
    EXPECT_EQ(rows.text("Sconto", 1), "R201");
    // Row 1 of page 3 is row 201 of the record: two full pages of 100 come before it. It is found
    // at index 200 below.
    rows.enter("Sconto", "50+5", 1);
    window.press("Accetta");

    std::vector<DBRLRow> stored;
    ASSERT_OK(db::read_rows(stored, id));
    ASSERT_EQ(stored.size(), 250u);
    EXPECT_EQ(stored[200].discount.trimmed(), "50+5");
    EXPECT_EQ(stored[199].discount.trimmed(), "R200");
    EXPECT_EQ(stored[248].discount.trimmed(), "R249");
    DBCSRecord saved;
    ASSERT_OK(db::read(saved, id));
    EXPECT_EQ(saved.group, "GR");
}

TEST_F(RecordWindow, OnlyAnArchiveWithRowsInPagesShowsThePageButtons) {
    ArchiveHandler paged = discount_classes_handler(member);
    // Wraps the handler and takes the paging flag away after it has answered Describe, so the rest
    // of its work stays the same.
    ArchiveDesc& classes = declare("DBCS"_cc, [paged](ArchiveDesc& archive, ArchiveEvent event, Arg a, Arg b) {
        const ErrorCode answer = paged(archive, event, a, b);
        // The rows in one list of their own, with no pages.
        if (event == ArchiveEvent::Describe)
            archive.flags = archive.flags & ~ArchiveFlags::PagedRows;
        return answer;
    });
    DialogDriver window = open(classes, standard_rows_record_layout, RecordCommand::New);
    EXPECT_FALSE(window.is_visible("Aggiungi pagina"));
    EXPECT_FALSE(window.is_visible("PAGS"));
    EXPECT_FALSE(window.is_visible("VSFM"));
    // The form of the rows is there in both cases; what goes away is the means to move between
    // pages.
    EXPECT_TRUE(window.is_visible("FM02"));
    window.press("Annulla");

    // The flag is set in the live descriptor, without building it again, and the next opening of
    // the window goes by it.
    classes.flags = classes.flags | ArchiveFlags::PagedRows;
    DialogDriver paged_window = open(classes, standard_rows_record_layout, RecordCommand::New);
    EXPECT_TRUE(paged_window.is_visible("Aggiungi pagina"));
    EXPECT_TRUE(paged_window.is_visible("PAGS"));
}

TEST_F(RecordWindow, ARowListAndItsScrollBarFollowEachOther) {
    ArchiveHandler rows = discount_classes_handler(member);
    ArchiveDesc& classes = declare("DBCS"_cc, [rows](ArchiveDesc& archive, ArchiveEvent event, Arg a, Arg b) {
        const ErrorCode answer = rows(archive, event, a, b);
        if (event == ArchiveEvent::Describe)
            archive.flags = archive.flags | ArchiveFlags::RowList;
        return answer;
    });
    // Opened by its number from the tests' own resources, because the rows have to stand in one
    // scrolled list instead of in pages.
    driver.call([&] {
        (void)SHMemberSend(classes.record_window, MemberMessage::Open, OpenFlags::ByNumber, 30011);
        run_record_command(classes, RecordCommand::New);
    });
    DialogDriver window(driver, SHMemberEntry(classes.record_window)->window);
    FormDriver list(driver, window, "FM02");
    list.click("Sconto", 5);
    // The bar counts the rows from 1, as the click does, so the two numbers are the same.
    EXPECT_EQ(window.value("VSFM"), 5);
    // The bar moved by 15 rows takes the list's caret with it.
    driver.call([&] { WMItemOp(window.dialog(), "VSFM"_cc, WSelect, 1, 20); });
    // The form counts its rows from 0 and the bar from 1, so 20 on the bar is row 19 here.
    EXPECT_EQ(list.view().current_row(), 19);
    EXPECT_EQ(window.value("VSFM"), 20);
}

TEST_F(RecordWindow, AddingARowsPageGivesTheHandlerItsNewRowsAndShowsIt) {
    std::vector<int> pages_heard;
    ArchiveHandler rows_handler = discount_classes_handler(member);
    int new_rows = 0;
    ArchiveDesc& classes =
        declare("DBCS"_cc, [&, rows_handler](ArchiveDesc& archive, ArchiveEvent event, Arg a, Arg b) {
            // The handler counts what it hears and passes every event on, so the rows behave as in
            // the other tests.
            if (event == ArchiveEvent::PageChanged)
                pages_heard.push_back(b.integer());
            if (event == ArchiveEvent::InitRow)
                ++new_rows;
            return rows_handler(archive, event, a, b);
        });
    DialogDriver window = open(classes, standard_rows_record_layout, RecordCommand::New);
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/1");
    // Counting starts after the window is open, so rows set up by the opening are not taken for
    // those of the added page.
    new_rows = 0;
    window.press("SCBT", "Aggiungi pagina");
    EXPECT_EQ(window.text("PAGS"), "Pagina 2/2");
    // One event for each row of the new page, and no second round for those of the first page,
    // while the store now holds 200.
    EXPECT_EQ(new_rows, 100);
    EXPECT_EQ(classes.window.page_rows_allocated, 200);
    window.press("SCBT", "Pagina precedente");
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/2");
    // There is nothing before the first page, so the command stays on it.
    driver.call([&] { change_rows_page(classes, window.window(), window.dialog(), RowsPageCommand::Previous); });
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/2");
    // The number heard is 2 even with the first page of rows on show, so it is not the number of
    // the rows' page.
    EXPECT_EQ(pages_heard, (std::vector{2, 2, 2}));
}

} // namespace
