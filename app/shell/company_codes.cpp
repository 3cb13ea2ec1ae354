/*
 * Reads and writes code settings that exist twice, in the session's status block and in its common
 * block. The archive behind a setting, with the separation value of the status block, decides
 * which copy is read. A write goes to the status block first, and to the common block too when the
 * archive is shared.
 */
#include "app/shell/company_codes.h"

#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "records/archive_scope.h"

namespace {

/// The archive whose group decides where the setting lives.
FourCharCode archive_of(CodeSetting setting) {
    switch (setting) {
        case CodeSetting::LastPartyNumber: return "DBCF"_cc;
        case CodeSetting::LastArticleNumber: return "DBMG"_cc;
        // The three account settings share this archive, so they are kept apart or shared
        // together, whatever holds for the party and article numbers.
        default: return "DBSK"_cc;
    }
}

bool is_per_company(CodeSetting setting) {
    return is_archive_per_company(archive_of(setting), static_cast<std::uint32_t>(session().status.separation.get()));
}

template <class Block>
std::int32_t value_in(const Block& block, CodeSetting setting) {
    switch (setting) {
        case CodeSetting::AccountCodeOptions: return block.account_code_flags.get();
        case CodeSetting::AccountGroupLength: return block.account_group_length.get();
        case CodeSetting::AccountLength: return block.account_length.get();
        case CodeSetting::LastPartyNumber: return block.last_party_number.get();
        case CodeSetting::LastArticleNumber: return block.last_article_number.get();
    }
    return 0;
}

template <class Block>
void store_in(Block& block, CodeSetting setting, std::int32_t value) {
    // The account settings are cut to 16 bits, so 65537 would be stored as 1; callers keep them in
    // range.
    switch (setting) {
        case CodeSetting::AccountCodeOptions: block.account_code_flags = static_cast<std::uint16_t>(value); break;
        case CodeSetting::AccountGroupLength: block.account_group_length = static_cast<std::int16_t>(value); break;
        case CodeSetting::AccountLength: block.account_length = static_cast<std::int16_t>(value); break;
        case CodeSetting::LastPartyNumber: block.last_party_number = value; break;
        case CodeSetting::LastArticleNumber: block.last_article_number = value; break;
    }
}

} // namespace

std::int32_t get_code_setting(CodeSetting setting) {
    const SessionArea& area = session();
    return is_per_company(setting) ? value_in(area.status, setting) : value_in(area.common, setting);
}

ErrorCode set_code_setting(CodeSetting setting, std::int32_t value) {
    SessionArea& area = session();
    // Both blocks are refreshed first, so that nobody else's change is taken back.
    TRY(QRMUpdate_Local_Systatus(area.status));
    store_in(area.status, setting, value);
    TRY(QRMWrite_Systatus(area.status));
    // Tested after the refresh, so the separation just read decides. The -1 is no failure, and
    // store_company_changes lets it pass.
    if (is_per_company(setting))
        return -1;
    // The status block is already written here; a caller that needs both writes or neither holds a
    // transaction, as store_company_changes does.
    TRY(QRMUpdate_Local_CmmnData(area.common));
    store_in(area.common, setting, value);
    TRY(QRMWrite_CmmnData(area.common));
    return ok;
}
