// Files: creating, opening, reading and writing bytes and lines, copying, renaming and deleting.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/files/file_spec.h"

#include <functional>
#include <memory>

class GrowBuffer;

enum class FileMode {
    None = 0,
    Read = 0x1,
    Write = 0x2,
    ReadWrite = 0x3,      ///< also meant by neither bit
    CheckCopy = 0x200,    ///< FACopyFile: look at both files again afterwards
    Append = 0x400,       ///< when creating: keep an existing file, open it and go to its end
    Open = 0x800,         ///< when creating: open it too
    DeleteFirst = 0x1000, ///< when creating: replace an existing file
    NoWriteBack = 0x2000, ///< changes to the memory image never reach the file
    InMemory = 0x4000,    ///< hold the whole file in memory until it is flushed or closed
};
FLAG_ENUM(FileMode);

enum class SeekFrom { Start = 0, Current = 1, End = 2 };

namespace files {
class OpenFile;
}

/// Owns an open file, or is null; every operation refuses a null handle with ER_PARAM. One thread at a time.
///
/// Transfers are buffered. A failed write stays the handle's error and is the result of FAFlush and FACloseFile, so
/// a writer must call one of them: the destructor closes the file but has nobody to tell.
class FileHandle {
public:
    FileHandle();
    explicit FileHandle(std::unique_ptr<files::OpenFile> file);
    FileHandle(FileHandle&&) noexcept;
    FileHandle& operator=(FileHandle&&) noexcept;
    ~FileHandle();

    explicit operator bool() const { return file_ != nullptr; }
    files::OpenFile* get() const { return file_.get(); }

private:
    std::unique_ptr<files::OpenFile> file_;
};

/// ER_FILE_EXISTS when it does.
ErrorCode FACreateFile(const FileSpec& spec);
/// A missing file is a success; one that is open for writing is ER_FILE_IN_USE.
ErrorCode FADeleteFile(const FileSpec& spec);
/// Never overwrites.
ErrorCode FARenameFile(const FileSpec& source, const FileSpec& target);
ErrorCode FARenameInFolder(const FileSpec& spec, std::string_view new_name);

/// Opens an existing file: any number of readers and one writer. A null handle's reason is FAGetLastError.
FileHandle FAOpenFile(const FileSpec& spec, FileMode mode);
ErrorCode FAOpenFileInPlace(FileHandle& file, const FileSpec& spec, FileMode mode);
ErrorCode FAReopenFile(FileHandle& file, FileMode mode);

/// Without Open or Append the file is only created: the handle is null and FAGetLastError gives 1.
/// An export is better written through an AtomicFile.
FileHandle FACreateAndOpen(const FileSpec& spec, FileMode flags);

/// Leaves the handle null, even when it fails.
ErrorCode FACloseFile(FileHandle& file);

/// The handle's last result; for a null handle, that of the thread's last operation.
ErrorCode FAGetLastError(const FileHandle& file);
ErrorCode FAGetHandleSpec(const FileHandle& file, FileSpec& spec);

/// These give the count moved. FAGetLastError tells why it is short: ER_END_OF_FILE or a failure.
int FARead(FileHandle& file, ByteSpan buffer, SeekFrom from = SeekFrom::Current, int distance = 0);
int FAWrite(FileHandle& file, ByteView bytes, SeekFrom from = SeekFrom::Current, int distance = 0);
int FAWrite(FileHandle& file, std::string_view text, SeekFrom from = SeekFrom::Current, int distance = 0);

ErrorCode FAReadExact(FileHandle& file, ByteSpan buffer, SeekFrom from = SeekFrom::Current, int distance = 0);
ErrorCode FAWriteExact(FileHandle& file, ByteView bytes, SeekFrom from = SeekFrom::Current, int distance = 0);
ErrorCode FAWriteExact(FileHandle& file, std::string_view text, SeekFrom from = SeekFrom::Current, int distance = 0);

/// These give the byte, from 0 to 255.
ErrorCode FAReadChar(FileHandle& file);
ErrorCode FAWriteChar(FileHandle& file, char byte);

ErrorCode FASeek(FileHandle& file, SeekFrom from, int distance);
ErrorCode FATell(FileHandle& file);
ErrorCode FAGetFileSize(FileHandle& file);
/// Also moves to the new end.
ErrorCode FASetFileSize(FileHandle& file, int size);

/// Hands what is buffered to the system: it then survives the end of the process, but not a power cut.
ErrorCode write_through(FileHandle& file);
/// Puts what was written on the disk.
ErrorCode FAFlush(FileHandle& file);
/// Puts the entries of the file's folder on the disk, as far as it can.
void FAFlushVolume(const FileSpec& spec);

enum class LineEnd { None = 0, Cr = 256, CrLf = 257, Lf = 258, Native = 259 };

/// One way to end a line, with or without Terminate and Strip.
enum class LineMode : std::uint32_t {
    CrOrCrLf = 0x10000,
    AnyEnd = 0x20000,
    Terminate = 0x40000000, ///< put a zero byte after the text, or on its last character when the buffer is full
    Strip = 0x80000000,     ///< leave the line end out
    TextLine = AnyEnd | Strip,
};
FLAG_ENUM(LineMode);

constexpr LineMode delimited_by(char delimiter) { return LineMode{static_cast<std::uint8_t>(delimiter)}; }

/// `length` is that of the whole line, and exceeds the buffer when the rest was dropped.
/// With AnyEnd the result is the value of a LineEnd, None for a last line without one, then ER_END_OF_FILE.
/// Otherwise it is the last byte read, so a last line without its end comes together with ER_END_OF_FILE.
ErrorCode FAReadLine(FileHandle& file, std::span<char> buffer, int& length, LineMode mode);
ErrorCode FAReadLine(FileHandle& file, std::string& line, LineMode mode = LineMode::TextLine);

/// Gives the characters written, 0 on failure.
int FAWriteLineEnd(FileHandle& file, LineEnd end = LineEnd::CrLf);

/// These write as TXFormat does, and give the length.
ErrorCode FAVPrintf(FileHandle& file, std::string_view format, FormatArguments arguments);
ErrorCode FAPrintf(FileHandle& file, std::string_view format, const auto&... arguments) {
    return FAVPrintf(file, format, std::initializer_list<FormatArgument>{arguments...});
}

struct FileInfo {
    enum class Flag : std::uint16_t { None = 0, ReadOnly = 0x1, Folder = 0x2 };

    UInt32 created; ///< seconds of local time since 1 January 1904
    UInt32 modified;
    UInt32 size;
    UInt32 reserve1;
    Stored<FourCharCode> type; ///< from the extension
    UInt32 reserve2;
    Stored<Flag> flags;
};
FLAG_ENUM(FileInfo::Flag);
static_assert(sizeof(FileInfo) == 26);

ErrorCode FAGetFileInfo(const FileSpec& spec, FileInfo& info);
/// Also proves that the file can be opened. Leaves the type out.
ErrorCode FAGetOpenFileInfo(const FileSpec& spec, FileInfo& info);

/// 1 when it can, 0 when it is in use or on a read-only medium.
ErrorCode FACanOpenForWriting(const FileSpec& spec);

/// Called with -1 before the first chunk, then with the bytes done after each. Answers whether to go on.
using TransferProgress = std::function<bool(int done, int total)>;

/// The chunk that a transfer uses when asked for `requested` bytes; 0 asks for the usual one.
int transfer_chunk_size(int requested);

/// An existing target is ER_FILE_EXISTS without DeleteFirst or Append. A copy that fails leaves it as it was.
ErrorCode FACopyFile(const FileSpec& target, const FileSpec& source, FileMode flags, int chunk_size = 0,
                     const TransferProgress& progress = {});

/// Appends the file to the buffer.
ErrorCode FAReadWholeFile(ByteVector& buffer, const FileSpec& spec, int chunk_size = 0,
                          const TransferProgress& progress = {});
ErrorCode FAReadWholeFile(GrowBuffer& buffer, const FileSpec& spec, int chunk_size = 0,
                          const TransferProgress& progress = {});
