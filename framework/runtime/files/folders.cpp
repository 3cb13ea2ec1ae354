/*
 * Answers questions about folders and drives by turning a FileSpec into a native path and asking
 * the system. The helpers at the top return plain results, and the public functions pass most of
 * them through remember() for FAGetLastError. A folder listing is read whole by FADirOpen and then
 * handed out from memory by FADirNext, so a visitor of FAScanFolder may create or delete entries
 * without disturbing the scan.
 */
#include "framework/runtime/files/folders.h"

#include "framework/runtime/files/system_calls.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>

using files::remember;

namespace {

// Follows links, so a link to a folder counts as a folder. Only ER_FILE_NOT_FOUND means absent;
// other failures are passed on.
ErrorCode item_kind(const FileSpec& spec) {
    std::string path;
    TRY(native_path(spec, path));
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? item_is_folder : item_is_file;
    const ErrorCode failure = files::failure_at(path);
    return failure == ER_FILE_NOT_FOUND ? item_is_absent : failure;
}

ErrorCode make_folder(const FileSpec& spec) {
    std::string path;
    TRY(native_path(spec, path));
    return mkdir(path.c_str(), ACCESSPERMS) == 0 ? ok : files::failure_at(path);
}

ErrorCode list_entries(const FileSpec& folder, std::vector<FolderEntry>& entries) {
    std::string path;
    std::vector<std::string> names;
    TRY(native_path(folder, path));
    TRY(files::list_folder(path, names));
    // Descending, because FADirNext takes entries from the back of the vector, where removal is
    // cheap; the caller sees them ascending.
    std::ranges::sort(names, std::greater());

    for (const std::string& name : names) {
        const FileSpec entry = folder.with_name(spec_from_native_path(name).name());
        const std::string entry_path = path + '/' + name;
        struct stat own;
        struct stat target;
        // lstat describes the entry itself and stat what it leads to. A link whose target is
        // missing fails the second call and is left out, as is an entry deleted since the listing.
        if (entry.status().succeeded() && lstat(entry_path.c_str(), &own) == 0 &&
            stat(entry_path.c_str(), &target) == 0)
            entries.push_back({entry, S_ISDIR(target.st_mode), S_ISLNK(own.st_mode)});
    }
    return ok;
}

ErrorCode measure_drive(const FileSpec& spec, DriveIterator& drive) {
    constexpr int kilobyte = 1024;
    std::string path;
    TRY(native_path(spec, path));
    struct statvfs volume;
    if (statvfs(path.c_str(), &volume) != 0)
        return files::failure_at(path);
    drive.bytes_per_cluster = static_cast<int>(volume.f_frsize);
    // Multiplying first keeps small blocks from rounding to nothing: 1001 blocks of 512 bytes give
    // 500 kilobytes.
    drive.total_kilobytes = static_cast<std::int64_t>(volume.f_blocks * volume.f_frsize / kilobyte);
    // f_bavail leaves out blocks reserved for privileged users, so free and used space need not
    // add up to the total.
    drive.free_kilobytes = static_cast<std::int64_t>(volume.f_bavail * volume.f_frsize / kilobyte);
    return ok;
}

} // namespace

ErrorCode FAGetItemKind(const FileSpec& spec) {
    const ErrorCode kind = item_kind(spec);
    // The kinds 1 and 2 are lowered to ok, so that the remembered result is ok or a failure and
    // not a kind.
    TRY(remember(std::min(kind, ok)));
    return kind;
}

ErrorCode FAFolderExists(const FileSpec& spec, FileSpec* folder) { return FACreateFolder(spec, false, folder); }

ErrorCode FACreateFolder(const FileSpec& spec, bool create, FileSpec* folder) {
    FileSpec normalised = spec;
    TRY(FANormalizeSpec(normalised, nullptr, Normalize::NameIsFolder));
    // A file of that name is no folder either: without `create` it gives ER_NOT_FOUND, and with it
    // mkdir fails.
    if (item_kind(normalised) != item_is_folder)
        TRY(remember(create ? make_folder(normalised) : ER_NOT_FOUND));
    if (folder)
        *folder = normalised;
    return remember(ok);
}

ErrorCode FAMakeTempName(FileSpec& spec, std::string_view prefix, std::string_view suffix, int max_length) {
    constexpr int longest_name = 31;
    constexpr int longest_suffix = 4;
    constexpr int counter_digits = 3;
    const int suffix_length = static_cast<int>(suffix.size());
    // With ".tmp" and a max_length of 12, 12 - 4 - 3 leaves 5 characters: "backup" gives
    // "backu1.tmp". A max_length of 7 leaves none and is ER_PARAM.
    const int prefix_room = max_length - suffix_length - counter_digits;
    if (suffix_length > longest_suffix || max_length > longest_name - suffix_length || prefix_room <= 0)
        return remember(ER_PARAM);

    const std::string stem((prefix.empty() ? "_$$_$" : prefix).substr(0, prefix_room));
    for (int counter = 1;; ++counter) {
        const FileSpec candidate = spec.with_name(stem + std::to_string(counter) + std::string(suffix));
        // A failure to look ends the search at once; `spec` changes only when a free name is
        // found.
        if (TRY_VALUE(FAGetItemKind(candidate)) == item_is_absent) {
            spec = candidate;
            return ok;
        }
    }
}

ErrorCode FAScanFolder(const FileSpec& folder, bool recurse, const FolderVisitor& visit) {
    FolderIterator iterator;
    TRY(FADirOpen(iterator, folder));
    while (FADirNext(iterator) == ok) {
        const FolderEntry& entry = iterator.current;
        ErrorCode answer = ok;
        // Without `recurse`, folders and links to them are reported like files. With it, links are
        // not followed, as one that leads back to a folder above would make the recursion endless.
        if (!recurse || !entry.is_folder)
            answer = visit(entry.spec, entry.is_folder);
        else if (FileSpec inner; !entry.is_link && FAFolderExists(entry.spec, &inner).succeeded())
            answer = FAScanFolder(inner, recurse, visit);
        if (answer != ok)
            return remember(answer);
    }
    return remember(ok);
}

ErrorCode FADirOpen(FolderIterator& iterator, const FileSpec& folder) {
    iterator = {};
    FileSpec normalised;
    const ErrorCode found = FAFolderExists(folder, &normalised);
    // Remembered again to replace the ER_NOT_FOUND that FAFolderExists has just left there.
    TRY(remember(found == ER_NOT_FOUND ? ER_NOT_A_FOLDER : found));
    return remember(list_entries(normalised, iterator.remaining));
}

// At the end `current` keeps the last entry, and the answer is not remembered.
ErrorCode FADirNext(FolderIterator& iterator, FileSpec* entry) {
    if (iterator.remaining.empty())
        return no_more_entries;
    iterator.current = iterator.remaining.back();
    iterator.remaining.pop_back();
    if (entry)
        *entry = iterator.current.spec;
    return ok;
}

void FADirClose(FolderIterator& iterator) { iterator.remaining = {}; }

void FADrivesOpen(DriveIterator& iterator) { iterator = {}; }

ErrorCode FADrivesNext(DriveIterator& iterator, FileSpec* drive) {
    const FileSpec root = spec_from_native_path("/");
    // `current` is empty after FADrivesOpen and the root after the first success, which ends the
    // second call. A root that cannot be measured also ends the list.
    if (iterator.current == root || measure_drive(root, iterator).failed())
        return no_more_entries;
    iterator.current = root;
    iterator.kind = DriveKind::Fixed;
    if (drive)
        *drive = root;
    return ok;
}

ErrorCode FAGetDiskSpace(const FileSpec& spec, std::int64_t& free_kilobytes, std::int64_t& total_kilobytes) {
    DriveIterator drive;
    // The name is dropped, so the file need not exist yet, but its folder must. Both outputs stay
    // untouched on failure.
    TRY(remember(measure_drive(spec.without_name(), drive)));
    free_kilobytes = drive.free_kilobytes;
    total_kilobytes = drive.total_kilobytes;
    return ok;
}
