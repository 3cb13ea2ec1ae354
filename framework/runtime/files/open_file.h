// What stands behind a FileHandle: the descriptor, the position, and the buffer or the memory image.
#pragma once

#include "framework/runtime/files/file.h"
#include "framework/runtime/files/system_calls.h"

namespace files {

class OpenFile {
public:
    explicit OpenFile(const FileSpec& spec) : spec_(spec) {}
    ~OpenFile() { static_cast<void>(close()); }

    /// `create_flags` are those of open(2) that make a file.
    ErrorCode open(FileMode mode, int create_flags = 0);
    ErrorCode close();

    const FileSpec& spec() const { return spec_; }
    int position() const { return position_; }
    ErrorCode size();
    ErrorCode set_size(int size);
    ErrorCode seek(SeekFrom from, int distance);

    /// Gives the count read, which is short only at the end of the file.
    ErrorCode read(ByteSpan buffer);
    /// Shows at least one of the bytes that come next, or is ER_END_OF_FILE.
    ErrorCode peek(ByteView& ahead);
    void skip(std::size_t count) { position_ += static_cast<int>(count); }

    ErrorCode write(ByteView bytes);
    ErrorCode write_through();
    ErrorCode flush();

    /// Keeps a result for FAGetLastError.
    ErrorCode report(ErrorCode result) {
        last_result_ = remember(result.failed() ? result : ok);
        return result;
    }
    ErrorCode last_error() const { return write_failure_.failed() ? write_failure_ : last_result_; }

private:
    bool in_memory() const { return has(mode_, FileMode::InMemory); }
    ErrorCode size_on_disk() const;
    ErrorCode load_image();
    ErrorCode read_at(int position, ByteSpan buffer) const;
    ErrorCode write_at(int position, ByteView bytes) const;
    ErrorCode truncate(int size) const;
    ErrorCode write_buffered(ByteView bytes);
    ErrorCode write_window();
    ErrorCode leave_window();
    ErrorCode keep_failure(ErrorCode result);

    FileSpec spec_;
    FileMode mode_ = FileMode::None;
    Descriptor descriptor_;
    int position_ = 0;

    /// The bytes from window_start_ on: read ahead, or waiting to be written, or the whole memory image.
    ByteVector window_;
    int window_start_ = 0;
    bool window_changed_ = false;
    bool needs_sync_ = false;

    ErrorCode last_result_;
    ErrorCode write_failure_;
};

} // namespace files
