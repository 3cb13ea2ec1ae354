// Moving an archive's records between the database and its descriptor: reads with their rows, list reads with a
// read-ahead cache, writes, deletes and notes.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/grow_buffer.h"

#include <string_view>
#include <vector>

/// Reads the master record with its rows into the descriptor, and makes it the current one.
ErrorCode read_archive_record(ArchiveDesc& archive, RecordId id);
/// Into the buffer given; with `make_current` the descriptor's record id follows.
ErrorCode read_record_into(ArchiveDesc& archive, RecordId id, ByteSpan buffer, bool make_current);

/// Into the record buffer, current; or into the list's shown entry, not current.
ErrorCode read_record_by_recid(ArchiveDesc& archive, RecordId id);
ErrorCode read_list_record_by_recid(ArchiveDesc& archive, RecordId id);

/// The list's entry n (from 1), in the list's shown entry: from the selection, the read-ahead cache or the index.
ErrorCode read_list_record(ArchiveDesc& archive, int n);
/// The shown entry of the list: the first largest-record bytes of the list buffer.
ByteSpan list_entry(ArchiveDesc& archive);

/// 0 when there is none.
RecordId get_list_record_id(ArchiveDesc& archive, int n);
RecordId get_selected_record_id(const ArchiveDesc& archive, int n);
RecordId get_index_record_id(ArchiveDesc& archive, int n);

/// Whose write a request is: the record window's own save, or a procedure's, whose rules only check.
enum class WriteMode { Direct, Procedure };
inline constexpr std::uint16_t procedure_request_flag = 0x8000;

/// Insert, or update of the current record; -8765 when there is no current record to update.
ErrorCode save_archive_record(ArchiveDesc& archive, bool is_new);
/// With NumberChoice::Keep an insert keeps a number other than 0 that the record brings, and raises the counter to it.
/// A check gives in `warnings` every warning of the record and of the requests that it brings; it answers the first.
ErrorCode write_archive_record(ArchiveDesc& archive, bool is_new, RecordId id, WriteMode mode,
                               NumberChoice number = NumberChoice::Next, std::vector<ErrorCode>* warnings = nullptr);
/// SYST and TBXF, by the company's id.
ErrorCode write_config_record(ArchiveDesc& archive, RecordId id);

inline constexpr ErrorCode no_current_record = -8765;

/// The handler hears before and after; a record still in use is only marked.
ErrorCode delete_archive_record(ArchiveDesc& archive, RecordId id);
/// Asks the user first, naming the record as `shown_as` gives it where there is such a text; -1 when declined. Refusals
/// are shown.
ErrorCode delete_record_confirmed(ArchiveDesc& archive, RecordId id, std::string_view shown_as = {});
/// Clears the mark of a record that could only be marked for deletion; asks first, and -1 when declined.
ErrorCode undelete_record(ArchiveDesc& archive, RecordId id);

/// The record id of the stored record whose key 1 equals that of the record given (in the archive's own layout or in
/// one of its kinds, which keep key 1 where it is), as an import asks it of each archive; 0 when there is none.
ErrorCode find_record_by_first_key(FourCharCode archive, ByteView record);

/// The notes of the record with that number, for archives whose notes are found by number.
ErrorCode read_notes_by_number(FourCharCode archive, std::int32_t number, GrowBuffer& notes);

/// The id of the list's entry that the record window shows.
RecordId get_current_list_record_id(ArchiveDesc& archive);

/// The notes of the current record, into the descriptor, unless notes typed since are still to be written; written
/// back only when they were changed.
ErrorCode read_record_notes(ArchiveDesc& archive);
ErrorCode write_record_notes(ArchiveDesc& archive);

/// Has the database complete an array of 84-byte field entries of an archive (titles and formats), in place.
ErrorCode QRMCompleteFields(FourCharCode archive, GrowBuffer& entries, int count);
