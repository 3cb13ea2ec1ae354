// The file that a text driver writes: gathered in a buffer, written in large pieces under a temporary name, and put
// in the place of one of the same name only when the whole job went well.
#pragma once

#include "app/print/print_job.h"
#include "framework/runtime/files/atomic_file.h"

#include <string_view>

class BufferedFile {
public:
    /// Opens the file of the output record (the default record's without one).
    ErrorCode open(const OutputRecord* output);

    /// Gathers bytes for the file; flush_if_full() writes them once there are enough.
    void append(std::uint8_t byte) { pending_.push_back(byte); }
    void append(std::string_view text) { pending_.insert(pending_.end(), text.begin(), text.end()); }
    ErrorCode flush_if_full() { return pending_.size() >= buffer_size ? flush() : ok; }
    /// Writes what has gathered.
    ErrorCode flush();
    /// The first write that failed: every later one fails with it.
    ErrorCode failure() const { return failure_.failed() ? failure_ : ok; }

    /// At the end of the job: writes what is left, and puts the file in place unless a write or the job failed.
    ErrorCode finish(const PrintContext& job);

private:
    static constexpr std::size_t buffer_size = 64 * 1024;

    AtomicFile file_;
    ByteVector pending_;
    ErrorCode failure_;
};
