// The operations on a file as a whole, by its name.
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/system_calls.h"
#include "framework/runtime/grow_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

using files::remember;

namespace {

// Unlinking would succeed even while the file is open elsewhere, hence the check for a writer
// first. A file that is already missing counts as deleted, but a missing folder on the way remains
// an error.
ErrorCode delete_file(const FileSpec& spec) {
    std::string path;
    TRY(native_path(spec, path));
    TRY(files::check_no_writer(path));
    const ErrorCode result = unlink(path.c_str()) == 0 ? ok : files::failure_at(path);
    return result == ER_FILE_NOT_FOUND ? ok : result;
}

ErrorCode rename_file(const FileSpec& source, const FileSpec& target) {
    std::string source_path;
    std::string target_path;
    TRY(native_path(source, source_path));
    TRY(native_path(target, target_path));
    return files::rename_to_new(source_path, target_path);
}

ErrorCode read_status(const FileSpec& spec, struct statx& status) {
    std::string path;
    TRY(native_path(spec, path));
    // With flags of 0 a symbolic link is followed, so the status is that of its target.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return files::failure_at(path);
    return ok;
}

// An inode number is unique only within its device, so both are compared. Hard links and symbolic
// links to one file count as the same; if either status cannot be read, as for a target not yet
// made, the answer is false.
bool is_same_file(const FileSpec& a, const FileSpec& b) {
    struct statx first {};
    struct statx second {};
    return read_status(a, first).succeeded() && read_status(b, second).succeeded() && first.stx_ino == second.stx_ino &&
           first.stx_dev_major == second.stx_dev_major && first.stx_dev_minor == second.stx_dev_minor;
}

std::uint32_t local_seconds_since_1904(const statx_timestamp& moment) {
    constexpr std::int64_t seconds_from_1904_to_1970 = 2'082'844'800;
    const std::time_t seconds = moment.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Adding the zone's offset gives local wall-clock time. Unix time 0 in a zone one hour ahead
    // of UTC becomes 2,082,844,800 + 3,600 = 2,082,848,400.
    return static_cast<std::uint32_t>(seconds + local.tm_gmtoff + seconds_from_1904_to_1970);
}

// Hands the file to `take` piece by piece, in order, through one reused buffer, so a view is good
// only during the call. Progress is told -1 before the first read and then the running total. With
// chunks of 1,048,576 and full reads, a file of 2,500,000 bytes reports -1, 1,048,576, 2,097,152
// and 2,500,000.
ErrorCode for_each_chunk(FileHandle& file, int chunk_size, const TransferProgress& progress,
                         const std::function<ErrorCode(ByteView)>& take) {
    const int total = TRY_VALUE(FAGetFileSize(file));
    if (progress && !progress(-1, total))
        return ER_CANCELLED;

    ByteVector chunk(transfer_chunk_size(chunk_size));
    int done = 0;
    for (ErrorCode status = ok; status != ER_END_OF_FILE;) {
        const int count = FARead(file, chunk);
        status = FAGetLastError(file);
        // The end of the file may be reported together with the last bytes. It is therefore let
        // through here, so that they are still taken before the loop ends.
        if (status.failed() && status != ER_END_OF_FILE)
            return status;
        if (count == 0)
            break;
        TRY(take(ByteView(chunk).first(count)));
        done += count;
        // This is asked after the last chunk too, so a refusal there still gives ER_CANCELLED
        // although everything has been read.
        if (progress && !progress(done, total))
            return ER_CANCELLED;
    }
    return ok;
}

ErrorCode copy_file(const FileSpec& target, const FileSpec& source, FileMode flags, int chunk_size,
                    const TransferProgress& progress) {
    FileHandle input;
    TRY(FAOpenFileInPlace(input, source, FileMode::Read));
    // Must come before the output is opened, since the same file would otherwise be both read and
    // replaced.
    if (is_same_file(target, source))
        return ER_PARAM;

    AtomicFile output;
    // Either flag permits an existing target; without them the output is opened so as to refuse
    // one.
    const bool may_exist = has(flags, FileMode::DeleteFirst | FileMode::Append);
    TRY(output.open(target, may_exist ? AtomicFile::IfExists::Replace : AtomicFile::IfExists::Refuse));
    const auto write = [&](ByteView chunk) { return FAWriteExact(output.file(), chunk); };
    // Appending builds a new file: the target's present contents go in first and the source
    // follows. DeleteFirst wins when both flags are set. This first pass has no progress callback,
    // so the caller's totals concern the source alone.
    if (may_exist && !has(flags, FileMode::DeleteFirst) && FAGetItemKind(target) != item_is_absent) {
        FileHandle kept;
        TRY(FAOpenFileInPlace(kept, target, FileMode::Read));
        TRY(for_each_chunk(kept, chunk_size, {}, write));
    }
    TRY(for_each_chunk(input, chunk_size, progress, write));
    TRY(output.commit());

    if (FileInfo info; has(flags, FileMode::CheckCopy)) {
        TRY(FAGetFileInfo(source, info));
        TRY(FAGetFileInfo(target, info));
    }
    return ok;
}

} // namespace

ErrorCode FACreateFile(const FileSpec& spec) {
    FileHandle file = FACreateAndOpen(spec, FileMode::Open | FileMode::Write);
    return file ? FACloseFile(file) : FAGetLastError();
}

ErrorCode FADeleteFile(const FileSpec& spec) { return remember(delete_file(spec)); }

ErrorCode FARenameFile(const FileSpec& source, const FileSpec& target) { return remember(rename_file(source, target)); }

ErrorCode FARenameInFolder(const FileSpec& spec, std::string_view new_name) {
    return FARenameFile(spec, spec.with_name(new_name));
}

// Syncs the folder that holds the item, which puts its entries on the disk. The outcome is dropped
// on purpose, and the last result is set to ok whatever happened.
void FAFlushVolume(const FileSpec& spec) {
    if (std::string path; native_path(spec.without_name(), path).succeeded())
        static_cast<void>(files::sync(path));
    files::last_result = ok;
}

ErrorCode FAGetFileInfo(const FileSpec& spec, FileInfo& info) {
    struct statx status {};
    TRY(remember(read_status(spec, status)));
    const bool is_folder = S_ISDIR(status.stx_mode);
    // Sizes and offsets are handled as int, so 2,147,483,647 bytes is the largest file described.
    // The size of a folder is not a length of contents and is left out of the test.
    if (!is_folder && status.stx_size > files::max_file_size)
        return remember(ER_RANGE);

    // Cleared only once nothing can fail any more, so a failed call leaves the caller's record as
    // it was.
    info = {};
    // Not every file system records a creation time. The mask says whether it was supplied; if
    // not, the time of modification stands in.
    info.created = local_seconds_since_1904(status.stx_mask & STATX_BTIME ? status.stx_btime : status.stx_mtime);
    info.modified = local_seconds_since_1904(status.stx_mtime);
    // Read-only means that nobody has a write bit: mode 0444 sets the flag, 0464 does not. It does
    // not say whether the current user may write.
    if ((status.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        info.flags |= FileInfo::Flag::ReadOnly;
    if (is_folder) {
        info.flags |= FileInfo::Flag::Folder;
    } else {
        info.size = static_cast<std::uint32_t>(status.stx_size);
        info.type = FATypeFromExtension(FAGetFullPath(spec));
    }
    return ok;
}

ErrorCode FAGetOpenFileInfo(const FileSpec& spec, FileInfo& info) {
    FileHandle file;
    // The opening is itself a test: a file that cannot be opened for reading gives that error
    // instead of its information.
    TRY(FAOpenFileInPlace(file, spec, FileMode::Read));
    TRY(FAGetFileInfo(spec, info));
    info.type = FourCharCode::None;
    return ok;
}

// The answer is a number within the ErrorCode: 1 for yes, 0 for a file in use or a read-only
// medium. Any other failure to open is returned as the error it is.
ErrorCode FACanOpenForWriting(const FileSpec& spec) {
    FileHandle file;
    const ErrorCode opened = FAOpenFileInPlace(file, spec, FileMode::ReadWrite);
    if (opened == ER_FILE_IN_USE || opened == ER_READ_ONLY_MEDIUM)
        return 0;
    TRY(opened);
    return 1;
}

// The result lies between 1 and 2,097,152, so the buffer made from it is never empty; an empty one
// would end the transfer at once. A request of -1 gives 1,997,152, 0 gives 1,048,576 and 5,000,000
// gives 2,097,152.
int transfer_chunk_size(int requested) {
    constexpr int largest = 2 * 1024 * 1024;
    constexpr int nearly_largest = largest - 100'000;
    if (requested < 0)
        return nearly_largest;
    return requested == 0 ? largest / 2 : std::min(requested, largest);
}

ErrorCode FACopyFile(const FileSpec& target, const FileSpec& source, FileMode flags, int chunk_size,
                     const TransferProgress& progress) {
    return remember(copy_file(target, source, flags, chunk_size, progress));
}

// Adds to what the buffer already holds. After an error or a cancellation, the chunks read so far
// remain in it.
ErrorCode FAReadWholeFile(ByteVector& buffer, const FileSpec& spec, int chunk_size, const TransferProgress& progress) {
    FileHandle file;
    TRY(FAOpenFileInPlace(file, spec, FileMode::Read));
    return remember(for_each_chunk(file, chunk_size, progress, [&](ByteView chunk) {
        buffer.insert(buffer.end(), chunk.begin(), chunk.end());
        return ok;
    }));
}

// The buffer needs storage beforehand, or the first append fails with ER_PARAM. The offsets that
// BFAppend returns serve only as success here; the final result is ok.
ErrorCode FAReadWholeFile(GrowBuffer& buffer, const FileSpec& spec, int chunk_size, const TransferProgress& progress) {
    FileHandle file;
    TRY(FAOpenFileInPlace(file, spec, FileMode::Read));
    return remember(
        for_each_chunk(file, chunk_size, progress, [&](ByteView chunk) { return BFAppend(buffer, chunk); }));
}
