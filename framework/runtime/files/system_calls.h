// What the sources of this folder share: the last result, and the system's calls with our error codes.
#pragma once

#include "framework/runtime/files/descriptor.h"
#include "framework/runtime/files/file_spec.h"

#include <limits>
#include <utility>
#include <vector>

namespace files {

inline constexpr std::int64_t max_file_size = std::numeric_limits<std::int32_t>::max();

/// Stands in a FileSpec for a character that it cannot hold, and makes it ER_BAD_NAME.
inline constexpr char refused_character = '\x01';

inline thread_local constinit ErrorCode last_result;

/// Keeps a result for FAGetLastError.
inline ErrorCode remember(ErrorCode result) { return last_result = result; }

/// Why the call just made on that path failed. Tells a missing folder on the way from a missing file.
ErrorCode failure_at(const std::string& path);

/// The names in a folder, without "." and "..".
ErrorCode list_folder(const std::string& path, std::vector<std::string>& names);

/// Makes the missing parents too.
ErrorCode make_folders(const std::string& path);

/// Puts a file, or the entries of a folder, on the disk.
ErrorCode sync(const std::string& path);

/// Never overwrites.
ErrorCode rename_to_new(const std::string& source, const std::string& target);

/// ER_FILE_IN_USE while a handle has the file open for writing.
ErrorCode check_no_writer(const std::string& path);

/// Never inherited by a child process, and never waits for the other end of a pipe.
Descriptor open_descriptor(const std::string& path, int flags);

} // namespace files
