/*
 * Keeps an append-only journal in one file: a 104-byte header, then entries of a 36-byte header
 * plus data, then a stop mark at the offset held in the header's `end`. Each entry stores its
 * length and its distance from the entry before, so a cursor can walk both ways. An append
 * overwrites the stop mark and writes a new one behind the entry, while the file header is
 * rewritten only at the first append, on a flush and on a close. JLOpen therefore compares header,
 * file size and stop mark, and when they disagree JLRecover must run before anything can be
 * appended.
 */
#include "framework/storage/transaction_journal.h"

#include "framework/runtime/checksum.h"
#include "framework/runtime/files/file.h"
#include "framework/storage/format.h"
#include "framework/storage/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using fi::get32;
using fi::put32;

constexpr FourCharCode log_magic = "#LOG"_cc;
constexpr FourCharCode entry_magic = "#ENT"_cc;
// Accepted when reading, but new entries are written with entry_magic.
constexpr FourCharCode old_entry_magic = "=ENT"_cc;
constexpr FourCharCode stop_magic = "#STP"_cc;
// Set in the file by the first append, and taken out again by JLFlush or JLClose.
constexpr std::uint32_t dirty_bit = 0x80000000;
constexpr std::uint32_t first_entry = JournalHeader::size;

/// Fields go in either order: the CRC is taken over the little-endian image, the file holds the big-endian one.
void put16(std::uint8_t* at, std::uint16_t value, bool big) {
    if (big)
        fi::put16(at, value);
    else {
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
    }
}

// Copied as it lies in memory, so a time has the same bytes in both images whatever `big` says.
// The fixed offsets leave six bytes for each time.
void put_time(std::uint8_t* at, const DateTime& time) { std::memcpy(at, &time, sizeof time); }
DateTime get_time(const std::uint8_t* at) {
    DateTime time;
    std::memcpy(&time, at, sizeof time);
    return time;
}

// Bytes 4 to 7 are left zero, and so are the last four, 100 to 103, where sealed() puts the CRC.
std::array<std::uint8_t, JournalHeader::size> encode(const JournalHeader& header, bool big) {
    std::array<std::uint8_t, JournalHeader::size> bytes{};
    put32(bytes.data(), code_value(log_magic), big);
    put32(bytes.data() + 8, header.state, big);
    put_time(bytes.data() + 12, header.created);
    put_time(bytes.data() + 18, header.appended);
    put32(bytes.data() + 24, header.id, big);
    std::memcpy(bytes.data() + 28, header.title.data(), header.title.size());
    put32(bytes.data() + 92, header.last_entry, big);
    put32(bytes.data() + 96, header.end, big);
    return bytes;
}

// The fields fill bytes 0 to 31; 32 to 35 stay zero for the CRC.
std::array<std::uint8_t, JournalEntryHeader::size> encode(const JournalEntryHeader& entry, bool big) {
    std::array<std::uint8_t, JournalEntryHeader::size> bytes{};
    put32(bytes.data(), code_value(entry.magic), big);
    put32(bytes.data() + 4, entry.back, big);
    put32(bytes.data() + 8, entry.length, big);
    put_time(bytes.data() + 12, entry.written);
    put16(bytes.data() + 18, static_cast<std::uint16_t>(entry.kind), big);
    put32(bytes.data() + 20, entry.transaction, big);
    put32(bytes.data() + 24, code_value(entry.code), big);
    put32(bytes.data() + 28, entry.third, big);
    return bytes;
}

// Builds the bytes that go to the file: the CRC of the little-endian image without its last four
// bytes (100 of 104 for the file header, 32 of 36 for an entry) is put at the end of the
// big-endian image. An entry's data are not part of it.
template <std::size_t N>
std::array<std::uint8_t, N> sealed(const auto& value) {
    const std::uint32_t crc = CYCrc32Update(0, ByteView(encode(value, false)).first(N - 4));
    std::array<std::uint8_t, N> bytes = encode(value, true);
    put32(bytes.data() + N - 4, crc);
    return bytes;
}

ErrorCode write_at(TransactionJournal& journal, ByteView bytes, std::uint32_t position) {
    return fi::write_all(journal.fd, bytes, position);
}

ErrorCode read_at(const TransactionJournal& journal, ByteSpan bytes, std::uint32_t position) {
    return fi::read_all(journal.fd, bytes, position);
}

ErrorCode sync(TransactionJournal& journal) { return fi::sync_data(journal.fd); }

ErrorCode file_size(const TransactionJournal& journal) { return fi::file_size(journal.fd); }

// Syncs before returning, so a caller can rely on the header being handed to the disk before its
// next step.
ErrorCode write_header(TransactionJournal& journal) {
    TRY(write_at(journal, sealed<JournalHeader::size>(journal.header), 0));
    return sync(journal);
}

// Decodes straight into journal.header, so after a failure that holds values that were not
// verified.
ErrorCode read_header(TransactionJournal& journal) {
    std::array<std::uint8_t, JournalHeader::size> bytes{};
    TRY(read_at(journal, bytes, 0));
    // Tested before the checksum, so that a file of another sort is told apart from a damaged
    // journal.
    if (FourCharCode{get32(bytes.data())} != log_magic)
        return JL_NOT_A_JOURNAL;
    JournalHeader& header = journal.header;
    header.state = get32(bytes.data() + 8);
    header.created = get_time(bytes.data() + 12);
    header.appended = get_time(bytes.data() + 18);
    header.id = get32(bytes.data() + 24);
    std::memcpy(header.title.data(), bytes.data() + 28, header.title.size());
    header.last_entry = get32(bytes.data() + 92);
    header.end = get32(bytes.data() + 96);
    // Encoding the decoded fields again and comparing all the bytes checks the CRC and also that
    // the bytes no field covers are zero.
    if (sealed<JournalHeader::size>(header) != bytes)
        return JL_BAD_CHECKSUM;
    return ok;
}

// JL_DAMAGED means an unknown magic and JL_BAD_CHECKSUM a header that doesn't match its CRC; other
// failures come from the read itself. Callers treat the first two as a finding about the file, so
// they must stay distinct. `entry` may be overwritten even on failure.
ErrorCode read_entry_header(const TransactionJournal& journal, std::uint32_t offset, JournalEntryHeader& entry) {
    std::array<std::uint8_t, JournalEntryHeader::size> bytes{};
    TRY(read_at(journal, bytes, offset));
    entry.magic = FourCharCode{get32(bytes.data())};
    if (entry.magic != entry_magic && entry.magic != old_entry_magic && entry.magic != stop_magic)
        return JL_DAMAGED;
    entry.back = get32(bytes.data() + 4);
    entry.length = get32(bytes.data() + 8);
    entry.written = get_time(bytes.data() + 12);
    entry.kind = static_cast<JournalKind>(fi::get16(bytes.data() + 18));
    entry.transaction = get32(bytes.data() + 20);
    entry.code = FourCharCode{get32(bytes.data() + 24)};
    entry.third = get32(bytes.data() + 28);
    if (sealed<JournalEntryHeader::size>(entry) != bytes)
        return JL_BAD_CHECKSUM;
    return ok;
}

JournalEntryHeader stop_mark(const JournalHeader& header) {
    JournalEntryHeader stop;
    stop.magic = stop_magic;
    // Leads back to the last entry. With one entry of 50 bytes at 104, `end` is 154 and `back` is
    // 50. In an empty journal last_entry is 0 and `end` is 104, so `back` is 104 and leads to
    // offset 0, which stands for the start.
    stop.back = header.end - header.last_entry;
    stop.written = DTNow();
    return stop;
}

// Leaves header.end alone, so the next entry lands on top of the mark. The sync also covers the
// entry data written just before.
ErrorCode write_stop(TransactionJournal& journal) {
    TRY(write_at(journal, sealed<JournalEntryHeader::size>(stop_mark(journal.header)), journal.header.end));
    return sync(journal);
}

bool known_kind(JournalKind kind) {
    const auto number = static_cast<std::uint16_t>(kind);
    // Admits 10 and 11 too, though JournalKind has no names for them.
    return number <= 13 || (number >= 64 && number <= 66);
}

ErrorCode native(const FileSpec& spec, std::string& path) { return native_path(spec, path); }

} // namespace

TransactionJournal::~TransactionJournal() {
    if (fd >= 0)
        static_cast<void>(JLClose(*this));
}

// Leaves a closed, empty journal of 140 bytes: the file header and a stop mark. JLOpen has to be
// called to use it.
ErrorCode JLCreate(const FileSpec& spec, std::uint32_t id, std::string_view title, bool replace) {
    TransactionJournal journal;
    TRY(native(spec, journal.path));
    // Must come before the open, which with O_TRUNC would already empty an existing file.
    if (!fi::may_write())
        return -EIO;
    // Without `replace`, O_EXCL makes an existing file an error instead of overwriting it.
    journal.fd = ::open(journal.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0666);
    if (journal.fd < 0)
        return fi::system_failure();
    JournalHeader& header = journal.header;
    header.created = header.appended = DTNow();
    header.id = id;
    // A title over 64 bytes is cut; a shorter one is padded with the zeros already there. One of
    // exactly 64 has no terminator.
    std::memcpy(header.title.data(), title.data(), std::min(title.size(), header.title.size()));
    header.end = first_entry;
    ErrorCode result = write_header(journal);
    if (result.succeeded())
        result = write_stop(journal);
    ::close(std::exchange(journal.fd, -1));
    // The descriptor was closed directly and set to -1, so the destructor doesn't run JLClose on
    // it.
    return result;
}

// Any journal still open in the object is closed first, and a failure there ends the call. On
// result 1 the file is open and can be read, but JLWriteEntry refuses until JLRecover has run.
ErrorCode JLOpen(TransactionJournal& journal, const FileSpec& spec) {
    if (journal.fd >= 0)
        TRY(JLClose(journal));
    journal.header = {};
    journal.data.clear();
    journal.repair_needed = false;
    TRY(native(spec, journal.path));
    journal.fd = ::open(journal.path.c_str(), O_RDWR | O_CLOEXEC);
    if (journal.fd < 0)
        return fi::system_failure();
    ErrorCode result = read_header(journal);
    if (result.succeeded()) {
        const ErrorCode size = file_size(journal);
        result = size;
        if (size.succeeded()) {
            JournalEntryHeader stop;
            // A whole file ends right behind the stop mark: with `end` 154 it has 190 bytes.
            // Appends after the first don't rewrite the header, so if the program dies then, the
            // file is longer than the header says. If the dirty bit is set and the size does fit,
            // the mark itself must be read and found sound.
            journal.repair_needed =
                static_cast<std::uint64_t>(size.value()) !=
                    std::uint64_t{journal.header.end} + JournalEntryHeader::size ||
                ((journal.header.state & dirty_bit) &&
                 (read_entry_header(journal, journal.header.end, stop).failed() || stop.magic != stop_magic));
            // Cleared in memory only, so that the next append sees it unset and writes the header
            // again. It also means that JLClose leaves a journal that was merely opened untouched.
            journal.header.state &= ~dirty_bit;
            journal.data.reserve(8192);
            return journal.repair_needed ? 1 : 0;
        }
    }
    ::close(std::exchange(journal.fd, -1));
    return result;
}

bool JLIsOpen(const TransactionJournal* journal) { return journal && journal->fd >= 0; }

namespace {

/// The entry that ends at a stop mark lying at the file's end, when the mark and that entry are sound.
bool ends_at_stop(const TransactionJournal& journal, std::uint32_t size, std::uint32_t& last) {
    // The smallest whole journal is 140 bytes; the test also keeps the subtraction below from
    // wrapping.
    if (size < first_entry + JournalEntryHeader::size)
        return false;
    const std::uint32_t end = size - JournalEntryHeader::size;
    JournalEntryHeader stop;
    if (read_entry_header(journal, end, stop).failed() || stop.magic != stop_magic || stop.back > end)
        return false;
    last = end - stop.back;
    // With no entries the mark lies at 104 and has to lead back to 0.
    if (end == first_entry)
        return last == 0;
    JournalEntryHeader entry;
    // The entry must end exactly where the mark begins; otherwise the mark doesn't belong to it.
    return last >= first_entry && read_entry_header(journal, last, entry).succeeded() && entry.magic != stop_magic &&
           std::uint64_t{last} + entry.length == end;
}

/// Searches back from the file's end for the last entry whose header is sound and whose data are all in the file.
/// Its offset, or 0 when there is none.
ErrorCode last_whole_entry(const TransactionJournal& journal, std::uint32_t size, std::uint32_t& found) {
    constexpr std::uint32_t window = 1024;
    constexpr std::uint32_t magic = 4;
    found = 0;
    std::vector<std::uint8_t> bytes(window);
    // Each pass reads a window of up to 1024 bytes ending at `limit`. The loop condition
    // guarantees more than four bytes in it, so the subtractions below can't wrap.
    for (std::uint32_t limit = size; limit > first_entry + magic;) {
        const std::uint32_t start = std::max(first_entry, limit - std::min(limit, window));
        const ByteSpan part(bytes.data(), limit - start);
        TRY(read_at(journal, part, start));
        // Runs from the highest place where four bytes still fit down to 0: in a full window from
        // 1020. Going backwards makes the first hit the last entry in the file.
        for (std::uint32_t at = limit - start - magic + 1; at-- > 0;) {
            const FourCharCode code{get32(part.data() + at)};
            const std::uint32_t offset = start + at;
            if ((code != entry_magic && code != old_entry_magic) ||
                std::uint64_t{offset} + JournalEntryHeader::size > size)
                continue;
            JournalEntryHeader entry;
            const ErrorCode read = read_entry_header(journal, offset, entry);
            // Entry data can hold the same four bytes as a magic by chance, so a header that fails
            // its checks only means searching on. A real read failure ends the search.
            if (read == JL_BAD_CHECKSUM || read == JL_DAMAGED)
                continue;
            TRY(read);
            // A sound header isn't enough: its data must lie wholly inside the file as well.
            if (entry.length >= JournalEntryHeader::size && std::uint64_t{offset} + entry.length <= size) {
                found = offset;
                return ok;
            }
        }
        if (start == first_entry)
            break;
        // The next window overlaps this one by four bytes, so a magic lying across the border is
        // not missed.
        limit = start + magic;
    }
    return ok;
}

} // namespace

// Finds where the sound part ends, then rewrites header and stop mark there and cuts off the rest.
// The journal must have been opened by JLOpen, which sets repair_needed.
ErrorCode JLRecover(TransactionJournal& journal, std::int32_t& dropped) {
    dropped = 0;
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    if (!journal.repair_needed)
        return ok;
    const std::uint32_t size = static_cast<std::uint32_t>(TRY_VALUE(file_size(journal)));
    std::uint32_t last = 0;
    // Stands if no whole entry is found: the journal is then ended as an empty one, with `last` 0.
    std::uint32_t end = first_entry;
    // A sound mark at the end of the file means only the header is out of date, so nothing is
    // dropped.
    if (ends_at_stop(journal, size, last)) {
        end = size - JournalEntryHeader::size;
    } else {
        // Back from the end, so that a damaged header does not cost the whole entries behind it. An entry whose data
        // were cut short is dropped with whatever follows it.
        TRY(last_whole_entry(journal, size, last));
        if (last != 0) {
            JournalEntryHeader entry;
            TRY(read_entry_header(journal, last, entry));
            end = last + entry.length;
        }
        // In a file of 500 bytes whose last whole entry ends at 460, this gives -40. If the entry
        // ends at 500, only the stop mark is missing and the result is 1.
        dropped = end == size ? 1 : -static_cast<std::int32_t>(size - end);
    }
    journal.header.end = end;
    journal.header.last_entry = last;
    TRY(write_header(journal));
    TRY(write_stop(journal));
    // Cuts the file right behind the new mark, which is the size JLOpen checks for.
    TRY(fi::set_file_size(journal.fd, end + JournalEntryHeader::size));
    // Must be cleared before the note, since JLWriteEntry refuses while it is set.
    journal.repair_needed = false;
    TRY(JLWriteNote(journal, FourCharCode::None, 0, JournalKind::Recovered, 0));
    return ok;
}

// Rewrites the header only if something was appended since the last flush. The descriptor is
// closed even if that write fails, and the failure is still returned.
ErrorCode JLClose(TransactionJournal& journal) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    ErrorCode result;
    if (journal.header.state & dirty_bit) {
        journal.header.state &= ~dirty_bit;
        result = write_header(journal);
    }
    ::close(std::exchange(journal.fd, -1));
    journal.data.clear();
    return result;
}

ErrorCode JLFlush(TransactionJournal& journal) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    // The entries have to be on disk before a header that calls the journal clean and gives their
    // end.
    TRY(sync(journal));
    journal.header.state &= ~dirty_bit;
    return write_header(journal);
}

// Appends at header.end, over the old stop mark. With `end` 154 and the last entry at 104, 10
// bytes of data make an entry at 154 with length 46 and `back` 50; afterwards last_entry is 154,
// `end` is 200 and the new mark lies there with `back` 46.
ErrorCode JLWriteEntry(TransactionJournal& journal, FourCharCode code, std::uint32_t transaction, JournalKind kind,
                       std::span<const JournalPart> parts, std::uint32_t third) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    if (!known_kind(kind))
        return JL_DAMAGED;
    if (journal.repair_needed)
        return JL_DAMAGED;
    std::uint32_t data_length = 0;
    for (const JournalPart& part : parts)
        data_length += static_cast<std::uint32_t>(part.size());
    JournalHeader& header = journal.header;
    JournalEntryHeader entry;
    entry.magic = entry_magic;
    entry.back = header.end - header.last_entry;
    entry.length = JournalEntryHeader::size + data_length;
    entry.written = DTNow();
    entry.kind = kind;
    entry.transaction = transaction;
    entry.code = code;
    entry.third = third;
    const std::uint32_t offset = header.end;
    TRY(write_at(journal, sealed<JournalEntryHeader::size>(entry), offset));
    std::uint32_t at = offset + JournalEntryHeader::size;
    for (const JournalPart& part : parts) {
        TRY(write_at(journal, part, at));
        at += static_cast<std::uint32_t>(part.size());
    }
    // Moved only once the header and all parts are written, so after a failed write the next
    // append starts at the same offset. It must precede write_stop, which takes both its position
    // and its `back` from these fields.
    header.last_entry = offset;
    header.end = at;
    header.appended = entry.written;
    TRY(write_stop(journal));
    // Only the first append after an open or a flush pays for a header write; later ones leave the
    // header in the file behind the true end.
    if (!(header.state & dirty_bit)) {
        header.state |= dirty_bit;
        TRY(write_header(journal));
    }
    return static_cast<std::int32_t>(offset);
}

ErrorCode JLWriteNote(TransactionJournal& journal, FourCharCode code, std::uint32_t transaction, JournalKind kind,
                      std::uint32_t third) {
    return JLWriteEntry(journal, code, transaction, kind, {}, third);
}

ErrorCode JLBegin(TransactionJournal& journal, JournalKind kind, FourCharCode code, std::uint32_t& id) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    // The entry will land at the present end, so its offset is known before it is written and can
    // be stored in the entry as its own id.
    id = journal.header.end;
    TRY(JLWriteEntry(journal, code, id, kind, {}));
    return ok;
}

// Doesn't check that `id` was begun or is still open; that is up to the caller.
ErrorCode JLEnd(TransactionJournal& journal, JournalKind kind, std::uint32_t id) {
    TRY(JLWriteEntry(journal, FourCharCode::None, id, kind, {}));
    return ok;
}

ErrorCode JLEndOffset(TransactionJournal& journal, std::uint32_t& end) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    // Where the stop mark lies now and the next entry will begin.
    end = journal.header.end;
    return ok;
}

void JLCursorStart(JournalCursor& cursor) { cursor = {}; }

void JLCursorEnd(JournalCursor& cursor) {
    cursor = {};
    cursor.position = -1;
}

ErrorCode JLNextEntry(TransactionJournal& journal, JournalCursor& cursor) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    if (cursor.position < 0)
        return 1;
    // Before the first entry the walk starts at 104; after that the next header lies right behind
    // the current entry's data.
    const std::uint64_t offset =
        cursor.position == 0 ? first_entry : std::uint64_t{cursor.offset} + cursor.entry.length;
    // Equal to `end` is allowed, because the stop mark is read there.
    if (offset > journal.header.end)
        return JL_DAMAGED;
    JournalEntryHeader entry;
    TRY(read_entry_header(journal, static_cast<std::uint32_t>(offset), entry));
    if (entry.magic == stop_magic) {
        // `entry` and `offset` still describe the last entry, but position -1 makes JLPrevEntry
        // start again from the stop mark, so it returns that last entry.
        cursor.position = -1;
        return 1;
    }
    // A length under 36 would let the walk stall or land inside the same header.
    if (entry.length < JournalEntryHeader::size || offset + entry.length > journal.header.end)
        return JL_DAMAGED;
    cursor.entry = entry;
    cursor.offset = static_cast<std::uint32_t>(offset);
    cursor.position = static_cast<std::int64_t>(offset);
    return ok;
}

ErrorCode JLPrevEntry(TransactionJournal& journal, JournalCursor& cursor) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    if (cursor.position == -1) {
        // Coming from the end, the stop mark is loaded as if it were the current entry, since its
        // `back` leads to the last one.
        TRY(read_entry_header(journal, journal.header.end, cursor.entry));
        if (cursor.entry.magic != stop_magic)
            return JL_DAMAGED;
        cursor.offset = journal.header.end;
    } else if (cursor.position == 0) {
        return 2;
    }
    // A zero would stay on the same entry for good, and a value above the offset would wrap the
    // subtraction.
    if (cursor.entry.back == 0 || cursor.entry.back > cursor.offset)
        return JL_DAMAGED;
    const std::uint32_t offset = cursor.offset - cursor.entry.back;
    // The first entry at 104 has `back` 104, so 0 means the start was passed. Position 0 lets
    // JLNextEntry begin again with the first entry.
    if (offset == 0) {
        cursor.position = 0;
        return 2;
    }
    if (offset < first_entry)
        return JL_DAMAGED;
    TRY(read_entry_header(journal, offset, cursor.entry));
    cursor.offset = offset;
    cursor.position = offset;
    return ok;
}

ErrorCode JLReadEntryData(TransactionJournal& journal, const JournalCursor& cursor, ByteView& data) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    const std::uint32_t length = cursor.entry.data_length();
    // An entry without data, such as one from JLWriteNote, is an error here, not an empty view.
    if (length == 0)
        return ER_PARAM;
    journal.data.resize(length);
    TRY(read_at(journal, journal.data, cursor.offset + JournalEntryHeader::size));
    // The view points into the journal's one buffer: the next read of entry data, JLClose or
    // JLOpen makes it invalid.
    data = journal.data;
    return ok;
}

ErrorCode JLScan(TransactionJournal& journal, JournalScan& scan, std::vector<std::uint32_t>* offsets) {
    scan = {};
    scan.file_size = static_cast<std::uint32_t>(TRY_VALUE(file_size(journal)));
    JournalCursor cursor;
    JLCursorStart(cursor);
    for (;;) {
        const int next = TRY_VALUE(JLNextEntry(journal, cursor));
        if (next == 1)
            return ok;
        ++scan.entries;
        scan.largest_data = std::max(scan.largest_data, cursor.entry.data_length());
        // Appended to what the vector already holds; it is not cleared first.
        if (offsets)
            offsets->push_back(cursor.offset);
    }
}

ErrorCode JLFileNote(TransactionJournal& journal, const FileSpec& file, std::uint32_t id) {
    FileInfo info{};
    // A file whose info can't be read ends the call before anything is appended.
    TRY(FAGetFileInfo(file, info));
    // Four bytes of creation time, four of type and 64 of path. A longer path is cut and a shorter
    // one is followed by zeros.
    std::array<std::uint8_t, 72> note{};
    put32(note.data(), info.created);
    put32(note.data() + 4, code_value(info.type.get()));
    const std::string path = std::string(file.folder()) + std::string(file.name());
    std::memcpy(note.data() + 8, path.data(), std::min<std::size_t>(path.size(), 64));
    const std::array parts{ByteView(note)};
    TRY(JLWriteEntry(journal, FourCharCode::None, id, JournalKind::FileNote, parts));
    return ok;
}

ErrorCode JLCheckEntryTime(TransactionJournal& journal, std::uint32_t offset, const DateTime* time) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    JournalEntryHeader entry;
    const ErrorCode read = read_entry_header(journal, offset, entry);
    // Damage is an answer here, not a failure; only other read errors are passed on.
    if (read == JL_DAMAGED || read == JL_BAD_CHECKSUM)
        return 1;
    TRY(read);
    // Counts in both directions, and a gap of exactly 10 seconds still passes.
    if (time && std::abs(DTSecondsBetween(entry.written, *time)) > 10)
        return 2;
    return ok;
}

ErrorCode JLTableAdd(std::vector<JournalTransaction>& table, std::uint32_t id, const JournalCursor* cursor) {
    auto found = std::ranges::find(table, id, &JournalTransaction::id);
    if (found == table.end()) {
        // Without a cursor this is a pure lookup, and an unknown id gives -1.
        if (!cursor)
            return -1;
        table.push_back({id});
        // Taken afresh because push_back may have moved the table.
        found = table.end() - 1;
    }
    if (cursor) {
        ++found->entries;
        const auto set_offset = [&](std::uint32_t& offset, std::uint16_t flag) -> ErrorCode {
            // No entry lies at offset 0, so 0 can mean "not seen yet". Commit and abort share
            // `end`, so a transaction with both also gives ER_DUPLICATE.
            if (offset != 0)
                return ER_DUPLICATE;
            offset = cursor->offset;
            found->flags |= flag;
            return ok;
        };
        switch (cursor->entry.kind) {
            case JournalKind::BeginTransaction: TRY(set_offset(found->begin, JournalTransaction::Begun)); break;
            case JournalKind::CommitTransaction: TRY(set_offset(found->end, JournalTransaction::Committed)); break;
            case JournalKind::AbortTransaction: TRY(set_offset(found->end, JournalTransaction::Aborted)); break;
            default: break;
        }
    }
    return static_cast<std::int32_t>(found - table.begin());
}

// Since the walk runs backwards, a transaction's commit or abort is met before its begin. `table`
// is added to, not cleared, so entries already gathered there would come up as duplicates.
ErrorCode JLCollectTransactions(TransactionJournal& journal, std::uint32_t group,
                                std::vector<JournalTransaction>& table) {
    JournalCursor cursor;
    JLCursorEnd(cursor);
    for (;;) {
        const int step = TRY_VALUE(JLPrevEntry(journal, cursor));
        if (step == 2)
            return 2;
        const JournalKind kind = cursor.entry.kind;
        if (kind == JournalKind::EndGroup && cursor.entry.transaction == group)
            return ok;
        // Other kinds are passed over, so the entry counts cover only begins, commits and aborts.
        if ((kind == JournalKind::BeginTransaction || kind == JournalKind::CommitTransaction ||
             kind == JournalKind::AbortTransaction) &&
            cursor.entry.transaction != 0)
            TRY(JLTableAdd(table, cursor.entry.transaction, &cursor));
    }
}

ErrorCode JLReadEntry(TransactionJournal& journal, JournalCursor& cursor, std::uint32_t offset) {
    if (journal.fd < 0)
        return JL_NOT_OPEN;
    // A cursor that has read nothing has offset 0 itself and so fails the range test below with
    // ER_PARAM.
    if (offset == 0)
        offset = cursor.offset;
    // `end` itself is allowed, so the cursor can be put on the stop mark. JLPrevEntry then goes
    // back to the last entry, and JLNextEntry reports the end.
    if (offset < first_entry || offset > journal.header.end)
        return ER_PARAM;
    TRY(read_entry_header(journal, offset, cursor.entry));
    cursor.offset = offset;
    cursor.position = offset;
    return ok;
}
