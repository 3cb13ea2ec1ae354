/*
 * Keeps a tree of counts over the sorted entries of one key, so that an entry's position, or the
 * entry at a position, is found without counting from the start. Each node is stored as a fact;
 * the slots of the lowest nodes count the entries of a range, and those above count everything
 * under a child. Adding and removing change the counts along one path from the root, and ranges or
 * nodes that grow too long are split, though none are merged. The entries themselves stay in the
 * storage, and splitting reads them there, so they must be stored before they are added here.
 */
#include "database/core/counted_ranges.h"

#include <algorithm>
#include <optional>
#include <ranges>

namespace db {
namespace {

constexpr int longest_range = 96;
constexpr std::size_t widest_node = 48;
constexpr std::uint32_t root_node = 0;
// Limits every descent that edits, so that damaged child numbers cannot lead it round in circles.
constexpr std::size_t tallest_tree = 16;

struct NodeHead {
    UInt16 height;    ///< 0 when its slots are ranges of keys
    UInt32 last_node; ///< in the root: the highest number given to a node
};

/// Followed by the range's first entry.
struct SlotHead {
    Int32 count;
    // Stays 0 in the lowest nodes. That is the root's number, which is never given to a child.
    UInt32 child;
};

} // namespace

/// A view of a node's bytes.
class CountedRanges::Node {
public:
    // Keeps a pointer to the buffer, not a copy, so a Node may be made first and the buffer filled
    // or replaced afterwards.
    Node(ByteVector& bytes, std::size_t entry_size) : bytes_(&bytes), stride_(sizeof(SlotHead) + entry_size) {}

    NodeHead& head() const { return view_as<NodeHead>(*bytes_); }
    bool is_lowest() const { return head().height == 0; }
    std::size_t size() const { return (bytes_->size() - sizeof(NodeHead)) / stride_; }
    // The reference points into the buffer and must not be kept across an insert, which may move
    // the bytes.
    SlotHead& operator[](std::size_t slot) const { return view_as<SlotHead>(*bytes_, offset_of(slot)); }

    std::string_view first_entry(std::size_t slot) const {
        return text_of(*bytes_).substr(offset_of(slot) + sizeof(SlotHead), stride_ - sizeof(SlotHead));
    }

    // Finds the last slot that starts at or before the entry. With slots starting at A, F and M, H
    // belongs to slot 1 and M to slot 2. Slot 0 is not compared, so it also takes anything
    // earlier. The node must have at least one slot, as check_node ensures.
    std::size_t slot_of(std::string_view entry) const {
        const auto later_slots = std::views::iota(std::size_t{1}, size());
        const auto starts_before = [&](std::size_t slot) { return first_entry(slot) <= entry; };
        return std::ranges::partition_point(later_slots, starts_before) - later_slots.begin();
    }

    int count_before(std::size_t slot) const {
        int count = 0;
        while (slot-- > 0)
            count += (*this)[slot].count;
        return count;
    }

    void insert(std::size_t slot, SlotHead slot_head, std::string_view first) {
        ByteVector added = copy_of(bytes_of(slot_head));
        added.insert(added.end(), first.begin(), first.end());
        // Pads a start that is shorter than an entry with zeros, as with the bare key prefix that
        // opens a new tree.
        added.resize(stride_);
        bytes_->insert(bytes_->begin() + offset_of(slot), added.begin(), added.end());
    }

    /// Makes an empty fact a node of the same height, with the slots from `first_slot` on.
    void move_slots(std::size_t first_slot, ByteVector& target) {
        // The highest node number is not passed on, since it is kept in the root alone.
        target = copy_of(bytes_of(NodeHead{head().height, 0}));
        target.insert(target.end(), bytes_->begin() + offset_of(first_slot), bytes_->end());
        bytes_->resize(offset_of(first_slot));
    }

private:
    std::size_t offset_of(std::size_t slot) const { return sizeof(NodeHead) + slot * stride_; }

    ByteVector* bytes_;
    std::size_t stride_;
};

// One level of a path, root first. The node points into a buffer owned by the storage, which must
// stay in place for as long as the path is used.
struct CountedRanges::Step {
    Node node;
    std::size_t slot;
};

CountedRanges::CountedRanges(Storage& storage, StoreId store, int key_number, std::size_t entry_size)
    : storage_(storage), store_(store), key_number_(key_number), entry_size_(entry_size) {}

std::string CountedRanges::node_name(std::uint32_t number) const {
    return fact_name(Fact::RangeNode, {store_.number(), static_cast<std::uint32_t>(key_number_), number});
}

// A node needs a head and at least one whole slot. Callers pass an empty value to report damage
// they have found themselves.
ErrorCode CountedRanges::check_node(const ByteVector& bytes) {
    const bool is_whole =
        bytes.size() > sizeof(NodeHead) && (bytes.size() - sizeof(NodeHead)) % (sizeof(SlotHead) + entry_size_) == 0;
    return is_whole ? ok : storage_.damaged("i conteggi di una chiave sono illeggibili");
}

/// Answers ER_END_OF_SCAN for the root of a key that never had an entry.
std::string CountedRanges::root_name() const { return node_name(root_node); }

// For any node but the root, `bytes` must still hold the parent on entry: its height is taken
// before it is overwritten. Each child must be lower than its parent, so the descent ends even in
// a damaged tree.
ErrorCode CountedRanges::read_node(std::uint32_t number, ByteVector& bytes) {
    const int parent_height = number == root_node ? tallest_tree : record_in<NodeHead>(bytes).height.get();
    TRY(storage_.read_fact(node_name(number), bytes));
    if (number == root_node && bytes.empty())
        return ER_END_OF_SCAN;
    TRY(check_node(bytes));
    return record_in<NodeHead>(bytes).height < parent_height ? ok : check_node({});
}

// Adds `change` to the chosen slot at every level and appends the levels to `path`, which must
// come in empty. A change of 0 merely finds the path.
ErrorCode CountedRanges::change_count(std::string_view entry, int change, std::vector<Step>& path) {
    for (std::uint32_t number = root_node; path.size() < tallest_tree;) {
        ByteVector* bytes = nullptr;
        TRY(storage_.edit_fact(node_name(number), bytes));
        Node node(*bytes, entry_size_);
        // The first use of a key creates a lowest node with one empty range, starting at the key's
        // prefix and so ahead of all its entries.
        if (number == root_node && bytes->empty()) {
            bytes->resize(sizeof(NodeHead));
            node.insert(0, {}, key_prefix(store_, key_number_));
        }
        TRY(check_node(*bytes));
        const std::size_t slot = node.slot_of(entry);
        node[slot].count += change;
        path.push_back({node, slot});
        if (node.is_lowest())
            return ok;
        number = node[slot].child;
    }
    return check_node({});
}

ErrorCode CountedRanges::add(std::string_view entry) {
    std::vector<Step> path;
    path.reserve(tallest_tree);
    TRY(change_count(entry, 1, path));
    // The 97th entry of a range causes the split, and the slot this adds may in turn overfill the
    // nodes above.
    if (path.back().node[path.back().slot].count <= longest_range)
        return ok;
    TRY(split_range(path.back()));
    return split_nodes(path);
}

// A range that falls to 0 keeps its slot, and later entries can fill it again.
ErrorCode CountedRanges::remove(std::string_view entry) {
    std::vector<Step> path;
    return change_count(entry, -1, path);
}

// Counts the leading entries that fall into one range and returns how many they were. The entries
// must be sorted and not empty. The first one always belongs to the range, so callers advance by
// at least one.
ErrorCode CountedRanges::change_counts(std::span<const std::string> entries, int sign, std::vector<Step>& path) {
    TRY(change_count(entries.front(), 0, path));
    // The range ends where the next slot begins, in the lowest node that has a next one.
    std::optional<std::string_view> end;
    // The path runs downwards, so a lower node's closer limit replaces a higher one's. If no node
    // has a next slot, the range has no end and takes all the entries.
    for (const Step& step : path)
        if (step.slot + 1 < step.node.size())
            end = step.node.first_entry(step.slot + 1);
    const auto in_range = [&](const std::string& entry) { return !end || entry < *end; };
    const int count = static_cast<int>(std::ranges::find_if_not(entries, in_range) - entries.begin());
    for (const Step& step : path)
        step.node[step.slot].count += sign * count;
    return count;
}

/// Cuts the range into ranges of half the longest, which leaves room in each for as many entries again.
ErrorCode CountedRanges::split_long_range(std::vector<Step>& path) {
    const auto [node, slot] = path.back();
    const int count = node[slot].count;
    if (count <= longest_range)
        return ok;
    NameRange range = NameRange::with_prefix(key_prefix(store_, key_number_));
    range.from = node.first_entry(slot);
    std::vector<std::string> entries;
    TRY(storage_.list_keys(range, {.limit = count}, [&](std::string_view entry, Ref) { entries.emplace_back(entry); }));
    if (std::ssize(entries) != count || entries.front().size() != entry_size_)
        return storage_.damaged("i conteggi di una chiave non corrispondono alle sue voci");
    // A range of 200 is cut into 48, 48, 48 and 56; the last one keeps between 49 and 96.
    constexpr int part = longest_range / 2;
    for (int first = 0; count - first > longest_range; first += part) {
        // The path is looked up anew each time, because split_nodes uses it up and may have moved
        // the slot to another node.
        path.clear();
        TRY(change_count(entries[first], 0, path));
        auto [lowest, at] = path.back();
        // The two counts add up to the old one, so the totals higher up need no change.
        lowest[at].count = part;
        lowest.insert(at + 1, {.count = count - first - part}, entries[first + part]);
        TRY(split_nodes(path));
    }
    return ok;
}

ErrorCode CountedRanges::add_all(std::span<const std::string> entries) {
    std::vector<Step> path;
    path.reserve(tallest_tree);
    while (!entries.empty()) {
        path.clear();
        const int counted = TRY_VALUE(change_counts(entries, 1, path));
        // Done before the next group, so that a range is cut while its path is still at hand.
        TRY(split_long_range(path));
        entries = entries.subspan(counted);
    }
    return ok;
}

// Unlike add_all this never reads the entries from the storage, as nothing is split.
ErrorCode CountedRanges::remove_all(std::span<const std::string> entries) {
    std::vector<Step> path;
    path.reserve(tallest_tree);
    while (!entries.empty()) {
        path.clear();
        entries = entries.subspan(TRY_VALUE(change_counts(entries, -1, path)));
    }
    return ok;
}

ErrorCode CountedRanges::clear() {
    return storage_.erase_facts(fact_name(Fact::RangeNode, {store_.number(), static_cast<std::uint32_t>(key_number_)}));
}

ErrorCode CountedRanges::split_range(const Step& step) {
    auto [node, slot] = step;
    const int count = node[slot].count;
    NameRange range = NameRange::with_prefix(key_prefix(store_, key_number_));
    range.from = node.first_entry(slot);
    std::string middle;
    // With 97 entries, 48 are skipped and the 49th becomes the start of the second range, leaving
    // counts of 48 and 49. If the storage has too few, `middle` stays empty and the size test
    // reports damage.
    TRY(storage_.list_keys(range, {.limit = 1, .skip = count / 2},
                           [&](std::string_view entry, Ref) { middle = entry; }));
    if (middle.size() != entry_size_)
        return storage_.damaged("i conteggi di una chiave non corrispondono alle sue voci");
    node[slot].count = count / 2;
    node.insert(slot + 1, {.count = count - count / 2}, middle);
    return ok;
}

// Works upwards and stops at the first node that fits, since a node gains a slot only when its
// child was split. A node of 49 slots keeps 24 and gives 25 to a new neighbour.
ErrorCode CountedRanges::split_nodes(std::vector<Step>& path) {
    const Node root = path.front().node;
    for (; !path.empty() && path.back().node.size() > widest_node; path.pop_back()) {
        const Node full = path.back().node;
        if (path.size() > 1) {
            const auto [parent, slot] = path[path.size() - 2];
            TRY(move_to_new_node(root, full, full.size() / 2, parent, slot + 1));
            // The parent's slot still counts both halves, so what moved is taken off: 300 with 160
            // moved leaves 140.
            parent[slot].count -= parent[slot + 1].count;
            continue;
        }
        // The root keeps its number, and gets its own two halves as children.
        ByteVector halves;
        path.back().node.move_slots(0, halves);
        // Raised only after the slots have moved out, so that both halves keep the old height.
        root.head().height += 1;
        const Node old_root(halves, entry_size_);
        // The later half goes first: this cuts it off `old_root`, and the next call moves the
        // remainder in front of it.
        TRY(move_to_new_node(root, old_root, old_root.size() / 2, root, 0));
        TRY(move_to_new_node(root, old_root, 0, root, 0));
    }
    return ok;
}

ErrorCode CountedRanges::move_to_new_node(Node root, Node from, std::size_t first_slot, Node parent,
                                          std::size_t parent_slot) {
    // A node of a new number is written whole.
    const std::uint32_t number = ++root.head().last_node;
    ByteVector* bytes = nullptr;
    TRY(storage_.replace_fact(node_name(number), bytes));
    from.move_slots(first_slot, *bytes);
    const Node made(*bytes, entry_size_);
    parent.insert(parent_slot, {made.count_before(made.size()), number}, made.first_entry(0));
    return ok;
}

// Adds up the slots to the left at each level, then counts in the storage only within the last
// range: 300 before it in the root, 50 in the child and 5 in the range give 355. A key without a
// tree gives 0.
ErrorCode CountedRanges::count_before(std::string_view entry) {
    const Storage::Snapshot snapshot(storage_);
    ByteVector bytes;
    const Node node(bytes, entry_size_);
    int count = 0;
    for (std::uint32_t number = root_node;;) {
        const ErrorCode result = read_node(number, bytes);
        if (result.failed())
            return result == ER_END_OF_SCAN ? 0 : result;
        const std::size_t slot = node.slot_of(entry);
        count += node.count_before(slot);
        if (node.is_lowest())
            return count + TRY_VALUE(storage_.count_keys({std::string(node.first_entry(slot)), std::string(entry)}));
        number = node[slot].child;
    }
}

// `rank` counts from 0 and must not be negative. Returns what is left of it inside the range that
// begins at `start`: with ranges of 48 and 56, rank 60 gives the second range and 12. `start` is a
// boundary and need not be an entry that still exists.
ErrorCode CountedRanges::find(int rank, std::string& start) {
    ByteVector bytes;
    const Node node(bytes, entry_size_);
    for (std::uint32_t number = root_node;;) {
        TRY(read_node(number, bytes));
        std::size_t slot = 0;
        for (; slot < node.size() && rank >= node[slot].count; ++slot)
            rank -= node[slot].count;
        if (slot == node.size())
            return ER_END_OF_SCAN;
        if (node.is_lowest()) {
            start = node.first_entry(slot);
            return rank;
        }
        number = node[slot].child;
    }
}

// Returns 1 if all the counts are right and 0 if not; an error means the tree could not be read.
// The last comparison also finds entries that lie outside every range.
ErrorCode CountedRanges::verify() {
    const NameRange all = NameRange::with_prefix(key_prefix(store_, key_number_));
    ByteVector root;
    TRY(storage_.read_fact(node_name(root_node), root));
    bool sound = true;
    const int total = root.empty() ? 0 : TRY_VALUE(verify_node(root_node, all.to, sound));
    return sound && total == TRY_VALUE(storage_.count_keys(all)) ? 1 : 0;
}

/// Returns the node's total. `end` is where its last range ends.
ErrorCode CountedRanges::verify_node(std::uint32_t number, const std::string& end, bool& sound) {
    ByteVector bytes;
    TRY(storage_.read_fact(node_name(number), bytes));
    TRY(check_node(bytes));
    const Node node(bytes, entry_size_);
    for (std::size_t slot = 0; slot < node.size(); ++slot) {
        // The last slot has no neighbour to end it, so it takes the limit handed down by the
        // parent.
        const NameRange range{std::string(node.first_entry(slot)),
                              slot + 1 < node.size() ? std::string(node.first_entry(slot + 1)) : end};
        const int found =
            TRY_VALUE(node.is_lowest() ? storage_.count_keys(range) : verify_node(node[slot].child, range.to, sound));
        sound = sound && found == node[slot].count;
    }
    return node.count_before(node.size());
}

} // namespace db
