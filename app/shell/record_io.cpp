/*
 * Moves archive records between the database's request interface and the buffers of an
 * ArchiveDesc. Its window part holds the current record with its rows and notes, and its list part
 * holds the entry read last, in slot 0 of the list buffer, with an optional read-ahead cache
 * behind it. Reads and writes fill a header, build a request from it, process it and copy the
 * reply out. List reads share last_key, sequential and last_position_read, which must agree with
 * each other for a step to the next entry to land on the right one. Deleting, restoring and notes
 * are built on the same identifiers and on key 1.
 */
#include "app/shell/record_io.h"

#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/shell/cursors.h"
#include "records/schema.h"
#include "resources/shell/records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace {

/// The option of the program's configuration that sends writes with no key number.
constexpr std::uint16_t writes_without_key = 0x2000;
constexpr int reading_any_kind = -1;
/// The reply to a delete question when the record is in use and will only be marked.
constexpr int delete_only_marks = 3;

// The shorter side decides the length. Whatever lies beyond it in the target keeps its old bytes.
void copy_bytes(ByteSpan target, ByteView source) {
    std::memcpy(target.data(), source.data(), std::min(target.size(), source.size()));
}

/// The size for the current record's kind; a kind without a size of its own has that of kind 0.
int size_of_kind(const ArchiveDesc& archive, const std::array<int, record_kinds>& sizes) {
    // The clamp keeps an odd kind inside the table: -1 is looked up as kind 0, and a kind past the
    // end as the last one.
    const int kind = std::clamp(archive.window.record_kind, 0, static_cast<int>(record_kinds) - 1);
    return sizes[kind] > 0 ? sizes[kind] : sizes[0];
}

int record_size_of(const ArchiveDesc& archive) { return size_of_kind(archive, archive.record_sizes); }
int row_size_of(const ArchiveDesc& archive) { return size_of_kind(archive, archive.row_sizes); }

ByteVector& list_buffer(ArchiveDesc& archive) {
    // One slot more than the read-ahead size, since slot 0 belongs to the entry in use. With 10
    // entries of 200 bytes the buffer needs 11 * 200 = 2200 bytes. It only grows, and growing may
    // move it, so a span taken earlier must not be kept across that.
    const std::size_t wanted = static_cast<std::size_t>(archive.list.read_ahead_size + 1) * archive.largest_record;
    if (archive.list.list_buffer.size() < wanted)
        archive.list.list_buffer.resize(wanted);
    return archive.list.list_buffer;
}

ByteSpan slot(ArchiveDesc& archive, int n) {
    ByteVector& buffer = list_buffer(archive);
    return ByteSpan(buffer).subspan(static_cast<std::size_t>(n) * archive.largest_record, archive.largest_record);
}

ErrorCode read_from_cache(ArchiveDesc& archive, int n) {
    if (n < archive.list.read_ahead_first || n >= archive.list.read_ahead_first + archive.list.read_ahead_count)
        return ER_NOT_FOUND;
    // Cached entries start at slot 1. With a cache that begins at entry 21, entry 25 lies in slot
    // 25 - 21 + 1 = 5 and is copied to slot 0, where list_entry() looks.
    copy_bytes(slot(archive, 0), slot(archive, n - archive.list.read_ahead_first + 1));
    return ok;
}

ErrorCode read_ahead(ArchiveDesc& archive, int n) {
    if (read_from_cache(archive, n).succeeded())
        return ok;
    // Going down the list, the cache starts at the entry asked for. Going up, with a size of 10
    // and a cache that began at 41, asking for 40 starts at 40 - 5 = 35, so the next steps upwards
    // are served from memory. The test against n keeps the start at 1 or more.
    int start = n;
    // Moving upwards, the cache is filled around the entry rather than from it.
    if (archive.list.read_ahead_first == n + 1 && archive.list.read_ahead_size / 2 < n)
        start = n - archive.list.read_ahead_size / 2;
    ByteVector& buffer = list_buffer(archive);
    // The entries are written behind slot 0, which is why the buffer is passed without its first
    // record.
    const int count = TRY_VALUE(QRMGetCache(archive.code, archive.list.key_number, start, archive.list.last_key,
                                            ByteSpan(buffer).subspan(archive.largest_record), archive.largest_record,
                                            archive.list.read_ahead_size));
    archive.list.read_ahead_first = start;
    archive.list.read_ahead_count = count;
    // Fewer entries than asked for may come back near the end of the list. If n is not among them,
    // the position can't be relied on and the next index read has to seek.
    if (read_from_cache(archive, n).failed()) {
        archive.list.sequential = false;
        return ER_NOT_FOUND;
    }
    archive.list.sequential = true;
    // This is the last entry fetched, not n: a fetch of 10 from entry 35 leaves it at 44, and a
    // single read of 45 can then go on with Next.
    archive.list.last_position_read = start + count - 1;
    return ok;
}

ErrorCode read_from_index(ArchiveDesc& archive, int n) {
    // After a good read of entry 7, entry 8 is reached by one step from last_key; any other entry
    // is looked up by its position.
    const bool next = archive.list.sequential && n == archive.list.last_position_read + 1;
    const ErrorCode read = QRMGetData(archive.code, archive.list.key_number, next ? DataMode::Next : DataMode::Nth,
                                      next ? 0 : n, archive.list.last_key, slot(archive, 0));
    // After a failure the flag is cleared, so the following read seeks by number instead of
    // stepping from a doubtful key.
    archive.list.sequential = read.succeeded();
    if (read.succeeded())
        archive.list.last_position_read = n;
    return read;
}

ErrorCode send_record_write_request(ArchiveDesc& archive, bool is_new, RecordId id, WriteMode mode,
                                    NumberChoice number = NumberChoice::Next,
                                    std::vector<ErrorCode>* warnings = nullptr) {
    // Only the Direct mode uses the plain insert and update codes. Every other mode takes the
    // checking codes, and Procedure adds its flag to them in the header.
    const RequestCode code = mode == WriteMode::Direct ? (is_new ? RequestCode::Insert : RequestCode::Update)
                                                       : (is_new ? RequestCode::CheckInsert : RequestCode::CheckUpdate);
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, archive.code, code, id);
    if (mode == WriteMode::Procedure)
        header.code = static_cast<RequestCode>(static_cast<std::uint16_t>(code) | procedure_request_flag);
    header.kind = static_cast<std::int16_t>(archive.window.record_kind);
    header.number_choice = number;
    header.master_count = 1;
    const int record_size = record_size_of(archive);
    header.master_length = record_size;
    if ((program_prefs().client_flags.get() & writes_without_key) != 0)
        header.key_number = -1;
    const bool has_rows = has(archive.flags, ArchiveFlags::HasRows);
    if (has_rows) {
        // The row size depends on the current kind, so record_kind has to be right before a write,
        // just as for the record size.
        header.row_count = static_cast<std::int16_t>(archive.window.rows_in_use);
        header.row_size = row_size_of(archive);
    }
    QRMRequestRef request = QRMInitNewReq(header);
    request->extra = archive.window.request_extra;
    // The record comes first and its rows follow without a gap. Both lengths are limited to what
    // the buffers hold, so nothing is read past their ends.
    ByteVector payload(archive.window.record.begin(),
                       archive.window.record.begin() +
                           std::min<std::size_t>(record_size, archive.window.record.size()));
    if (has_rows)
        payload.insert(
            payload.end(), archive.window.rows.begin(),
            archive.window.rows.begin() +
                std::min<std::size_t>(static_cast<std::size_t>(archive.window.rows_in_use) * row_size_of(archive),
                                      archive.window.rows.size()));
    TRY(QRMAppendData2Req(*request, payload));
    const ErrorCode processed = QRMProcessReq(*request);
    // Copied before the result is tested, so the caller gets the warnings of a write that failed
    // too.
    if (warnings)
        *warnings = request->warnings;
    TRY(processed);
    // The number given to a new record is put in the head and in the first bytes of the record,
    // which must stay equal. The variable still holds the code without the procedure flag, so this
    // happens for direct inserts alone.
    if (code == RequestCode::Insert) {
        archive.window.head.number = request->header.new_number.get();
        std::memcpy(archive.window.record.data(), &archive.window.head.number, sizeof archive.window.head.number);
    }
    return QRMDestroyReq(request);
}

} // namespace

// The span shows whatever the last successful list read left there, and the next one overwrites
// it.
ByteSpan list_entry(ArchiveDesc& archive) { return slot(archive, 0); }

ErrorCode read_archive_record(ArchiveDesc& archive, RecordId id) {
    const CursorScope busy(Cursor::Wait);
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, archive.code, RequestCode::ReadWithRows, id);
    header.kind = reading_any_kind;
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMProcessReq(*request));
    archive.window.record_id = id;
    // Taken from the reply before the rows are handled, because row_size_of() depends on it.
    archive.window.record_kind = request->header.kind.get();
    const ByteView master = QRMGetMasterPtr(*request);
    if (archive.window.record.size() < master.size())
        archive.window.record.resize(master.size());
    copy_bytes(archive.window.record, master);
    // The head is a copy of the record's first bytes, so it has to be renewed with every read of
    // the record.
    std::memcpy(&archive.window.head, master.data(), std::min(master.size(), sizeof archive.window.head));
    if (has(archive.flags, ArchiveFlags::HasRows)) {
        const int returned = request->header.row_count.get();
        const ByteView rows = QRMGetDetailPtr(*request);
        // Space is made for the number of rows at this kind's row size, and then once more if the
        // reply turns out longer than that. The buffer is not shrunk; rows_in_use tells how much
        // of it counts.
        if (archive.window.rows_allocated < returned) {
            archive.window.rows.resize(static_cast<std::size_t>(returned) * row_size_of(archive));
            archive.window.rows_allocated = returned;
        }
        if (archive.window.rows.size() < rows.size())
            archive.window.rows.resize(rows.size());
        copy_bytes(archive.window.rows, rows);
        archive.window.rows_in_use = returned;
    }
    return QRMDestroyReq(request);
}

// Only the master part reaches the buffer, cut to its length, even when the request also asks for
// rows. With make_current the record identifier changes, but the head, kind and rows stay as they
// were.
ErrorCode read_record_into(ArchiveDesc& archive, RecordId id, ByteSpan buffer, bool make_current) {
    QRMLocalRequest header;
    const bool with_rows = has(archive.flags, ArchiveFlags::ReadWithRows);
    QRMFillSimpleHeader(header, archive.code, with_rows ? RequestCode::ReadWithRows : RequestCode::Read, id);
    header.kind = reading_any_kind;
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMProcessReq(*request));
    copy_bytes(buffer, QRMGetMasterPtr(*request));
    if (make_current)
        archive.window.record_id = id;
    return QRMDestroyReq(request);
}

ErrorCode read_record_by_recid(ArchiveDesc& archive, RecordId id) {
    // The kind is not known before the read, so there must be room for the largest record.
    if (archive.window.record.size() < static_cast<std::size_t>(archive.largest_record))
        archive.window.record.resize(archive.largest_record);
    return read_record_into(archive, id, archive.window.record, true);
}

// Fills slot 0 and leaves the window's current record alone, so a list can be drawn while a record
// is open.
ErrorCode read_list_record_by_recid(ArchiveDesc& archive, RecordId id) {
    return read_record_into(archive, id, slot(archive, 0), false);
}

ErrorCode read_list_record(ArchiveDesc& archive, int n) {
    // A selection has its own order and is looked up by record identifier, so it uses neither the
    // index position nor the cache.
    if (archive.list.selection) {
        const RecordId id = get_selected_record_id(archive, n);
        return id == 0 ? ErrorCode(-1) : read_list_record_by_recid(archive, id);
    }
    if (n <= 0)
        return -1;
    return archive.list.read_ahead_size > 0 ? read_ahead(archive, n) : read_from_index(archive, n);
}

RecordId get_selected_record_id(const ArchiveDesc& archive, int n) {
    if (!archive.list.selection || n < 1 || n > static_cast<int>(archive.list.selection->size()))
        return 0;
    // Sorted by a column, the rows follow the loaded records; a row past those that loaded shows none.
    if (const std::optional<LoadedSelection>& loaded = archive.list.selection_records) {
        if (n > loaded->count())
            return 0;
        // A loaded entry begins with its record identifier. It is copied out byte by byte because
        // the entry need not be aligned for an integer.
        std::uint32_t id = 0;
        std::memcpy(&id, loaded->entry(n).data(), sizeof id);
        return static_cast<RecordId>(id);
    }
    // Entries are numbered from 1 and the vector from 0, so entry 1 is element 0.
    return (*archive.list.selection)[n - 1].id.get();
}

// Fetches the key without the record, and moves the same position that read_from_index() uses, so
// the two can be mixed while walking down a list.
RecordId get_index_record_id(ArchiveDesc& archive, int n) {
    const bool next = archive.list.sequential && n == archive.list.last_position_read + 1;
    const ErrorCode read = QRMGetKey(archive.code, archive.list.key_number, next ? KeyMode::Next : KeyMode::Nth,
                                     next ? 0 : n, archive.list.last_key);
    const RecordId id = read.succeeded() ? FIKeyGetRecID(archive.list.last_key) : 0;
    // An identifier of 0 counts as a failure even when the read succeeded, and the next call then
    // seeks by position.
    archive.list.sequential = id != 0;
    if (id != 0)
        archive.list.last_position_read = n;
    return id;
}

RecordId get_list_record_id(ArchiveDesc& archive, int n) {
    if (archive.list.selection)
        return get_selected_record_id(archive, n);
    return n <= 0 ? 0 : get_index_record_id(archive, n);
}

ErrorCode save_archive_record(ArchiveDesc& archive, bool is_new) {
    // An update needs a record that has been read or made current; a new one is sent with
    // identifier 0.
    if (!is_new && archive.window.record_id <= 0)
        return no_current_record;
    return send_record_write_request(archive, is_new, is_new ? 0 : archive.window.record_id, WriteMode::Direct);
}

ErrorCode write_archive_record(ArchiveDesc& archive, bool is_new, RecordId id, WriteMode mode, NumberChoice number,
                               std::vector<ErrorCode>* warnings) {
    return send_record_write_request(archive, is_new, id, mode, number, warnings);
}

// Sends the master part alone: no rows, record kind or number choice go with it, and no warnings
// are handed back.
ErrorCode write_config_record(ArchiveDesc& archive, RecordId id) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, archive.code, RequestCode::WriteConfiguration, id);
    header.master_count = 1;
    header.master_length = record_size_of(archive);
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMAppendData2Req(*request,
                          ByteView(archive.window.record)
                              .first(std::min<std::size_t>(record_size_of(archive), archive.window.record.size()))));
    TRY(QRMProcessReq(*request));
    return QRMDestroyReq(request);
}

ErrorCode delete_archive_record(ArchiveDesc& archive, RecordId id) {
    // The archive may refuse to let the record go.
    if (const ErrorCode refused = archive.handler(archive, ArchiveEvent::BeforeDelete, {}, id); refused.failed())
        return refused;
    const ErrorCode deleted = QRMDeleteArc(archive.code, id);
    // Sent only after the deletion succeeded. The result is ignored because the record has already
    // gone by then.
    if (deleted.succeeded())
        (void)archive.handler(archive, ArchiveEvent::Deleted, {}, {});
    return deleted;
}

ErrorCode delete_record_confirmed(ArchiveDesc& archive, RecordId id, std::string_view shown_as) {
    // Asked before the user is, so a record that can't be deleted gives its reason instead of a
    // question.
    const ErrorCode asked = QRMAskDelete(archive.code, id);
    if (asked.failed()) {
        (void)show_message_by_code(asked);
        return asked;
    }
    const bool only_marks = asked.value() == delete_only_marks;
    // Some records ask more before they go, such as a document that has been printed with its number.
    const ErrorCode stronger = !only_marks && archive.delete_question ? archive.delete_question(archive, id) : ok;
    // The archive's own question comes first, then the one for a record that will only be marked,
    // and last the plain one, with the record's name if there is one. A single question is shown
    // in each case.
    const int answer =
        stronger.failed() ? confirm_by_code(stronger)
        : only_marks || shown_as.empty()
            ? confirm_by_code(only_marks ? msg::delete_only_marks : msg::delete_record)
            : show_message_box(TXFormat(message_text(msg::delete_named_record), shown_as), 1, ButtonSet::Confirm);
    // Only the answer 0 goes on. Otherwise -1 is returned without a message, since the user made
    // that choice.
    if (answer != 0)
        return -1;
    const ErrorCode deleted = delete_archive_record(archive, id);
    if (deleted.failed())
        (void)show_message_by_code(deleted);
    return deleted;
}

ErrorCode undelete_record(ArchiveDesc& archive, RecordId id) {
    if (confirm_by_code(msg::undelete_record) != 0)
        return -1;
    const ErrorCode undone = QRMKillDeleting(archive.code, id);
    if (undone.failed())
        (void)show_message_by_code(undone);
    return undone;
}

ErrorCode read_notes_by_number(FourCharCode archive, std::int32_t number, GrowBuffer& notes) {
    // Such archives find a record's notes by its number written out in decimal digits.
    const std::string key = std::to_string(number);
    return QRMRead_Notes2(archive, bytes_of(std::string_view(key)), notes);
}

RecordId get_current_list_record_id(ArchiveDesc& archive) {
    return get_list_record_id(archive, archive.list.list_position);
}

namespace {

/// Key 1 of the current record, by which notes are found.
ByteVector first_key_of(const ArchiveDesc& archive) {
    const ArchiveSchema* schema = program_schema().find(archive.code);
    const ArchiveKey* key = schema ? schema->find_key(1) : nullptr;
    // The key is built from fields anywhere within the schema's size, so a shorter record gives an
    // empty key rather than a read past its end.
    if (!key || archive.window.record.size() < schema->size)
        return {};
    ByteVector bytes(key->size);
    key->build(archive.window.record, 0, bytes);
    return bytes;
}

} // namespace

ErrorCode find_record_by_first_key(FourCharCode archive, ByteView record) {
    const ArchiveSchema* schema = program_schema().find(archive);
    const ArchiveKey* key = schema ? schema->find_key(1) : nullptr;
    if (!key || record.empty())
        return ER_NO_KEY;
    // A kind's layout may be shorter than the stored record, as long as key 1 lies within it: whatever fills the rest,
    // the key is the same. A record that ends before its key names none.
    const auto key_with_rest_of = [&](std::uint8_t filler) {
        // Suppose the schema has 200 bytes and the record 120. If key 1 lies in the first 120,
        // both fillers build the same key and the search goes on; if it reaches byte 130, the keys
        // differ and the answer is 0.
        ByteVector whole(schema->size, filler);
        std::copy_n(record.begin(), std::min(record.size(), whole.size()), whole.begin());
        ByteVector bytes(key->size);
        key->build(whole, 0, bytes);
        return bytes;
    };
    const ByteVector bytes = key_with_rest_of(0);
    if (record.size() < schema->size && key_with_rest_of(0xFF) != bytes)
        return 0;
    const ErrorCode found = QRMKey2RecID(archive, 1, bytes);
    // A key that isn't in the archive is an ordinary answer here and becomes 0. ER_NO_KEY is left
    // for an archive without key 1 or an empty record.
    return found == ER_NO_KEY ? ErrorCode(0) : found;
}

ErrorCode read_record_notes(ArchiveDesc& archive) {
    // Notes typed since the last save are the ones to show, until the save writes them.
    if (has(archive.flags, ArchiveFlags::NotesChanged))
        return ok;
    GrowBuffer notes(0);
    // Read into a buffer of its own, so the notes shown stay as they are if the read fails.
    TRY(QRMRead_Notes2(archive.code, first_key_of(archive), notes));
    const ByteView bytes = std::as_const(notes).bytes();
    archive.window.notes.assign(bytes.begin(), bytes.end());
    return ok;
}

ErrorCode write_record_notes(ArchiveDesc& archive) {
    if (!has(archive.flags, ArchiveFlags::NotesChanged))
        return ok;
    GrowBuffer notes(0);
    TRY(BFAppend(notes, archive.window.notes.data(), static_cast<std::ptrdiff_t>(archive.window.notes.size())));
    TRY(QRMWrite_Notes(archive.code, archive.window.record_id, first_key_of(archive), archive.window.head.number.get(),
                       0, notes));
    // Cleared only after the write succeeded. After a failure the notes still count as changed: a
    // later save tries again, and read_record_notes() does not replace them.
    archive.flags = archive.flags & ~ArchiveFlags::NotesChanged;
    return ok;
}

ErrorCode QRMCompleteFields(FourCharCode archive, GrowBuffer& entries, int count) {
    constexpr std::size_t entry_size = 84;
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, archive, RequestCode::CompleteFields, 0);
    header.entry_count = count;
    const ByteView bytes = std::as_const(entries).bytes();
    // Three entries make 3 * 84 = 252 bytes, but a buffer of 200 sends only 200. A negative count
    // sends none.
    const std::size_t length = std::min(bytes.size(), static_cast<std::size_t>(std::max(count, 0)) * entry_size);
    header.master_length = static_cast<std::int32_t>(length);
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMAppendRAWData2Req(*request, bytes.first(length)));
    TRY(QRMProcessReq(*request));
    const ByteView reply = QRMGetRAWDataPtr(*request);
    // The reply overwrites the entries in place and is cut to the length that was sent, so it
    // can't run past the caller's buffer.
    std::memcpy(entries.bytes().data(), reply.data(), std::min(reply.size(), length));
    return QRMDestroyReq(request);
}
