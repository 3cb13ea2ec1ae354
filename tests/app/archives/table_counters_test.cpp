// A VAT register saved from its record window while a posting advances its last protocol: the save keeps the number.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/tables/tbrv.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

class TableCounters : public EmptyArchiveProgram {};

TEST_F(TableCounters, ASavedRegisterKeepsTheProtocolThatAPostingAdvancedWhileItWasEdited) {
    TBRVRecord register_record;
    register_record.code = "V1";
    register_record.description = "Vendite";
    register_record.last_protocol = 10;
    RecordId id = 0;
    driver.call([&] { id = db::append(register_record).value(); });
    DialogDriver window = open_table("TBRV"_cc, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Ultimo Protocollo Acquisito"), "10");
    window.press("Modifica");
    // An invoice is registered meanwhile, on the register's own counter.
    driver.call([&] { ASSERT_OK(db::modify<TBRVRecord>(id, [](TBRVRecord& stored) { stored.last_protocol = 11; })); });
    page.enter("Descrizione", "Vendite Italia");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    driver.call([&] {
        TBRVRecord stored;
        ASSERT_OK(db::read(stored, id));
        EXPECT_EQ(stored.description.trimmed(), "Vendite Italia");
        EXPECT_EQ(stored.last_protocol, 11);
    });
}

} // namespace
