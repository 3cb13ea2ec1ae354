/*
 * Runs the setup wizard's work without its window: settings are loaded and saved, archive names
 * checked, and archives created and then read back through a database connection. The settings
 * decide what create_company_archive writes, and the location it returns is what the tests open.
 * Names pass the same check whether it is called directly or by the creation itself. The tests
 * share the program folder as their state, where a settings file, an archive or a databases.cnf
 * changes the answers, so the order of writing and removing files matters. A connection must be
 * open before records are read or a further company is added.
 */
#include "app/shell/wizard.h"
#include "database/connection.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/ledger/dbsk.h"
#include "resources/shell/wizard_messages.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/postgres_server.h"
#include "tests/support/testing.h"

namespace fs = std::filesystem;

namespace {

// A helper that returns a value cannot use a fatal googletest assertion, so a failed conversion is
// recorded here and the test goes on.
fs::path data_folder() {
    std::string path;
    EXPECT_OK(native_path(program_folder(), path));
    return path;
}

fs::path wizard_settings_path() {
    std::string path;
    EXPECT_OK(native_path(wizard_settings_spec(), path));
    return path;
}

TEST(WizardSettings, StartFromTheDefaultsAndKeepTheRunFlag) {
    // The defaults depend on today's date. With the clock held at 10 March 2026, the year end must
    // be 31/12/26 and the VAT year 2026.
    const FixedClock clock({2026, 3, 10});
    WizardSettings settings;
    ASSERT_OK(load_wizard_settings(settings));
    // Nothing has been saved yet, so it is the load itself that leaves the file of 354 bytes
    // behind.
    EXPECT_EQ(fs::file_size(wizard_settings_path()), 354u);
    EXPECT_TRUE(settings.offers_again());
    EXPECT_EQ(wizard_archive_name(settings), "DATI-MOXAL");
    EXPECT_EQ(settings.modules.get(), WizardModules::Both);
    EXPECT_EQ(settings.archive.get(), WizardArchive::Preset);
    EXPECT_EQ(DTDateToText(settings.year_end), "31/12/26");
    EXPECT_EQ(settings.vat_year.get(), 2026);

    settings.company.name = "Alfa S.r.l.";
    ASSERT_OK(save_wizard_settings(settings, false));
    // The run flag is the first byte of the file, and false is stored as 'N'.
    EXPECT_EQ(read_file(wizard_settings_path())[0], 'N');
    WizardSettings again;
    ASSERT_OK(load_wizard_settings(again));
    EXPECT_FALSE(again.offers_again());
    EXPECT_EQ(again.company.name, "Alfa S.r.l.");

    // A short file gives the defaults again.
    write_file(wizard_settings_path(), "N");
    // The single byte 'N' would mean "do not offer again" in a whole file. In a short one it
    // counts for nothing, and the values left in the record by the earlier load are replaced as
    // well.
    ASSERT_OK(load_wizard_settings(again));
    EXPECT_TRUE(again.offers_again());
    EXPECT_EQ(again.company.name, "");
}

TEST(WizardSettings, OpenTheWizardOnlyWhereNoDatabaseIsKnown) {
    EXPECT_TRUE(opens_wizard_at_start(program_folder()));
    WizardSettings settings;
    ASSERT_OK(load_wizard_settings(settings));
    ASSERT_OK(save_wizard_settings(settings, false));
    EXPECT_FALSE(opens_wizard_at_start(program_folder()));
    // The run flag goes back to true, so that from here on it is the file just written that keeps
    // the wizard closed. Each file is removed before the next one is tried, for the same reason.
    ASSERT_OK(save_wizard_settings(settings, true));
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end.
    write_file(data_folder() / "HostPP", std::string("\x7f\0\0\1", 4));
    EXPECT_FALSE(opens_wizard_at_start(program_folder()));
    fs::remove(data_folder() / "HostPP");
    write_file(data_folder() / "databases.cnf", "Alfa | Sede | host=server dbname=alfa\n");
    EXPECT_FALSE(opens_wizard_at_start(program_folder()));
    fs::remove(data_folder() / "databases.cnf");
    // An empty file is enough: the name's ending counts here, not the content.
    write_file(data_folder() / "Alfa.moxl", "");
    EXPECT_FALSE(opens_wizard_at_start(program_folder()));
}

TEST(WizardArchive, RefusesNamesThatLeadElsewhereOrReplaceAnArchive) {
    write_file(data_folder() / "Alfa.moxl", "dati");
    // The empty name is refused by this check, although create_company_archive accepts empty
    // settings and uses the preset name for them, as the next test shows.
    for (const std::string_view name : {"../x", "a/b", "a\\b", "C:x", "..", "", " x", "a*b", "a\tb"})
        EXPECT_EQ(check_archive_name(name, program_folder()), msg::archive_name_not_allowed) << name;
    EXPECT_EQ(check_archive_name("Alfa", program_folder()), msg::archive_exists);
    EXPECT_OK(check_archive_name("Alfa 2026", program_folder()));
    write_file(data_folder() / "Città.moxl", "");
    // The name asked for has à as the single byte E0, while the file's name is written in the
    // source's own encoding. The two must be compared as text and not byte by byte, or the archive
    // would seem to be free.
    EXPECT_EQ(check_archive_name("Citt\xE0", program_folder()), msg::archive_exists);
    EXPECT_OK(check_archive_name("DATI-MOXAL", program_folder()));
    // Capitals do not make another archive, and a name that databases.cnf lists is taken.
    EXPECT_EQ(check_archive_name("ALFA", program_folder()), msg::archive_exists);
    // Neither g.moxl nor d.moxl is written by this test. The listing alone takes the names, for a
    // relative address as for an absolute one.
    fs::create_directory(data_folder() / "altrove");
    write_file(data_folder() / "databases.cnf", "Gamma | Sede | altrove/g.moxl\nDelta | Sede | /tmp/d.moxl\n");
    EXPECT_EQ(check_archive_name("gamma", program_folder()), msg::archive_exists);
    EXPECT_EQ(check_archive_name("Delta", program_folder()), msg::archive_exists);
    fs::remove(data_folder() / "databases.cnf");

    WizardSettings settings = default_wizard_settings(2026);
    settings.archive_name = "Alfa";
    db::Location created;
    // The creation checks the name for itself and does not rely on its caller having done so. The
    // content "dati" must still be there afterwards, which shows that the refusal came before
    // anything was written.
    EXPECT_EQ(create_company_archive(settings, program_folder(), created), msg::archive_exists);
    EXPECT_EQ(read_file(data_folder() / "Alfa.moxl"), "dati");
    settings.archive_name = "../x";
    EXPECT_EQ(create_company_archive(settings, program_folder(), created), msg::archive_name_not_allowed);
    // Joined to the program folder, "../x" would have made x.moxl in the folder above it.
    EXPECT_FALSE(fs::exists(data_folder().parent_path() / "x.moxl"));
}

TEST(WizardArchive, HoldsTheAnswersBeforeTheFirstLogin) {
    WizardSettings settings = default_wizard_settings(2026);
    settings.archive_name = "";
    settings.company.name = "Alfa S.r.l.";
    settings.company.vat_number = "12345678903";
    // The text is longer than the field and is cut at 20 characters, so "0543 123456 interno
    // 12345" is read back as "0543 123456 interno " with its last space.
    settings.company.fax = "0543 123456 interno 12345";
    settings.vat_period = 2;
    settings.modules = WizardModules::WarehouseAndSales;
    db::Location created;
    ASSERT_OK(create_company_archive(settings, program_folder(), created));
    EXPECT_EQ(created.address, (data_folder() / "DATI-MOXAL.moxl").string());

    db::Connection connection;
    ASSERT_OK(connection.open(created));
    TBUTRecord company;
    // The record is read straight after the connection opens, without a login, so the answers must
    // have been stored by the creation. VAT period 2 comes back as Quarterly, and the set without
    // accounting leaves the IntegratedAccounting flag off.
    ASSERT_OK(QRMGetRecordFromRecID(TBUTRecord::archive_code, 1, writable_bytes_of(company)));
    EXPECT_EQ(company.name, "Alfa S.r.l.");
    EXPECT_EQ(company.vat_number, "12345678903");
    EXPECT_EQ(company.fax, "0543 123456 interno ");
    EXPECT_EQ(company.vat_period, VatPeriod::Quarterly);
    EXPECT_EQ(DTDateToText(company.current_year_start), "01/01/26");
    SystemStatus status;
    ASSERT_OK(QRMUpdate_Local_Systatus(status));
    EXPECT_TRUE(has(status.flags.get(), StatusFlags::FirstLoginDone));
    EXPECT_FALSE(has(status.flags.get(), StatusFlags::IntegratedAccounting));
    EXPECT_EQ(status.current_year_currency, AccountCurrency::Euro);
    EXPECT_EQ(status.vat_year.get(), 2026);
    EXPECT_TRUE(QRMKeyExists(DBSKRecord::archive_code, 1, AccountKey::by_code("30.01.001").view()));
    QRMLogout();

    // The module sets keep the bits that show the menus of each.
    EXPECT_EQ(module_word(WizardModules::Accounting), 0x1u);
    EXPECT_EQ(module_word(WizardModules::WarehouseAndSales), 0x1FFEu);
    EXPECT_EQ(module_word(WizardModules::Both), 0x1FFFu);
}

TEST(WizardArchive, OnlyThePresetArchiveIsMarkedAsOfferedTheGroupings) {
    for (const auto& [archive, name, marked] :
         {std::tuple{WizardArchive::Preset, "Alfa", true}, {WizardArchive::Empty, "Beta", false}}) {
        WizardSettings settings = default_wizard_settings(2026);
        settings.archive = archive;
        settings.archive_name = name;
        db::Location created;
        ASSERT_OK(create_company_archive(settings, program_folder(), created));
        db::Connection connection;
        ASSERT_OK(connection.open(created));
        CommonData common;
        ASSERT_OK(QRMUpdate_Local_CmmnData(common));
        // The bit follows the choice of archive: set for the preset one, clear for the empty one.
        // It is masked out of the next comparison, where both archives must agree.
        EXPECT_EQ(has(common.upgrades.get(), DataUpgrades::GroupingsOffered), marked) << name;
        // The other upgrades are those of any new database.
        EXPECT_EQ(common.upgrades.get() & ~DataUpgrades::GroupingsOffered, DataUpgrades{0x77840}) << name;
        QRMLogout();
    }
}

TEST(WizardArchive, FillsTheEmptyServerDatabaseListedUnderItsName) {
    PostgresServer server;
    const std::string address = server.add_database("beta");
    // The archive is asked for as "beta" and listed as "Beta", so the listing is searched without
    // regard to capitals. The address found there decides that the server database is filled and
    // no beta.moxl is made.
    write_file(data_folder() / "databases.cnf", "# Sede\nBeta | Sede di Forlì | " + address + "\n");
    WizardSettings settings = default_wizard_settings(2026);
    settings.archive_name = "beta";
    settings.company.name = "Beta S.p.A.";
    db::Location created;
    ASSERT_OK(create_company_archive(settings, program_folder(), created));
    EXPECT_EQ(created.address, address);
    EXPECT_FALSE(fs::exists(data_folder() / "beta.moxl"));
    // The listing has not changed since the first call. What differs is that the database now
    // holds a company, so a listed name is free only while its database is empty.
    EXPECT_EQ(create_company_archive(settings, program_folder(), created), msg::archive_exists);

    db::Connection connection;
    ASSERT_OK(connection.open(db::Location::server(address)));
    TBUTRecord company;
    ASSERT_OK(QRMGetRecordFromRecID(TBUTRecord::archive_code, 1, writable_bytes_of(company)));
    EXPECT_EQ(company.name, "Beta S.p.A.");
    QRMLogout();
}

TEST(WizardArchive, AddsTheNextCompanyWithItsAnswers) {
    WizardSettings settings = default_wizard_settings(2026);
    settings.company.name = "Alfa S.r.l.";
    db::Location created;
    ASSERT_OK(create_company_archive(settings, program_folder(), created));
    db::Connection connection;
    ASSERT_OK(connection.open(created));

    settings.company.name = "Beta S.p.A.";
    settings.archive = WizardArchive::Empty;
    settings.vat_year = 2027;
    // The company goes into the database that is open, and its number is returned. Both company
    // records are read afterwards, to show that the second was added and the first kept its name.
    ASSERT_EQ(add_wizard_company(settings), 2);
    CommonData common;
    ASSERT_OK(QRMUpdate_Local_CmmnData(common));
    EXPECT_EQ(common.company_count.get(), 2);
    for (const auto& [number, name] : {std::pair{1, "Alfa S.r.l."}, {2, "Beta S.p.A."}}) {
        TBUTRecord company;
        ASSERT_OK(QRMGetRecordFromRecID(TBUTRecord::archive_code, number, writable_bytes_of(company)));
        EXPECT_EQ(company.name, name);
    }
    // The system status belongs to the current company, so company 2 must be selected first; its
    // VAT year 2027 differs from the 2026 given to company 1.
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    SystemStatus status;
    ASSERT_OK(QRMUpdate_Local_Systatus(status));
    EXPECT_EQ(status.vat_year.get(), 2027);
    EXPECT_TRUE(has(status.flags.get(), StatusFlags::FirstLoginDone));
    QRMLogout();
}

} // namespace
