/*
 * Keeps one log file and the unattended export's settings in a single ExportLog shared by the
 * functions here. open_export_log closes what was open, makes the file, then asks the registered
 * reader for the settings and logs what it found; the reader must therefore be registered before
 * it. write_export_log_line adds to the file while one is open, and close_export_log ends both the
 * file and the settings.
 */
#include "app/shell/export_log.h"

#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"

namespace {

struct ExportLog {
    ExportSettingsReader reader;
    FileHandle file;
    std::optional<UnattendedExportSettings> settings;
};

ExportLog& export_log() {
    // Built at the first call, so a reader can be registered however early in the start.
    static ExportLog log;
    return log;
}

} // namespace

void register_export_settings_reader(ExportSettingsReader reader) { export_log().reader = std::move(reader); }

void open_export_log() {
    ExportLog& log = export_log();
    // Clears the previous settings too, so a return before the reader is asked leaves none rather
    // than old ones.
    close_export_log();
    FileSpec folder;
    if (const ErrorCode found =
            FAGetSpecialFolder(SpecialFolder::PerUser | SpecialFolder::Logs | SpecialFolder::Create, folder);
        found.failed()) {
        report_error(found, "EXLG"_cc);
        return;
    }
    const DateTime now = DTNow();
    const FileSpec spec = folder.with_name(TXFormat("moxal-export-%#+T%#D.txt", now.time.get(), now.day));
    log.file = FACreateAndOpen(spec, FileMode::Write | FileMode::Append);
    if (!log.file)
        report_error(FAGetLastError(log.file), "EXLG"_cc);
    // The settings are read even when the file could not be made, since callers take them from
    // here; the lines below then write nothing. An empty reader must not be called: std::function
    // would throw.
    log.settings = log.reader ? log.reader() : std::nullopt;
    if (!log.settings) {
        write_export_log_line("INFO: file di configurazione non presente");
        return;
    }
    write_export_log_line("INFO: file di configurazione presente");
    write_export_log_line(TXFormat("INFO: pathname bek_backup_fs = %s", log.settings->backup_folder));
    write_export_log_line(TXFormat("INFO: pathname bek_restore_fs = %s", log.settings->restore_folder));
    write_export_log_line(TXFormat("INFO: bek_stripfname = %s, orario export = %4s", log.settings->stripped_name,
                                   log.settings->export_time));
}

const std::optional<UnattendedExportSettings>& unattended_export_settings() { return export_log().settings; }

void write_export_log_line(std::string_view text) {
    ExportLog& log = export_log();
    if (!log.file)
        return;
    const DateTime now = DTNow();
    if (const ErrorCode written = FAPrintf(log.file, "%#D %#+T %s\r\n", now.day, now.time.get(), text);
        written.failed())
        report_error(written, "EXLG"_cc);
}

bool export_log_is_open() { return static_cast<bool>(export_log().file); }

void close_export_log() {
    ExportLog& log = export_log();
    if (log.file)
        if (const ErrorCode closed = FACloseFile(log.file); closed.failed())
            report_error(closed, "EXLG"_cc);
    // Outside the test of the file, because settings can be held without an open log.
    log.settings.reset();
}
