// The results of the database calls.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <string>
#include <string_view>

inline constexpr ErrorCode ER_NO_KEY = package_error(ErrorPackage::FileIndex, 1);
inline constexpr ErrorCode ER_END_OF_SCAN = package_error(ErrorPackage::FileIndex, 2);

inline constexpr ErrorCode ER_KEY_TAKEN = -2017;
inline constexpr ErrorCode ER_TABLE_KEY_TAKEN = -2018; ///< the same, in an archive whose code begins with TB
inline constexpr ErrorCode ER_RECORD_LOCKED = -2020;
inline constexpr ErrorCode ER_RECORD_VANISHED = -2196;

inline constexpr ErrorCode ER_WRONG_USER_OR_PASSWORD = -3901;
inline constexpr ErrorCode ER_DATABASE_BUSY = -3902;
inline constexpr ErrorCode ER_BAD_CALL = -3903;       ///< a wrong handle, size, row count or condition
inline constexpr ErrorCode ER_STORAGE_FAILED = -3904; ///< a full disk, or an input/output error
inline constexpr ErrorCode ER_DATA_DAMAGED = -3905;
inline constexpr ErrorCode ER_CONNECTION_LOST = -3906;
/// The server asks for a password that the workstation's ~/.pgpass does not give; the program never asks for it.
inline constexpr ErrorCode ER_SERVER_WANTS_PASSWORD = -3907;

inline constexpr ErrorCode ER_UNKNOWN_ARCHIVE = -7001; ///< or an unknown key
inline constexpr ErrorCode ER_NOT_LOGGED_IN = ER_NOT_INITIALISED;

// Why a login fails.
inline constexpr ErrorCode ER_DATABASE_UNREACHABLE = -7005;
inline constexpr ErrorCode ER_DATABASE_CORRUPT = -7022;
inline constexpr ErrorCode ER_NEWER_DATABASE = package_error(ErrorPackage::General, 10);
inline constexpr ErrorCode ER_NOT_A_DATABASE = package_error(ErrorPackage::General, 12);
inline constexpr ErrorCode ER_NO_MIGRATION_STEP = package_error(ErrorPackage::General, 25);

/// The answer of a deletion check for a record that others refer to: it can only be marked.
inline constexpr ErrorCode record_in_use = 3;

/// A check may answer with a warning: the user is asked, and the record can be stored all the same.
constexpr bool is_warning(ErrorCode result) { return result <= -4001 && result >= -5999; }

/// Says nothing of the record that was asked for. It is shown to the user, and the open transaction cannot commit.
constexpr bool is_engine_failure(ErrorCode result) {
    return result == ER_STORAGE_FAILED || result == ER_DATA_DAMAGED || result == ER_CONNECTION_LOST;
}

/// What a check answers when a record names a code that `archive` lacks: the last two characters of the archive's code
/// under a mark of their own.
inline constexpr std::uint32_t missing_code_mark = 0xFFFE0000;
constexpr ErrorCode missing_code_error(FourCharCode archive) {
    return static_cast<std::int32_t>(missing_code_mark | (code_value(archive) & 0xFFFF));
}

/// The reason for this thread's last failure that has one, such as the engine's own words.
const std::string& last_error_text();

namespace db {

/// Keeps the reason, given in UTF-8, for last_error_text and returns the code.
ErrorCode failure(ErrorCode code, std::string_view reason);

} // namespace db
