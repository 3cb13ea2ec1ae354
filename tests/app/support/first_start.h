// The first start of the program on an empty data folder, which opens the new-company wizard, and the record windows
// of the tables that the program declares.
#pragma once

#include "app/archives/record_window.h"
#include "app/program.h"
#include "framework/runtime/app_resources.h"
#include "framework/ui/members/members.h"
#include "tests/driver/dialog_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

/// Takes the wizard through its pages to an empty ("Vuoto") archive, which the program then opens. Its first login
/// offers the balance-sheet groupings, and gets the answer given.
inline void make_empty_archive_with_wizard(Driver& driver, std::string_view groupings = "No") {
    DialogDriver wizard(driver);
    for (int page = 1; page < 4; ++page)
        wizard.press("Avanti >>");
    wizard.press("Vuoto");
    for (int page = 4; page < 8; ++page)
        wizard.press("Avanti >>");
    wizard.press("Conferma");
    ASSERT_TRUE(driver.alert()) << "the groupings are offered";
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("raggruppamenti del bilancio CEE"));
    driver.answer(groupings);
}

/// A declared table's record window, opened from its declaration, with a command carried out in it.
inline DialogDriver open_table_record_window(Driver& driver, FourCharCode table, RecordCommand command,
                                             RecordId id = 0) {
    ArchiveDesc* archive = nullptr;
    driver.call([&] {
        archive = find_archive_desc(table);
        ASSERT_NE(archive, nullptr);
        const auto* record = RFGetAppResource<WindowCreateData>(archive->record_layout_id);
        ASSERT_NE(record, nullptr);
        (void)SHMemberSend(archive->record_window, MemberMessage::Open, OpenFlags::FromRecord, *record);
        run_record_command(*archive, command, id);
    });
    return DialogDriver(driver, SHMemberEntry(archive->record_window)->window);
}

/// The program after its first start, on the empty archive that the wizard has made.
class EmptyArchiveProgram : public testing::Test {
protected:
    EmptyArchiveProgram() { make_empty_archive_with_wizard(driver); }

    /// A declared table's record window, opened from its declaration, with a command carried out in it.
    DialogDriver open_table(FourCharCode table, RecordCommand command, RecordId id = 0) {
        return open_table_record_window(driver, table, command, id);
    }

    Driver driver{moxal_main_proc};
};
