// Every entry of the menu bar of a preset company works: it opens its window or does its work, and what it opens can
// be closed again.
#include "app/program.h"
#include "app/shell/commands.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/menus/menu_bar.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/toolkit.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace {

struct Entry {
    std::vector<std::string> path;

    std::string text() const {
        std::string joined;
        for (const std::string& caption : path)
            joined += (joined.empty() ? "" : " > ") + caption;
        return joined;
    }
};

class MenuWalk : public testing::Test {
protected:
    MenuWalk() {
        // The wizard's own choice is the preset archive, with its tables and chart of accounts.
        DialogDriver wizard(driver);
        for (int page = 1; page < 8; ++page)
            wizard.press("Avanti >>");
        wizard.press("Conferma");
        EXPECT_FALSE(driver.alert());
        for (int i = 0; i < 20 && !shell_state().connected; ++i)
            driver.advance(std::chrono::seconds(1));
    }

    /// As the bar shows them, with the menus above them enabled.
    std::vector<Entry> enabled_entries() {
        std::vector<Entry> entries;
        driver.call([&] { toolkit::announce_bar_menu(); });
        for (const toolkit::MenuAction& action : toolkit::menu_bar_actions())
            if (!action.is_menu && action.enabled)
                entries.push_back({action.path});
        return entries;
    }

    /// Answers what asks, preferring to give up, and closes the windows that were not there before.
    void close_what_opened(const std::vector<WindowId>& before, const std::string& path) {
        std::set<WindowId> escaped;
        for (int round = 0; round < 40; ++round) {
            if (const std::optional<AlertState> alert = driver.alert()) {
                const std::vector<std::string>& buttons = alert->buttons;
                std::string answer = buttons.empty() ? std::string() : buttons.front();
                for (const char* giving_up : {"Annulla", "No", "Continua", "Chiudi", "OK"})
                    if (std::ranges::find(buttons, giving_up) != buttons.end()) {
                        answer = giving_up;
                        break;
                    }
                alerts.push_back(path + ": " + alert->text);

                driver.answer(answer);
                continue;
            }
            if (driver.file_dialog()) {
                driver.cancel_file_dialog();
                continue;
            }
            const std::vector<WindowId> now = driver.windows();
            const auto opened = std::ranges::find_if(
                now, [&](WindowId window) { return std::ranges::find(before, window) == before.end(); });
            if (opened == now.end())
                return;
            // As a user leaves a window: Esc first, which gives up in the windows that ask, then its close box.
            if (!escaped.contains(*opened)) {
                escaped.insert(*opened);
                driver.activate(*opened);
                driver.key("Escape");
            } else {
                driver.close(*opened);
            }
            driver.settle();
        }
        ADD_FAILURE() << path << " leaves windows that do not close: " << testing::PrintToString(driver.titles());
    }

    Driver driver{moxal_main_proc};
    std::vector<std::string> alerts;
};

/// Those that end the session or the program.
bool walked_apart(const Entry& entry) {
    const std::string& caption = entry.path.back();
    return caption.starts_with("Esci") || caption.starts_with("Chiudi Archivio") ||
           caption.starts_with("Apri Archivio");
}

TEST_F(MenuWalk, EveryEnabledEntryOfThePresetCompanyRunsAndWhatItOpensCloses) {
    const std::vector<Entry> entries = enabled_entries();
    ASSERT_GT(entries.size(), 10u);
    std::vector<std::string> walked;
    for (const Entry& entry : entries) {
        if (walked_apart(entry))
            continue;
        const std::vector<WindowId> before = driver.windows();
        driver.menu(entry.path);
        close_what_opened(before, entry.text());

        walked.push_back(entry.text());
    }
    EXPECT_GT(walked.size(), 10u);
    // What asked on the way, for whoever reads the log.
    for (const std::string& alert : alerts)
        std::printf("%s\n", alert.c_str());
}

TEST_F(MenuWalk, AnEntryThatTheUserMayNotUseIsRefusedAndOpensNothing) {
    driver.call([] {
        TBPURecord& user = session().user;
        user.right_codes[0] = "TBAI"_cc;
        user.right_masks[0] = UserRights(0);
    });
    const std::vector<WindowId> before = driver.windows();
    driver.menu({"Tabelle", "Aliquote IVA"});
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("non ha il permesso"));
    driver.answer(driver.alert()->buttons.front());
    EXPECT_EQ(driver.windows(), before);

    // Another table is not refused.
    driver.menu({"Tabelle", "Vendite", "Zone"});
    driver.settle();
    EXPECT_FALSE(driver.alert());
}

} // namespace
