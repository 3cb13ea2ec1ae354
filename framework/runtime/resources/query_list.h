// Query lists: the Small DB nodes that hold pairs of a key and a value.
#pragma once

#include "framework/runtime/resources/small_db.h"

/// How all the keys, or all the values, of a list are stored. Lengths are big-endian.
enum class QueryEncoding : std::uint8_t {
    String = 0, ///< ends at a zero byte, which is added when missing and counts in the item's length
    Length32 = 251,
    Length16 = 252,
    Length8 = 253,
    OwnLength16 = 254, ///< the item itself begins with its length
    OwnLength8 = 255,
};

/// Exactly `size` bytes, from 1 to 250.
constexpr QueryEncoding fixed_size_encoding(int size) { return static_cast<QueryEncoding>(size); }

/// Gives the node. The settings are kept for the caller.
ErrorCode SDNewQueryList(SDTree& tree, ResourceId id, int directory, std::string_view name, int block_size,
                         QueryEncoding key_encoding, QueryEncoding value_encoding, std::uint8_t first_setting = 0,
                         std::uint8_t second_setting = 0);

ErrorCode SDQueryAdd(SDTree& tree, int list, ByteView key, ByteView value);

/// Gives the number, from 1, of the first pair with that key, which becomes the current pair.
ErrorCode SDQueryFind(SDTree& tree, int list, ByteView key, int* value_length = nullptr);

/// The buffers get as much as fits; the lengths are those of the whole items.
struct QueryRequest {
    ByteSpan key;
    ByteSpan value;
    int key_length = 0;
    int value_length = 0;
};

/// Gives the current pair's number.
ErrorCode SDQueryGetCurrent(const SDTree& tree, int list, QueryRequest& request);

enum class PairPart { Key = 0, Value = 1 };

/// Copies as much as fits, and gives the item's length.
ErrorCode SDQueryGetItem(const SDTree& tree, int list, int number, PairPart part, ByteSpan buffer = {});

/// The key and the value lie inside the node.
struct SDQueryCursor {
    int number = 0;
    ByteView key;
    ByteView value;
    int list = -1;
};

/// Locks the list until SDQueryCursorEnd.
ErrorCode SDQueryCursorStart(SDTree& tree, SDQueryCursor& cursor, int list,
                             CursorStart start = CursorStart::BeforeFirst);
/// These give the pair's number; both end with ER_PAST_END.
ErrorCode SDQueryNext(const SDTree& tree, SDQueryCursor& cursor);
ErrorCode SDQueryPrevious(const SDTree& tree, SDQueryCursor& cursor);
ErrorCode SDQueryCursorEnd(SDTree& tree, SDQueryCursor& cursor);
