// The state of the current login: who works, on which company, warehouse and year, and the records they all share.
#pragma once

#include "database/request_block.h"
#include "records/core/cmmn.h"
#include "records/core/tbmf.h"
#include "records/core/tbpu.h"
#include "records/core/tbut.h"
#include "records/core/tbxf.h"
#include "records/rules/company_rules.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class FileHandle;
struct ArchiveDesc;

/// An entry of the notes of a user's record.
struct UserSetting {
    Stored<FourCharCode> code;
    UInt32 flags;
    Stored<FourCharCode> sub_code;
    UInt32 value;
};
static_assert(sizeof(UserSetting) == 16);

/// A user's settings as the notes of the user's record hold them, one after the other; a piece at the end that is
/// not a whole setting is left out.
std::vector<UserSetting> user_settings_from_notes(ByteView notes);
ByteVector notes_from_user_settings(std::span<const UserSetting> settings);

/// Empty before the first login; filled at each login and change of company.
struct SessionArea {
    std::int32_t login_handle = 0;
    std::string database_name;
    int reply_text_length = 0;
    std::string company_name; ///< the database's name without its extension; it begins the names of exchange files

    int company_index = 0; ///< from 0
    Warehouse reference_warehouse{};
    FiscalYear fiscal_year = FiscalYear::Current;
    Amount exchange_rate = lire_per_euro;

    // Copies of stored records. Refresh one before reading a counter in it, and write it back after a change.
    CommonData common;
    SystemStatus status;
    CompanyFixedData fixed_data;
    TBUTRecord company;
    TBPURecord user;
    RecordId user_id = 0;    ///< of the user's record, which its number need not be
    TBMFRecord fiscal_meter; ///< the company's cash register, whose counter customer takes unknown customers' place
    std::vector<UserSetting> user_settings;

    std::vector<CatalogEntry> catalogue;
    std::vector<std::shared_ptr<ArchiveDesc>> archives; ///< one for each archive that has a handler

    FileHandle* message_log = nullptr; ///< while an import runs, the database's texts go here instead of to the screen
    std::string various_text;          ///< what a coded field shows in place of several codes: "Diversi"

    /// As the database numbers it, which is also the id of its TBUT, SYST and TBXF records.
    int company_number() const { return company_index + 1; }
};

SessionArea& session();

/// Those of the session as it is now. A loop over many rows takes them once and passes them on.
CompanyRules company_rules();
