#include "app/shell/wizard.h"

#include "database/administration.h"
#include "database/company_templates.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/location.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "resources/shell/wizard_messages.h"

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view settings_file = "wzrd.sys";

/// What a name may hold besides letters and digits.
constexpr std::string_view name_punctuation = " -_";

bool is_name_character(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte >= 0xC0 || name_punctuation.find(character) != std::string_view::npos;
}

ErrorCode write_settings(const WizardSettings& settings) {
    const fs::path path = wizard_settings_path();
    const fs::path temporary = fs::path(path).concat(".new");
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(&settings), sizeof settings);
        if (!file.flush())
            return error_from_errno(errno);
    }
    std::error_code failure;
    fs::rename(temporary, path, failure);
    return failure ? error_from_errno(failure.value()) : ok;
}

/// The name is in Windows-1252, as typed; paths are UTF-8.
fs::path archive_path(std::string_view name, const fs::path& folder) {
    return folder / (to_utf8(name) + std::string(db::database_extension));
}

void remove_archive(const fs::path& path) {
    std::error_code ignored;
    for (const std::string_view suffix : {"", "-wal", "-shm", "-locks", "-clients"})
        fs::remove(fs::path(path).concat(suffix), ignored);
}

/// On a new archive, as user 1 of company 1.
ErrorCode store_answers(const WizardSettings& settings) {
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

fs::path wizard_settings_path() {
    FileSpec folder;
    std::string path;
    // Without a preferences folder the file goes to the program's.
    if (FAGetSpecialFolder(SpecialFolder::Preferences, folder).failed() || native_path(folder, path).failed())
        static_cast<void>(native_path(program_folder(), path));
    return fs::path(path) / settings_file;
}

ErrorCode load_wizard_settings(WizardSettings& settings) {
    std::ifstream file(wizard_settings_path(), std::ios::binary);
    WizardSettings stored;
    if (file.read(reinterpret_cast<char*>(&stored), sizeof stored) && file.gcount() == sizeof stored) {
        settings = stored;
        return ok;
    }
    settings = default_wizard_settings(calendar_date(DTToday()).year);
    return write_settings(settings);
}

ErrorCode save_wizard_settings(WizardSettings& settings, bool offer_again) {
    settings.run_flag = offer_again ? " " : "N";
    return write_settings(settings);
}

bool opens_wizard_at_start(const fs::path& folder) {
    std::error_code failure;
    if (!known_databases(folder).empty() || fs::exists(folder / "HostPP", failure))
        return false;
    WizardSettings settings;
    return load_wizard_settings(settings).failed() || settings.offers_again();
}

std::string wizard_archive_name(const WizardSettings& settings) {
    const std::string_view name = settings.archive_name.trimmed();
    return std::string(name.empty() ? default_archive_name : name);
}

ErrorCode check_archive_name(std::string_view name, const fs::path& folder) {
    if (name.empty() || name.starts_with(' ') || !std::ranges::all_of(name, is_name_character))
        return msg::archive_name_not_allowed;
    std::error_code failure;
    if (fs::exists(archive_path(name, folder), failure) || failure)
        return msg::archive_exists;
    return ok;
}

std::uint32_t module_word(WizardModules modules) {
    constexpr std::uint32_t accounting = 0x1;
    constexpr std::uint32_t warehouse_and_sales = 0x1FFE;
    switch (modules) {
        case WizardModules::Accounting: return accounting;
        case WizardModules::WarehouseAndSales: return warehouse_and_sales;
        default: return accounting | warehouse_and_sales;
    }
}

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
    company.fax = answers.fax.view().substr(0, company.fax.size());
    company.email = answers.email;
    company.web_site = answers.web_site;
    company.vat_number = answers.vat_number;
    company.tax_code = answers.tax_code;
    company.current_year_start = settings.year_start;
    company.current_year_end = settings.year_end;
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
    return company;
}

/// The PostgreSQL database that databases.cnf lists under the name, if any.
std::optional<db::Location> known_server_named(const std::string& name, const fs::path& folder) {
    for (const KnownDatabase& known : known_databases(folder))
        if (known.location.kind == db::Location::Kind::Server && TXToUpper(known.name) == TXToUpper(name))
            return known.location;
    return std::nullopt;
}

ErrorCode create_company_archive(const WizardSettings& settings, const fs::path& folder, db::Location& created) {
    const std::string name = wizard_archive_name(settings);
    const std::optional<db::Location> server = known_server_named(name, folder);
    if (!server)
        TRY(check_archive_name(name, folder));
    std::string template_text;
    TRY(db::read_company_template(template_of(settings), template_text));
    const fs::path file = archive_path(name, folder);
    const db::Location location = server ? *server : db::Location::file(file.string());
    // A server's database that holds anything already is refused.
    if (const ErrorCode made = create_database(location, template_text); made.failed())
        return server && made == ER_FILE_EXISTS ? msg::archive_exists : made;
    ErrorCode result = ok;
    {
        db::Connection connection;
        result = connection.open(location);
        if (result.succeeded())
            result = store_answers(settings);
        QRMLogout();
    }
    if (result.failed() && !server)
        remove_archive(file);
    if (result.succeeded())
        created = location;
    return result;
}
