// Where the program keeps its files; making, testing and listing folders.
#pragma once

#include "framework/runtime/files/file_spec.h"

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr ErrorCode ER_NOT_A_FOLDER = package_error(ErrorPackage::FileAccess, 1);

/// Where the program writes: $MOXAL_HOME, else $XDG_DATA_HOME/moxal. Made on first use.
FileSpec program_folder();

/// The running executable. Its folder is read-only: files go to program_folder().
ErrorCode FAGetProgramSpec(FileSpec& spec);

/// The folder of the files that come with the program, in the build tree or installed.
ErrorCode FAGetSharedResFolder(FileSpec& folder);

/// A file that comes with the program, unless the user has put one of that name in the program folder.
FileSpec shipped_file(std::string_view name);

enum class SpecialFolder {
    None = 0,
    Documents = 0x80,
    Preferences = 0x400,
    Logs = 0x1000,
    Create = 0x2,       ///< the default
    PerUser = 0x2000,   ///< the default
    Common = 0x4000,    ///< preferences or logs of all users
    Shared = 0x8000,    ///< preferences or logs of all programs
    OnlyTest = 0x10000, ///< ER_NOT_FOUND when it is missing
};
FLAG_ENUM(SpecialFolder);

ErrorCode FAGetSpecialFolder(SpecialFolder kind, FileSpec& folder);

inline constexpr ErrorCode item_is_absent = 0;
inline constexpr ErrorCode item_is_file = 1;
inline constexpr ErrorCode item_is_folder = 2;

/// One of the three above. A missing folder on the way is a failure.
ErrorCode FAGetItemKind(const FileSpec& spec);

/// ER_NOT_FOUND unless there is such a folder, which `folder` then gets with an empty name.
ErrorCode FAFolderExists(const FileSpec& spec, FileSpec* folder = nullptr);

/// As FAFolderExists; with `create` a missing folder is made, but not its parents.
ErrorCode FACreateFolder(const FileSpec& spec, bool create = true, FileSpec* folder = nullptr);

/// Names the first of <prefix>1<suffix>, <prefix>2<suffix>... that is free in that folder. Creates nothing.
ErrorCode FAMakeTempName(FileSpec& spec, std::string_view prefix, std::string_view suffix, int max_length);

/// An answer other than ok stops the scan and is its result.
using FolderVisitor = std::function<ErrorCode(const FileSpec& entry, bool is_folder)>;

/// With `recurse`, sub-folders are scanned and not reported; a link to a folder is then passed over.
ErrorCode FAScanFolder(const FileSpec& folder, bool recurse, const FolderVisitor& visit);

/// What FADirNext and FADrivesNext answer after the last.
inline constexpr ErrorCode no_more_entries = 1;

struct FolderEntry {
    FileSpec spec;
    bool is_folder = false;
    bool is_link = false;
};

/// Lists in name order, without "." and ".." and without the names that a spec cannot hold.
struct FolderIterator {
    FolderEntry current;
    std::vector<FolderEntry> remaining; ///< the next one last
};

ErrorCode FADirOpen(FolderIterator& iterator, const FileSpec& folder);
ErrorCode FADirNext(FolderIterator& iterator, FileSpec* entry = nullptr);
void FADirClose(FolderIterator& iterator);

enum class DriveKind { None = 0, Fixed = 0x100, Removable = 0x200, Remote = 0x600, CdRom = 0xA00, RamDisk = 0x1200 };

/// The only drive is the root file system.
struct DriveIterator {
    FileSpec current;
    std::int64_t total_kilobytes = 0;
    std::int64_t free_kilobytes = 0;
    int bytes_per_cluster = 0;
    DriveKind kind = DriveKind::None;
};

void FADrivesOpen(DriveIterator& iterator);
ErrorCode FADrivesNext(DriveIterator& iterator, FileSpec* drive = nullptr);

ErrorCode FAGetDiskSpace(const FileSpec& spec, std::int64_t& free_kilobytes, std::int64_t& total_kilobytes);
