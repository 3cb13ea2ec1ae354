#include "framework/storage/btree.h"
#include "framework/storage/index_set.h"
#include "framework/storage/node.h"

#include <utility>

namespace {

using namespace fi;
using node::Entry;
using node::Node;

constexpr ErrorCode already_there = 1;

/// The entry of a node that has just gone in, when one has.
using Added = std::optional<std::size_t>;

struct Split {
    Entry separator; ///< its right child is the new page
    std::uint32_t right_total = 0;
};

/// What a change below tells the node above it.
struct Outcome {
    std::uint32_t total = 0;
    std::optional<Split> split;
    bool underfull = false;
};

class TreeChange {
public:
    explicit TreeChange(FITree& tree) : tree_(tree), counted_(tree.counted()), duplicates_(tree.duplicates()) {}

    ErrorCode insert(const Entry& entry) {
        Outcome outcome;
        const ErrorCode result = insert_at(0, tree_.desc.root, entry, outcome);
        if (result.failed() || result == already_there)
            return result;
        return ok;
    }

    ErrorCode remove(const Entry& entry, bool& found) {
        Outcome outcome;
        found = false;
        removing_ = true;
        TRY(remove_at(0, tree_.desc.root, entry, found, outcome));
        return found ? shrink_root() : ok;
    }

private:
    /// The first entry that is not less than the sought one, and whether it is equal.
    std::size_t position(const Node& node, const Entry& sought, bool& equal) const {
        equal = false;
        for (std::size_t i = 0; i < node.entries.size(); ++i) {
            const int order = node::compare(tree_, sought.body(), sought.record(), node.entries[i].view(), duplicates_);
            if (order <= 0) {
                equal = order == 0;
                return i;
            }
        }
        return node.entries.size();
    }

    ErrorCode insert_at(int level, std::uint32_t page, const Entry& entry, Outcome& outcome) {
        Node node;
        TRY(node::load(tree_, page, level, node));
        bool equal = false;
        const std::size_t i = position(node, entry, equal);
        if (equal)
            return duplicates_ ? already_there : FI_DUPLICATE_KEY;
        Added added;
        if (node.leaf()) {
            node.entries.insert(node.entries.begin() + static_cast<std::ptrdiff_t>(i), entry);
            added = i;
        } else {
            Outcome below;
            const ErrorCode result = insert_at(level + 1, node::child_page(node, i), entry, below);
            if (result.failed() || result == already_there)
                return result;
            added = take_outcome(node, i, below);
        }
        return finish(level, node, outcome, added);
    }

    ErrorCode remove_at(int level, std::uint32_t page, const Entry& entry, bool& found, Outcome& outcome) {
        Node node;
        TRY(node::load(tree_, page, level, node));
        bool equal = false;
        const std::size_t i = position(node, entry, equal);
        Added added;
        if (equal) {
            found = true;
            if (node.leaf()) {
                node.entries.erase(node.entries.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                // The successor, the first key of the right subtree, takes the entry's place: a longer key may not
                // fit, and then the node splits as for an insertion there.
                Entry successor;
                Outcome below;
                TRY(remove_first(level + 1, node.entries[i].right(), successor, below));
                successor.set_right(node.entries[i].right());
                node.entries[i] = successor;
                added = i;
                if (const Added separator = take_outcome(node, i + 1, below))
                    added = separator;
            }
        } else {
            if (node.leaf())
                return ok;
            Outcome below;
            TRY(remove_at(level + 1, node::child_page(node, i), entry, found, below));
            if (!found)
                return ok;
            added = take_outcome(node, i, below);
        }
        return finish(level, node, outcome, added);
    }

    ErrorCode remove_first(int level, std::uint32_t page, Entry& first, Outcome& outcome) {
        Node node;
        TRY(node::load(tree_, page, level, node));
        Added added;
        if (node.leaf()) {
            if (node.entries.empty())
                return ER_BAD_OBJECT;
            first = node.entries.front();
            node.entries.erase(node.entries.begin());
        } else {
            Outcome below;
            TRY(remove_first(level + 1, node.leftmost, first, below));
            added = take_outcome(node, 0, below);
        }
        return finish(level, node, outcome, added);
    }

    /// The separator that a split below sends up goes in before `child`'s right neighbour; answers where it went.
    Added take_outcome(Node& node, std::size_t child, const Outcome& below) {
        node::set_child_total(tree_, node, child, below.total);
        if (below.split) {
            Entry separator = below.split->separator;
            separator.set_count(node::entry_count(tree_, below.split->right_total));
            node.entries.insert(node.entries.begin() + static_cast<std::ptrdiff_t>(child), separator);
            return child;
        }
        if (below.underfull && removing_)
            pending_rebalance_ = child;
        return std::nullopt;
    }

    /// Writes the node, splitting it when it does not fit, and rebalances a child left underfull. `added` is the
    /// entry that has just gone in, by which a split is chosen.
    ErrorCode finish(int level, Node& node, Outcome& outcome, Added added) {
        if (pending_rebalance_) {
            const std::size_t child = *std::exchange(pending_rebalance_, std::nullopt);
            TRY(rebalance(level, node, child, added));
        }
        if (node.used() > node::area)
            return level == 0 ? grow_root(node, outcome, added) : split(node, outcome, added);
        TRY(node::store(tree_, node));
        outcome.total = node.total();
        outcome.underfull = level > 0 && node.used() <= node::underfull;
        return ok;
    }

    /// The entry at which a node that is too full is cut: those before it stay, it goes up, those after it move.
    /// The split entry is chosen in the node as it was before `added` went in: the last entry that starts before
    /// half its bytes plus 4. The added entry goes up itself when it would stand where the split entry starts, and
    /// otherwise stays on its side of it. The choice fixes which entries share a page, so it must not change.
    static std::size_t cut_at(const Node& node, Added added) {
        if (!added || *added >= node.entries.size())
            return node.entries.size() / 2; // not reached: only an added entry makes a node too full
        const std::size_t x = *added;
        const std::size_t limit = (node.used() - node.entries[x].size) / 2 + 4;
        std::size_t m = 0; // the split entry, counted among the entries other than the added one
        std::size_t start = 0;
        for (std::size_t i = 0, before = 0; i < node.entries.size(); ++i) {
            if (i == x)
                continue;
            if (start < limit)
                m = before;
            start += node.entries[i].size;
            ++before;
        }
        return x < m ? m + 1 : m;
    }

    ErrorCode new_node(Node& node) {
        CacheBuffer* buffer = nullptr;
        TRY(FINewPage(*tree_.store, buffer, node.page));
        set_page_head(buffer->page(), PageKind::TreeNode, node.page);
        return FIMarkPage(buffer);
    }

    /// Cuts `node` at its split entry, which goes up with the new right half as its child.
    ErrorCode cut(Node& node, Added added, Entry& separator, Node& right) {
        const std::size_t m = cut_at(node, added);
        separator = node.entries[m];
        TRY(new_node(right));
        right.leftmost = separator.right();
        right.left_count = counted_ ? separator.count() - 1 : 0;
        right.entries.assign(node.entries.begin() + static_cast<std::ptrdiff_t>(m) + 1, node.entries.end());
        node.entries.resize(m);
        separator.set_right(right.page);
        return ok;
    }

    ErrorCode split(Node& node, Outcome& outcome, Added added) {
        Split made;
        Node right;
        TRY(cut(node, added, made.separator, right));
        TRY(node::store(tree_, node));
        TRY(node::store(tree_, right));
        made.right_total = right.total();
        outcome.total = node.total();
        outcome.split = made;
        return ok;
    }

    /// The root keeps its page: its halves move to two new pages below it.
    ErrorCode grow_root(Node& root, Outcome& outcome, Added added) {
        if (tree_.desc.height >= max_tree_depth)
            return ER_FULL;
        Entry separator;
        Node right;
        TRY(cut(root, added, separator, right));
        Node left = root;
        left.root = false;
        TRY(new_node(left));
        root.leftmost = left.page;
        root.left_count = counted_ ? left.total() : 0;
        separator.set_count(node::entry_count(tree_, right.total()));
        root.entries.assign(1, separator);
        TRY(node::store(tree_, left));
        TRY(node::store(tree_, right));
        TRY(node::store(tree_, root));
        ++tree_.desc.height;
        tree_.desc_changed = true;
        outcome.total = root.total();
        return ok;
    }

    /// A child with too few bytes is merged with a sibling, or takes one entry from it; `added` follows the entry that
    /// went into `node` last, which a borrowed entry replaces.
    ErrorCode rebalance(int level, Node& node, std::size_t child, Added& added) {
        if (node.entries.empty())
            return ok;
        const bool with_right = child < node.entries.size();
        const std::size_t s = with_right ? child : child - 1;
        Node left;
        Node right;
        TRY(node::load(tree_, node::child_page(node, s), level + 1, left));
        TRY(node::load(tree_, node::child_page(node, s + 1), level + 1, right));
        Entry separator = node.entries[s];
        separator.set_right(right.leftmost);
        separator.set_count(node::entry_count(tree_, right.left_count));
        const std::size_t low = (with_right ? left : right).used();
        const std::size_t sibling = (with_right ? right : left).used();
        if (left.used() + separator.size + right.used() < node::area) {
            left.entries.push_back(separator);
            left.entries.insert(left.entries.end(), right.entries.begin(), right.entries.end());
            node.entries.erase(node.entries.begin() + static_cast<std::ptrdiff_t>(s));
            if (added && *added == s)
                added = std::nullopt;
            else if (added && *added > s)
                --*added;
            node::set_child_total(tree_, node, s, left.total());
            TRY(node::store(tree_, left));
            return FIReleasePage(*tree_.store, right.page);
        }
        if (low + separator.size >= node::area || low + separator.size >= sibling)
            return ok;
        Entry moved;
        if (with_right) {
            left.entries.push_back(separator);
            moved = right.entries.front();
            right.entries.erase(right.entries.begin());
        } else {
            right.entries.insert(right.entries.begin(), separator);
            moved = left.entries.back();
            left.entries.pop_back();
        }
        right.leftmost = moved.right();
        right.left_count = counted_ ? moved.count() - 1 : 0;
        moved.set_right(right.page);
        node.entries[s] = moved;
        added = s;
        node::set_child_total(tree_, node, s, left.total());
        node::set_child_total(tree_, node, s + 1, right.total());
        TRY(node::store(tree_, left));
        return node::store(tree_, right);
    }

    /// A root left with no entry takes its only child's place, and the tree is one level lower.
    ErrorCode shrink_root() {
        Node root;
        TRY(node::load(tree_, tree_.desc.root, 0, root));
        if (!root.entries.empty() || root.leaf())
            return ok;
        Node child;
        TRY(node::load(tree_, root.leftmost, 1, child));
        const std::uint32_t freed = child.page;
        child.page = root.page;
        child.root = true;
        TRY(node::store(tree_, child));
        --tree_.desc.height;
        tree_.desc_changed = true;
        return FIReleasePage(*tree_.store, freed);
    }

    FITree& tree_;
    bool counted_;
    bool duplicates_;
    bool removing_ = false;
    std::optional<std::size_t> pending_rebalance_;
};

ErrorCode to_entry(const FITree& tree, const FIKeyEntry& key, Entry& entry) {
    if (tree.shape.is_counted() && key.body[0] > tree.shape.max_key_length())
        return ER_RANGE;
    const std::size_t size = FITreeEntrySize(tree, key);
    if (size > node::longest_entry)
        return ER_RANGE;
    entry.size = static_cast<std::uint8_t>(size);
    put32(entry.bytes.data(), no_page);
    put32(entry.bytes.data() + node::entry_record_at, static_cast<std::uint32_t>(key.record_id.get()));
    put32(entry.bytes.data() + node::entry_count_at, 1);
    std::copy_n(key.body.begin(), size - FIKeyEntry::head_size, entry.bytes.begin() + FIKeyEntry::head_size);
    return ok;
}

/// The descriptor into the set, and the changed pages to the file when the tree writes through.
ErrorCode after_change(FITree& tree, ErrorCode result) {
    const ErrorCode synced = FISyncTree(tree);
    if (result.failed())
        return result;
    TRY(synced);
    if (tree.write_through)
        TRY(FIWriteBackStamped(tree.store, -1, -1));
    return result;
}

ErrorCode check_tree(const FITree& tree) {
    if (!FIIsInitialised())
        return ER_NOT_INITIALISED;
    return tree.desc.root == 0 || !tree.store ? FI_NO_TREE : ok;
}

} // namespace

ErrorCode FITreeInsert(FITree& tree, const FIKeyEntry& entry) {
    TRY(check_tree(tree));
    CoreLock lock = FICoreLock();
    Entry stored;
    TRY(to_entry(tree, entry, stored));
    if (tree.write_through)
        FINextStamp();
    const ErrorCode result = TreeChange(tree).insert(stored);
    if (result == already_there)
        return ok;
    if (result.succeeded()) {
        ++tree.desc.entries;
        tree.desc_changed = true;
        FIKeyEntry here = entry;
        static_cast<void>(FITreeFindExact(tree, here));
    }
    return after_change(tree, result);
}

ErrorCode FITreeDelete(FITree& tree, const FIKeyEntry& entry) {
    TRY(check_tree(tree));
    CoreLock lock = FICoreLock();
    Entry sought;
    TRY(to_entry(tree, entry, sought));
    if (tree.write_through)
        FINextStamp();
    bool found = false;
    const ErrorCode result = TreeChange(tree).remove(sought, found);
    if (result.succeeded() && !found)
        return FI_KEY_NOT_FOUND;
    if (result.succeeded()) {
        --tree.desc.entries;
        tree.desc_changed = true;
        FIKeyEntry here = entry;
        static_cast<void>(FITreeFindExact(tree, here));
    }
    return after_change(tree, result);
}
