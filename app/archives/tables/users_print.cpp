// The print of the users table: each user, then what the user may do with each command and archive.
#include "app/archives/tables/users_table.h"
#include "app/print/print_front.h"
#include "app/print/window_prints.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/resources/item_list.h"
#include "records/core/tbpu.h"
#include "resources/tables/users.h"

#include <cstring>

namespace {

// The four bits tested below, 1 + 2 + 4 + 8.
constexpr int all_rights = 15;

/// What a mask allows on an archive, in words.
std::string archive_rights_text(int mask) {
    // Bits above the fourth are ignored: 31 & 15 is 15 and counts as everything. A mask of 5 gives
    // "Aggiungere Modificare ", and 0 gives an empty text.
    if ((mask & all_rights) == all_rights)
        return "Tutte le operazioni sono abilitate";
    std::string text;
    if (mask & 1)
        text += "Aggiungere ";
    if (mask & 2)
        text += "Consultare ";
    if (mask & 4)
        text += "Modificare ";
    if (mask & 8)
        text += "Cancellare";
    return text;
}

// A code that the dictionary's action list cannot name is printed as its own characters, so the
// line still tells which right it is.
std::string action_name(FourCharCode code) {
    std::string name;
    if (TXListRefGetText(data_dictionary().actions, code, name).succeeded())
        return name;
    return code_to_text(code);
}

bool print_line(ReportPrint& print, std::string_view action, std::string_view rights) {
    bands::tbpu::R2pu line{};
    line.action = Text<48>(action);
    line.rights = Text<44>(rights);
    return print.band("R2PU"_cc, line);
}

} // namespace

// Prints the user's row first, then either one line for full rights or one line for each stored
// right. False from any band ends the print at once.
bool print_user_rights(ReportPrint& print, FourCharCode row_band, ConstRecordDescriptor record) {
    TBPURecord user{};
    // Copies no more than the smaller of the two sizes; a shorter record leaves the rest of the
    // structure zeroed.
    std::memcpy(&user, record.record.data(), std::min(sizeof user, record.record.size()));
    if (!print.band(row_band, record))
        return false;
    std::vector<std::pair<FourCharCode, int>> rights;
    // The pairs end at the first empty code or after 256 slots.
    for (int i = 0; i < 256 && user.right_codes[i].get() != FourCharCode::None; ++i)
        rights.emplace_back(user.right_codes[i].get(), static_cast<int>(user.right_masks[i].get()));
    // Also true for an empty list, so a user with no stored rights is printed as having all of
    // them, matching load_action_masks, which starts every row at full rights.
    if (std::ranges::all_of(rights, [](const auto& right) { return (right.second & all_rights) == all_rights; }))
        return print_line(print, "", "Tutte le operazioni sono abilitate");
    for (const auto& [code, mask] : rights) {
        const std::string archive = find_archive_desc(code) ? program_text(code) : std::string();
        // A right without an archive title is treated as a command, where only bit 1 counts: a
        // mask of 1 prints "Abilitato", a mask of 0 prints a blank right.
        const bool printed = archive.empty() ? print_line(print, action_name(code), (mask & 1) ? "Abilitato" : "")
                                             : print_line(print, archive, archive_rights_text(mask));
        if (!printed)
            return false;
    }
    return true;
}

void register_users_print() {
    register_table_print_variant("TBPU"_cc, {.row = [](TableRowContext& row) {
                                     return print_user_rights(row.print, row.bands.row, row.record);
                                 }});
}
