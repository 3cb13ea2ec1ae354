// Backups of the open database, made from the menu or every day by themselves, and their restoring.
#pragma once

#include "app/shell/backup/backup_file.h"

class ProgramRegistry;

/// Copies the open database as one moment, while others go on working, compresses the copy into the target and then
/// notes today as the day of the last backup.
ErrorCode make_backup(const FileSpec& target, const BackupProgress& progress = {});

/// The compression of every backup.
inline constexpr int backup_compression_level = 6;

/// The automatic backup of the open database for today: `BackUp <name>/<name>_<weekday>.sqzz`, 0 being Sunday, under
/// the preferences' data folder, else the program's folder.
FileSpec automatic_backup_file();

/// The scheduled job: one backup a day for the database, whichever workstation gets there first.
ErrorCode run_automatic_backup();

/// Restores a backup into the destination, which must not be the database that is open.
ErrorCode restore_compressed_file(const FileSpec& source, const FileSpec& destination, BackupHeader& header,
                                  const BackupProgress& progress = {});

/// Whether the file is a database that this workstation, or another program, has open.
bool is_open_database(const FileSpec& file);

/// BKUP, EXPA, MPSR and the automatic backup's job.
void register_backup_commands(ProgramRegistry& registry);
