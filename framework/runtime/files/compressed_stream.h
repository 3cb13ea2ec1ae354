// A file that holds a raw deflate stream, as backups and compressed archives do.
#pragma once

#include "framework/runtime/files/file.h"

enum class ZStreamMode { Read = 0, Write = 0x1, ReadUnexpanded = 0x2 };
enum class ZFlush { None = 0, Partial = 1, Sync = 2, Full = 3, Finish = 4 };

/// The other failures of a stream are zlib's own negative results.
inline constexpr ErrorCode ER_STREAM_FAILED = -1;
inline constexpr ErrorCode ER_WRONG_STREAM = -2;

inline constexpr int default_compression = -1;

namespace files {
struct CompressedStream;
struct CompressedStreamDeleter {
    void operator()(CompressedStream* stream) const;
};
} // namespace files

using ZStream = std::unique_ptr<files::CompressedStream, files::CompressedStreamDeleter>;

/// Writing replaces an existing file. Null on failure, with the reason in FAGetLastError.
ZStream ZSOpen(const FileSpec& spec, ZStreamMode mode, int level = default_compression);

/// Gives the count of expanded bytes, 0 at the end. A file that was cut short ends early and fails only at ZSClose:
/// what was read is not known to be whole until ZSClose has succeeded.
ErrorCode ZSRead(ZStream& stream, ByteSpan buffer);

/// Gives the count of bytes taken, which is short after a failure.
ErrorCode ZSWrite(ZStream& stream, ByteView bytes);
ErrorCode ZSFlush(ZStream& stream, ZFlush mode);

/// The file under the stream, or a null one. Before the first transfer it may be moved past a header.
FileHandle& ZSGetFile(ZStream& stream);

/// Finishes a written stream, and tells of any failure met on the way. Leaves the stream null.
ErrorCode ZSClose(ZStream& stream);
