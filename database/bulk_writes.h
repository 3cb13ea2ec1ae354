// Writes of many records in a few statements, whatever their number, for the posting rules of records that come and
// go by the thousand with another one (a price list's prices, one for each article).
#pragma once

#include "database/errors.h"
#include "database/types.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"

namespace db {

/// Adds to `archive` one record for each record of `source`: `record`, with the source's id in the four bytes at
/// `id_offset`. `by_id` is the source's key that holds its ids alone; `archive` has no head, no company part and no
/// rows, and its one key encodes those four bytes as an id. A source whose record is there already, by that key, gets
/// none. Returns the count added.
ErrorCode insert_for_each(FourCharCode archive, ByteView record, std::size_t id_offset, FourCharCode source, int by_id);

/// Erases the records of such an archive whose key begins with these segments, laid out as in a record. Returns the
/// count erased.
ErrorCode erase_beginning_with(FourCharCode archive, ByteView leading_segments);

} // namespace db
