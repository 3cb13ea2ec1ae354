#include "app/textio/cee_groupings.h"

#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "app/textio/field_lists.h"
#include "app/textio/import_run.h"
#include "database/qrm.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "records/core/cmmn.h"
#include "records/tables/tbxe.h"
#include "resources/textio/textio.h"

#include <optional>

namespace {

bool is_offered(const CommonData& common) { return has(common.upgrades.get(), DataUpgrades::GroupingsOffered); }

} // namespace

ImportTotals import_cee_groupings(const FileSpec& file, bool silent) {
    ArchiveDesc* archive = find_archive_desc(TBXERecord::archive_code);
    if (!archive)
        return {};
    ImportFlags flags{.commit = true, .silent = silent, .log_folder = program_folder()};
    std::optional<ProgressWindow> window;
    std::optional<ImportProgressWindow> progress;
    if (!silent) {
        window.emplace();
        if (!window->start(program_text("IMAU"_cc), 0))
            return {};
        window->set_second_message(archive_title(archive->code));
        progress.emplace(*window);
        flags.progress = &*progress;
    }
    const std::vector<FieldListEntry> fields = archive_field_list(archive->code);
    if (fields.empty())
        return {};
    return import_archive_from_text(file, *archive, {}, build_import_field_map(fields), flags);
}

ErrorCode import_cee_groupings_once() {
    SessionArea& area = session();
    if (shell_state().unattended || is_offered(area.common))
        return ok;
    // Without the file there is nothing to offer yet: a later login, with the file in place, asks.
    const FileSpec file = shipped_file(cee_groupings_file);
    if (FAGetItemKind(file) != item_is_file)
        return ok;
    if (show_message_box(program_text("CE76"_cc), 1, ButtonSet::NoYes) == 0)
        (void)import_cee_groupings(file);
    // Refreshed first, so that nothing that another workstation changed meanwhile is taken back.
    TRY(QRMUpdate_Local_CmmnData(area.common));
    area.common.upgrades = area.common.upgrades.get() | DataUpgrades::GroupingsOffered;
    return QRMWrite_CmmnData(area.common);
}

ErrorCode load_preset_cee_groupings() {
    const FileSpec file = shipped_file(cee_groupings_file);
    if (FAGetItemKind(file) != item_is_file)
        return ok;
    // The archive is already marked as offered: a load that went wrong is told, or nothing would ever say so.
    const ImportTotals totals = import_cee_groupings(file, true);
    return totals.errors > 0 || totals.imported == 0 ? msg::cee_groupings_incomplete : ok;
}
