// The window of the new fiscal year, and that of the suppliers' data exchange which shares its procedure.
#include "app/ledger/procedures/new_year.h"
#include "app/procedures.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "resources/ledger/new_year.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <vector>

namespace {

// Opens two windows by their command codes, presses their buttons by label and checks what they
// show, enable and hand over. The procedures' resources are registered before their table is read,
// and the driver takes that table while the fixture's members are being built. The dictionary, the
// session and the commands are then reached through driver.call, and the fixture opens the
// dictionary before a test opens a window. The exchange's command exists only after its test has
// installed the callbacks.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class NewYearWindows : public testing::Test {
protected:
    NewYearWindows() {
        // The reporter holds this fixture's address, so the destructor has to put the previous one
        // back before the members go.
        previous_ = set_error_reporter(
            [this](ErrorCode code, FourCharCode tag, std::string_view, Severity) { reported.emplace_back(tag, code); });
        driver.call([] {
            must(open_data_dictionary());
            register_new_year();
        });
    }
    ~NewYearWindows() override {
        // Runs in the destructor's body because the driver, a member, is still alive there.
        driver.call([] { close_data_dictionary(); });
        set_error_reporter(previous_);
    }

    DialogDriver open(FourCharCode command) {
        driver.call([command] { run_command(command); });
        return DialogDriver(driver);
    }

    void shoot(const DialogDriver& window, const std::string& name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    }

    TestCompany company;
    Driver driver{dialog_main_proc(registered_procedures())};
    std::vector<std::pair<FourCharCode, ErrorCode>> reported;

private:
    ErrorReporter previous_;
};

TEST_F(NewYearWindows, TheNewYearWindowTellsTheDaysOfTheYearToComeAndCancelChangesNothing) {
    // A year ending on 28/02/2027 is followed by one from 01/03/2027 to 29/02/2028: the end is the
    // last day of its month, not the same day a year on.
    driver.call([] { session().company.current_year_end = DTDayFromYMD(2027, 2, 28); });
    DialogDriver window = open("XXES"_cc);
    EXPECT_THAT(window.text("PACH"),
                testing::HasSubstr("creato un nuovo esercizio, le cui date saranno dal 01/03/2027 al 29/02/2028"));
    shoot(window, "new-year");
    window.press("Annulla");
    EXPECT_TRUE(window.dialog().closed);
    driver.call([] {
        // Read after the window has closed, so a flag set by opening or cancelling it would show
        // here.
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        EXPECT_FALSE(has(status.flags.get(), StatusFlags::TwoYearsOpen));
    });
}

TEST_F(NewYearWindows, TheExchangeIsOfferedOnceInstalledAndHandsTheWindowsChoices) {
    EXPECT_FALSE(is_command_registered("OPLK"_cc));
    std::vector<ExchangeUpdateRequest> runs;
    driver.call([&] {
        program_registry().amend([&] {
            set_exchange_update({.protocol_digit = [] { return '7'; },
                                 .run =
                                     [&](const ExchangeUpdateRequest& request) {
                                         runs.push_back(request);
                                         return ok;
                                     },
                                 .preset = [](DayNumber& from) { from = DTDayFromYMD(2026, 5, 4); }});
        });
    });
    EXPECT_TRUE(is_command_registered("OPLK"_cc));
    DialogDriver exchange = open("OPLK"_cc);
    EXPECT_TRUE(exchange.is_checked("Posta elettronica")) << "a protocol that is not 1, 2 or 4 stands for 4";
    EXPECT_TRUE(exchange.is_checked("Chiedi conferma prima di aggiornare"));
    EXPECT_FALSE(exchange.is_enabled("Completo")) << "the full update goes only by HTTP";
    driver.call([&] {
        // A failed ASSERT_NE leaves this lambda alone, which is enough to keep the null pointer
        // from being read; the test itself goes on.
        const auto* day = WMGetFormRecord<ExchangeUpdateDayForm>(exchange.dialog(), "FM01"_cc);
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->data, DTDayFromYMD(2026, 5, 4)) << "the exchange proposes its day";
    });

    // The protocol has to be changed first, since "Completo" is disabled while mail is chosen.
    // Choosing "Completo" in turn disables "Modem".
    exchange.press("HTTP");
    EXPECT_TRUE(exchange.is_enabled("Completo"));
    exchange.press("Completo");
    EXPECT_FALSE(exchange.is_enabled("Modem"));
    EXPECT_TRUE(exchange.is_enabled("HTTP"));
    shoot(exchange, "exchange-update");
    exchange.press("Accetta");
    EXPECT_FALSE(exchange.dialog().closed) << "the window stays open for another update";
    // An ASSERT, because the lines below index the first run.
    ASSERT_EQ(runs.size(), 1u);
    // "Completo" arrives as kind 4 and "HTTP" as protocol 2; the confirmation is the box left
    // checked since the opening.
    EXPECT_EQ(runs[0].kind, 4);
    EXPECT_EQ(runs[0].protocol, 2);
    EXPECT_TRUE(runs[0].confirms);
    exchange.press("Chiudi");
    EXPECT_TRUE(exchange.dialog().closed);
}

} // namespace
