// The two journals printed to PDF by the administrator on the preset company and read back with pdftotext: what was
// done to a customer, and the internal errors, which can be cleared once printed without losing one recorded since.
#include "app/program.h"
#include "app/shell/admin/journal_prints.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/core/ierr.h"
#include "records/ledger/dbcf.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

// The name comes without its extension, and "-" makes pdftotext write to standard output, which is
// what gets returned. The -layout option keeps text that is side by side on the page on one line,
// as the substring checks need.
std::string pdf_text(std::string_view name) {
    return run_program({"pdftotext", "-layout", sandbox_path(std::string(name) + ".pdf").string(), "-"}).output;
}

class AdminJournals : public testing::Test {
protected:
    // The driver is a member, so it is already built when this body runs. Logging in is left to
    // each test, which does it after asking for its print.
    AdminJournals() { start_on_preset_archive(driver); }

    /// The administrator of the preset books has no password.
    void log_in_as_administrator() {
        // The button is pressed with nothing typed, which is enough for an account without a
        // password.
        DialogDriver login(driver, driver.window("Accesso"));
        login.press("Accetta");
    }

    Driver driver{moxal_main_proc};
};

TEST_F(AdminJournals, TheActivityJournalTellsWhatWasDoneToACustomer) {
    // The add, the change and the removal each leave a line of their own in the journal. An ASSERT
    // that fails in here leaves the lambda, not the test body around it.
    driver.call([] {
        DBCFRecord customer{};
        customer.code = Text<6>("C00077");
        customer.name = Text<40>("Cliente Gamma Srl");
        const ErrorCode appended = db::append(customer);
        // A successful append answers with the new record's id as a positive value; the change and
        // the removal below need that id.
        ASSERT_GT(appended.value(), 0);
        const RecordId id = appended.value();
        ASSERT_OK(db::modify<DBCFRecord>(id, [](DBCFRecord& changed) { changed.name = Text<40>("Gamma Spa"); }));
        ASSERT_OK(db::remove<DBCFRecord>(id));
    });
    driver.call([] { (void)print_activity_journal(); });
    log_in_as_administrator();
    print_to_disk(driver, "PDF", "attivita");
    const std::string text = pdf_text("attivita");
    // The text stops before the accented last letter of the title, so the check does not depend on
    // how that letter is extracted.
    EXPECT_THAT(text, HasSubstr("Giornale delle attivit"));
    EXPECT_THAT(text, HasSubstr("Aggiungi *DBCF*"));
    EXPECT_THAT(text, HasSubstr("Modifica *DBCF*"));
    EXPECT_THAT(text, HasSubstr("Cancella *DBCF*"));
    // The code fills all six characters of its field, so the name follows it with no gap. The old
    // name belongs to the entry of the addition, the new one below to the change.
    EXPECT_THAT(text, HasSubstr("[C00077Cliente Gamma"));
    EXPECT_THAT(text, HasSubstr("[C00077Gamma Spa"));
}

TEST_F(AdminJournals, WithControlHeldTheNewestEntryComesFirst) {
    driver.call([] {
        DBCFRecord customer{};
        customer.code = Text<6>("C00078");
        customer.name = Text<40>("Cliente Delta Srl");
        const ErrorCode appended = db::append(customer);
        ASSERT_GT(appended.value(), 0);
        ASSERT_OK(db::remove<DBCFRecord>(appended.value()));
    });
    driver.call([] { (void)print_activity_journal(); });
    log_in_as_administrator();
    // Control goes down after the login and stays down until the file is printed, so the order of
    // the entries is decided in that span. It is released before the text is read.
    driver.hold(ModifierKeys::Control);
    print_to_disk(driver, "PDF", "recenti");
    driver.hold(ModifierKeys::None);
    const std::string text = pdf_text("recenti");
    const std::size_t deleted = text.find("Cancella *DBCF*");
    const std::size_t added = text.find("Aggiungi *DBCF*");
    ASSERT_NE(deleted, std::string::npos);
    ASSERT_NE(added, std::string::npos);
    // The removal came after the append, so with the newest entry first it must stand at the
    // smaller offset.
    EXPECT_LT(deleted, added);
    // The start of the workstation was recorded before both operations and so comes after them
    // here.
    EXPECT_LT(deleted, text.find("Partenza della Postazione"));
}

TEST_F(AdminJournals, ClearingTheAdministratorJournalKeepsWhatWasRecordedDuringItsPrint) {
    // The two errors have different numbers and texts, so that each can be found in the print on
    // its own.
    driver.call([] {
        QRMAdd_Internal_Err("PROV"_cc, -2017, 3, "primo guasto");
        QRMAdd_Internal_Err("PROV"_cc, -2018, 4, "secondo guasto");
    });
    driver.call([] { (void)print_admin_journal(); });
    log_in_as_administrator();
    print_to_disk(driver, "PDF", "errori");
    const std::string text = pdf_text("errori");
    EXPECT_THAT(text, HasSubstr("arch:PROV"));
    EXPECT_THAT(text, HasSubstr("primo guasto"));
    EXPECT_THAT(text, HasSubstr("secondo guasto"));
    // While the question is open another error comes: it was not printed, and stays.
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Azzerare il giornale dell'amministratore"));
    driver.call([] { QRMAdd_Internal_Err("PROV"_cc, -2019, 5, "terzo guasto"); });
    driver.answer("Sì");
    driver.call([] {
        std::int32_t count = 0;
        ASSERT_OK(QRMGetDBStatus(IERRRecord::archive_code, 0, count));
        // Three errors were recorded and the two printed ones are cleared, which leaves one.
        EXPECT_EQ(count, 1);
        IERRRecord kept;
        // The survivor is read as record 1, although two errors were recorded before it: clearing
        // closes up the numbering.
        ASSERT_OK(db::read(kept, 1));
        EXPECT_EQ(kept.text.trimmed(), "terzo guasto");
        // The next one follows it.
        QRMAdd_Internal_Err("PROV"_cc, -2020, 6, "quarto guasto");
    });
    driver.call([] {
        IERRRecord next;
        // Record 2 shows that numbering goes on from what was kept, not from the three errors that
        // existed before the clearing.
        ASSERT_OK(db::read(next, 2));
        EXPECT_EQ(next.text.trimmed(), "quarto guasto");
    });
}

TEST_F(AdminJournals, ACancelledPrintOffersNoClearing) {
    driver.call([] { QRMAdd_Internal_Err("PROV"_cc, -2017, 3, "guasto"); });
    driver.call([] { (void)print_admin_journal(); });
    log_in_as_administrator();
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Annulla");
    // Clearing is offered once the journal has been printed; after a cancel there is no question,
    // and the error recorded above must still be counted.
    EXPECT_FALSE(driver.alert());
    driver.call([] {
        std::int32_t count = 0;
        ASSERT_OK(QRMGetDBStatus(IERRRecord::archive_code, 0, count));
        EXPECT_EQ(count, 1);
    });
}

} // namespace
