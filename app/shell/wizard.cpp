/*
 * Turns the wizard's answers into a company, in a new archive file, in an empty PostgreSQL
 * database or beside the companies of the open one. The answers travel as one fixed-size record,
 * which wzrd.sys holds byte for byte. Both ways of making a company start from a template's text,
 * then read the status and company records back, lay the answers over them with
 * apply_wizard_answers and write them again. create_company_archive opens a connection of its own
 * for this and closes it before it returns, while add_wizard_company works on the current one.
 */
#include "app/shell/wizard.h"

#include "database/administration.h"
#include "database/company_templates.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/location.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "resources/shell/wizard_messages.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr std::string_view settings_file = "wzrd.sys";

/// What a name may hold besides letters and digits.
constexpr std::string_view name_punctuation = " -_";

// Works on the unsigned byte, since a plain char may be signed and an accented letter such as 0xE9
// would then be negative and fail the test against 0xC0. Dots, slashes, backslashes and colons
// match nothing here, which keeps "..", paths and drives out of a name.
bool is_name_character(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte >= 0xC0 || name_punctuation.find(character) != std::string_view::npos;
}

ErrorCode write_settings(const WizardSettings& settings) {
    return write_whole_file(wizard_settings_spec(), bytes_of(settings));
}

/// The name is in Windows-1252, as typed, as a file's name is.
FileSpec archive_spec(std::string_view name, const FileSpec& folder) {
    return folder.with_name(std::string(name) + std::string(db::database_extension));
}

// The empty suffix stands for the archive itself, the others for the files kept beside it under
// its full name, extension included. Results are ignored because some of these may not exist. The
// connection must be closed first, as Windows does not normally delete a file that is open.
void remove_archive(const FileSpec& archive) {
    for (const std::string_view suffix : {"", "-wal", "-shm", "-locks", "-clients"})
        (void)FADeleteFile(archive.with_name(std::string(archive.name()) + std::string(suffix)));
}

/// On a new archive, as user 1 of company 1. A preset archive gets the balance-sheet groupings from the wizard as it
/// opens, so that its first login does not offer them.
ErrorCode store_answers(const WizardSettings& settings) {
    if (settings.archive.get() == WizardArchive::Preset) {
        CommonData common;
        TRY(QRMUpdate_Local_CmmnData(common));
        common.upgrades = common.upgrades.get() | DataUpgrades::GroupingsOffered;
        TRY(QRMWrite_CmmnData(common));
    }
    // Both records are read before they are changed, because the answers cover just some of their
    // fields and the rest must stay as the template made them.
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    TBUTRecord company;
    TRY(QRMGetRecordFromRecID(TBUTRecord::archive_code, 1, writable_bytes_of(company)));
    apply_wizard_answers(settings, status, company);
    TRY(QRMWrite_Systatus(status));
    return QRMPutRecordFromRecID(TBUTRecord::archive_code, 1, bytes_of(company));
}

} // namespace

WizardSettings default_wizard_settings(int this_year) {
    WizardSettings settings;
    settings.page = 1;
    settings.archive_name = default_archive_name;
    settings.modules = WizardModules::Both;
    settings.archive = WizardArchive::Preset;
    settings.currency = WizardCurrency::Euro;
    settings.year_start = DTDayFromYMD(this_year, 1, 1);
    settings.year_end = DTDayFromYMD(this_year, 12, 31);
    settings.vat_period = 1;
    settings.vat_year = static_cast<std::int16_t>(this_year);
    return settings;
}

FileSpec wizard_settings_spec() {
    FileSpec folder;
    // Without a preferences folder the file goes to the program's.
    if (FAGetSpecialFolder(SpecialFolder::Preferences, folder).failed())
        folder = program_folder();
    return folder.with_name(settings_file);
}

// The settings are filled on either path, so a failure here means that the defaults are in place
// but could not be written.
ErrorCode load_wizard_settings(WizardSettings& settings) {
    ByteVector stored;
    // A longer file is accepted and its first 354 bytes are used; a shorter one would leave part
    // of the record unfilled, so it counts as missing.
    if (FAReadWholeFile(stored, wizard_settings_spec()).succeeded() && stored.size() >= sizeof settings) {
        std::memcpy(static_cast<void*>(&settings), stored.data(), sizeof settings);
        return ok;
    }
    settings = default_wizard_settings(calendar_date(DTToday()).year);
    return write_settings(settings);
}

ErrorCode save_wizard_settings(WizardSettings& settings, bool offer_again) {
    settings.run_flag = offer_again ? " " : "N";
    return write_settings(settings);
}

// The order matters: loading the settings writes wzrd.sys when it is missing, so the folder is
// examined first and a known database leaves no such file behind. Settings that cannot be loaded
// count as an offer.
bool opens_wizard_at_start(const FileSpec& folder) {
    if (!known_databases(folder).empty() || FAGetItemKind(folder.with_name("HostPP")) == item_is_file)
        return false;
    WizardSettings settings;
    return load_wizard_settings(settings).failed() || settings.offers_again();
}

std::string wizard_archive_name(const WizardSettings& settings) {
    const std::string_view name = settings.archive_name.trimmed();
    return std::string(name.empty() ? default_archive_name : name);
}

// The characters are tested before the disk and the list are searched. "Ditta_1" passes, while
// "a.b" is refused for its dot and " abc" for its leading blank.
ErrorCode check_archive_name(std::string_view name, const FileSpec& folder) {
    const FileSpec archive = archive_spec(name, folder);
    if (name.empty() || name.starts_with(' ') || !std::ranges::all_of(name, is_name_character) ||
        archive.status().failed())
        return msg::archive_name_not_allowed;
    // A file of that name in other capitals is the same archive, and so is one that databases.cnf lists.
    if (FAGetItemKind(archive) != item_is_absent)
        return msg::archive_exists;
    const std::string wanted = TXToUpper(std::string(name));
    for (const KnownDatabase& known : known_databases(folder))
        if (TXToUpper(known.name) == wanted)
            return msg::archive_exists;
    return ok;
}

std::uint32_t module_word(WizardModules modules) {
    constexpr std::uint32_t accounting = 0x1;
    // Bits 1 to 12; together with the accounting bit 0 they make 0x1FFF, which the default case
    // returns for Both and for any value outside the enumeration.
    constexpr std::uint32_t warehouse_and_sales = 0x1FFE;
    switch (modules) {
        case WizardModules::Accounting: return accounting;
        case WizardModules::WarehouseAndSales: return warehouse_and_sales;
        default: return accounting | warehouse_and_sales;
    }
}

// Changes the two records in memory, and the caller reads them before and writes them after. Flags
// not named here keep their value.
void apply_wizard_answers(const WizardSettings& settings, SystemStatus& status, TBUTRecord& company) {
    StatusFlags flags = status.flags.get() | StatusFlags::FirstLoginDone;
    set_bits(flags, StatusFlags::IntegratedAccounting, settings.modules.get() != WizardModules::WarehouseAndSales);
    status.flags = flags;
    status.current_year_currency =
        settings.currency.get() == WizardCurrency::Euro ? AccountCurrency::Euro : AccountCurrency::Lire;
    status.vat_year = settings.vat_year;

    const WizardCompany& answers = settings.company;
    company.name = answers.name;
    company.address = answers.address;
    company.town = answers.town;
    company.postcode = answers.postcode;
    company.province = answers.province;
    company.telephone = answers.telephone;
    // The answer may be longer than the record's own field, so it is cut to that field's size.
    company.fax = answers.fax.view().substr(0, company.fax.size());
    company.email = answers.email;
    company.web_site = answers.web_site;
    company.vat_number = answers.vat_number;
    company.tax_code = answers.tax_code;
    company.current_year_start = settings.year_start;
    company.current_year_end = settings.year_end;
    // Any value but 2 gives monthly, an unset 0 included.
    company.vat_period = settings.vat_period.get() == 2 ? VatPeriod::Quarterly : VatPeriod::Monthly;
}

namespace {

db::CompanyTemplate template_of(const WizardSettings& settings) {
    return settings.archive.get() == WizardArchive::Empty ? db::CompanyTemplate::Empty : db::CompanyTemplate::Preset;
}

} // namespace

ErrorCode add_wizard_company(const WizardSettings& settings) {
    std::string template_text;
    TRY(db::read_company_template(template_of(settings), template_text));
    // Each TRY below leaves before the commit, so a failure halfway does not commit a company
    // without its answers.
    db::Transaction transaction;
    const int company = TRY_VALUE(add_company(template_text));
    SystemStatus status;
    TRY(db::read(status, company));
    TBUTRecord record;
    TRY(db::read(record, company));
    apply_wizard_answers(settings, status, record);
    TRY(db::put(status, company));
    TRY(db::put(record, company));
    TRY(transaction.commit());
    // The new company's number goes back inside the ErrorCode; the wizard's window takes it out
    // with value() to switch to that company.
    return company;
}

/// The PostgreSQL database that databases.cnf lists under the name, if any.
std::optional<db::Location> known_server_named(const std::string& name, const FileSpec& folder) {
    for (const KnownDatabase& known : known_databases(folder))
        if (known.location.kind == db::Location::Kind::Server && TXToUpper(known.name) == TXToUpper(name))
            return known.location;
    return std::nullopt;
}

ErrorCode create_company_archive(const WizardSettings& settings, const FileSpec& folder, db::Location& created) {
    const std::string name = wizard_archive_name(settings);
    // A listed server name skips check_archive_name, which would refuse it as existing precisely
    // because it is listed.
    const std::optional<db::Location> server = known_server_named(name, folder);
    if (!server)
        TRY(check_archive_name(name, folder));
    std::string template_text;
    // Read before anything is created, so that an unreadable template leaves nothing to remove.
    TRY(db::read_company_template(template_of(settings), template_text));
    const FileSpec file = archive_spec(name, folder);
    std::string path;
    if (!server)
        TRY(native_path(file, path));
    const db::Location location = server ? *server : db::Location::file(path);
    // A server's database that holds anything already is refused.
    if (const ErrorCode made = create_database(location, template_text); made.failed())
        return server && made == ER_FILE_EXISTS ? msg::archive_exists : made;
    ErrorCode result = ok;
    {
        // The inner block ends the connection's life before remove_archive runs below. The logout
        // comes while the connection still exists, and also after a failed opening.
        db::Connection connection;
        result = connection.open(location);
        if (result.succeeded())
            result = store_answers(settings);
        QRMLogout();
    }
    // Deletion is for the file made here; a server's database is not dropped.
    if (result.failed() && !server)
        remove_archive(file);
    // On failure the caller's location stays as it was.
    if (result.succeeded())
        created = location;
    return result;
}
