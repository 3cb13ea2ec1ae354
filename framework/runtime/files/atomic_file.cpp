/*
 * Writes a file under a temporary name and renames it over the target once it is complete. Opening
 * creates the temporary file, committing closes, syncs and renames it, and discarding deletes it
 * if it is still pending. The pending flag is what tells these steps whether there is a file to
 * remove.
 */
#include "framework/runtime/files/atomic_file.h"

#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/system_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using files::remember;

namespace {

/// A file that only its owner could read stays so when it is replaced.
ErrorCode copy_permissions(const FileSpec& from, const FileSpec& to) {
    std::string from_path;
    std::string to_path;
    TRY(native_path(from, from_path));
    TRY(native_path(to, to_path));
    // With no older file there is nothing to copy. The owner's read and write bits are added, so
    // 0444 becomes 0644.
    if (struct stat status; stat(from_path.c_str(), &status) == 0)
        chmod(to_path.c_str(), (status.st_mode & ACCESSPERMS) | S_IRUSR | S_IWUSR);
    return ok;
}

} // namespace

ErrorCode AtomicFile::open(const FileSpec& target, IfExists if_exists) {
    discard();
    target_ = target;
    if_exists_ = if_exists;
    const ErrorCode kind = TRY_VALUE(FAGetItemKind(target));
    if (kind != item_is_absent && if_exists == IfExists::Refuse)
        return remember(ER_FILE_EXISTS);
    if (kind == item_is_folder)
        return remember(ER_ACCESS_DENIED);
    TRY(create_temporary());
    // Set before the permissions are copied, so that a failure there still leaves the file for
    // discard() to delete.
    pending_ = true;
    return remember(copy_permissions(target_, temporary_));
}

// Creation is exclusive, so a name in use gives ER_FILE_EXISTS and the next number is tried; any
// other result, good or bad, ends the loop.
ErrorCode AtomicFile::create_temporary() {
    temporary_ = target_;
    TRY(FANormalizeSpec(temporary_));
    const std::string stem = ".moxal-" + std::to_string(getpid()) + '-';
    for (int attempt = 1;; ++attempt) {
        temporary_.set_name(stem + std::to_string(attempt));
        file_ = FACreateAndOpen(temporary_, FileMode::Open | FileMode::ReadWrite);
        if (FAGetLastError() != ER_FILE_EXISTS)
            return FAGetLastError();
    }
}

ErrorCode AtomicFile::commit() {
    const ErrorCode result = pending_ ? put_in_place() : ER_PARAM;
    discard();
    // Remembered after discard(), whose own calls could replace the last result.
    return remember(result);
}

ErrorCode AtomicFile::put_in_place() {
    std::string temporary_path;
    std::string target_path;
    TRY(native_path(temporary_, temporary_path));
    TRY(native_path(target_, target_path));
    // Already null if the caller closed it to let another writer use the name.
    if (file_)
        TRY(FACloseFile(file_));
    // Before the rename, or a crash could leave the target's name on contents that never reached
    // the disk.
    TRY(files::sync(temporary_path));

    // The target may have appeared since open() looked, so Refuse is enforced again by the rename.
    if (if_exists_ == IfExists::Refuse) {
        TRY(files::rename_to_new(temporary_path, target_path));
    } else {
        TRY(files::check_no_writer(target_path));
        if (rename(temporary_path.c_str(), target_path.c_str()) != 0)
            return files::failure_at(target_path);
    }
    pending_ = false;
    FAFlushVolume(temporary_);
    return ok;
}

void AtomicFile::discard() {
    file_ = {};
    // The flag is cleared even if no path can be made, so a second call does nothing.
    if (std::string path; std::exchange(pending_, false) && native_path(temporary_, path).succeeded())
        unlink(path.c_str());
}

ErrorCode write_whole_file(const FileSpec& spec, ByteView bytes) {
    AtomicFile output;
    TRY(output.open(spec));
    TRY(FAWriteExact(output.file(), bytes));
    return output.commit();
}
