// Counts a key's entries range by range, so that a position is found as quickly among a million as among a hundred.
#pragma once

#include "database/core/storage.h"

namespace db {

/// A B-tree of facts. Each slot of a node has the first entry of a range and the count of the entries in it; the lowest
/// slots stand for short stretches of the engine's keys. Ranges split when they fill, and are never joined.
class CountedRanges {
public:
    CountedRanges(Storage& storage, StoreId store, int key_number, std::size_t entry_size);

    /// After the entry was inserted in the keys, or erased from them.
    ErrorCode add(std::string_view entry);
    ErrorCode remove(std::string_view entry);
    /// As add() and remove() for each of many entries in their order, with one read of the keys for each range that
    /// grows too long, whatever the number that it gets.
    ErrorCode add_all(std::span<const std::string> entries);
    ErrorCode remove_all(std::span<const std::string> entries);
    ErrorCode clear();

    ErrorCode count_before(std::string_view entry);

    /// The name of the node that every walk begins at.
    std::string root_name() const;

    /// The entry with `rank` others before it is the one that many (the result) places after `start`.
    /// ER_END_OF_SCAN when there are not as many.
    ErrorCode find(int rank, std::string& start);

    /// 1 if every count is that of the keys, else 0.
    ErrorCode verify();

private:
    class Node;
    struct Step;

    std::string node_name(std::uint32_t number) const;
    ErrorCode read_node(std::uint32_t number, ByteVector& bytes);
    ErrorCode check_node(const ByteVector& bytes);
    ErrorCode change_count(std::string_view entry, int change, std::vector<Step>& path);
    /// The entries from the first on that lie in one lowest range, the count of which is changed by `sign` each.
    ErrorCode change_counts(std::span<const std::string> entries, int sign, std::vector<Step>& path);
    ErrorCode split_long_range(std::vector<Step>& path);
    ErrorCode split_range(const Step& step);
    ErrorCode split_nodes(std::vector<Step>& path);
    ErrorCode move_to_new_node(Node root, Node from, std::size_t first_slot, Node parent, std::size_t parent_slot);
    ErrorCode verify_node(std::uint32_t number, const std::string& end, bool& sound);

    Storage& storage_;
    StoreId store_;
    int key_number_;
    std::size_t entry_size_;
};

} // namespace db
