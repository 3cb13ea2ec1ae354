// A code field's lookup in the real program: a discount class's group is chosen from the customer groups.
#include "app/archives/archive_windows.h"
#include "app/archives/field_services.h"
#include "app/archives/record_window.h"
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "app/shell/record_io.h"
#include "database/database.h"
#include "framework/ui/members/members.h"
#include "records/tables/tbrg.h"
#include "tests/app/archives/resources/resources.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

constexpr int discount_class_form = 30002; // its group `CSCG` looks up the customer groups

class ProgramLookups : public testing::Test {
protected:
    ProgramLookups() {
        make_empty_archive_with_wizard(driver);
        driver.call([this] {
            register_record_tests_resources();
            member = SHMemberAdd(main_member, "DBCS"_cc, {}, MemberClass::Window, MemberFlags::None,
                                 [](int number, MemberMessage message, Arg a, Arg b) {
                                     return run_record_command(number, message, a, b);
                                 })
                         .value();
            clear_archive_handlers();
            register_archive_handler("DBCS"_cc, [this](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
                if (event == ArchiveEvent::Describe) {
                    archive.flags = ArchiveFlags::Page1;
                    archive.record_window = member;
                    archive.page_forms = {discount_class_form, 0, 0, 0};
                }
                return ErrorCode(ok);
            });
            register_archive_handler("TBRG"_cc, [](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
                if (event == ArchiveEvent::Describe)
                    archive.flags = ArchiveFlags::Page1 | ArchiveFlags::TableList;
                return ErrorCode(ok);
            });
            for (const auto& [code, description] : {std::pair{"GD", "Grande distribuzione"},
                                                    std::pair{"GR", "Grossisti"}, std::pair{"DT", "Dettaglianti"}}) {
                TBRGRecord group;
                group.code = code;
                group.description = description;
                ASSERT_OK(db::append(group));
            }
            (void)close_database();
            open_database();
        });
    }
    ~ProgramLookups() override { clear_archive_handlers(); }

    DialogDriver open_new_class() {
        ArchiveDesc& classes = *find_archive_desc("DBCS"_cc);
        driver.call([&] {
            WindowCreateData record;
            record.code = classes.code;
            record.layout = standard_record_layout;
            record.procedure = "archive_window_proc";
            record.title = "Classe di sconto";
            record.flags = NewWindowFlags::Visible | NewWindowFlags::SystemMenu | NewWindowFlags::Resizable;
            (void)SHMemberSend(classes.record_window, MemberMessage::Open, OpenFlags::FromRecord, record);
            run_record_command(classes, RecordCommand::New, 0);
        });
        return DialogDriver(driver, SHMemberEntry(classes.record_window)->window);
    }

    Driver driver{moxal_main_proc};
    int member = 0;
};

TEST_F(ProgramLookups, ACodeFieldsLookupFiltersGivesTheChosenCodeAndLeavesTheArchivesListAsItWas) {
    ArchiveDesc& groups = *find_archive_desc("TBRG"_cc);
    driver.call([&] { ASSERT_OK(read_list_record(groups, 3)); });
    const int own_key = groups.key_number;
    const int own_first = groups.read_ahead_first;
    const int own_count = groups.read_ahead_count;

    DialogDriver window = open_new_class();
    FormDriver page(driver, window);
    page.click("Codice Gruppo");
    driver.call([&] { (void)archive_field_event(page.view(), FieldRequest::CodeList); });
    DialogDriver lookup(driver);
    EXPECT_EQ(driver.title(lookup.window()), "Elementi dell'Archivio: Raggruppamento Clienti-Fornitori");
    EXPECT_EQ(lookup.maximum("LIST"), 0); // nothing before a search

    FormDriver(driver, lookup).enter("STRN", "G");
    lookup.press("Trova");
    EXPECT_EQ(lookup.maximum("LIST"), 2); // GD and GR
    lookup.press("Accetta");
    EXPECT_FALSE(driver.find_window("Elementi dell'Archivio"));
    EXPECT_EQ(page.text("Codice Gruppo"), "GD");

    EXPECT_EQ(groups.key_number, own_key);
    EXPECT_EQ(groups.selection, std::nullopt);
    EXPECT_EQ(groups.read_ahead_first, own_first);
    EXPECT_EQ(groups.read_ahead_count, own_count);
}

} // namespace
