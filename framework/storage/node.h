// A B-tree node as the tree code reads and changes it: checked when it is loaded, written back whole.
#pragma once

#include "framework/storage/page_cache.h"

namespace fi::node {

inline constexpr std::size_t area = 1004; ///< bytes for entries
inline constexpr std::size_t longest_entry = 112;
inline constexpr std::size_t underfull = 501; ///< a node other than the root with no more is rebalanced
inline constexpr std::size_t head = 20;
/// After the page's head, whose link is the leftmost child: the count of the leftmost subtree, and the bytes that
/// the entries use.
inline constexpr std::size_t left_count_at = 12;
inline constexpr std::size_t bytes_used_at = 16;
/// An entry: its right child, the record id, the count of its subtree with itself, then the key.
inline constexpr std::size_t entry_record_at = 4;
inline constexpr std::size_t entry_count_at = 8;
inline constexpr std::size_t entry_key_at = FIKeyEntry::head_size;

struct Entry {
    std::uint8_t size = 0;
    std::array<std::uint8_t, longest_entry> bytes{};

    std::uint32_t right() const { return get32(bytes.data()); }
    void set_right(std::uint32_t page) { put32(bytes.data(), page); }
    std::uint32_t record() const { return get32(bytes.data() + entry_record_at); }
    std::uint32_t count() const { return get32(bytes.data() + entry_count_at); }
    void set_count(std::uint32_t count) { put32(bytes.data() + entry_count_at, count); }
    ByteView body() const { return {bytes.data() + entry_key_at, static_cast<std::size_t>(size - entry_key_at)}; }
    ByteView view() const { return {bytes.data(), size}; }
};

struct Node {
    std::uint32_t page = 0;
    bool root = false;
    std::uint32_t leftmost = no_page;
    std::uint32_t left_count = 0;
    std::vector<Entry> entries;

    bool leaf() const { return leftmost == no_page; }
    std::size_t used() const;
    /// Keys in the subtree, by the counts.
    std::uint32_t total() const;
};

inline std::uint16_t bytes_used(const std::uint8_t* page) { return get16(page + bytes_used_at); }
inline std::uint32_t left_count(const std::uint8_t* page) { return get32(page + left_count_at); }

/// The size of the entry at the start of `bytes`, or FI_BAD_ENTRY_LENGTH when it is not an entry of this tree.
ErrorCode entry_size(const FITree& tree, ByteView bytes);
/// Kind, own offset, bytes used, every entry's length, and children that are page offsets of the store: a leaf has
/// none and a node above the leaves has all.
ErrorCode check_image(const FITree& tree, const std::uint8_t* page, std::uint32_t offset, int level);
/// The page at `level` from the root, through the cache and checked.
ErrorCode fetch(FITree& tree, std::uint32_t offset, int level, CacheBuffer*& buffer);
ErrorCode load(FITree& tree, std::uint32_t offset, int level, Node& node);
/// The node must fit its page.
ErrorCode store(FITree& tree, const Node& node);
/// The 1-based count that an entry's subtree gives it, or 1 when the tree counts nothing.
std::uint32_t entry_count(const FITree& tree, std::uint32_t subtree_total);
/// `child` from 0 is the leftmost, then the entries' right children.
void set_child_total(const FITree& tree, Node& node, std::size_t child, std::uint32_t total);
std::uint32_t child_page(const Node& node, std::size_t child);
/// Compares a sought entry's (key, record id) with an entry in the node, the record id only in trees with duplicates.
int compare(const FITree& tree, ByteView key, std::uint32_t record, ByteView entry, bool with_record);

} // namespace fi::node
