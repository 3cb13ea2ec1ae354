// The new-company wizard's answers, kept in "wzrd.sys" between runs, and the archive that they make.
#pragma once

#include "database/location.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <optional>
#include <string>

enum class WizardModules : std::int32_t { Accounting = 1, WarehouseAndSales = 2, Both = 3 };
enum class WizardArchive : std::int32_t { Preset = 1, Empty = 2 };
enum class WizardCurrency : std::int32_t { Euro = 1, Lire = 2 };

/// The company data of page 5, as its form holds them.
struct WizardCompany {
    Text<40> name;
    Text<40> address;
    Text<40> town;
    Text<6> postcode;
    Text<2> province;
    Text<30> telephone;
    Text<30> fax;
    Text<40> email;
    Text<40> web_site;
    Text<12> vat_number;
    Text<16> tax_code;
};
static_assert(sizeof(WizardCompany) == 296);

/// The whole of "wzrd.sys", little-endian, texts blank-padded.
struct WizardSettings {
    Text<1> run_flag; ///< blank: offer the wizard again; N: do not
    Text<1> unused;
    Int32 page;
    Text<32> archive_name;
    Stored<WizardModules> modules;
    Stored<WizardArchive> archive;
    WizardCompany company;
    Stored<WizardCurrency> currency;
    DayNumber year_start;
    DayNumber year_end;
    Int16 vat_period; ///< 1 monthly, 2 quarterly
    Int16 vat_year;

    bool offers_again() const { return run_flag.view() != "N"; }
};
static_assert(sizeof(WizardSettings) == 354 && alignof(WizardSettings) == 1);

inline constexpr std::string_view default_archive_name = "DATI-MOXAL";

/// Page 1, both modules, the preset archive, euro and the calendar year of `this_year`.
WizardSettings default_wizard_settings(int this_year);

/// "wzrd.sys" in the preferences folder.
FileSpec wizard_settings_spec();

/// The stored answers; defaults, written at once, when the file is missing, unreadable or short.
ErrorCode load_wizard_settings(WizardSettings& settings);
/// Sets the run flag and writes the file whole, under a temporary name first.
ErrorCode save_wizard_settings(WizardSettings& settings, bool offer_again);

/// Whether the program opens the wizard at start, in place of saying that it knows no database: with no database in
/// the data folder or its databases.cnf, no fixed server address ("HostPP" there) and no "N" in wzrd.sys.
bool opens_wizard_at_start(const FileSpec& folder);

/// The name without its trailing blanks, or the default one.
std::string wizard_archive_name(const WizardSettings& settings);

/// ok for a name that makes a new archive in `folder`; else msg::archive_name_not_allowed for one that would lead
/// elsewhere (a separator, "..", a drive or a character that a file name cannot hold), or msg::archive_exists for the
/// name of a database that the program lists already, whatever its capitals.
ErrorCode check_archive_name(std::string_view name, const FileSpec& folder);

/// The PostgreSQL database that the folder's databases.cnf lists under the name, if any.
std::optional<db::Location> known_server_named(const std::string& name, const FileSpec& folder);

/// The enabled-modules word of the preferences: the accounting bit, the warehouse and sales bits, or all.
std::uint32_t module_word(WizardModules modules);

/// Makes `<name>.moxl` in `folder` from the chosen template, with the company, its year, VAT and currency, before
/// anybody logs in; or fills the empty PostgreSQL database that the folder's databases.cnf lists under the name. A
/// failure leaves no file. `created` gets where the database is. A preset archive is marked as offered the
/// balance-sheet groupings, which the wizard loads once it has opened it.
ErrorCode create_company_archive(const WizardSettings& settings, const FileSpec& folder, db::Location& created);

/// The answers for the company's own records.
void apply_wizard_answers(const WizardSettings& settings, struct SystemStatus& status, struct TBUTRecord& company);

/// For AGAZ: adds the next company to the current connection's database, with the chosen template's rows for its own
/// archives and the answers of pages 4 to 8, all in one transaction. Returns the company's number.
ErrorCode add_wizard_company(const WizardSettings& settings);
