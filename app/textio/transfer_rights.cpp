#include "app/textio/transfer_rights.h"

#include "app/shell/dictionary.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"

#include <algorithm>
#include <cctype>

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

/// The administrator is the user of the administrator's name, which the login without user names also takes.
bool is_administrator(const TBPURecord& user) { return same_name(user.name.trimmed(), program_text("ADMI"_cc)); }

bool has_right(const TBPURecord& user, FourCharCode archive, Right wanted) {
    return get_command_right(user, archive, static_cast<int>(wanted)) != 0;
}

} // namespace

bool may_transfer_archive(FourCharCode archive, ExchangeMode mode) {
    const TBPURecord& user = session().user;
    // Its records hold every user's rights.
    if (archive == TBPURecord::archive_code && !is_administrator(user))
        return false;
    // An import adds records and changes stored ones; an export only reads them.
    if (mode == ExchangeMode::Export)
        return has_right(user, archive, Right::View);
    return has_right(user, archive, Right::Run) && has_right(user, archive, Right::Modify);
}
