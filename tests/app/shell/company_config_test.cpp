// The company's configuration and the label format: what they show of the status block, and that a save stores only
// what the user changed, or nothing at all when it fails.
#include "app/procedures.h"
#include "app/shell/commands.h"
#include "app/shell/company_config.h"
#include "app/shell/config_forms.h"
#include "app/shell/dictionary.h"
#include "app/shell/euro_recalculation.h"
#include "app/shell/popup_lists.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_config.h"
#include "app/shell/program_prefs.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/international.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

// ---- What the form shows and stores ----

CompanyConfigValues values_of(const SystemStatus& status, CompanyCodeSettings codes = {}) {
    return company_config_values(status, codes);
}

// Stands in for the lookup from a list position to a two-letter document type, for tests that do
// not change that choice.
std::array<char, 2> no_document_type(int) { return {' ', ' '}; }

TEST(CompanyValues, ZeroAndBlankSettingsShowTheirDefaults) {
    // Starts from a zeroed block, so the choices not set here have no stored entry and must show a
    // default.
    SystemStatus status{};
    status.quantity_decimals = 3;
    status.till_price = static_cast<TillPrice>(9);
    // 0x2020 is two blank characters read as a number. It counts as unset, so the form shows 2,
    // while the real length 4 is shown as it is.
    const CompanyConfigValues shown = values_of(status, {.account_group_length = 0x2020, .account_length = 4});
    EXPECT_EQ(shown.choices.vcnt.get(), 1u); // "Lire Italiane"
    EXPECT_EQ(shown.choices.vcnp.get(), 1u);
    EXPECT_EQ(shown.choices.vrif.get(), 2u); // "Euro"
    EXPECT_EQ(shown.choices.tigc.get(), 1u);
    EXPECT_EQ(shown.choices.lodf.get(), 1u);
    // List entries count from 1 and decimals from 0, so 3 decimals appear as entry 4.
    EXPECT_EQ(shown.choices.ndqt, 4);
    EXPECT_EQ(shown.choices.nmas, 2);
    EXPECT_EQ(shown.choices.ncon, 4);
    EXPECT_EQ(shown.choices.pcas, 9); // outside the list: blank

    // Saved untouched, the defaults shown are stored; the choice outside its list stays.
    SystemStatus saved = status;
    // The same values are passed as edited and as shown, meaning the user changed nothing. Zero
    // choices are nevertheless filled with the default that was on the screen.
    store_changed_values(shown, shown, saved, no_document_type);
    EXPECT_EQ(saved.current_year_currency.get(), AccountCurrency::Lire);
    EXPECT_EQ(saved.previous_year_currency.get(), AccountCurrency::Lire);
    EXPECT_EQ(saved.reference_currency.get(), AccountCurrency::Euro);
    EXPECT_EQ(saved.lot_printing.get(), LotPrinting::No);
    EXPECT_EQ(static_cast<int>(saved.till_price.get()), 9);
}

/// A block whose choices all hold one of their entries.
SystemStatus chosen_status() {
    // Needed by tests that expect an untouched save to alter nothing: a choice left at zero would
    // be replaced by its default and show up as a difference.
    SystemStatus status{};
    status.current_year_currency = status.previous_year_currency = status.reference_currency = AccountCurrency::Euro;
    status.cost_centre_mode = CostCentreMode::CostsAndRevenues;
    status.transport_charge_mode = TransportChargeMode::PerCustomer;
    status.lot_mode = LotMode::Lots;
    status.lot_printing = LotPrinting::No;
    return status;
}

TEST(CompanyValues, WhatTheUserLeftAloneKeepsWhatTheServerHoldsNow) {
    SystemStatus filled = chosen_status();
    filled.last_journal_entry = 10;
    filled.barcode_progressive = 5;
    filled.distributor_progressive = 70;
    // A value outside its list must also survive an untouched save, so one is included in the
    // comparison below.
    filled.till_price = static_cast<TillPrice>(9);
    filled.flags = StatusFlags::FirstLoginDone;
    const CompanyConfigValues shown = values_of(filled, {.last_party_number = 12, .last_article_number = 40});

    // Another workstation has advanced every counter meanwhile.
    SystemStatus now = filled;
    now.last_journal_entry = 11;
    now.barcode_progressive = 6;
    now.distributor_progressive = 71;
    now.flags = StatusFlags::FirstLoginDone | StatusFlags::TwoYearsOpen;
    // The save works on a copy of what the server holds now, not on the block the form was filled
    // from. Writing the old block back would return the journal entry from 11 to 10.
    SystemStatus stored = now;
    store_changed_values(shown, shown, stored, no_document_type);
    // Comparing the whole block catches a stray write to a field that this test does not name.
    EXPECT_EQ(std::memcmp(&stored, &now, sizeof now), 0);
    // The code settings are not written into the block by store_changed_values; they come back as
    // a separate list, empty when nothing changed.
    EXPECT_TRUE(changed_code_settings(shown, shown).empty());
}

TEST(CompanyValues, EachChangeReachesOnlyItsOwnFieldOrBit) {
    SystemStatus filled = chosen_status();
    // Bits are set in each flag word beforehand, so that a save which overwrote the word instead
    // of changing its own bits would be noticed.
    filled.auto_export = AutoExportFlags::Enabled | AutoExportFlags::Receipts;
    filled.till = TillFlags::ScaleCodes;
    filled.stock_flags = static_cast<StockFlags>(0x1);
    filled.flags = StatusFlags::FirstLoginDone;
    const CompanyConfigValues shown = values_of(filled, {.last_party_number = 12, .last_article_number = 40});
    CompanyConfigValues edited = shown;
    edited.choices.ndqt = 4;          // three decimals
    edited.choices.modc = 2;          // "Integrata"
    edited.choices.cmcf = 2;          // customers kept apart
    // The mask covers the exported archives but not the main switch: Receipts is dropped and
    // Articles added, while Enabled stays.
    edited.choices.whdb = mask_of(1); // only the articles are exported
    edited.choices.norp = 1;
    edited.choices.agli = 1;
    edited.choices.capo = 3;
    edited.article_codes.mgnr = 41;
    edited.document_type.tidf = 2;
    edited.postponement.gior = 15;

    SystemStatus now = filled;
    // TwoYearsOpen was set after the form was filled, so it must be merged with the new accounting
    // bit rather than lost.
    now.flags = StatusFlags::FirstLoginDone | StatusFlags::TwoYearsOpen;
    // Only position 2 yields "FT", which proves that the edited choice is the position passed to
    // the lookup.
    store_changed_values(edited, shown, now, [](int position) {
        return position == 2 ? std::array<char, 2>{'F', 'T'} : std::array<char, 2>{' ', ' '};
    });
    EXPECT_EQ(now.quantity_decimals, 3);
    EXPECT_EQ(now.flags.get(),
              StatusFlags::FirstLoginDone | StatusFlags::TwoYearsOpen | StatusFlags::IntegratedAccounting);
    EXPECT_EQ(now.separation.get(), SeparationFlags::Customers);
    EXPECT_EQ(now.auto_export.get(), AutoExportFlags::Enabled | AutoExportFlags::Articles);
    EXPECT_EQ(now.till.get(), TillFlags::ScaleCodes | TillFlags::NormaliseCodes);
    // The 0x1 that was there before plus the one bit the edit adds, 0x1000.
    EXPECT_EQ(static_cast<std::uint32_t>(now.stock_flags.get()), 0x1001u);
    EXPECT_EQ(now.commission_mode.get(), CommissionMode::PerArticle);
    EXPECT_EQ(now.proposed_document_type.view(), "FT");
    EXPECT_EQ(now.postponement_day, 15);
    EXPECT_EQ(now.first_amount_decimals, filled.first_amount_decimals);
    // Only the article number moved, from 40 to 41. The party number 12 was left alone, so it must
    // not be listed.
    const auto settings = changed_code_settings(edited, shown);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0], std::pair(CodeSetting::LastArticleNumber, 41));
}

TEST(CompanyValues, EveryChoiceStoredComesBackAsItWasShown) {
    // Every byte of the block set, so that each choice differs from what an empty block shows.
    SystemStatus source{};
    // The cast to void* tells the compiler that overwriting the object's bytes is intended.
    std::memset(static_cast<void*>(&source), 0x03, sizeof source);
    const CompanyCodeSettings codes{.account_group_length = 3, .account_length = 4};
    const CompanyConfigValues shown = values_of(source, codes);
    // Uses the same code settings as the first set, so the two differ only through the status
    // block.
    const CompanyConfigValues empty = values_of(SystemStatus{}, codes);

    // Taken as the user's changes to an empty block, each choice reaches the value that shows it again.
    SystemStatus stored{};
    store_changed_values(shown, empty, stored, no_document_type);
    const CompanyConfigValues again = values_of(stored, codes);
    // Compared byte by byte so that a failure names the offset of the choice that was not stored
    // or not shown again.
    for (std::size_t byte = 0; byte < sizeof(CompanyConfigData); ++byte)
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&again.choices)[byte],
                  reinterpret_cast<const std::uint8_t*>(&shown.choices)[byte])
            << "byte " << byte;
}

// ---- The windows ----

ProcedureTable registered_procedures() {
    // Runs while the fixture's driver is being constructed, so the resources are registered before
    // the main procedure starts.
    register_program_resources();
    return program_procedures();
}

// Reads the block through the database layer instead of taking session().status, so a test can
// tell what was stored from what the session holds. The tests call it inside driver.call.
SystemStatus stored_status() {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    return status;
}

// Runs the real configuration windows against a test company. Reported errors are collected in a
// list, and a second workstation can advance counters or block writes while a window is open.
class ConfigWindows : public testing::Test {
protected:
    ConfigWindows() {
        // Installed before anything else so that errors during the set-up are collected too. The
        // reporter receives code and tag, but the pair holds the tag first.
        previous_ = set_error_reporter(
            [this](ErrorCode code, FourCharCode tag, std::string_view, Severity) { reported.emplace_back(tag, code); });
        driver.call([this] {
            FMInit(field_form_application, field_form_expression_hook);
            must(open_data_dictionary());
            register_config_commands(program_registry());
            // The starting values the tests count from: the journal entry goes from 10 to 11 and
            // 12, and the decimals stay at 2 when a save fails.
            company.change([](SystemStatus& status) {
                status.last_journal_entry = 10;
                status.quantity_decimals = 2;
            });
        });
    }
    ~ConfigWindows() override {
        driver.call([] { close_data_dictionary(); });
        // The installed reporter captures this fixture, so it has to be replaced before the
        // fixture is gone.
        set_error_reporter(previous_);
    }

    // The window is wrapped only after the command has returned, when the dialog it opens is there
    // to be driven.
    DialogDriver open(FourCharCode command) {
        driver.call([command] { run_command(command); });
        return DialogDriver(driver);
    }

    void shoot(const DialogDriver& window, const std::string& name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    }

    /// A journal entry posted at another workstation takes the next number.
    void post_entry_elsewhere() {
        // Reads, adds one and writes within a single run, so each call moves the stored number on
        // by exactly one, whatever a window here still shows.
        OtherWorkstation other(company.database);
        other.run([] {
            SystemStatus status;
            must(QRMUpdate_Local_Systatus(status));
            status.last_journal_entry += 1;
            must(QRMWrite_Systatus(status));
        });
    }

    /// Another workstation is in the middle of a write, which this one waits for only briefly.
    void hold_writes_elsewhere() {
        driver.call([this] {
            // With 20 ms of patience the blocked save fails quickly, where a longer wait would
            // stall the test.
            company.database.connection.set_writer_patience(20ms);
            other_.emplace(company.database);
            other_->run([this] {
                // The transaction begins inside run, so it belongs to the other workstation. It
                // stays open after this function returns, and that is what holds up the writes
                // here.
                writing_.emplace();
                SystemStatus status;
                must(QRMUpdate_Local_Systatus(status));
                // A mark for later: once committed, the 7 must still be there after this
                // workstation saves its own edit.
                status.last_open_item = 7;
                must(QRMWrite_Systatus(status));
            });
        });
    }
    // Unlike hold_writes_elsewhere, this does not enter driver.call itself, so tests call it from
    // inside one. The commit runs as the other workstation, whose transaction it is.
    void release_writes() {
        other_->run([this] { must(writing_->commit()); });
        writing_.reset();
    }

    // Members are destroyed in reverse order: a transaction left open by a failed test ends before
    // its workstation, and the driver goes before the company it uses.
    TestCompany company;
    Driver driver{dialog_main_proc(registered_procedures())};
    std::vector<std::pair<FourCharCode, ErrorCode>> reported;

private:
    ErrorReporter previous_;
    std::optional<OtherWorkstation> other_;
    std::optional<db::Transaction> writing_;
};

TEST_F(ConfigWindows, ASaveKeepsTheNumbersThatOthersAdvancedAndAppliesTheDecimalsAtOnce) {
    DialogDriver config = open("XAZI"_cc);
    EXPECT_EQ(driver.title(config.window()), "Configurazione dell'Azienda");
    EXPECT_FALSE(config.is_enabled("Configura"));
    // Posted while the window is open, so the form was filled when the number was still 10.
    post_entry_elsewhere();
    config.choose("NDQT", "3");
    EXPECT_TRUE(config.is_enabled("Configura"));
    config.press("Configura");
    EXPECT_FALSE(config.dialog().closed);
    EXPECT_FALSE(config.is_enabled("Configura"));
    driver.call([] {
        EXPECT_EQ(stored_status().last_journal_entry, 11);
        EXPECT_EQ(stored_status().quantity_decimals, 3);
        // The session takes over the whole stored block, including the number advanced elsewhere,
        // not just the field edited here.
        EXPECT_EQ(session().status.last_journal_entry, 11);
        int decimals = 0;
        // The number format in use must follow the new decimals without a restart.
        EXPECT_OK(TXIntlGet("pcl2"_cc, decimals));
        EXPECT_EQ(decimals, 3);
    });
    // Saved again with nothing changed: still nobody's counter goes back.
    post_entry_elsewhere();
    // Going to 4 and back to 3 ends on the value already stored, so the save has no difference to
    // write and the counter must stay at 12.
    config.choose("NDQT", "4");
    config.choose("NDQT", "3");
    config.press("Configura");
    driver.call([] { EXPECT_EQ(stored_status().last_journal_entry, 12); });
    EXPECT_TRUE(reported.empty());
}

TEST_F(ConfigWindows, AFailedWriteIsReportedStoresNothingAndLeavesTheEditOpen) {
    DialogDriver config = open("XAZI"_cc);
    config.choose("NDQT", "4");
    hold_writes_elsewhere();
    config.press("Configura");
    // Exactly one report is expected: a failed save must be neither silent nor announced twice.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, "SSWR"_cc);
    EXPECT_FALSE(config.dialog().closed);
    EXPECT_TRUE(config.is_enabled("Configura"));
    driver.call([this] {
        // The session is checked as well as the database, since it must not run ahead with
        // decimals that were never stored.
        EXPECT_EQ(session().status.quantity_decimals, 2);
        release_writes();
        EXPECT_EQ(stored_status().quantity_decimals, 2);
    });
    // Once the database takes writes again, the same edit is stored.
    reported.clear();
    config.press("Configura");
    EXPECT_TRUE(reported.empty());
    driver.call([] {
        // Both values must be present. The retry applies the edit to the block as it is now, so
        // the 7 written by the other workstation is not overwritten.
        EXPECT_EQ(stored_status().quantity_decimals, 4);
        EXPECT_EQ(stored_status().last_open_item, 7);
    });
}

TEST_F(ConfigWindows, ARefusedFieldKeepsTheCaretAndStoresNothing) {
    DialogDriver config = open("XAZI"_cc);
    config.choose("TIPO", "Contabilità");
    // The form is attached after its page has been chosen, because the field is typed into there.
    FormDriver postponement(driver, config, "FM01");
    postponement.enter("GIOR", "45");
    // Leaving the field is what triggers its check; "Correggi" then puts the caret back into it.
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("Il giorno fisso"));
    driver.answer("Correggi");
    EXPECT_EQ(postponement.current(), "GIOR");
    // The save asks the field for its value first, and it refuses again.
    config.press("Configura");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("Il giorno fisso"));
    driver.answer("Correggi");
    EXPECT_EQ(postponement.current(), "GIOR");
    // The day is still 0, so the refused 45 got past neither the Tab nor the save.
    driver.call([] { EXPECT_EQ(stored_status().postponement_day, 0); });
}

TEST_F(ConfigWindows, SwitchingOnALotModeIsConfirmedOnceAndDated) {
    // A fixed clock makes the day recorded at the switch-on predictable.
    driver.set_clock(2026, 5, 4);
    DialogDriver config = open("XAZI"_cc);
    config.choose("TIPO", "Lotti");
    // LOSC depends on the unload box: it can be used only once "Scarico" is pressed.
    EXPECT_FALSE(config.is_enabled("LOSC"));
    config.press("GELO", "Scarico");
    EXPECT_TRUE(config.is_enabled("LOSC"));
    config.press("Configura");
    ASSERT_TRUE(driver.alert());
    driver.answer("Annulla");
    // Answering "Annulla" abandons the save but keeps the edit, so the next press of "Configura"
    // asks again.
    driver.call([] { EXPECT_EQ(stored_status().lot_managed_in.get(), LotMovementFlags::None); });
    config.press("Configura");
    driver.answer("Continua");
    driver.call([] {
        EXPECT_EQ(stored_status().lot_managed_in.get(), LotMovementFlags::Unload);
        EXPECT_EQ(stored_status().lot_unloads_since, DTDayFromYMD(2026, 5, 4));
        // Only unloads were switched on, so the day for loads stays unset.
        EXPECT_EQ(stored_status().lot_loads_since, DayNumber{});
    });
    // Off and on again in the same window is no new switch-on.
    config.press("GELO", "Scarico");
    // Each press toggles the box. The mode ends up on, as it was stored, so no confirmation is
    // due.
    config.press("GELO", "Scarico");
    config.press("Configura");
    EXPECT_FALSE(driver.alert());
}

TEST_F(ConfigWindows, ASwitchOnWhoseDayCannotBeStoredIsReportedAndAskedAgain) {
    driver.set_clock(2026, 5, 4);
    DialogDriver config = open("XAZI"_cc);
    config.choose("TIPO", "Lotti");
    config.press("GELO", "Scarico");
    // Writes are blocked before the save, so the failure comes after the user has already
    // confirmed with "Continua".
    hold_writes_elsewhere();
    config.press("Configura");
    driver.answer("Continua");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, "SSWR"_cc);
    EXPECT_TRUE(config.is_enabled("Configura"));
    driver.call([this] {
        // The day must not linger in the session after the failed write, or session and database
        // would disagree about when the mode began.
        EXPECT_EQ(session().status.lot_unloads_since, DayNumber{});
        release_writes();
        EXPECT_EQ(stored_status().lot_managed_in.get(), LotMovementFlags::None);
    });
    // The next save asks again, and the mode is never stored without the day it began.
    reported.clear();
    config.press("Configura");
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    EXPECT_TRUE(reported.empty());
    driver.call([] {
        EXPECT_EQ(stored_status().lot_managed_in.get(), LotMovementFlags::Unload);
        EXPECT_EQ(stored_status().lot_unloads_since, DTDayFromYMD(2026, 5, 4));
    });
}

TEST_F(ConfigWindows, TheSharingAndTheCountersChangeOnlyAfterTheUnlockKey) {
    DialogDriver config = open("XAZI"_cc);
    FormDriver party_codes(driver, config, "FM05");
    EXPECT_FALSE(config.is_enabled("CMCF"));
    EXPECT_TRUE(party_codes.is_protected("ULFO"));
    // One key releases both kinds of lock: the dialog item, which was disabled, and the form
    // field, which was protected.
    driver.key("Ctrl+Up");
    EXPECT_TRUE(config.is_enabled("CMCF"));
    EXPECT_FALSE(party_codes.is_protected("ULFO"));
    config.choose("CMCF", "Distinti");
    // Together with CMCF this makes one save carry both a flag and a counter, and both must reach
    // the database.
    party_codes.enter("ULFO", "500");
    config.press("Configura");
    driver.call([] {
        EXPECT_TRUE(has(stored_status().separation.get(), SeparationFlags::Customers));
        EXPECT_EQ(stored_status().last_party_number, 500);
    });
    EXPECT_TRUE(reported.empty());
}

TEST_F(ConfigWindows, AUserDeniedTheCompanyConfigurationIsRefused) {
    driver.call([] {
        // Code and mask share the same index: slot 0 names the command, and its empty mask grants
        // no rights over it.
        session().user.right_codes[0] = "XAZI"_cc;
        session().user.right_masks[0] = UserRights{};
        run_command("XAZI"_cc);
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("permesso"));
    driver.answer("Correggi");
    // The refusal must come before the window is built, not after it has appeared.
    EXPECT_FALSE(driver.find_window("Configurazione dell'Azienda"));
}

TEST_F(ConfigWindows, EscapeAndCtrlWCloseWithoutSaving) {
    for (const std::string_view key : {"Escape", "Ctrl+W"}) {
        DialogDriver config = open("XAZI"_cc);
        // The open window is known by its command code and must be forgotten on closing, which the
        // second round of the loop relies on.
        EXPECT_EQ(active_config_window(), "XAZI"_cc);
        config.choose("NDQT", "5");
        driver.key(key);
        EXPECT_TRUE(config.dialog().closed) << key;
        EXPECT_EQ(active_config_window(), FourCharCode::None);
        driver.call([] { EXPECT_EQ(stored_status().quantity_decimals, 2); });
    }
}

TEST_F(ConfigWindows, EveryPageFitsTheScreen) {
    DialogDriver config = open("XAZI"_cc);
    const std::vector<std::string> pages = {"Generali", "Esportazioni", "Contabilità", "Magazzino", "Vendite",
                                            "Ordini",   "Acquisti",     "POS",         "Lotti"};
    for (std::size_t page = 0; page < pages.size(); ++page) {
        config.choose("TIPO", pages[page]);
        // VALU belongs to one page only, so it shows whether switching pages hides the items of
        // the others.
        EXPECT_EQ(config.is_visible("VALU"), pages[page] == "Magazzino");
        shoot(config, "company-config-" + std::to_string(page + 1));
    }
    // Items disabled on their page still show once it comes up again.
    EXPECT_TRUE(config.is_visible("LOSC"));
    // The loop ended on "Lotti", which is why LOSC could be checked above without choosing a page;
    // the other pages have to be chosen again.
    config.choose("TIPO", "Esportazioni");
    EXPECT_TRUE(config.is_visible("WHDB"));
    EXPECT_FALSE(config.is_enabled("WHDB"));
    config.choose("TIPO", "Generali");
    EXPECT_TRUE(config.is_visible("CMMG"));
    EXPECT_FALSE(config.is_enabled("CMMG"));
    const Rect frame = WMGetDeskRect();
    EXPECT_LE(frame.width(), 1366);
}

TEST_F(ConfigWindows, TheLabelFormatShowsTheLargestSizeForNoneAndKeepsTheFontWhenLeftEmpty) {
    driver.call([this] {
        // A stored size of 0 means none was chosen. The window shows 32 for it, and accepting
        // stores 6 in its place although the user never touched the size.
        company.change([](SystemStatus& status) { status.label_font_size = 0; });
        ResFile prefs;
        // The font is stored in the preferences file, not in the status block, and is put there
        // before the window opens and fills its form.
        must(open_prefs_file(prefs));
        must(put_pref_string(prefs, pref_string::bar_code_font, "Free 3 of 9"));
        must(RFCloseFile(prefs));
    });
    DialogDriver labels = open("ETKF"_cc);
    EXPECT_EQ(labels.text("1004"), "32");
    FormDriver form(driver, labels);
    EXPECT_EQ(form.text("FALF"), "Free 3 of 9");
    post_entry_elsewhere();
    labels.choose("FRMT", "Grande");
    // An empty font name means keep the old one. The file is read again after the save to prove
    // that it was not blanked.
    form.enter("FALF", "");
    form.enter("ETPR", "3");
    shoot(labels, "label-format");
    labels.press("Accetta");
    EXPECT_FALSE(labels.dialog().closed);
    driver.call([] {
        const SystemStatus status = stored_status();
        EXPECT_EQ(status.label_size.get(), LabelSize::Large);
        EXPECT_EQ(status.label_font_size, 6);
        EXPECT_EQ(status.labels_per_row, 3);
        // The label window follows the same rule as the company window: the entry posted elsewhere
        // while it was open is kept.
        EXPECT_EQ(status.last_journal_entry, 11);
        ResFile prefs;
        must(open_prefs_file(prefs));
        std::string font;
        EXPECT_OK(get_pref_string(prefs, pref_string::bar_code_font, font));
        EXPECT_EQ(font, "Free 3 of 9");
        must(RFCloseFile(prefs));
    });
    EXPECT_TRUE(reported.empty());
}

TEST_F(ConfigWindows, TheLabelFormatReportsAFailedWriteAndKeepsTheEdit) {
    DialogDriver labels = open("ETKF"_cc);
    labels.choose("FRMT", "Piccolo");
    hold_writes_elsewhere();
    labels.press("Accetta");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, "SSWR"_cc);
    // The button stays enabled, so the same edit can be accepted again.
    EXPECT_TRUE(labels.is_enabled("Accetta"));
    driver.call([this] {
        EXPECT_EQ(session().status.label_size.get(), LabelSize::Medium);
        release_writes();
        EXPECT_EQ(stored_status().label_size.get(), LabelSize::Medium);
    });
}

TEST_F(ConfigWindows, APreferencesFileThatCannotBeWrittenGivesSCPGAndStoresNothing) {
    DialogDriver labels = open("ETKF"_cc);
    labels.choose("FRMT", "Piccolo");
    driver.call([] {
        // A folder where the file should be: it can be neither opened nor made.
        FileSpec preferences;
        must(FAGetSpecialFolder(SpecialFolder::PerUser | SpecialFolder::Preferences, preferences));
        // Both places are blocked, so that a file in one cannot stand in for the other.
        for (const FileSpec& folder : {program_folder(), preferences}) {
            std::string path;
            must(native_path(folder.with_name("Moxal_Cli.tprf"), path));
            // An existing file has to go first, since a folder cannot be created over it. Removing
            // a path that does not exist is no error.
            std::filesystem::remove(path);
            std::filesystem::create_directories(path);
        }
    });
    labels.press("Accetta");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, "SCPG"_cc);
    EXPECT_TRUE(labels.is_enabled("Accetta"));
    // A failure on the preferences also keeps the label size from being stored, so the user never
    // ends up with half of the edit saved.
    driver.call([] { EXPECT_EQ(stored_status().label_size.get(), LabelSize::Medium); });
}

TEST_F(ConfigWindows, TheEuroRecalculationIsOfferedOnceItExistsAndRunsForTheCompaniesChosen) {
    // The command appears only when a recalculation function has been given; until then there is
    // nothing to offer.
    EXPECT_FALSE(is_command_registered("RIEU"_cc));
    std::vector<std::pair<std::uint32_t, int>> runs;
    driver.call([&] {
        set_euro_recalculation([&](std::uint32_t archives, int company) {
            runs.emplace_back(archives, company);
            return ok;
        });
    });
    EXPECT_TRUE(is_command_registered("RIEU"_cc));
    DialogDriver recalculation = open("RIEU"_cc);
    // Accepting is possible only after a choice has been made.
    EXPECT_FALSE(recalculation.is_enabled("Accetta"));
    recalculation.press("Di tutte le aziende");
    recalculation.press("Listini Prezzi");
    shoot(recalculation, "euro-recalculation");
    recalculation.press("Accetta");
    EXPECT_TRUE(recalculation.dialog().closed);
    // -1 stands for every company, and "Listini Prezzi" is passed as mask_of(9).
    EXPECT_EQ(runs, (std::vector<std::pair<std::uint32_t, int>>{{mask_of(9), -1}}));

    // One that fails is reported once, and its window stays open with the choices, to be tried again.
    driver.call([&] {
        set_euro_recalculation([&](std::uint32_t archives, int company) {
            runs.emplace_back(archives, company);
            return ER_FULL;
        });
    });
    DialogDriver failing = open("RIEU"_cc);
    failing.press("Listini Prezzi");
    failing.press("Accetta");
    ASSERT_EQ(reported.size(), 1u);
    // The report carries the command's own code as its tag, with the error the function returned.
    EXPECT_EQ(reported[0], std::pair("RIEU"_cc, ErrorCode(ER_FULL)));
    EXPECT_FALSE(failing.dialog().closed);
    EXPECT_TRUE(failing.is_checked("Listini Prezzi"));
    // Closed by hand because a failed run leaves it open, and the next part needs a start without
    // a recalculation window.
    failing.press("Annulla");
    reported.clear();
    runs.clear();

    // The program's configuration has the recalculation's window number: while it is open, the recalculation only
    // brings it forward.
    driver.call([] { register_program_config(program_registry()); });
    const DialogDriver program = open("XPRO"_cc);
    // Puts another window in front first. Without it, the program's configuration would already be
    // active and the check that it is brought forward would prove nothing.
    driver.call([] { run_command("XAZI"_cc); });
    ASSERT_NE(driver.active_window(), program.window());
    driver.call([] { run_command("RIEU"_cc); });
    EXPECT_EQ(driver.active_window(), program.window());
    EXPECT_FALSE(driver.find_window("Ricalcolo Euro"));
    // Once the commands are forgotten, giving the recalculation again offers its command again, and only once.
    driver.call([&] {
        // Renewing the registry drops the registered commands. Giving the function twice
        // afterwards checks that the first call registers the command again and the second copes
        // with finding it there.
        renew_program_registry();
        for (int time = 0; time < 2; ++time)
            set_euro_recalculation([](std::uint32_t, int) { return ok; });
    });
    EXPECT_TRUE(is_command_registered("RIEU"_cc));
}

} // namespace
