// Failures of the operating system. Their numbers are our own and the same everywhere, never -errno.
#pragma once

#include "framework/runtime/error.h"

#include <string_view>

inline constexpr ErrorCode ER_FILE_NOT_FOUND = -2;
inline constexpr ErrorCode ER_FOLDER_NOT_FOUND = -3;
inline constexpr ErrorCode ER_ACCESS_DENIED = -5;
inline constexpr ErrorCode ER_READ_ONLY_MEDIUM = -19;
/// Stands for every failure that has no number of its own.
inline constexpr ErrorCode ER_SYSTEM_FAILURE = -31;
inline constexpr ErrorCode ER_FILE_IN_USE = -32;
inline constexpr ErrorCode ER_END_OF_FILE = -38;
inline constexpr ErrorCode ER_FILE_EXISTS = -80;
inline constexpr ErrorCode ER_DISK_FULL = -112;
inline constexpr ErrorCode ER_BAD_NAME = -123;
inline constexpr ErrorCode ER_NAME_TOO_LONG = -206;

ErrorCode error_from_errno(int number);

/// What to tell the user; empty for a code that is not one of the above.
std::string_view system_error_text(ErrorCode code);
