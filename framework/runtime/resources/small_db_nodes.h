// What the sources of the Small DB share: the table of nodes, and the stored layout of their blocks.
#pragma once

#include "framework/runtime/resources/query_list.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace small_db {

inline constexpr ResourceId root_id = 1;
inline constexpr std::size_t max_name_length = 31;
inline constexpr NodeKind directory_kind = NodeKind::HasHeader | NodeKind::Directory;
inline constexpr NodeKind query_list_kind = NodeKind::HasHeader | NodeKind::QueryList;

struct NodeHeader {
    UInt32 kind;
    std::array<char, max_name_length + 1> name{};
    Stored<FourCharCode> type;
    Int32 id;
    Int32 parent_id;
    Int32 allocated;
    Int32 used;
    Int32 reserve;
};

/// The entries follow, back to back.
struct DirectoryHeader {
    NodeHeader node;
    UInt16 count;
};

/// The name follows, with its terminator, and a pad byte when that makes an odd length.
struct EntryHeader {
    std::uint8_t flags;
    std::uint8_t name_size;
    Stored<FourCharCode> type;
    Int32 id;
};

/// For each pair there follows its distance from the end of the block, where the pairs lie, the newest lowest.
struct QueryListHeader {
    NodeHeader node;
    Int32 count;
    std::uint8_t second_setting;
    QueryEncoding key_encoding;
    QueryEncoding value_encoding;
    std::uint8_t reserve1;
    std::uint8_t first_setting;
    std::uint8_t reserve2;
    Int32 reserve3;
    Int32 tail_size;
    Int32 current;
};

static_assert(sizeof(NodeHeader) == 60 && sizeof(DirectoryHeader) == 62 && sizeof(EntryHeader) == 10 &&
              sizeof(QueryListHeader) == 82);

/// The block must be known to hold it.
template <class Layout>
Layout& layout_at(ByteSpan block, std::size_t offset = 0) {
    return *reinterpret_cast<Layout*>(block.subspan(offset, sizeof(Layout)).data());
}

/// Finds the first pair with a key among the first `pair_count` of a query list. It is open addressing over a table
/// whose slots hold a pair number (0 for none) below the upper half of its key's hash, so that a big list is looked up
/// in little memory.
struct KeyIndex {
    std::vector<std::uint64_t> slots;
    int pair_count = 0;
};

struct Node {
    FourCharCode type = FourCharCode::None; ///< None in a free slot
    ResourceId id;
    NodeKind kind = NodeKind::None;
    int lock_count = 0;
    OwnedHandle block;
    KeyIndex keys;

    ByteSpan bytes() const { return handle_bytes(block); }
    bool is(NodeKind wanted) const { return (kind & wanted) == wanted; }
};

class NodeTable {
public:
    int slot_count() const { return static_cast<int>(slots_.size()); }
    /// Null when there is no such node. Adding others does not move it.
    Node* at(int number);
    ErrorCode find(FourCharCode type, ResourceId id) const;

    /// Gives the number.
    ErrorCode add(FourCharCode type, ResourceId id, NodeKind kind, OwnedHandle block);
    void remove(int number);

private:
    std::deque<Node> slots_;
    std::unordered_map<std::uint64_t, int> number_by_key_;
};

Node* node_at(const SDTree& tree, int number);

/// Makes a node with a header that says it is empty, and gives its number.
ErrorCode add_header_node(SDTree& tree, FourCharCode type, ResourceId id, NodeKind kind, int directory,
                          std::string_view name, int block_size);

/// Names a new node at the end of a directory and gives it back, or deletes it when that fails.
ErrorCode enter_new_node(SDTree& tree, int directory, std::string_view name, int node);

/// Makes room for `size` more bytes after the used ones of a node with a header.
ErrorCode make_room(Node& node, std::int64_t size);

/// These check a block while they read it: a damaged one is ER_RANGE.
/// Where each entry starts, and last where one more would.
ErrorCode read_entry_offsets(ByteSpan directory, std::vector<int>& offsets);
ErrorCode read_entries(const SDTree& tree, int directory, std::vector<SDEntry>& entries);
ErrorCode check_query_header(ByteSpan list);
ErrorCode check_query_pairs(ByteSpan list);

/// Of a list whose header has been checked.
std::span<Int32> pair_distances(ByteSpan list);

} // namespace small_db
