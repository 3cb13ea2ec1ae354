// The window of the subject of the communication: what "Accetta" keeps, and shows again at the next opening; what
// "Annulla" drops; and the names of the kind of person chosen, the only ones that can be typed.
#include "app/fiscal/telematic/comm_subject.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Walks the window through three openings in one test, each starting from what the one before it
// left saved. The first fills in a natural person without a fiscal code, the second adds the code,
// and the third changes the surname and cancels. After each step the test looks at the saved
// subject or at the one to be written to the file, which can differ: a subject may be saved and
// still not be written.
class SubjectWindow : public testing::Test {
protected:
    SubjectWindow() { start_on_preset_archive(driver); }

    FormDriver open() {
        driver.call([] { open_communication_subject_window(); });
        return FormDriver(driver, DialogDriver(driver, driver.window("Soggetto tenuto alla comunicazione")));
    }

    Driver driver{moxal_main_proc};
};

TEST_F(SubjectWindow, AcceptedDataShowAgainAndReachTheFileOnlyWithAFiscalCode) {
    FormDriver form = open();
    EXPECT_EQ(form.text("Codice Carica"), "1");
    EXPECT_EQ(form.text("Persona Fisica"), "No");
    EXPECT_FALSE(form.is_protected("Denominazione"));
    EXPECT_TRUE(form.is_protected("Cognome"));
    form.enter("Denominazione", "Studio Beta Srl");
    // The choice swaps which name field is open, so Denominazione has to be typed before it and
    // Cognome after it.
    form.click("Persona Fisica");
    driver.choose_popup("Sì");
    EXPECT_TRUE(form.is_protected("Denominazione"));
    EXPECT_FALSE(form.is_protected("Cognome"));
    form.enter("Cognome", "Rossi");
    form.enter("Codice Carica", "2");
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/comm-subject.png").string());
    form.window().press("Accetta");

    const CommunicationSubject* saved = nullptr;
    driver.call([&] { saved = saved_communication_subject(); });
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->stco, "Rossi");
    EXPECT_EQ(saved->stcc.get(), 2);
    EXPECT_EQ(saved->stpf.get(), natural_person_subject);
    // Without a fiscal code the file carries no subject.
    EXPECT_EQ(communication_subject_to_write(), nullptr);

    FormDriver again = open();
    EXPECT_EQ(again.text("Cognome"), "Rossi");
    // Denominazione is closed for a natural person, yet the text typed before the choice stays
    // with the saved subject.
    EXPECT_EQ(again.text("Denominazione"), "Studio Beta Srl");
    EXPECT_FALSE(again.is_protected("Cognome"));
    again.enter("Cod. Fiscale", "RSSMRA70A01H501S");
    again.window().press("Accetta");
    ASSERT_NE(communication_subject_to_write(), nullptr);
    EXPECT_EQ(communication_subject_to_write()->stcf, "RSSMRA70A01H501S");

    FormDriver dropped = open();
    dropped.enter("Cognome", "Bianchi");
    dropped.window().press("Annulla");
    // Rossi comes from the first opening and was accepted again, untouched, in the second.
    EXPECT_EQ(saved_communication_subject()->stco, "Rossi");
}

} // namespace
