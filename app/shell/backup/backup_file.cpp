/*
 * Turns a database copy into a backup file and back again. A backup is a fixed-size big-endian
 * head and header, followed at backup_data_offset by one compressed stream. The writing side puts
 * a header down first, streams the data while summing it, then rewrites the header with the
 * checksum. The restoring side needs the head and header to have been read beforehand, since they
 * decide where the stream starts and which checks apply. Both directions build their output in an
 * AtomicFile and commit it last, so an early return leaves the destination uncommitted.
 */
#include "app/shell/backup/backup_file.h"

#include "database/administration.h"
#include "database/errors.h"
#include "framework/runtime/checksum.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/compressed_stream.h"

#include <algorithm>
#include <vector>

namespace {

/// The expanded bytes are asked for in pieces of this size; the stream reads the compressed file 4,096 bytes at a time.
constexpr std::size_t expansion_piece = 256 * 1024;
/// A backup reads its database in larger pieces: the compressor takes them as they come.
constexpr std::size_t compression_piece = 256 * 1024;

// Takes fields in sequence from a view it does not own: every read moves at_ on, so the order of
// the calls is the file layout. It checks no bounds, so the caller must supply enough bytes for
// all its reads.
class BigEndianReader {
public:
    explicit BigEndianReader(ByteView bytes) : bytes_(bytes) {}

    std::uint32_t u32() {
        // The top byte is widened to unsigned before the shift, because a byte promotes to signed
        // int and 0x80 or more shifted by 24 would not fit there.
        const std::uint32_t value = static_cast<std::uint32_t>(bytes_[at_]) << 24 | bytes_[at_ + 1] << 16 |
                                    bytes_[at_ + 2] << 8 | bytes_[at_ + 3];
        at_ += 4;
        return value;
    }
    std::uint16_t u16() {
        const auto value = static_cast<std::uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]);
        at_ += 2;
        return value;
    }
    template <std::size_t N>
    void text(std::array<char, N>& out) {
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), N, reinterpret_cast<std::uint8_t*>(out.data()));
        at_ += N;
    }

private:
    ByteView bytes_;
    std::size_t at_ = 0;
};

// The counterpart of BigEndianReader, with the same cursor rule. The span must outlive the writer
// and have room for every field put into it.
class BigEndianWriter {
public:
    explicit BigEndianWriter(ByteSpan bytes) : bytes_(bytes) {}

    void u32(std::uint32_t value) {
        // The highest byte goes first: 0x01020304 is stored as 01 02 03 04, whatever the byte
        // order of the machine.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_[at_++] = static_cast<std::uint8_t>(value >> shift);
    }
    void u16(std::uint16_t value) {
        bytes_[at_++] = static_cast<std::uint8_t>(value >> 8);
        bytes_[at_++] = static_cast<std::uint8_t>(value);
    }
    template <std::size_t N>
    void text(const std::array<char, N>& in) {
        std::copy_n(reinterpret_cast<const std::uint8_t*>(in.data()), N,
                    bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ += N;
    }

private:
    ByteSpan bytes_;
    std::size_t at_ = 0;
};

// The sequence here must stay the same as in stored_backup_header; a field moved in only one of
// them shifts the meaning of everything after it. The bytes given start after the head, at the
// checksum.
void read_header_fields(ByteView bytes, BackupHeader& header) {
    BigEndianReader in(bytes);
    header.checksum = in.u32();
    for (std::uint32_t& word : header.reserved_4)
        word = in.u32();
    header.reserved_20 = in.u16();
    header.reserved_22 = in.u32();
    in.text(header.name);
    header.created = in.u32();
    header.modified = in.u32();
    header.size = in.u32();
    for (std::uint32_t& word : header.reserved_102)
        word = in.u32();
    header.flags = in.u16();
}

/// Whether the expanded file is a database that opens and passes its check. One of an older format than this
/// program's is whole all the same: opening it brings it up to date.
bool is_sound_database(const FileSpec& spec) {
    std::string path;
    if (native_path(spec, path).failed())
        return false;
    std::vector<std::string> faults;
    const ErrorCode checked = check_database(db::Location::file(path), faults);
    if (checked == ER_NO_MIGRATION_STEP)
        return true;
    // A check can run to its end and still list faults, so both conditions are needed.
    return checked.succeeded() && faults.empty();
}

// An empty callback means nobody is watching, and the work goes on; otherwise false from the
// callback cancels.
bool goes_on(const BackupProgress& progress, std::int64_t position, std::int64_t total) {
    return !progress || progress(position, total);
}

// An unreadable size counts as 0, which expand_backup then treats as a backup without data.
std::int64_t file_size(const FileSpec& spec) {
    FileInfo info;
    return FAGetFileInfo(spec, info).succeeded() ? info.size.get() : 0;
}

} // namespace

std::string BackupHeader::stored_name() const {
    // A name that fills the whole array has no terminator; the search then ends at the array's end
    // and the full array is returned.
    const auto end = std::ranges::find(name, '\0');
    return {name.begin(), end};
}

void BackupHeader::set_name(std::string_view text) {
    // Clearing first keeps the tail of a longer earlier name from showing after a shorter one.
    // Text beyond backup_name_length bytes is cut off.
    name.fill('\0');
    std::ranges::copy(text.substr(0, backup_name_length), name.begin());
}

// A file that cannot be opened, or that has no backup head, still returns ok: the caller must ask
// head.is_backup() before using the header, which is filled only for a complete backup header.
ErrorCode read_backup_header(const FileSpec& source, BackupHead& head, BackupHeader& header) {
    head = {};
    FileHandle file = FAOpenFile(source, FileMode::Read);
    if (!file)
        return ok;
    // Zeroed, so that the head fields of a very short file are read as zeros and not as leftover
    // memory.
    std::array<std::uint8_t, backup_data_offset> bytes{};
    const int read = FARead(file, bytes);
    BigEndianReader in(bytes);
    head.magic = in.u32();
    head.version = in.u16();
    head.flags = in.u16();
    if (!head.is_backup())
        return ok;
    if (read < static_cast<int>(backup_data_offset))
        return backup_result::short_header;
    read_header_fields(ByteView(bytes).subspan(backup_head_size), header);
    return ok;
}

std::array<std::uint8_t, backup_data_offset> stored_backup_header(const BackupHead& head, const BackupHeader& header) {
    std::array<std::uint8_t, backup_data_offset> bytes{};
    BigEndianWriter out(bytes);
    out.u32(head.magic);
    out.u16(head.version);
    out.u16(head.flags);
    out.u32(header.checksum);
    for (const std::uint32_t word : header.reserved_4)
        out.u32(word);
    out.u16(header.reserved_20);
    out.u32(header.reserved_22);
    out.text(header.name);
    out.u32(header.created);
    out.u32(header.modified);
    out.u32(header.size);
    for (const std::uint32_t word : header.reserved_102)
        out.u32(word);
    out.u16(header.flags);
    return bytes;
}

// Reduces a stored name to its last path component, taking both slashes and the colon as
// separators. "C:\Dati\Uno.moxl. " becomes "Uno.moxl", while ".." or a name ending in a separator
// becomes empty, so callers must expect an empty result.
std::string backup_file_name(std::string_view stored) {
    const std::size_t cut = stored.find_last_of("\\/:");
    std::string name(cut == std::string_view::npos ? stored : stored.substr(cut + 1));
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    return name;
}

ErrorCode expand_backup(const FileSpec& source, const FileSpec& destination, const BackupHead& head,
                        BackupHeader& header, const BackupProgress& progress) {
    using namespace backup_result;
    // Allocated before the output is opened, so running out of memory leaves nothing begun.
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(expansion_piece);
    } catch (const std::bad_alloc&) {
        return no_memory;
    }
    AtomicFile output;
    if (output.open(destination).failed())
        return not_created;
    ZStream stream = ZSOpen(source, ZStreamMode::Read);
    if (!stream)
        return not_readable;
    // The stream's own file, used both to skip the header and to report progress. Progress is
    // therefore counted in compressed bytes, against the compressed file's size.
    FileHandle& compressed = ZSGetFile(stream);
    const std::int64_t total = file_size(source);
    // Position -1 announces the total before any work; later calls carry real positions.
    if (!goes_on(progress, -1, total))
        return user_cancelled_backup;
    if (head.is_backup()) {
        // Without a single byte of the stream there is no database in it.
        if (total <= static_cast<std::int64_t>(backup_data_offset))
            return damaged;
        // Must come before the first ZSRead. A file without a backup head is expanded from its
        // first byte.
        if (FASeek(compressed, SeekFrom::Start, static_cast<int>(backup_data_offset)).failed())
            return not_readable;
    }

    ErrorCode result = ok;
    std::uint64_t expanded = 0;
    std::uint32_t checksum = 0;
    for (;;) {
        const ErrorCode count = ZSRead(stream, buffer);
        // Asked before the count is examined, so a cancellation takes precedence over a read error
        // in the same round.
        if (!goes_on(progress, FATell(compressed).value(), total)) {
            result = user_cancelled_backup;
            break;
        }
        if (count.failed()) {
            result = damaged;
            break;
        }
        if (count.value() == 0)
            break;
        expanded += static_cast<std::uint64_t>(count.value());
        const ByteView piece = ByteView(buffer).first(static_cast<std::size_t>(count.value()));
        checksum = CYCrc32Update(checksum, piece);
        if (FAWriteExact(output.file(), piece).failed()) {
            result = short_write;
            break;
        }
    }
    // A failed close replaces the earlier result, even a cancellation, with the code that tells
    // both happened.
    if (ZSClose(stream).failed())
        result = result.failed() ? stream_not_closed_after_failure : stream_not_closed;
    if (result.failed())
        return result;
    // Raw deflate carries no checksum: the length and the database's own check tell whether it is whole.
    if (head.is_backup() && static_cast<std::uint32_t>(expanded) != header.size)
        return damaged;
    if (head.has_checksum() && checksum != header.checksum)
        return damaged;
    // Closed before the check below, which opens the temporary file by its path, and before the
    // commit.
    if (FACloseFile(output.file()).failed())
        return not_closed;
    // The bytes that the checksum vouches for are those that the backup copied from a database.
    if (!head.has_checksum() && !is_sound_database(output.temporary_spec()))
        return damaged;
    // The old logs go only after this succeeds; removed earlier, they would be lost to the old
    // database if the commit failed.
    if (output.commit().failed())
        return not_created;
    // The log of a database that the restored one replaced would be played into it when it opens.
    if (std::string path; native_path(destination, path).succeeded())
        remove_database_logs(path);
    if (!head.is_backup())
        return ok;
    // From here the header describes the restored file instead of the backup, while its name and
    // checksum stay as read.
    FileInfo info;
    TRY(FAGetFileInfo(destination, info));
    header.created = info.created.get();
    header.modified = info.modified.get();
    header.size = info.size.get();
    header.flags = to_underlying(info.flags.get());
    return ok;
}

ErrorCode write_backup(const FileSpec& source, std::string_view name, const FileSpec& target, int level,
                       const BackupProgress& progress) {
    FileInfo info;
    TRY(FAGetFileInfo(source, info));
    BackupHead head{.magic = backup_magic, .version = backup_version, .flags = backup_has_checksum};
    BackupHeader header;
    header.set_name(name);
    header.created = info.created.get();
    header.modified = info.modified.get();
    header.size = info.size.get();
    FileHandle input = FAOpenFile(source, FileMode::Read);
    if (!input)
        return FAGetLastError();

    AtomicFile output;
    TRY(output.open(target));
    // The stream opens the temporary file by itself, so the handle from open is given up first.
    TRY(FACloseFile(output.file()));
    ZStream stream = ZSOpen(output.temporary_spec(), ZStreamMode::Write, level);
    if (!stream)
        return FAGetLastError();
    // Holds the place of the header so that compressed data starts at backup_data_offset; its
    // checksum is not known yet.
    TRY(FAWriteExact(ZSGetFile(stream), ByteView(stored_backup_header(head, header))));
    const std::int64_t total = info.size.get();
    if (!goes_on(progress, -1, total))
        return user_cancelled_backup;
    std::vector<std::uint8_t> buffer(compression_piece);
    std::int64_t done = 0;
    std::uint32_t checksum = 0;
    for (;;) {
        const int count = FARead(input, buffer);
        // The end of the file is reported as an error too, and must not stop the backup: 600,000
        // bytes arrive as 262,144, 262,144 and 75,712.
        if (const ErrorCode read = FAGetLastError(input); read.failed() && read != ER_END_OF_FILE)
            return read;
        if (count <= 0)
            break;
        const ByteView piece = ByteView(buffer).first(static_cast<std::size_t>(count));
        checksum = CYCrc32Update(checksum, piece);
        const ErrorCode taken = ZSWrite(stream, piece);
        if (taken.failed() || taken.value() != count) {
            // The close may give a more precise error than the general one, so it is preferred.
            const ErrorCode closed = ZSClose(stream);
            return closed.failed() ? closed : ER_STREAM_FAILED;
        }
        done += count;
        if (!goes_on(progress, done, total))
            return user_cancelled_backup;
    }
    // The stream ends first; then the header, which now knows the checksum, is written again in its place.
    TRY(ZSFlush(stream, ZFlush::Finish));
    header.checksum = checksum;
    TRY(FAWriteExact(ZSGetFile(stream), ByteView(stored_backup_header(head, header)), SeekFrom::Start, 0));
    TRY(ZSClose(stream));
    return output.commit();
}
