#include "framework/runtime/files/open_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files {
namespace {

constexpr std::size_t buffer_size = 16 * 1024;

int access_flags(FileMode mode) {
    if (!has(mode, FileMode::Write))
        return O_RDONLY;
    return has(mode, FileMode::Read | FileMode::InMemory) ? O_RDWR : O_WRONLY;
}

} // namespace

ErrorCode OpenFile::open(FileMode mode, int create_flags) {
    mode_ = has(mode, FileMode::ReadWrite) ? mode : mode | FileMode::ReadWrite;
    std::string path;
    TRY(native_path(spec_, path));
    descriptor_ = open_descriptor(path, access_flags(mode_) | create_flags);
    if (!descriptor_.is_open())
        return failure_at(path);

    // A file system without locks still lets us write.
    if (has(mode_, FileMode::Write) && flock(descriptor_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return ER_FILE_IN_USE;
    TRY(size_on_disk());
    return in_memory() ? load_image() : ok;
}

ErrorCode OpenFile::close() {
    const ErrorCode written = write_through();
    const ErrorCode closed = descriptor_.close();
    return written.failed() ? written : closed;
}

ErrorCode OpenFile::size_on_disk() const {
    struct stat status;
    if (fstat(descriptor_.get(), &status) != 0)
        return error_from_errno(errno);
    if (S_ISDIR(status.st_mode))
        return ER_ACCESS_DENIED;
    return status.st_size > max_file_size ? ER_RANGE : static_cast<int>(status.st_size);
}

ErrorCode OpenFile::load_image() {
    const int size = TRY_VALUE(size_on_disk());
    window_.resize(size);
    return TRY_VALUE(read_at(0, window_)) == size ? ok : ER_END_OF_FILE;
}

ErrorCode OpenFile::size() {
    const int window_end = window_start_ + static_cast<int>(window_.size());
    if (in_memory())
        return window_end;
    return std::max(TRY_VALUE(size_on_disk()), window_changed_ ? window_end : 0);
}

ErrorCode OpenFile::set_size(int size) {
    if (size < 0)
        return ER_BEFORE_START;
    if (in_memory()) {
        window_.resize(size);
        window_changed_ = true;
    } else {
        TRY(leave_window());
        TRY(keep_failure(has(mode_, FileMode::Write) ? truncate(size) : ER_ACCESS_DENIED));
        needs_sync_ = true;
    }
    position_ = size;
    return ok;
}

ErrorCode OpenFile::seek(SeekFrom from, int distance) {
    std::int64_t target = distance;
    switch (from) {
        case SeekFrom::Start: break;
        case SeekFrom::Current: target += position_; break;
        case SeekFrom::End: target += TRY_VALUE(size()); break;
        default: return ER_PARAM;
    }
    if (target < 0)
        return ER_BEFORE_START;
    if (target > (in_memory() ? std::ssize(window_) : max_file_size))
        return ER_PAST_END;
    // What was read ahead is dropped, so that a reader who goes back sees what a writer has changed since.
    if (!in_memory())
        TRY(leave_window());
    position_ = static_cast<int>(target);
    return ok;
}

ErrorCode OpenFile::read(ByteSpan buffer) {
    if (!in_memory() && buffer.size() >= buffer_size) {
        TRY(leave_window());
        const int count = TRY_VALUE(read_at(position_, buffer));
        skip(count);
        return count;
    }

    std::size_t done = 0;
    while (done < buffer.size()) {
        ByteView ahead;
        const ErrorCode peeked = peek(ahead);
        if (peeked == ER_END_OF_FILE)
            break;
        TRY(peeked);
        const std::size_t count = std::min(ahead.size(), buffer.size() - done);
        std::ranges::copy(ahead.first(count), &buffer[done]);
        skip(count);
        done += count;
    }
    return static_cast<int>(done);
}

ErrorCode OpenFile::peek(ByteView& ahead) {
    if (!in_memory() && (window_.empty() || position_ - window_start_ >= std::ssize(window_))) {
        TRY(leave_window());
        window_start_ = position_;
        window_.resize(buffer_size);
        const ErrorCode count = read_at(position_, window_);
        window_.resize(std::max(count.value(), 0));
        TRY(count);
    }
    ahead = ByteView(window_).subspan(position_ - window_start_);
    return ahead.empty() ? ER_END_OF_FILE : ok;
}

ErrorCode OpenFile::write(ByteView bytes) {
    TRY(write_failure_);
    if (bytes.empty())
        return ok;
    if (position_ + std::ssize(bytes) > max_file_size)
        return keep_failure(ER_RANGE);

    if (in_memory()) {
        window_.resize(std::max(window_.size(), position_ + bytes.size()));
        std::ranges::copy(bytes, &window_[position_]);
        window_changed_ = true;
    } else {
        TRY(keep_failure(write_buffered(bytes)));
    }
    skip(bytes.size());
    return ok;
}

ErrorCode OpenFile::write_buffered(ByteView bytes) {
    if (!has(mode_, FileMode::Write))
        return ER_ACCESS_DENIED;
    if (!window_changed_ || window_.size() + bytes.size() > buffer_size) {
        TRY(leave_window());
        window_start_ = position_;
    }
    if (bytes.size() >= buffer_size) {
        needs_sync_ = true;
        return write_at(position_, bytes);
    }
    window_.insert(window_.end(), bytes.begin(), bytes.end());
    window_changed_ = true;
    return ok;
}

ErrorCode OpenFile::write_through() {
    TRY(write_failure_);
    return std::exchange(window_changed_, false) ? keep_failure(write_window()) : ok;
}

ErrorCode OpenFile::write_window() {
    if (in_memory() && has(mode_, FileMode::NoWriteBack))
        return ok;
    needs_sync_ = true;
    TRY(write_at(window_start_, window_));
    return in_memory() ? truncate(static_cast<int>(window_.size())) : ok;
}

ErrorCode OpenFile::leave_window() {
    const ErrorCode written = write_through();
    window_.clear();
    return written;
}

ErrorCode OpenFile::flush() {
    TRY(write_through());
    // EINVAL: a device, which has nothing to put on a disk.
    if (std::exchange(needs_sync_, false) && fdatasync(descriptor_.get()) != 0 && errno != EINVAL)
        return keep_failure(error_from_errno(errno));
    return ok;
}

ErrorCode OpenFile::keep_failure(ErrorCode result) {
    if (result.failed())
        write_failure_ = result;
    return result;
}

ErrorCode OpenFile::read_at(int position, ByteSpan buffer) const {
    if (!has(mode_, FileMode::Read | FileMode::InMemory))
        return ER_ACCESS_DENIED;
    buffer = buffer.first(std::min(std::ssize(buffer), max_file_size - position));
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = pread(descriptor_.get(), &buffer[done], buffer.size() - done, position + done);
        if (count == 0)
            break;
        if (count > 0)
            done += count;
        else if (errno != EINTR)
            return error_from_errno(errno);
    }
    return static_cast<int>(done);
}

ErrorCode OpenFile::write_at(int position, ByteView bytes) const {
    if (!has(mode_, FileMode::Write))
        return ER_ACCESS_DENIED;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count = pwrite(descriptor_.get(), &bytes[done], bytes.size() - done, position + done);
        if (count >= 0)
            done += count;
        else if (errno != EINTR)
            return error_from_errno(errno);
    }
    return ok;
}

ErrorCode OpenFile::truncate(int size) const {
    return ftruncate(descriptor_.get(), size) == 0 ? ok : error_from_errno(errno);
}

} // namespace files
