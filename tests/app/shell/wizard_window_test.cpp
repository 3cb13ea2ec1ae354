/*
 * Drives the setup wizard's window as a user would, by buttons, typed fields and keys, and checks
 * what reaches the disk, the database and the program's hooks. The fixture opens the wizard in one
 * of two modes: a new archive starts at the welcome page, a company added to an open database at
 * the choice of template. Errors that the program reports are gathered in the fixture, so a test
 * can demand none or an exact list. Adding a company to the end needs an open connection, and the
 * hooks set with set_wizard_services outlast a single wizard, so tests that depend on them set or
 * clear them first.
 */
#include "app/archives/layout_windows.h"
#include "app/procedures.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_checks.h"
#include "app/shell/popup_lists.h"
#include "app/shell/wizard.h"
#include "app/shell/wizard_window.h"
#include "database/connection.h"
#include "database/qrm.h"
#include "framework/platform/graphics/style.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/port.h"
#include "records/core/tbut.h"
#include "resources/resources.h"
#include "resources/shell/wizard.h"
#include "resources/shell/wizard_messages.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

fs::path data_folder() {
    std::string path;
    EXPECT_OK(native_path(program_folder(), path));
    return path;
}

// The resources are registered before the table is returned. This runs while the fixture's driver
// is being built, so they are there before any window is opened.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class WizardWindow : public testing::Test {
protected:
    WizardWindow() {
        // The reporter holds a pointer to the fixture, so the destructor must put the previous one
        // back before the fixture is gone. The codes are for comparing, the texts for the message
        // of a failed test.
        previous_ = set_error_reporter([this](ErrorCode code, FourCharCode, std::string_view text, Severity) {
            reported.push_back(code);
            texts.emplace_back(text);
        });
        // A program that an earlier test started and left may have kept its database open.
        driver.call([] { (void)close_database(); });
    }
    ~WizardWindow() override { set_error_reporter(previous_); }

    // The wizard is opened inside the program first; the dialog driver is made afterwards, when
    // there is a window for it to work on.
    DialogDriver open(WizardMode mode = WizardMode::NewArchive) {
        driver.call([mode] { open_setup_wizard(mode); });
        return DialogDriver(driver);
    }

    void shoot(DialogDriver& wizard, int page) {
        // For looking at: build/screenshots/wizard-N.png.
        fs::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/wizard-" + std::to_string(page) + ".png").string(), wizard.window());
    }

    std::vector<ErrorCode> reported;
    std::vector<std::string> texts;
    ErrorReporter previous_;
    // Members are built in the order of declaration, before the constructor's body, so the driver
    // is ready when the body calls it. Being last, it is also destroyed first, while the lists
    // above still exist.
    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(WizardWindow, KeysAloneMakeThePresetArchive) {
    std::vector<std::string> asked;
    // Both hooks write to the same list, so the test sees their order as well as their arguments.
    // They refer to a local variable, so they are taken out again once the wizard has finished.
    set_wizard_services({.keep_modules =
                             [&](std::uint32_t modules) {
                                 asked.push_back("modules " + std::to_string(modules));
                                 return ok;
                             },
                         .open_database =
                             [&](const db::Location& location) {
                                 asked.push_back("open " + location.address);
                                 return ok;
                             }});
    DialogDriver wizard = open();
    EXPECT_TRUE(wizard.is_visible("Benvenuto"));
    EXPECT_FALSE(wizard.is_enabled("<< Indietro"));
    EXPECT_FALSE(wizard.is_enabled("Conferma"));
    shoot(wizard, 1);
    wizard.press("Avanti >>");
    EXPECT_TRUE(wizard.is_visible("Nome dell'archivio"));
    EXPECT_FALSE(wizard.is_visible("Benvenuto"));
    EXPECT_EQ(FormDriver(driver, wizard, "FM02").text("NOME"), "DATI-MOXAL");
    shoot(wizard, 2);
    // The number is that of the page reached by the press, not of the one on view when the loop
    // body starts. At 6 the wizard still shows page 5, the company form, so this is the moment to
    // fill it in.
    for (int page = 3; page <= 8; ++page) {
        if (page == 6) {
            FormDriver company(driver, wizard, "FM05");
            company.enter("Ragione sociale", "Alfa S.r.l.");
            company.enter("Partita IVA", "12345678903");
        }
        wizard.press("Avanti >>");
        shoot(wizard, page);
    }
    EXPECT_FALSE(wizard.is_enabled("Avanti >>"));
    wizard.press("Conferma");
    EXPECT_EQ(reported, std::vector<ErrorCode>()) << testing::PrintToString(texts);
    EXPECT_TRUE(fs::exists(data_folder() / "DATI-MOXAL.moxl"));
    // The modules are handed over before the archive is opened. With both sets chosen the word is
    // 0x1FFF, which is 8191.
    EXPECT_EQ(asked,
              (std::vector<std::string>{"modules 8191", "open " + (data_folder() / "DATI-MOXAL.moxl").string()}));
    set_wizard_services({});
    WizardSettings settings;
    ASSERT_OK(load_wizard_settings(settings));
    // Finishing the wizard turns the run flag off and saves the answers, so the next start does
    // not offer it again.
    EXPECT_FALSE(settings.offers_again());
    EXPECT_EQ(settings.company.name, "Alfa S.r.l.");
}

TEST_F(WizardWindow, ARefusedNameKeepsThePage) {
    write_file(data_folder() / "Alfa.moxl", "dati");
    DialogDriver wizard = open();
    wizard.press("Avanti >>");
    // The first name is refused for its form, the second because its file exists. Both are typed
    // on the same page, since a refusal does not move the wizard on, and the codes must be
    // reported in that order.
    for (const std::string_view name : {"../x", "Alfa"}) {
        FormDriver page(driver, wizard, "FM02");
        page.enter("Nome dell'archivio", name);
        wizard.press("Avanti >>");
        EXPECT_TRUE(wizard.is_visible("Nome dell'archivio")) << name;
    }
    EXPECT_EQ(reported, (std::vector<ErrorCode>{msg::archive_name_not_allowed, msg::archive_exists}));
    EXPECT_EQ(read_file(data_folder() / "Alfa.moxl"), "dati");
}

TEST_F(WizardWindow, AddsACompanyToTheOpenDatabaseFromTheTemplatePage) {
    db::Location created;
    ASSERT_OK(create_company_archive(default_wizard_settings(2026), program_folder(), created));
    db::Connection connection;
    ASSERT_OK(connection.open(created));

    // In this mode the template page is the first one, so there is no way back from it, and no
    // archive name is asked for.
    DialogDriver wizard = open(WizardMode::AddCompany);
    EXPECT_TRUE(wizard.is_visible("Tipo di archivio"));
    EXPECT_FALSE(wizard.is_enabled("<< Indietro"));
    wizard.press("Vuoto");
    wizard.press("Avanti >>");
    FormDriver(driver, wizard, "FM05").enter("Ragione sociale", "Beta S.p.A.");
    // The company form is page 5, so three presses lead from it to the last page, 8, where the
    // wizard can be confirmed.
    for (int page = 6; page <= 8; ++page)
        wizard.press("Avanti >>");
    wizard.press("Conferma");
    EXPECT_EQ(reported, std::vector<ErrorCode>()) << testing::PrintToString(texts);
    TBUTRecord company;
    ASSERT_OK(QRMGetRecordFromRecID(TBUTRecord::archive_code, 2, writable_bytes_of(company)));
    EXPECT_EQ(company.name, "Beta S.p.A.");
    QRMLogout();
}

TEST_F(WizardWindow, ThePageFormTakesTheGreyAndWhiteEntriesOfRecordPages) {
    DialogDriver wizard = open(WizardMode::AddCompany);
    wizard.press("Vuoto");
    wizard.press("Avanti >>");
    FormDriver page(driver, wizard, "FM05");
    page.enter("Ragione sociale", "Beta S.p.A.");
    driver.call([&] {
        // The colours are set with the wizard's window as the current port, and the port is given
        // back when the block ends. Both calls name an item of the dialog, first the form and then
        // the buttons, and the form's entries must be right after the two together.
        const PortScope port(wizard.window());
        set_form_colors(wizard.window(), wizard.dialog(), "FM05"_cc);
        set_form_colors(wizard.window(), wizard.dialog(), "buts"_cc);
    });
    Color grey{}, white{}, text{}, back{};
    // These calls are used to read: the last argument receives the colour of the numbered entry.
    // Entries 11 and 5 must hold the grey and the white, while 0 and 7 must still hold the
    // system's text and field colours.
    ASSERT_OK(FMSetColor(page.view(), 11, {}, &grey));
    ASSERT_OK(FMSetColor(page.view(), 5, {}, &white));
    ASSERT_OK(FMSetColor(page.view(), 0, {}, &text));
    ASSERT_OK(FMSetColor(page.view(), 7, {}, &back));
    EXPECT_EQ(grey, (Color{171, 171, 171}));
    EXPECT_EQ(white, white_color);
    EXPECT_EQ(text, system_color(SystemColor::Text)) << "the fields that name neither keep their look";
    EXPECT_EQ(back, system_color(SystemColor::Field));
    // The click moves the focus to another field, so the pixel tested below belongs to a field
    // that is not being edited.
    page.click("Partita IVA");
    const Point middle = page.reach("Ragione sociale");
    EXPECT_EQ(driver.pixel(wizard.window(), {middle.x + 60, middle.y}), system_color(SystemColor::Field));
    EXPECT_EQ(page.text("Ragione sociale"), "Beta S.p.A.");
}

TEST_F(WizardWindow, OnTheLastPageOnlyItsOwnItemsTakeKeysAndReturnConfirms) {
    // Hooks left by another test would be called on confirming. With none set, the wizard must
    // still make the archive by itself.
    set_wizard_services({});
    DialogDriver wizard = open();
    for (int page = 2; page <= 8; ++page)
        wizard.press("Avanti >>");
    // This is a copy, because the answers as they were before the keys are needed for comparison
    // after the wizard has closed.
    const SetupWizardData before = wizard.dialog().data<SetupWizardData>();
    // Tab goes round the buttons of the page in view, never into the forms and choices of the pages behind it.
    for (int tab = 0; tab < 6; ++tab) {
        driver.key("Tab");
        EXPECT_EQ(wizard.focus(), "buts") << tab;
    }
    // The focus is still on the buttons after the tabs, so Return acts as "Conferma": the archive
    // is made and the window closes.
    driver.key("Return");
    EXPECT_EQ(reported, std::vector<ErrorCode>()) << testing::PrintToString(texts);
    EXPECT_TRUE(fs::exists(data_folder() / "DATI-MOXAL.moxl"));
    EXPECT_FALSE(WMWindowExists(wizard.window()));
    const SetupWizardData& after = wizard.dialog().data<SetupWizardData>();
    EXPECT_EQ(after.modu.get(), before.modu.get());
    EXPECT_EQ(after.tipo.get(), before.tipo.get());
    EXPECT_EQ(after.valu.get(), before.valu.get());
}

TEST_F(WizardWindow, TheCompanyPageChecksTheVatNumberAndTheFiscalCode) {
    // As the program starts: the checks, and the messages of their answers.
    register_field_checks();
    // The form code and the dictionary are started here as well, because a failed check needs them
    // to show its message; the registration alone supplies just the checks.
    driver.call([] { FMInit(field_form_application); });
    ASSERT_OK(open_data_dictionary());
    DialogDriver wizard = open(WizardMode::AddCompany);
    wizard.press("Avanti >>");
    FormDriver page(driver, wizard, "FM05");
    // The first 15 characters are typed in small letters and the check letter is worked out from
    // their capitals, so the value passes only if small letters are accepted.
    const std::string fiscal_code = "rssmra80a01h501" + std::string(1, *fiscal_code_check_letter("RSSMRA80A01H501"));
    struct Case {
        std::string field;
        std::string text;
        std::string warning; ///< empty when the value passes
    };
    // The last digit of a VAT number is a check digit. For 1234567890 the digits in odd places add
    // up to 25, and those in even places, doubled and less 9 when above 9, to 4 + 8 + 3 + 7 + 0 =
    // 22. The total of 47 needs 3 to reach a multiple of ten, so the number ending in 03 passes
    // and the one ending in 01 does not.
    const Case cases[] = {{"Partita IVA", "12345678901", "partita IVA non è corretta"},
                          {"Partita IVA", "1234567890A", "partita IVA non è corretta"},
                          {"Partita IVA", "12345678903", ""},
                          {"Cod. Fiscale", "RSSMRA80A01H501A", "codice fiscale non è corretto"},
                          {"Cod. Fiscale", fiscal_code, ""}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.field + " " + test.text);
        page.enter(test.field, test.text);
        wizard.press("Avanti >>");
        // A value that passes takes the wizard to the next page, so it must go back before the
        // following value can be typed into the same form.
        if (test.warning.empty()) {
            EXPECT_FALSE(driver.alert());
            EXPECT_TRUE(wizard.is_visible("Esercizio e valuta"));
            wizard.press("<< Indietro");
            continue;
        }
        // The alert's state is copied before it is answered, since the answer closes it.
        // "Correggi" must leave the company page in view, which is also where the next case
        // begins.
        const std::optional<AlertState> warning = driver.alert();
        ASSERT_TRUE(warning);
        EXPECT_THAT(warning->text, testing::HasSubstr(test.warning));
        EXPECT_EQ(warning->buttons, (std::vector<std::string>{"Prosegui", "Correggi"}));
        driver.answer("Correggi");
        EXPECT_TRUE(wizard.is_visible("Dati dell'azienda"));
    }
}

} // namespace
