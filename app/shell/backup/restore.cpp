// Restoring a backup: the compressed file chosen, the name of the database to make, and its expansion.
#include "app/shell/backup/backup.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/windows/file_dialogs.h"
#include "resources/shell/backup.h"

void register_restore_command();

namespace {

// The list holds this one type, for the open dialog as well as the save dialog.
FileTypeList types_of(FourCharCode code, std::string_view description, std::string_view extension) {
    FileTypeList types;
    GXAddFileType(types, code, description, extension);
    return types;
}

/// The name proposed for the database: the header's, without folders and without its last extension.
std::string proposed_database_name(const BackupHeader& header, const FileSpec& source) {
    std::string name = backup_file_name(header.stored_name());
    // Only the last extension goes: "Ditta.2.moxl" proposes "Ditta.2". A name whose only dot is
    // its first character is kept whole, as cutting there would leave nothing.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? backup_file_name(source.name()) : name;
}

/// The file that the user names; the open database is refused, and the dialog comes back with the name typed.
std::optional<FileSpec> ask_destination(const FileSpec& source, std::string proposed) {
    FileSpec folder = source.without_name();
    // Repeats until the dialog is cancelled or names a file that is not the open database. After a
    // refusal it starts again in the folder last chosen.
    for (;;) {
        FileReply reply;
        if (!GXPutFileEx(reply, &folder, types_of(database_file_type, "Azienda Zelmo", "moxl"), "Nomina l'archivio",
                         proposed))
            return std::nullopt;
        if (!is_open_database(reply.spec))
            return reply.spec;
        (void)show_message_by_code(msg::restore_onto_open_database);
        folder = reply.spec.without_name();
        proposed = std::string(reply.spec.name());
    }
}

void restore_backup_command() {
    FileReply chosen;
    if (!GXGetFile(chosen, types_of(backup_file_type, "Zelmo Compresso", "sqzz"), GetFileFlags::File, "Espandi:"))
        return;
    const FileSpec& source = chosen.spec;
    BackupHead head;
    BackupHeader header;
    if (const ErrorCode read = read_backup_header(source, head, header); read.failed()) {
        report_error(read, "EXPZ"_cc, FASpecToPath(source));
        return;
    }
    // A bare compressed archive proposes its own name.
    if (!head.is_backup())
        header.set_name(std::string(source.name()) + ".exp");
    const std::optional<FileSpec> destination = ask_destination(source, proposed_database_name(header, source));
    if (!destination)
        return;
    ErrorCode restored = ok;
    {
        ProgressBox box(program_text("EXPD"_cc), largest_bar, ProgressBox::Cancel::ByEscape);
        restored =
            restore_compressed_file(source, *destination, header, [&box](std::int64_t position, std::int64_t total) {
                // The first call, with position -1, sets the scale; later ones move the bar in
                // units of 1024 bytes. A file of 10240 bytes gives a total of 11 and ends at step
                // 10.
                if (position < 0)
                    box.set_total(static_cast<int>(total / 1024 + 1));
                else
                    box.step(static_cast<int>(position / 1024));
                return !box.is_cancelled();
            });
    }
    // A cancel by the user ends quietly; other failures are reported once the box is gone.
    if (restored.failed() && restored != user_cancelled_backup)
        report_error(restored, "EXPZ"_cc, FASpecToPath(source));
}

} // namespace

// Checks the destination again for callers that come without the dialog, then reads the head
// itself. The caller's header is replaced only for a BKUP file; otherwise it keeps what the caller
// put there, such as the name set in restore_backup_command.
ErrorCode restore_compressed_file(const FileSpec& source, const FileSpec& destination, BackupHeader& header,
                                  const BackupProgress& progress) {
    if (is_open_database(destination))
        return msg::restore_onto_open_database;
    BackupHead head;
    BackupHeader read_header;
    TRY(read_backup_header(source, head, read_header));
    if (head.is_backup())
        header = read_header;
    return expand_backup(source, destination, head, header, progress);
}

void register_restore_command() {
    register_command(
        "EXPA"_cc, [](FourCharCode) { restore_backup_command(); }, CommandCheck::None);
}
