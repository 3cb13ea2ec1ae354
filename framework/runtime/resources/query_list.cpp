#include "framework/runtime/resources/query_list.h"

#include "framework/runtime/resources/small_db_nodes.h"

#include <algorithm>
#include <bit>

using namespace small_db;

namespace {

struct Pair {
    ByteView key;
    ByteView value;
};

/// The bytes of the length that stands before an item, or at its start.
int length_size(QueryEncoding encoding) {
    switch (encoding) {
        case QueryEncoding::Length32: return 4;
        case QueryEncoding::Length16:
        case QueryEncoding::OwnLength16: return 2;
        case QueryEncoding::Length8:
        case QueryEncoding::OwnLength8: return 1;
        default: return 0;
    }
}

/// Whether that length is the list's business and no part of the item.
bool has_hidden_length(QueryEncoding encoding) {
    return encoding >= QueryEncoding::Length32 && encoding <= QueryEncoding::Length8;
}

/// Takes one item off the front of stored bytes.
ErrorCode take_item(ByteView& stored, QueryEncoding encoding, ByteView& item) {
    const std::size_t prefix_size = length_size(encoding);
    if (stored.size() < prefix_size)
        return ER_RANGE;
    std::size_t length = 0;
    for (const std::uint8_t byte : stored.first(prefix_size))
        length = length << 8 | byte;
    if (encoding == QueryEncoding::String)
        length = std::ranges::find(stored, 0) - stored.begin() + 1;
    else if (prefix_size == 0)
        length = to_underlying(encoding);

    if (length > stored.size() - prefix_size)
        return ER_RANGE;
    item = has_hidden_length(encoding) ? stored.subspan(prefix_size, length) : stored.first(prefix_size + length);
    stored = stored.subspan(prefix_size + length);
    return ok;
}

/// Appends the stored form of what a caller gave.
ErrorCode encode_item(ByteVector& stored, QueryEncoding encoding, ByteView given) {
    ByteView item = given;
    if (encoding == QueryEncoding::String) {
        item = given.first(std::ranges::find(given, 0) - given.begin());
    } else if (has_hidden_length(encoding)) {
        const int length_bits = 8 * length_size(encoding);
        if (given.size() >> length_bits != 0)
            return ER_TOO_LONG;
        for (int shift = length_bits - 8; shift >= 0; shift -= 8)
            stored.push_back(static_cast<std::uint8_t>(given.size() >> shift));
    } else if (take_item(given, encoding, item).failed()) {
        return ER_PARAM;
    }
    stored.insert(stored.end(), item.begin(), item.end());
    if (encoding == QueryEncoding::String)
        stored.push_back(0);
    return ok;
}

/// What a find compares of a stored key, or of the key that a caller gives. False when the given one cannot be a key.
bool compared_part(ByteView key, QueryEncoding encoding, bool is_stored, std::string_view& compared) {
    if (encoding == QueryEncoding::String) {
        compared = text_of(key.first(std::ranges::find(key, 0) - key.begin()));
        return true;
    }
    if (is_stored || has_hidden_length(encoding)) {
        compared = text_of(key);
        return is_stored || key.size() >> 8 * length_size(encoding) == 0;
    }
    ByteView item;
    if (take_item(key, encoding, item).failed())
        return false;
    compared = text_of(item);
    return true;
}

/// The list's header must have been checked. Leaves in `stored` what follows the key.
ErrorCode read_key(ByteSpan list, int number, ByteView& key, ByteView& stored) {
    const QueryListHeader& header = layout_at<QueryListHeader>(list);
    if (number < 1 || number > header.count)
        return ER_RANGE;
    const int distance = pair_distances(list)[number - 1];
    if (distance < 0 || distance > header.tail_size)
        return ER_RANGE;
    stored = list.last(distance);
    return take_item(stored, header.key_encoding, key);
}

ErrorCode read_pair(ByteSpan list, int number, Pair& pair) {
    ByteView stored;
    TRY(read_key(list, number, pair.key, stored));
    return take_item(stored, layout_at<QueryListHeader>(list).value_encoding, pair.value);
}

ErrorCode open_list(const SDTree& tree, int number, Node*& list) {
    list = node_at(tree, number);
    if (!list)
        return ER_NO_SUCH_NODE;
    return list->is(query_list_kind) ? check_query_header(list->bytes()) : ER_NOT_A_QUERY_LIST;
}

QueryListHeader& header_of(const Node& list) { return layout_at<QueryListHeader>(list.bytes()); }

/// A pair number in the low half of a slot, the upper half of the key's hash above it.
constexpr std::uint64_t pair_bits = 0xFFFF'FFFF;

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>()(key); }

/// What a find compares of the key of pair `number`.
ErrorCode compared_part_of_pair(const Node& list, int number, std::string_view& compared) {
    ByteView key;
    ByteView rest;
    TRY(read_key(list.bytes(), number, key, rest));
    compared_part(key, header_of(list).key_encoding, true, compared);
    return ok;
}

/// The slot that holds the first pair with that key, or the empty one where it would go.
ErrorCode probe(const Node& list, std::string_view key, std::uint64_t hash, std::size_t& slot) {
    const std::vector<std::uint64_t>& slots = list.keys.slots;
    const std::uint64_t mask = slots.size() - 1;
    for (slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        if ((slots[slot] & ~pair_bits) != (hash & ~pair_bits))
            continue;
        std::string_view compared;
        TRY(compared_part_of_pair(list, static_cast<int>(slots[slot] & pair_bits), compared));
        if (compared == key)
            return ok;
    }
    return ok;
}

ErrorCode index_new_pairs(Node& list) {
    KeyIndex& keys = list.keys;
    const int count = header_of(list).count;
    if (keys.slots.size() < 2 * static_cast<std::size_t>(count)) {
        keys.slots.assign(std::bit_ceil(std::max<std::size_t>(64, 2 * static_cast<std::size_t>(count))), 0);
        keys.pair_count = 0;
    }
    for (; keys.pair_count < count; ++keys.pair_count) {
        const int number = keys.pair_count + 1;
        std::string_view compared;
        TRY(compared_part_of_pair(list, number, compared));
        const std::uint64_t hash = hash_of(compared);
        std::size_t slot = 0;
        TRY(probe(list, compared, hash, slot));
        if (keys.slots[slot] == 0) // else an earlier pair has the key, and answers for it
            keys.slots[slot] = (hash & ~pair_bits) | static_cast<std::uint32_t>(number);
    }
    return ok;
}

/// The number of the first pair with that key, or ER_NOT_FOUND.
ErrorCode find_pair(Node& list, std::string_view key) {
    TRY(index_new_pairs(list));
    std::size_t slot = 0;
    TRY(probe(list, key, hash_of(key), slot));
    const auto number = static_cast<int>(list.keys.slots[slot] & pair_bits);
    return number != 0 ? number : ER_NOT_FOUND;
}

/// Gives the item's length.
int copy_item(ByteView item, ByteSpan buffer) {
    std::copy_n(item.begin(), std::min(item.size(), buffer.size()), buffer.begin());
    return static_cast<int>(item.size());
}

ErrorCode move_cursor(const SDTree& tree, SDQueryCursor& cursor, int step) {
    Node* list = nullptr;
    TRY(open_list(tree, cursor.list, list));
    if (list->lock_count == 0)
        return ER_NODE_NOT_LOCKED;
    const int after_last = header_of(*list).count + 1;
    cursor.number = std::clamp(cursor.number + step, 0, after_last);
    if (cursor.number == 0 || cursor.number == after_last)
        return ER_PAST_END;
    Pair pair;
    TRY(read_pair(list->bytes(), cursor.number, pair));
    cursor.key = pair.key;
    cursor.value = pair.value;
    return cursor.number;
}

} // namespace

namespace small_db {

ErrorCode check_query_header(ByteSpan list) {
    if (list.size() < sizeof(QueryListHeader))
        return ER_RANGE;
    const QueryListHeader& header = layout_at<QueryListHeader>(list);
    if (header.count < 0 || header.tail_size < 0 || header.node.allocated != std::ssize(list))
        return ER_RANGE;
    const std::size_t used = sizeof header + header.count * sizeof(Int32) + header.tail_size;
    return std::cmp_equal(used, header.node.used.get()) && used <= list.size() ? ok : ER_RANGE;
}

ErrorCode check_query_pairs(ByteSpan list) {
    TRY(check_query_header(list));
    // Pairs that overlap would let a small list fill the memory with its index.
    std::int64_t total_size = 0;
    for (int number = 1; number <= layout_at<QueryListHeader>(list).count; ++number) {
        Pair pair;
        TRY(read_pair(list, number, pair));
        total_size += std::ssize(pair.key) + std::ssize(pair.value);
        if (total_size > layout_at<QueryListHeader>(list).tail_size)
            return ER_RANGE;
    }
    return ok;
}

std::span<Int32> pair_distances(ByteSpan list) {
    QueryListHeader& header = layout_at<QueryListHeader>(list);
    return {reinterpret_cast<Int32*>(&header + 1), static_cast<std::size_t>(header.count)};
}

} // namespace small_db

ErrorCode SDNewQueryList(SDTree& tree, ResourceId id, int directory, std::string_view name, int block_size,
                         QueryEncoding key_encoding, QueryEncoding value_encoding, std::uint8_t first_setting,
                         std::uint8_t second_setting) {
    const int list =
        TRY_VALUE(add_header_node(tree, query_list_type, id, query_list_kind, directory, name, block_size));
    QueryListHeader& header = header_of(*node_at(tree, list));
    header.key_encoding = key_encoding;
    header.value_encoding = value_encoding;
    header.first_setting = first_setting;
    header.second_setting = second_setting;
    return enter_new_node(tree, directory, name, list);
}

ErrorCode SDQueryAdd(SDTree& tree, int list, ByteView key, ByteView value) {
    Node* node = nullptr;
    TRY(open_list(tree, list, node));
    ByteVector pair;
    TRY(encode_item(pair, header_of(*node).key_encoding, key));
    TRY(encode_item(pair, header_of(*node).value_encoding, value));

    const std::size_t former_size = node->bytes().size();
    TRY(make_room(*node, std::ssize(pair) + sizeof(Int32)));
    const ByteSpan block = node->bytes();
    QueryListHeader& header = header_of(*node);
    if (const std::size_t growth = block.size() - former_size; growth > 0) {
        const ByteSpan tail_and_growth = block.last(header.tail_size + growth);
        std::shift_right(tail_and_growth.begin(), tail_and_growth.end(), growth);
        std::ranges::fill(tail_and_growth.first(growth), 0);
    }

    header.tail_size += static_cast<int>(pair.size());
    header.node.used += static_cast<int>(pair.size() + sizeof(Int32));
    ++header.count;
    pair_distances(block).back() = header.tail_size;
    std::ranges::copy(pair, block.last(header.tail_size).begin());
    return ok;
}

ErrorCode SDQueryFind(SDTree& tree, int list, ByteView key, int* value_length) {
    Node* node = nullptr;
    TRY(open_list(tree, list, node));
    QueryListHeader& header = header_of(*node);
    header.current = 0;
    std::string_view compared;
    if (!compared_part(key, header.key_encoding, false, compared))
        return ER_NOT_FOUND;
    const int found = TRY_VALUE(find_pair(*node, compared));
    header.current = found;
    if (value_length)
        *value_length = TRY_VALUE(SDQueryGetItem(tree, list, found, PairPart::Value));
    return found;
}

ErrorCode SDQueryGetCurrent(const SDTree& tree, int list, QueryRequest& request) {
    Node* node = nullptr;
    TRY(open_list(tree, list, node));
    const int current = header_of(*node).current;
    if (current == 0)
        return ER_NOT_FOUND;
    Pair pair;
    TRY(read_pair(node->bytes(), current, pair));
    request.key_length = copy_item(pair.key, request.key);
    request.value_length = copy_item(pair.value, request.value);
    return current;
}

ErrorCode SDQueryGetItem(const SDTree& tree, int list, int number, PairPart part, ByteSpan buffer) {
    Node* node = nullptr;
    TRY(open_list(tree, list, node));
    Pair pair;
    TRY(read_pair(node->bytes(), number, pair));
    return copy_item(part == PairPart::Value ? pair.value : pair.key, buffer);
}

ErrorCode SDQueryCursorStart(SDTree& tree, SDQueryCursor& cursor, int list, CursorStart start) {
    Node* node = nullptr;
    TRY(open_list(tree, list, node));
    ++node->lock_count;
    cursor = {.number = start == CursorStart::AfterLast ? header_of(*node).count + 1 : 0, .list = list};
    return ok;
}

ErrorCode SDQueryNext(const SDTree& tree, SDQueryCursor& cursor) { return move_cursor(tree, cursor, 1); }
ErrorCode SDQueryPrevious(const SDTree& tree, SDQueryCursor& cursor) { return move_cursor(tree, cursor, -1); }
ErrorCode SDQueryCursorEnd(SDTree& tree, SDQueryCursor& cursor) { return SDUnlockNode(tree, cursor.list); }
