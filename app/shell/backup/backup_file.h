// Compressed backups: an 8-byte head and a 116-byte header that name the database and give its size, then its bytes
// as one raw deflate stream. All numbers of the head and header are big-endian on the disk.
#pragma once

#include "framework/runtime/files/file.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

inline constexpr std::uint32_t backup_magic = 0x424B5550; ///< "BKUP"
inline constexpr std::size_t backup_head_size = 8;
inline constexpr std::size_t backup_header_size = 116;
/// Where the deflate stream of a backup begins.
inline constexpr std::size_t backup_data_offset = backup_head_size + backup_header_size;
/// The name field holds up to this many characters and a zero.
inline constexpr std::size_t backup_name_length = 63;

inline constexpr FourCharCode backup_file_type = "SQZZ"_cc;
inline constexpr FourCharCode database_file_type = "MOXL"_cc;

/// The bit of the head's flags that says the header's first word is the CRC-32 of the archived file.
inline constexpr std::uint16_t backup_has_checksum = 0x1;

/// In host order once read.
struct BackupHead {
    std::uint32_t magic = 0;
    std::uint16_t version = 0;
    std::uint16_t flags = 0;

    bool is_backup() const { return magic == backup_magic; }
    bool has_checksum() const { return is_backup() && (flags & backup_has_checksum) != 0; }
};

/// In host order once read. The last five fields are those of the file-information record of the archived file.
struct BackupHeader {
    std::uint32_t checksum = 0; ///< when the head says so
    std::array<std::uint32_t, 4> reserved_4{};
    std::uint16_t reserved_20 = 0;
    std::uint32_t reserved_22 = 0;
    std::array<char, backup_name_length + 1> name{}; ///< Windows-1252, zero-terminated
    std::uint32_t created = 0;                       ///< seconds since 1 January 1904
    std::uint32_t modified = 0;
    std::uint32_t size = 0; ///< of the archived file, in bytes; its low 32 bits for a larger one
    std::array<std::uint32_t, 3> reserved_102{};
    std::uint16_t flags = 0;

    /// The name as it was stored, up to its zero.
    std::string stored_name() const;
    void set_name(std::string_view text);
};

/// The head written by this program.
inline constexpr std::uint16_t backup_version = 1;

/// The results of the expansion; a cancel is user_cancelled_backup.
namespace backup_result {
inline constexpr ErrorCode no_memory = -1;
inline constexpr ErrorCode not_created = -2;
inline constexpr ErrorCode not_readable = -3;
inline constexpr ErrorCode damaged = -4;
inline constexpr ErrorCode short_write = -5;
inline constexpr ErrorCode stream_not_closed = -6;
inline constexpr ErrorCode stream_not_closed_after_failure = -56;
inline constexpr ErrorCode not_closed = -7;
inline constexpr ErrorCode short_header = -8;
} // namespace backup_result
inline constexpr ErrorCode user_cancelled_backup = -9955;

/// Called with position -1 and the compressed file's size first, then with the compressed file's position after each
/// piece; an answer of false cancels.
using BackupProgress = std::function<bool(std::int64_t position, std::int64_t total)>;

/// 0, or short_header for a file that begins with BKUP and is shorter than its head and header. A file that cannot be
/// opened gives a head of zeros; one that does not begin with BKUP its first 8 bytes; either way no BKUP magic.
ErrorCode read_backup_header(const FileSpec& source, BackupHead& head, BackupHeader& header);

/// The bytes of the head and header as they are stored.
std::array<std::uint8_t, backup_data_offset> stored_backup_header(const BackupHead& head, const BackupHeader& header);

/// The last component of a stored name, which alone may name a file: no folder of the name reaches the disk. Empty
/// when nothing usable is left.
std::string backup_file_name(std::string_view stored);

/// Expands the backup into a temporary file beside the destination, which replaces the destination only once it is
/// whole: its length is the header's size, and either its checksum is the header's or, for a backup that carries none,
/// it is a database that passes its check. A BKUP file gets the restored file's information in the last fields of its
/// header.
ErrorCode expand_backup(const FileSpec& source, const FileSpec& destination, const BackupHead& head,
                        BackupHeader& header, const BackupProgress& progress = {});

/// Compresses the file into a backup at that level, with the name and the checksum in its header, through a temporary
/// file that replaces the target only once it is whole.
ErrorCode write_backup(const FileSpec& source, std::string_view name, const FileSpec& target, int level,
                       const BackupProgress& progress = {});
