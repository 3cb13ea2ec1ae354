/*
 * Looks up what the session's user may do and answers with a mask, where 0 is a refusal and
 * anything else, not_restricted included, lets the caller go on. Window checks first turn the
 * member's code into its archive's, then take the same path as command checks, which shows the
 * message on refusal. The user and the catalogue come from the session, so the answers are only as
 * current as it is.
 */
#include "app/shell/rights.h"

#include "app/archives/archive_decl.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "resources/shell/shell.h"

int get_command_right(const TBPURecord& user, FourCharCode code, int wanted) {
    for (std::size_t i = 0; i < user.right_codes.size(); ++i) {
        const FourCharCode listed = user.right_codes[i];
        if (listed == FourCharCode::None)
            break;
        // With a stored mask of 6, wanting 15 gives 6 and wanting 8 gives 0, so a partial right is
        // not a refusal.
        if (listed == code)
            return wanted & static_cast<int>(to_underlying(UserRights(user.right_masks[i])));
    }
    return not_restricted;
}

int get_command_right(FourCharCode code, Right wanted) {
    return get_command_right(session().user, code, static_cast<int>(wanted));
}

int require_command_right(FourCharCode code, Right wanted) {
    const int right = get_command_right(code, wanted);
    if (right == 0)
        (void)show_message_by_code(msg::right_denied);
    return right;
}

FourCharCode member_archive_code(FourCharCode member) {
    // A find window (KOcc) is not one of its archive's windows as far as rights go.
    if (code_to_text(member).starts_with("KO"))
        return member;
    const FourCharCode archive = archive_of_window_code(member);
    return archive != FourCharCode::None ? archive : member;
}

int require_window_right(FourCharCode member, Right wanted) {
    return require_command_right(member_archive_code(member), wanted);
}

int client_count() { return QRMClientNum(); }

ErrorCode require_sole_client() {
    if (client_count() < 2)
        return ok;
    (void)show_message_by_code(msg::other_workstations_connected);
    return msg::other_workstations_connected;
}

int get_catalog_record_count(FourCharCode archive) {
    for (const CatalogEntry& entry : session().catalogue)
        if (entry.code == archive)
            return entry.count.get();
    return -1;
}
