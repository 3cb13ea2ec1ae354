/*
 * Moves a cursor through a B-tree of keys and reads the entry it stands on. The cursor is kept in
 * the tree itself: a page and byte position for each level, the current depth, an ordinal and a
 * step count. Searches and moves to either end rebuild that path from the root, while step_next
 * and step_prev go on from the path they find. Entries sit in inner nodes as well as in leaves:
 * leftmost leads to the keys before a node's first entry, and an entry's right link to those
 * between it and the next.
 */
#include "framework/storage/btree.h"
#include "framework/storage/node.h"

#include <cstring>

namespace {

using namespace fi;

/// A node on the cursor's path, looked at in its cache buffer. Valid until the next fetch.
struct View {
    const std::uint8_t* page = nullptr;
    // Bytes taken by entries after the node head. A position is an offset into them, so an entry's
    // position is below used.
    std::int32_t used = 0;

    std::uint32_t leftmost() const { return page_link(page); }
    const std::uint8_t* entry(std::int32_t position) const { return page + node::head + position; }
    std::uint32_t right(std::int32_t position) const { return get32(entry(position)); }
    // Covers the entry itself and what lies under its right link; compute_ordinal and
    // FITreeFindOrdinal build on that.
    std::uint32_t count(std::int32_t position) const { return get32(entry(position) + node::entry_count_at); }
};

// Fetches the page that the path names at this level, so the path has to be set first. Callers
// view a level again after moving, because the buffer may have been given to another page.
ErrorCode view(FITree& tree, int level, View& out) {
    CacheBuffer* buffer = nullptr;
    TRY(node::fetch(tree, tree.path[static_cast<std::size_t>(level)].page, level, buffer));
    out.page = buffer->page();
    out.used = node::bytes_used(buffer->page());
    return ok;
}

ErrorCode descend_to(FITree& tree, int level, std::uint32_t page, View& out) {
    // Ends a descent whose links run in a circle, since the loops that call this have no limit of
    // their own. It also keeps level inside the path array.
    if (level >= max_tree_depth || level >= tree.desc.height)
        return ER_BAD_OBJECT;
    // Position -1 stands before the node's first entry, with the leftmost child as the way down.
    tree.path[static_cast<std::size_t>(level)] = {page, -1};
    return view(tree, level, out);
}

std::int32_t size_at(const FITree& tree, const View& node, std::int32_t position) {
    return node::entry_size(tree, {node.entry(position), static_cast<std::size_t>(node.used - position)}).value();
}

/// The entry before `position` (the last one for bytes used), -1 when none.
std::int32_t before(const FITree& tree, const View& node, std::int32_t position) {
    if (position <= 0)
        return -1;
    if (tree.fixed_entry_size)
        return position - static_cast<std::int32_t>(tree.fixed_entry_size);
    // Entries of varying length can only be walked forwards. With entries at 0, 10 and 24 and 36
    // bytes used, position 24 gives 10 and position 36 gives 24.
    std::int32_t last = -1;
    for (std::int32_t at = 0; at < position; at += size_at(tree, node, at))
        last = at;
    return last;
}

// From -1 this gives the first entry, and the end stays the end. A result equal to used therefore
// means that no entry follows, also in an empty node, where both are 0.
std::int32_t after(const FITree& tree, const View& node, std::int32_t position) {
    if (position < 0)
        return 0;
    if (position >= node.used)
        return node.used;
    return position + size_at(tree, node, position);
}

/// The 0-based position of the path's current entry, in a counted tree.
ErrorCode compute_ordinal(FITree& tree) {
    if (!tree.counted()) {
        tree.ordinal = 0;
        return ok;
    }
    // Example: the root has 3 keys on its left and the path goes through its first entry, so 3 + 1
    // keys come before the child. Standing on the second entry of that leaf adds 1 for the first,
    // which gives ordinal 5.
    std::int64_t keys = 0;
    for (int level = 0; level <= tree.depth; ++level) {
        View node;
        TRY(view(tree, level, node));
        const std::int32_t position = tree.path[static_cast<std::size_t>(level)].position;
        if (position < 0) {
            // Before the first entry of the last node the cursor counts as being on the key ahead
            // of it, so that the next step_next arrives at the right ordinal.
            if (level == tree.depth)
                --keys;
            continue;
        }
        keys += node::left_count(node.page);
        for (std::int32_t at = 0; at < position && at < node.used; at += size_at(tree, node, at))
            keys += node.count(at);
        // The entry passed on the way down comes before everything in its right child.
        if (level < tree.depth)
            ++keys;
    }
    tree.ordinal = static_cast<std::int32_t>(keys);
    return ok;
}

// The cursor has to stand on an entry, as the position goes straight into the node.
ErrorCode copy_current(FITree& tree, FIKeyEntry& entry) {
    View node;
    TRY(view(tree, tree.depth, node));
    const std::int32_t position = tree.path[static_cast<std::size_t>(tree.depth)].position;
    const std::int32_t size = size_at(tree, node, position);
    // A short key fills only the front of body, so nothing of the caller's earlier entry may stay
    // behind it.
    entry = {};
    const std::uint8_t* bytes = node.entry(position);
    entry.link = get32(bytes);
    entry.record_id = static_cast<std::int32_t>(get32(bytes + node::entry_record_at));
    // Counted from 1, like the position FITreeFindOrdinal takes; 0 stands for a tree without
    // counts.
    entry.aux = tree.counted() ? tree.ordinal + 1 : 0;
    std::copy_n(bytes + FIKeyEntry::head_size, size - FIKeyEntry::head_size, entry.body.begin());
    return ok;
}

// StopAtEqual ends the descent at an equal entry on whatever level it is met, WithRecord lets the
// record id take part in the comparison, and BeforeEqual stays in front of equal entries.
enum Mode { StopAtEqual = 0x1, WithRecord = 0x2, BeforeEqual = 0x4 };

/// Down from the root; each level's position is the last entry not greater than the key, or the equal one.
ErrorCode descend(FITree& tree, ByteView key, std::uint32_t record, int mode, bool& found) {
    found = false;
    tree.steps = 0;
    std::uint32_t page = tree.desc.root;
    for (int level = 0;; ++level) {
        View node;
        TRY(descend_to(tree, level, page, node));
        std::int32_t position = -1;
        bool equal = false;
        for (std::int32_t at = 0; at < node.used; at = after(tree, node, at)) {
            int order =
                node::compare(tree, key, record, {node.entry(at), static_cast<std::size_t>(size_at(tree, node, at))},
                              (mode & WithRecord) != 0);
            // Taking an equal entry for a greater one leaves the cursor just before a run of
            // duplicates. found stays false in this mode.
            if (order == 0 && (mode & BeforeEqual))
                order = -1;
            if (order < 0)
                break;
            position = at;
            if (order == 0) {
                equal = true;
                break;
            }
        }
        tree.path[static_cast<std::size_t>(level)].position = position;
        tree.depth = level;
        found |= equal;
        if (equal && (mode & StopAtEqual))
            return ok;
        page = position < 0 ? node.leftmost() : node.right(position);
        // The path now ends in a leaf, on the last entry below the key or at -1, so one step_next
        // reaches the first greater entry.
        if (page == no_page)
            return ok;
    }
}

/// A damaged tree whose nodes share a child would give its entries again and again: more steps one way than the tree
/// has entries cannot be.
ErrorCode count_step(FITree& tree, bool forward) {
    if (tree.forward != forward) {
        tree.forward = forward;
        tree.steps = 0;
    }
    // With 3 entries, four steps one way are allowed: three that land on an entry and one that
    // meets the end, where the count starts again.
    return ++tree.steps > tree.desc.entries + 1 ? ER_BAD_OBJECT : ok;
}

ErrorCode step_next(FITree& tree) {
    TRY(count_step(tree, true));
    int level = tree.depth;
    View node;
    TRY(view(tree, level, node));
    std::int32_t position = tree.path[static_cast<std::size_t>(level)].position;
    // The successor of an entry is the first key under its right link, if there is one.
    std::uint32_t child = position < 0 ? node.leftmost() : position >= node.used ? no_page : node.right(position);
    while (child != no_page) {
        TRY(descend_to(tree, ++level, child, node));
        child = node.leftmost();
    }
    // Climbs until a level has a following entry. An upper position names the entry whose right
    // child is finished, or is -1 after the leftmost child, so after gives the successor in both
    // cases.
    for (;;) {
        TRY(view(tree, level, node));
        auto& at = tree.path[static_cast<std::size_t>(level)];
        const std::int32_t next = after(tree, node, at.position);
        if (next < node.used) {
            at.position = next;
            tree.depth = level;
            ++tree.ordinal;
            return ok;
        }
        // The cursor comes to rest behind the root's last entry, from where step_prev can go back
        // to the last key.
        if (level == 0) {
            at.position = node.used;
            tree.depth = 0;
            tree.ordinal = static_cast<std::int32_t>(tree.desc.entries);
            tree.steps = 0;
            return FI_END_OF_TREE;
        }
        --level;
    }
}

/// Down the last children to a leaf, standing after its last entry.
ErrorCode descend_to_end(FITree& tree, int level, std::uint32_t page) {
    for (;;) {
        View node;
        TRY(descend_to(tree, level, page, node));
        const std::int32_t last = before(tree, node, node.used);
        if (node.leftmost() == no_page) {
            tree.path[static_cast<std::size_t>(level)].position = node.used;
            tree.depth = level;
            return ok;
        }
        // Names the entry whose right link is taken, so that step_prev can climb back to it when
        // the child is used up.
        tree.path[static_cast<std::size_t>(level)].position = last;
        page = last < 0 ? node.leftmost() : node.right(last);
        ++level;
    }
}

ErrorCode step_prev(FITree& tree) {
    TRY(count_step(tree, false));
    int level = tree.depth;
    View node;
    TRY(view(tree, level, node));
    auto& here = tree.path[static_cast<std::size_t>(level)];
    // The keys just below an entry are in the child to its left: the right child of the entry
    // before it, or leftmost for the first. The position moves back because the path has to name
    // the link taken.
    if (here.position >= 0) {
        const std::int32_t previous = before(tree, node, std::min(here.position, node.used));
        const std::uint32_t child = previous < 0 ? node.leftmost() : node.right(previous);
        if (child != no_page) {
            here.position = previous;
            TRY(descend_to_end(tree, level + 1, child));
            level = tree.depth;
        }
    }
    TRY(view(tree, level, node));
    auto& bottom = tree.path[static_cast<std::size_t>(level)];
    const std::int32_t previous = bottom.position < 0 ? -1 : before(tree, node, std::min(bottom.position, node.used));
    if (previous >= 0 && node.leftmost() == no_page) {
        bottom.position = previous;
        tree.depth = level;
        --tree.ordinal;
        return ok;
    }
    bottom.position = -1;
    // This node has nothing earlier. A level with a position of 0 or more was left through that
    // entry's right link, so the entry is the predecessor; a level at -1 was left through leftmost
    // and has none.
    while (--level >= 0) {
        if (tree.path[static_cast<std::size_t>(level)].position >= 0) {
            tree.depth = level;
            --tree.ordinal;
            return ok;
        }
    }
    tree.depth = 0;
    tree.path[0].position = -1;
    tree.ordinal = -1;
    tree.steps = 0;
    return FI_END_OF_TREE;
}

ErrorCode check_root(const FITree& tree) {
    if (!FIIsInitialised())
        return ER_NOT_INITIALISED;
    return tree.desc.root == 0 || !tree.store ? FI_NO_TREE : ok;
}

ByteView key_of(const FIKeyEntry& entry) { return entry.body; }

ErrorCode find(FITree& tree, FIKeyEntry& entry, bool exact) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    const FIKeyEntry sought = entry;
    const auto record = static_cast<std::uint32_t>(sought.record_id);
    bool found = false;
    // Without duplicates the key alone decides. An exact search among duplicates also compares the
    // record id.
    if (!tree.duplicates() || exact) {
        TRY(descend(tree, key_of(sought), record, StopAtEqual | (tree.duplicates() ? WithRecord : 0), found));
        TRY(compute_ordinal(tree));
        if (!found)
            return FI_KEY_NOT_FOUND;
        return copy_current(tree, entry);
    }
    // Among duplicates the first one is wanted, whatever its record, so the cursor stops before
    // the run, steps once and compares keys only.
    TRY(descend(tree, key_of(sought), record, StopAtEqual | BeforeEqual, found));
    TRY(compute_ordinal(tree));
    const ErrorCode next = step_next(tree);
    if (next.succeeded()) {
        FIKeyEntry candidate;
        TRY(copy_current(tree, candidate));
        if (compare_keys(tree.shape, key_of(sought), candidate.body) == 0) {
            entry = candidate;
            return ok;
        }
    } else if (next != FI_END_OF_TREE) {
        return next;
    }
    // Takes the step back, so that the cursor is below the key again and FITreeFindGE can step
    // onto the first greater entry.
    static_cast<void>(step_prev(tree));
    return FI_KEY_NOT_FOUND;
}

} // namespace

std::size_t FITreeEntrySize(const FITree& tree, const FIKeyEntry& entry) {
    if (tree.fixed_entry_size)
        return tree.fixed_entry_size;
    // A counted key keeps its length in its first byte, so a text of 5 bytes takes 6 here.
    const std::size_t key = tree.shape.is_counted() ? 1u + entry.body[0] : tree.shape.key_length;
    return FIKeyEntry::head_size + key + tree.shape.data_size();
}

ErrorCode FITreeFind(FITree& tree, FIKeyEntry& entry) { return find(tree, entry, false); }

ErrorCode FITreeFindExact(FITree& tree, FIKeyEntry& entry) { return find(tree, entry, true); }

ErrorCode FITreeFindGE(FITree& tree, FIKeyEntry& entry) {
    const ErrorCode found = FITreeFind(tree, entry);
    if (found != FI_KEY_NOT_FOUND)
        return found;
    return FITreeNext(tree, entry);
}

ErrorCode FITreeFindOrdinal(FITree& tree, std::int32_t position, FIKeyEntry& entry) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    if ((tree.desc.flags & FITreeDesc::Counted) == 0 || !tree.counted())
        return ER_PARAM;
    if (position < 1 || static_cast<std::uint32_t>(position) > tree.desc.entries)
        return FI_KEY_NOT_FOUND;
    // base is the number of keys before the part of the tree in hand and stays below position. For
    // position 6, a left count of 3 makes base 3; the first entry counts 4 and 3 + 4 reaches 6, so
    // its right child is entered with base 4. In that leaf the second entry has base + 1 = 6.
    std::int64_t base = 0;
    tree.steps = 0;
    std::uint32_t page = tree.desc.root;
    for (int level = 0;; ++level) {
        View node;
        TRY(descend_to(tree, level, page, node));
        auto& at = tree.path[static_cast<std::size_t>(level)];
        const std::uint32_t left = node::left_count(node.page);
        if (base + left >= position) {
            page = node.leftmost();
        } else {
            base += left;
            page = no_page;
            for (std::int32_t entry_at = 0; entry_at < node.used; entry_at = after(tree, node, entry_at)) {
                if (base + 1 == position) {
                    at.position = entry_at;
                    tree.depth = level;
                    tree.ordinal = position - 1;
                    return copy_current(tree, entry);
                }
                const std::uint32_t count = node.count(entry_at);
                if (base + count >= position) {
                    at.position = entry_at;
                    base += 1;
                    page = node.right(entry_at);
                    break;
                }
                base += count;
            }
        }
        // Counts and links disagree: the position is within the number of entries, yet no link
        // leads on to it.
        if (page == no_page)
            return ER_BAD_OBJECT;
    }
}

ErrorCode FITreeRewind(FITree& tree) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    tree.steps = 0;
    std::uint32_t page = tree.desc.root;
    for (int level = 0;; ++level) {
        View node;
        TRY(descend_to(tree, level, page, node));
        tree.depth = level;
        page = node.leftmost();
        if (page == no_page)
            break;
    }
    // The first step_next raises this to 0.
    tree.ordinal = -1;
    return ok;
}

ErrorCode FITreeToEnd(FITree& tree) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    TRY(descend_to_end(tree, 0, tree.desc.root));
    tree.steps = 0;
    tree.ordinal = static_cast<std::int32_t>(tree.desc.entries);
    return ok;
}

ErrorCode FITreeNext(FITree& tree, FIKeyEntry& entry) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    TRY(step_next(tree));
    return copy_current(tree, entry);
}

ErrorCode FITreePrev(FITree& tree, FIKeyEntry& entry) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    TRY(step_prev(tree));
    return copy_current(tree, entry);
}

ErrorCode FITreeNextAfter(FITree& tree, FIKeyEntry& entry) {
    TRY(FITreeFindExact(tree, entry));
    return FITreeNext(tree, entry);
}

// If the end is met on the way, its code is returned and entry stays as it was. With a count of 0
// the cursor does not move and has to be on an entry already.
ErrorCode FITreeSkip(FITree& tree, FIKeyEntry& entry, int count) {
    TRY(check_root(tree));
    CoreLock lock = FICoreLock();
    for (int i = 0; i < count; ++i)
        TRY(step_next(tree));
    return copy_current(tree, entry);
}

ErrorCode FITreeReadMany(FITree& tree, const FIKeyEntry* start, std::span<FIKeyEntry> entries) {
    TRY(check_root(tree));
    // FITreeFindExact and FITreeRewind take this lock again, so its holder must be able to enter
    // it twice.
    CoreLock lock = FICoreLock();
    if (start) {
        // The search writes its find into its argument, hence the copy. A missing start is no
        // error: reading goes on at the first greater entry, just as it goes on after a start that
        // is found.
        FIKeyEntry sought = *start;
        const ErrorCode found = FITreeFindExact(tree, sought);
        if (found.failed() && found != FI_KEY_NOT_FOUND)
            return found;
    } else {
        TRY(FITreeRewind(tree));
    }
    std::int32_t read = 0;
    for (FIKeyEntry& entry : entries) {
        const ErrorCode next = step_next(tree);
        // The end is a normal finish, and the result is the number read, possibly 0. Another
        // failure returns its code, with the earlier entries already filled in.
        if (next == FI_END_OF_TREE)
            break;
        TRY(next);
        TRY(copy_current(tree, entry));
        ++read;
    }
    return read;
}

ErrorCode FITreeCount(FITree& tree) {
    TRY(check_root(tree));
    return static_cast<std::int32_t>(tree.desc.entries);
}

ErrorCode FIKeyBuild(const FITree& tree, FIKeyEntry& entry, std::optional<ByteView> key, std::int32_t record_id) {
    return FIKeyBuild(tree.shape, entry, key, record_id);
}

ErrorCode FIKeyBuildWithData(const FITree& tree, FIKeyEntry& entry, std::optional<ByteView> key, std::int32_t record_id,
                             std::optional<ByteView> data) {
    return FIKeyBuildWithData(tree.shape, entry, key, record_id, data);
}

std::string_view FIKeyGetText(const FITree& tree, const FIKeyEntry& entry) { return FIKeyGetText(tree.shape, entry); }

ByteView FIKeyGetData(const FITree& tree, const FIKeyEntry& entry) { return FIKeyGetData(tree.shape, entry); }
