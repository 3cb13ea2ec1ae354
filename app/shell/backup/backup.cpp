// Making a backup: a snapshot of the open database, compressed into the chosen file, from the menu or by the clock.
#include "app/shell/backup/backup.h"

#include "app/shell/commands.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/job_clock.h"
#include "app/shell/messages.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/administration.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/core/cmmn.h"
#include "resources/shell/backup.h"

#include <unistd.h>

#include <filesystem>

void register_explode_implode_command();
void register_restore_command();

namespace {

FileTypeList backup_types() {
    FileTypeList types;
    GXAddFileType(types, backup_file_type, "Zelmo Compresso", "sqzz");
    return types;
}

/// The name that the header keeps: the database's own, with its extension.
std::string archived_name() { return session().database_name + std::string(db::database_extension); }

void delete_snapshot(const FileSpec& copy) {
    std::string path;
    if (native_path(copy, path).failed())
        return;
    for (const char* side : {"", "-wal", "-shm"})
        unlink((path + side).c_str());
}

ErrorCode note_backup_day() {
    CommonData& common = session().common;
    // Read again first, so that nothing that another workstation wrote meanwhile is taken back.
    TRY(QRMUpdate_Local_CmmnData(common));
    common.last_backup = DTToday();
    return QRMWrite_CmmnData(common);
}

/// Asks for the file, and makes the backup with a box that Esc cancels.
void backup_command() {
    if (!is_database_open())
        return;
    FileReply reply;
    if (!GXPutFile(reply, backup_types(), "Salva il backup come:", session().database_name))
        return;
    ErrorCode made = ok;
    {
        ProgressBox box(program_text("BKPD"_cc), largest_bar, ProgressBox::Cancel::ByEscape);
        made = make_backup(reply.spec, [&box](std::int64_t position, std::int64_t total) {
            if (position < 0) {
                box.set_total(static_cast<int>(std::min<std::int64_t>(total / 1024 + 1, INT32_MAX)));
                return !box.is_cancelled();
            }
            box.step(static_cast<int>(position / 1024));
            return !box.is_cancelled();
        });
    }
    if (made == user_cancelled_backup)
        return;
    if (made.failed()) {
        report_error(made, "BKUP"_cc, FASpecToPath(reply.spec));
        return;
    }
    // The path as the system spells it, which is how the user will look for the file.
    std::string path;
    if (native_path(reply.spec, path).failed())
        path = to_utf8(FASpecToPath(reply.spec));
    (void)show_message_box(TXFormat(program_text("BKOK"_cc), from_utf8_lossy(path)), 0, ButtonSet::Information);
}

/// The day claimed by this workstation, or nothing when another one has made today's backup or is making it.
std::optional<DayNumber> claim_todays_backup() {
    CommonData& common = session().common;
    // The lock keeps two workstations from claiming the day together; the backup itself runs without it.
    // Without it the day is not claimed: the next look of the clock tries again.
    const db::RecordLock claim(CommonData::archive_code, 1);
    if (claim.status().failed())
        return std::nullopt;
    if (QRMUpdate_Local_CmmnData(common).failed())
        return std::nullopt;
    const DayNumber before = common.last_backup;
    if (before == DTToday())
        return std::nullopt;
    common.last_backup = DTToday();
    if (QRMWrite_CmmnData(common).failed())
        return std::nullopt;
    return before;
}

} // namespace

ErrorCode make_backup(const FileSpec& target, const BackupProgress& progress) {
    const std::optional<db::Location> location = logged_in_location();
    if (!location)
        return ER_NOT_LOGGED_IN;
    // The snapshot lies beside the backup, so that the compressed file is renamed on the same disk.
    FileSpec copy;
    for (int attempt = 1;; ++attempt) {
        copy = target.with_name(".moxal-backup-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".moxl");
        if (TRY_VALUE(FAGetItemKind(copy)) == item_is_absent)
            break;
    }
    std::string copy_path;
    TRY(native_path(copy, copy_path));
    ErrorCode made = copy_database(*location, db::Location::file(copy_path));
    if (made.succeeded())
        made = write_backup(copy, archived_name(), target, backup_compression_level, progress);
    delete_snapshot(copy);
    TRY(made);
    return note_backup_day();
}

FileSpec automatic_backup_file() {
    FileSpec folder = program_folder();
    ResFile file;
    if (open_prefs_file(file).succeeded()) {
        std::string path;
        if (get_pref_string(file, pref_string::data_path, path).succeeded() && !path.empty()) {
            FileSpec chosen;
            if (FAPathToSpec(chosen, path).succeeded() && FAFolderExists(chosen).succeeded())
                folder = chosen.without_name();
        }
    }
    const std::string name = session().database_name;
    FileSpec sub_folder = folder.with_name("BackUp " + name);
    FileSpec inside;
    // A folder that cannot be made leaves the backup in the one above it.
    if (FACreateFolder(sub_folder, true, &inside).succeeded())
        folder = inside;
    return folder.with_name(name + "_" + std::to_string(DTWeekday(DTToday())) + ".sqzz");
}

ErrorCode run_automatic_backup() {
    if (!is_database_open() || program_prefs().automatic_backup.get() == 0)
        return ok;
    const std::optional<DayNumber> before = claim_todays_backup();
    if (!before)
        return ok;
    const FileSpec target = automatic_backup_file();
    const ErrorCode made = make_backup(target);
    if (made.succeeded())
        return ok;
    // The day goes back, so that the next time the backup is tried again.
    CommonData& common = session().common;
    if (QRMUpdate_Local_CmmnData(common).succeeded()) {
        common.last_backup = *before;
        (void)QRMWrite_CmmnData(common);
    }
    report_error(made, "BKUP"_cc, FASpecToPath(target));
    return ok;
}

bool is_open_database(const FileSpec& file) {
    std::string path;
    if (native_path(file, path).failed())
        return false;
    // Replaced under another program, the database would lose what that program goes on writing.
    if (is_database_file_in_use(path))
        return true;
    const std::optional<db::Location> location = logged_in_location();
    if (!location || location->kind != db::Location::Kind::File)
        return false;
    std::error_code failed;
    if (std::filesystem::equivalent(path, location->address, failed))
        return true;
    return std::filesystem::weakly_canonical(path, failed) ==
           std::filesystem::weakly_canonical(location->address, failed);
}

void register_backup_commands(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_command("BKUP"_cc, [](FourCharCode) { backup_command(); });
    register_restore_command();
    register_explode_implode_command();
    register_scheduled_job(ScheduledJob::AutomaticBackup, run_automatic_backup);
}
