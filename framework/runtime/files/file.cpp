// The operations on an open file.
#include "framework/runtime/files/file.h"

#include "framework/runtime/files/open_file.h"

#include <fcntl.h>

using files::OpenFile;
using files::remember;

namespace {

/// Refuses a null handle, and keeps the operation's result for FAGetLastError.
template <class Operation>
ErrorCode perform(FileHandle& handle, Operation operation) {
    return handle ? handle.get()->report(operation(*handle.get())) : remember(ER_PARAM);
}

// Lets go of the handle's old file before opening the new one, so after a failed open the handle
// is null.
ErrorCode open_into(FileHandle& handle, const FileSpec& spec, FileMode mode, int create_flags) {
    auto file = std::make_unique<OpenFile>(spec);
    handle = {};
    TRY(remember(file->open(mode, create_flags)));
    handle = FileHandle(std::move(file));
    return ok;
}

// Append opens the file or creates it, and moves to its end. Otherwise creation is exclusive, and
// a file that is still there makes it fail. Without Open the new file is closed again, and the
// result 1 tells this success with a null handle from an open file.
ErrorCode create_and_open(FileHandle& file, const FileSpec& spec, FileMode flags) {
    constexpr ErrorCode created_only = 1;
    if (has(flags, FileMode::DeleteFirst))
        TRY(FADeleteFile(spec));
    if (has(flags, FileMode::Append)) {
        TRY(open_into(file, spec, flags, O_CREAT));
        return FASeek(file, SeekFrom::End, 0);
    }
    TRY(open_into(file, spec, flags, O_CREAT | O_EXCL));
    if (has(flags, FileMode::Open))
        return ok;
    TRY(FACloseFile(file));
    return created_only;
}

// A transfer from where the file stands makes no seek; otherwise a failed seek stops the transfer.
ErrorCode move_for_transfer(OpenFile& file, SeekFrom from, int distance) {
    return from == SeekFrom::Current && distance == 0 ? ok : file.seek(from, distance);
}

} // namespace

// These members are defined here, where OpenFile is a complete type, because unique_ptr needs that
// to delete it.
FileHandle::FileHandle() = default;
FileHandle::FileHandle(std::unique_ptr<OpenFile> file) : file_(std::move(file)) {}
FileHandle::FileHandle(FileHandle&&) noexcept = default;
FileHandle& FileHandle::operator=(FileHandle&&) noexcept = default;
FileHandle::~FileHandle() = default;

FileHandle FAOpenFile(const FileSpec& spec, FileMode mode) {
    FileHandle file;
    return FAOpenFileInPlace(file, spec, mode).succeeded() ? std::move(file) : FileHandle();
}

// Passes no creation flags, so the file must exist.
ErrorCode FAOpenFileInPlace(FileHandle& file, const FileSpec& spec, FileMode mode) {
    return open_into(file, spec, mode, 0);
}

// The spec is fetched first because closing gives up the object that holds it. If closing or
// opening fails, `file` is left null.
ErrorCode FAReopenFile(FileHandle& file, FileMode mode) {
    FileSpec spec;
    TRY(FAGetHandleSpec(file, spec));
    TRY(FACloseFile(file));
    return FAOpenFileInPlace(file, spec, mode);
}

FileHandle FACreateAndOpen(const FileSpec& spec, FileMode flags) {
    FileHandle file;
    return remember(create_and_open(file, spec, flags)).succeeded() ? std::move(file) : FileHandle();
}

// The handle is emptied before the close, so it is null afterwards even if the close fails.
ErrorCode FACloseFile(FileHandle& file) {
    FileHandle closing = std::move(file);
    return perform(closing, [](OpenFile& open) { return open.close(); });
}

// A null handle has no result of its own, so the last one remembered is given instead.
ErrorCode FAGetLastError(const FileHandle& file) { return file ? file.get()->last_error() : FAGetLastError(); }

ErrorCode FAGetHandleSpec(const FileHandle& file, FileSpec& spec) {
    if (!file)
        return remember(ER_PARAM);
    spec = file.get()->spec();
    return ok;
}

// The count alone does not tell an end from a failure; the last error does. Asking for 100 bytes
// with 40 left returns 40 and leaves ER_END_OF_FILE, while a failed read returns 0 with its own
// error.
int FARead(FileHandle& file, ByteSpan buffer, SeekFrom from, int distance) {
    int count = 0;
    static_cast<void>(perform(file, [&](OpenFile& open) {
        TRY(move_for_transfer(open, from, distance));
        count = TRY_VALUE(open.read(buffer));
        return count < std::ssize(buffer) ? ER_END_OF_FILE : ok;
    }));
    return count;
}

// A short read fails with ER_END_OF_FILE, though the bytes that were there are in the buffer.
ErrorCode FAReadExact(FileHandle& file, ByteSpan buffer, SeekFrom from, int distance) {
    FARead(file, buffer, from, distance);
    return FAGetLastError();
}

ErrorCode FAWriteExact(FileHandle& file, ByteView bytes, SeekFrom from, int distance) {
    return perform(file, [&](OpenFile& open) {
        TRY(move_for_transfer(open, from, distance));
        return open.write(bytes);
    });
}

ErrorCode FAWriteExact(FileHandle& file, std::string_view text, SeekFrom from, int distance) {
    return FAWriteExact(file, bytes_of(text), from, distance);
}

// All or nothing: a write that fails partway counts as 0.
int FAWrite(FileHandle& file, ByteView bytes, SeekFrom from, int distance) {
    return FAWriteExact(file, bytes, from, distance).succeeded() ? static_cast<int>(bytes.size()) : 0;
}

int FAWrite(FileHandle& file, std::string_view text, SeekFrom from, int distance) {
    return FAWrite(file, bytes_of(text), from, distance);
}

// Relies on peek() to fail when no byte is left, since front() of an empty view is undefined, and
// on skip() to leave the bytes seen in place. The byte comes back as 0 to 255.
ErrorCode FAReadChar(FileHandle& file) {
    return perform(file, [](OpenFile& open) -> ErrorCode {
        ByteView ahead;
        TRY(open.peek(ahead));
        open.skip(1);
        return ahead.front();
    });
}

ErrorCode FAWriteChar(FileHandle& file, char byte) {
    TRY(FAWriteExact(file, bytes_of(byte)));
    // Without the cast, a byte such as 0xE9 could come back as -23 and pass for a failure; with it
    // the result is 233.
    return static_cast<std::uint8_t>(byte);
}

// The text is formatted in full before the write, and its length in bytes is the result.
ErrorCode FAVPrintf(FileHandle& file, std::string_view format, FormatArguments arguments) {
    const std::string text = TXVFormat(format, arguments);
    TRY(FAWriteExact(file, text));
    return static_cast<int>(text.size());
}

ErrorCode FASeek(FileHandle& file, SeekFrom from, int distance) {
    return perform(file, [&](OpenFile& open) { return open.seek(from, distance); });
}

// Position and failure share one result, so it must be tested before it is used as a number; the
// same goes for the size.
ErrorCode FATell(FileHandle& file) {
    return perform(file, [](OpenFile& open) { return open.position(); });
}

ErrorCode FAGetFileSize(FileHandle& file) {
    return perform(file, [](OpenFile& open) { return open.size(); });
}

ErrorCode FASetFileSize(FileHandle& file, int size) {
    return perform(file, [&](OpenFile& open) { return open.set_size(size); });
}

ErrorCode write_through(FileHandle& file) {
    return perform(file, [](OpenFile& open) { return open.write_through(); });
}

ErrorCode FAFlush(FileHandle& file) {
    return perform(file, [](OpenFile& open) { return open.flush(); });
}
