/*
 * Passes data between callers and a file through zlib, by way of a small buffer in the stream.
 * Reading expands from that buffer and refills it from the file; writing compresses into it and
 * empties it to the file. The stream's status outlives each call: once it is no longer Z_OK, the
 * zlib loops stop running, and closing reports a failure kept there. Closing also ends a written
 * stream; merely dropping it frees the memory but leaves the deflate data unfinished.
 */
#include "framework/runtime/files/compressed_stream.h"

#include "framework/runtime/files/system_calls.h"

#define ZLIB_CONST
#include <zlib.h>

// Statuses of zlib are returned as error codes unchanged, so the two sets of numbers must agree.
static_assert(ER_STREAM_FAILED == Z_ERRNO && ER_WRONG_STREAM == Z_STREAM_ERROR);

namespace files {

struct CompressedStream {
    ZStreamMode mode = ZStreamMode::Read;
    FileHandle file;
    // Zeroed, which selects zlib's own allocator and marks the input as empty, so the first read
    // goes to the file.
    z_stream zlib{};
    // Z_STREAM_END after the last block, negative after a failure.
    int status = Z_OK;
    /// Small, because callers tell their progress from the position of the file.
    std::array<std::uint8_t, 4096> buffer{};
};

// A ReadUnexpanded stream has an inflater too, so everything but Write ends with inflateEnd.
void CompressedStreamDeleter::operator()(CompressedStream* stream) const {
    if (stream->mode == ZStreamMode::Write)
        deflateEnd(&stream->zlib);
    else
        inflateEnd(&stream->zlib);
    delete stream;
}

} // namespace files

using files::CompressedStream;

namespace {

// A negative window size tells zlib that there is no header or trailer, and so no checksum to
// compare.
constexpr int raw_deflate_window = -MAX_WBITS;
constexpr int memory_level = 8;

bool is_writing(const ZStream& stream) { return stream && stream->mode == ZStreamMode::Write; }

// The end of the file is no failure here: it shows as a short count, or 0.
int read_from_file(CompressedStream& stream, ByteSpan buffer) {
    const int count = FARead(stream.file, buffer);
    if (const ErrorCode result = FAGetLastError(stream.file); result.failed() && result != ER_END_OF_FILE)
        stream.status = Z_ERRNO;
    return count;
}

int expand(CompressedStream& stream, ByteSpan buffer) {
    z_stream& zlib = stream.zlib;
    zlib.next_out = buffer.data();
    zlib.avail_out = static_cast<uInt>(buffer.size());
    while (zlib.avail_out > 0 && stream.status == Z_OK) {
        // Input left over from the last call is used up before the file is read again.
        if (zlib.avail_in == 0) {
            zlib.next_in = stream.buffer.data();
            zlib.avail_in = read_from_file(stream, stream.buffer);
        }
        // Once a file that was cut short has no more to give, this is Z_BUF_ERROR.
        if (stream.status == Z_OK)
            stream.status = inflate(&zlib, Z_NO_FLUSH);
    }
    return static_cast<int>(buffer.size() - zlib.avail_out);
}

/// Runs the compressor until it has taken all its input and has nothing more to give.
void compress_pending(CompressedStream& stream, ZFlush mode) {
    z_stream& zlib = stream.zlib;
    while (stream.status == Z_OK) {
        zlib.next_out = stream.buffer.data();
        zlib.avail_out = static_cast<uInt>(stream.buffer.size());
        const int result = deflate(&zlib, to_underlying(mode));
        const ByteView output = ByteView(stream.buffer).first(stream.buffer.size() - zlib.avail_out);
        if (FAWriteExact(stream.file, output).failed())
            stream.status = Z_ERRNO;
        else if (result != Z_BUF_ERROR) // which only says that there was nothing to do
            stream.status = result;
        // Room left in the buffer shows that deflate has nothing more to give; a full buffer may
        // hide more and needs another round.
        if (zlib.avail_out > 0)
            break;
    }
}

} // namespace

ZStream ZSOpen(const FileSpec& spec, ZStreamMode mode, int level) {
    ZStream stream(new CompressedStream{.mode = mode});
    // Comes before the file is opened, so a level that zlib refuses does not cost the caller an
    // existing file.
    const int prepared = is_writing(stream) ? deflateInit2(&stream->zlib, level, Z_DEFLATED, raw_deflate_window,
                                                           memory_level, Z_DEFAULT_STRATEGY)
                                            : inflateInit2(&stream->zlib, raw_deflate_window);
    if (prepared != Z_OK) {
        files::last_result = prepared == Z_MEM_ERROR ? ER_NO_MEMORY : ER_PARAM;
        return nullptr;
    }
    stream->file = is_writing(stream) ? FACreateAndOpen(spec, FileMode::DeleteFirst | FileMode::Open | FileMode::Write)
                                      : FAOpenFile(spec, FileMode::Read);
    return stream->file ? std::move(stream) : nullptr;
}

ErrorCode ZSRead(ZStream& stream, ByteSpan buffer) {
    if (!stream || is_writing(stream))
        return ER_WRONG_STREAM;
    const bool unexpanded = stream->mode == ZStreamMode::ReadUnexpanded;
    const int count = unexpanded ? read_from_file(*stream, buffer) : expand(*stream, buffer);
    const bool has_failed = stream->status < Z_OK && stream->status != Z_BUF_ERROR;
    // Bytes expanded before a failure are handed out first: if 300 came before damaged data, this
    // call gives 300 and the next ER_STREAM_FAILED.
    return count == 0 && has_failed ? ER_STREAM_FAILED : count;
}

ErrorCode ZSWrite(ZStream& stream, ByteView bytes) {
    if (!is_writing(stream))
        return ER_WRONG_STREAM;
    stream->zlib.next_in = bytes.data();
    stream->zlib.avail_in = static_cast<uInt>(bytes.size());
    compress_pending(*stream, ZFlush::None);
    // Input not taken is forgotten, because the caller's buffer may be gone by the next call. With
    // 200 of 1000 bytes left over, the result is 800.
    return static_cast<int>(bytes.size() - std::exchange(stream->zlib.avail_in, 0));
}

ErrorCode ZSFlush(ZStream& stream, ZFlush mode) {
    if (!is_writing(stream))
        return ER_WRONG_STREAM;
    compress_pending(*stream, mode);
    if (FAFlush(stream->file).failed())
        stream->status = Z_ERRNO;
    // Turns Z_STREAM_END, which is positive, into Z_OK and leaves failures as they are.
    return std::min(stream->status, Z_OK);
}

FileHandle& ZSGetFile(ZStream& stream) {
    // A stream that failed to open gives a null file, which every operation refuses.
    thread_local FileHandle none;
    // Drops any file that an earlier caller moved into the shared handle.
    none = {};
    return stream ? stream->file : none;
}

ErrorCode ZSClose(ZStream& stream) {
    // Moved out first, so the caller's stream is null whichever way this returns.
    ZStream closing = std::move(stream);
    if (!closing)
        return ER_WRONG_STREAM;
    if (is_writing(closing))
        TRY(ZSFlush(closing, ZFlush::Finish));
    // Z_STREAM_END passes, but the Z_BUF_ERROR of a file that was cut short comes out here.
    TRY(closing->status);
    return FACloseFile(closing->file).failed() ? ER_STREAM_FAILED : ok;
}
