// The archive status window in the real program: what a save stores while other workstations advance the counters,
// what a failed or refused save leaves, the right that "Modifica" asks, and the fields that Ctrl+Up unlocks.
#include "app/archives/tables/archive_status.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/members/members.h"
#include "records/core/lglg.h"
#include "records/core/syst.h"
#include "resources/tables/archive_status.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>

namespace {

using testing::HasSubstr;

/// While it lives, no file of this process can grow, as on a full disk.
class FullDisk {
public:
    // Ignoring SIGXFSZ comes first: its default action would end the process at the first write
    // past the limit, whereas an ignored signal lets that write fail with an error the program can
    // report.
    FullDisk() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before_);
        // Lowers the soft limit alone. An unprivileged process can raise it again no higher than
        // the hard limit, so a lowered hard limit could not be undone in the destructor.
        const rlimit limit{0, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &before_); }
    // A copy would hold the same saved limit and lift the block as soon as either object died.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before_;
};

// Fixture for the window tests. Its helpers reach the session and the database inside
// `driver.call`. An ASSERT that fails in such a lambda leaves just the lambda, so the helper still
// returns its value.
class ArchiveStatus : public EmptyArchiveProgram {
protected:
    // The window is looked up through the `syst` member entry after the open call, which must
    // answer -1.
    DialogDriver open_window() {
        driver.call([] { ASSERT_EQ(open_archive_status(), -1); });
        return DialogDriver(driver, SHMemberEntry(members::syst)->window);
    }

    // Reads the record afresh under the session's company number instead of trusting
    // `session().status`, so a test can tell what was saved from what is held in memory. It
    // depends on `company_index` naming the right company.
    SystemStatus stored() {
        SystemStatus status;
        driver.call([&] { ASSERT_OK(db::read(status, session().company_number())); });
        return status;
    }

    /// What another workstation's posting does while this one edits the page.
    void post(const std::function<void(SystemStatus&)>& change) {
        // Changes the database record directly, without touching the fields of the open window,
        // which is how the page becomes out of date.
        driver.call([&] { ASSERT_OK(db::modify<SystemStatus>(session().company_number(), change)); });
    }

    /// The pages whose saves the activity journal holds, in order.
    std::vector<std::uint32_t> journalled_pages() {
        // Walks the journal from id 1 and stops at the first read that fails, so entries beyond a
        // gap would not be seen. Entries of other events are passed over, and `code` carries the
        // page number.
        std::vector<std::uint32_t> pages;
        driver.call([&] {
            LGLGRecord entry;
            for (RecordId id = 1; db::read(entry, id).succeeded(); ++id)
                if (entry.event == static_cast<std::int32_t>("SYCH"_cc))
                    pages.push_back(entry.code);
        });
        return pages;
    }

    // `None` is the answer if the lambda never assigns a state, which keeps it distinct from both
    // `ReadOnly` and `Editing`.
    EditState edit_state() {
        EditState state = EditState::None;
        driver.call([&] { state = find_archive_desc("SYST"_cc)->window.edit_state; });
        return state;
    }

    // Each save asks for confirmation first, so pressing the button is half the work: "Prosegui"
    // lets the save go on and "Correggi" returns to the page. The alert must be checked before its
    // text is read.
    void accept(DialogDriver& window, std::string_view answer) {
        window.press("Accetta");
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, HasSubstr("prossime registrazioni"));
        driver.answer(answer);
    }
};

// Follows one counter through 10, 11, 12 and 30. The save has to merge field by field: writing
// back the whole record as it was when editing began would lose the advances made in between.
TEST_F(ArchiveStatus, ASaveStoresOnlyWhatTheUserChangedOnThePageAndKeepsWhatOthersAdvanced) {
    post([](SystemStatus& status) { status.last_journal_entry = 10; });
    DialogDriver window = open_window();
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Ultima registrazione"), "10");
    window.press("Modifica");
    // Posted after "Modifica", so the page still holds 10 while the record moves on to 11. Posted
    // earlier, the test could not tell a merge from a plain overwrite.
    post([](SystemStatus& status) {
        status.last_journal_entry = 11;
        status.last_open_item = 40;
    });
    page.enter("Ultimo numero di pagina definitiva", "25");
    driver.key("Tab");

    // Refused, the question stores nothing and leaves the edit open.
    accept(window, "Correggi");
    // The refused question must leave no trace in the record, the edit state or the journal,
    // because the next `accept` continues this same edit without typing 25 again.
    EXPECT_EQ(stored().last_journal_page, 0);
    EXPECT_EQ(edit_state(), EditState::Editing);
    EXPECT_TRUE(journalled_pages().empty());

    accept(window, "Prosegui");
    const SystemStatus saved = stored();
    EXPECT_EQ(saved.last_journal_page, 25);
    EXPECT_EQ(saved.last_journal_entry, 11);
    EXPECT_EQ(saved.last_open_item, 40);
    EXPECT_EQ(edit_state(), EditState::ReadOnly);
    // After the save the page and the session copy both take the merged record: they show 11,
    // which this user never typed.
    EXPECT_EQ(page.text("Ultima registrazione"), "11");
    driver.call([] { EXPECT_EQ(session().status.last_journal_entry, 11); });
    // Two presses of "Accetta" give one entry, since the refused one is not journalled.
    EXPECT_EQ(journalled_pages(), std::vector<std::uint32_t>{1});

    // A number the user types is stored, even over one that was advanced meanwhile.
    window.press("Modifica");
    // The counter goes to 12 during the edit, but this time the user changes that very field, so
    // 30 wins over 12.
    post([](SystemStatus& status) { status.last_journal_entry = 12; });
    page.enter("Ultima registrazione", "30");
    driver.key("Tab");
    accept(window, "Prosegui");
    EXPECT_EQ(stored().last_journal_entry, 30);
}

// Checks each place a failed save could leave half done: the record, the journal, the page, the
// edit state and the session copy. The later retry works only if none of them has moved.
TEST_F(ArchiveStatus, AFailedWriteIsReportedStoresNothingAndKeepsTheEditAndTheCopyInMemory) {
    DialogDriver window = open_window();
    FormDriver page(driver, window);
    window.press("Modifica");
    page.enter("Ultimo numero di pagina definitiva", "25");
    driver.key("Tab");
    // Starts at -1 so that a lambda that did not run cannot pass for a page number of 0.
    std::int32_t copy_before = -1;
    driver.call([&] { copy_before = session().status.last_journal_page; });
    std::vector<FourCharCode> reported;
    ErrorReporter before;
    // The reporter captures `reported` by reference, so the earlier one must be put back before
    // that vector goes out of scope.
    driver.call([&] {
        before = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    });
    {
        // The inner block bounds the full disk to this one save; its end restores the limit before
        // the checks and the second attempt, which has to write.
        const FullDisk full;
        accept(window, "Prosegui");
    }
    driver.call([&] { (void)set_error_reporter(std::move(before)); });
    // Looks for the tag among all those reported, since one failed write may lead to further
    // reports.
    EXPECT_THAT(reported, testing::Contains("XFWR"_cc)) << "the failure is told";
    EXPECT_EQ(stored().last_journal_page, 0);
    EXPECT_TRUE(journalled_pages().empty());
    EXPECT_EQ(edit_state(), EditState::Editing);
    EXPECT_EQ(page.text("Ultimo numero di pagina definitiva"), "25");
    driver.call([&] { EXPECT_EQ(session().status.last_journal_page, copy_before); });

    // Once there is room again, the same edit is saved.
    accept(window, "Prosegui");
    EXPECT_EQ(stored().last_journal_page, 25);
}

// Gives the user one entry for "SYST", with a mask that still lets the window open but makes
// "Modifica" answer with a refusal. The page then has to stay read-only once the alert is closed.
TEST_F(ArchiveStatus, ModifyNeedsTheModifyRight) {
    driver.call([] {
        TBPURecord& user = session().user;
        user.right_codes[0] = "SYST"_cc;
        user.right_masks[0] = static_cast<UserRights>(2);
        user.right_codes[1] = FourCharCode::None;
    });
    DialogDriver window = open_window();
    window.press("Modifica");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("permesso"));
    driver.answer("Correggi");
    EXPECT_EQ(edit_state(), EditState::ReadOnly);
}

// The unlock belongs to one edit of one page: after Ctrl+Up on the first page, the cost centre
// date is still protected when its own page is edited, and needs the key again.
TEST_F(ArchiveStatus, CtrlUpUnlocksOnlyTheProtectedFieldsOfThePageShown) {
    DialogDriver window = open_window();
    FormDriver page(driver, window);
    window.press("Modifica");
    driver.key("Ctrl+Up");
    EXPECT_FALSE(page.is_protected("Ultima registrazione"));
    // Nothing was typed, so giving up the edit raises no question here, unlike the test below,
    // where "Annulla" has to be answered.
    window.press("Annulla");

    window.choose("TIPO", "Centri di Costo");
    window.press("Modifica");
    EXPECT_TRUE(page.is_protected("Data inizio gestione Centri di Costo"));
    driver.key("Ctrl+Up");
    EXPECT_FALSE(page.is_protected("Data inizio gestione Centri di Costo"));
    page.enter("Data inizio gestione Centri di Costo", "01/02/2026");
    driver.key("Tab");
    accept(window, "Prosegui");
    // The date is typed day first: 01/02/2026 is 1 February, not 2 January.
    EXPECT_EQ(stored().cost_centres_since, *day_from_calendar({2026, 2, 1}));
    // Page 16 alone is journalled; the edit abandoned on the first page left no entry.
    EXPECT_EQ(journalled_pages(), std::vector<std::uint32_t>{16});
}

// Giving up an edit reads the record again to replace what was typed. When that read fails there
// is nothing true to show, so the fields go blank instead of keeping 30.
TEST_F(ArchiveStatus, AnEditGivenUpWhoseRecordCannotBeReadShowsNothingAndCanBeTakenAgain) {
    post([](SystemStatus& status) { status.last_journal_entry = 10; });
    DialogDriver window = open_window();
    FormDriver page(driver, window);
    window.press("Modifica");
    page.enter("Ultima registrazione", "30");
    driver.key("Tab");
    // The status cannot be read again: the window now looks for a company that has none.
    std::vector<FourCharCode> reported;
    ErrorReporter before;
    driver.call([&] {
        session().company_index = 1;
        before = set_error_reporter(
            [&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    });
    window.press("Annulla");
    driver.answer("Continua");
    // The company index must be back at 0 before `stored()` runs, because that helper looks the
    // record up by the session's company.
    driver.call([&] {
        (void)set_error_reporter(std::move(before));
        session().company_index = 0;
    });
    // Compares the whole list, so a second report of the same failure, or one with another tag,
    // fails the test.
    EXPECT_EQ(reported, std::vector{"SARE"_cc}) << "the failed read is told once";
    EXPECT_EQ(page.text("Ultima registrazione"), "") << "what was typed is not shown as stored";
    EXPECT_EQ(edit_state(), EditState::ReadOnly);
    EXPECT_FALSE(window.is_enabled("Accetta"));
    EXPECT_EQ(stored().last_journal_entry, 10);

    // Once it can be read, "Modifica" takes it again as stored.
    window.press("Modifica");
    // Editing from the blank page must load the record first; otherwise the empty field could be
    // saved over 10.
    EXPECT_EQ(edit_state(), EditState::Editing);
    EXPECT_EQ(page.text("Ultima registrazione"), "10");
}

} // namespace
