// The writes that run no rule, and the steps that requests share with them. All need an open transaction.
#pragma once

#include "database/core/session.h"

namespace db {

/// The next number of the store's counter or sequence; or `wanted`, if that is not 0. `counter_before` gets what the
/// counter held, for give_back_number().
ErrorCode take_number(Session& session, const Store& store, RecordId wanted = 0,
                      std::int32_t* counter_before = nullptr);
/// Sets the counter back to what it held before `number` was taken, unless a later number has been taken since.
ErrorCode give_back_number(Session& session, const Store& store, RecordId number, std::int32_t counter_before);

// What is the database's in a head, whatever was sent: the number, the stamps, the marks and the count of rows.

void set_new_head(const Session& session, const Store& store, RecordId id, ByteSpan record);
void keep_head(const Store& store, ByteView stored, ByteSpan record);
void renew_change_stamp(const Session& session, const Store& store, ByteSpan record);

/// Sets or clears one of the marks of a stored record.
ErrorCode set_mark(const Store& store, RecordId id, HeadFlags mark, bool on);

enum class Parts { Leave, Write };

/// Stores a new record, or rewrites one, with its head as it is. A password is taken out of the record and hashed.
ErrorCode insert_record(const Store& store, RecordId id, ByteSpan record, Parts parts);
ErrorCode rewrite_record(const Store& store, RecordId id, ByteView stored, ByteSpan record, Parts parts);

/// With its rows, its notes, its company parts and its password.
ErrorCode erase_record(const Store& store, RecordId id, ByteView stored);
ErrorCode erase_rows(const Store& masters, RecordId master);

/// Both return the id. A new master takes `number` if that is not 0; a new row goes after those of its master.
ErrorCode append_raw(Session& session, const Store& store, ByteSpan record, Parts parts, RecordId number = 0);
ErrorCode rewrite_raw(const Store& store, RecordId id, ByteSpan record, Parts parts);
/// The rows after a deleted row move up. `stored` gets the record.
ErrorCode delete_raw(const Store& store, RecordId id, ByteVector& stored);

/// Edits the current company's SYST, or CMMN.
ErrorCode edit_block(Session& session, FourCharCode code, const std::function<void(ByteSpan)>& edit);

/// Stores the fields in which `sent` differs from `base`. `merged` gets the record as it then is.
ErrorCode merge_block(const Store& store, RecordId id, ByteView base, ByteView sent, ByteVector& merged);

} // namespace db
