/*
 * Moves B-tree nodes between cached pages and Node values. A page enters through fetch, which has
 * check_image prove its layout before load copies it into a Node; the caller changes that copy and
 * store writes the whole page back. Since load and its callers rely on that check, a page should
 * be reached through fetch and not straight from the cache.
 */
#include "framework/storage/node.h"

#include <algorithm>
#include <cstring>

namespace fi::node {

namespace {

// A child lies at or beyond the third page and before the store's end. Excluding the parent stops
// a node from pointing to itself; longer cycles are cut off by the depth limit in check_image.
bool is_child(const FITree& tree, std::uint32_t child, std::uint32_t parent) {
    return is_page_offset(child) && child >= 2 * page_size && child < tree.store->header.end_offset && child != parent;
}

} // namespace

std::size_t Node::used() const {
    std::size_t used = 0;
    for (const Entry& entry : entries)
        used += entry.size;
    return used;
}

// With a left count of 3 and entries counting 5 and 2, the result is 10, since each entry's count
// already includes its own key.
std::uint32_t Node::total() const {
    std::uint32_t total = left_count;
    for (const Entry& entry : entries)
        total += entry.count();
    return total;
}

ErrorCode entry_size(const FITree& tree, ByteView bytes) {
    // Guarantees that the length byte of a counted key can be read below.
    if (bytes.size() < FIKeyEntry::head_size + 1)
        return FI_BAD_ENTRY_LENGTH;
    // Zero means that entries vary in size or that the size was not worked out beforehand. A
    // counted key of length 5 with 4 bytes of data takes head_size + 1 + 5 + 4.
    std::size_t size = tree.fixed_entry_size;
    if (size == 0) {
        if (tree.shape.is_counted()) {
            const std::size_t length = bytes[FIKeyEntry::head_size];
            if (length > tree.shape.max_key_length())
                return FI_BAD_ENTRY_LENGTH;
            size = FIKeyEntry::head_size + 1 + length + tree.shape.data_size();
        } else {
            size = FIKeyEntry::head_size + tree.shape.key_length + tree.shape.data_size();
        }
    }
    // The second limit keeps an entry within Entry::bytes and its one-byte size, on which the copy
    // in load depends.
    if (size > bytes.size() || size > longest_entry)
        return FI_BAD_ENTRY_LENGTH;
    return static_cast<std::int32_t>(size);
}

ErrorCode check_image(const FITree& tree, const std::uint8_t* page, std::uint32_t offset, int level) {
    // Bounds every descent, even when damaged links form a cycle.
    if (level >= max_tree_depth || level >= tree.desc.height)
        return ER_BAD_OBJECT;
    const auto kind = level == 0 ? PageKind::TreeRoot : PageKind::TreeNode;
    if (page_kind(page) != static_cast<std::uint32_t>(kind))
        return FI_WRONG_PAGE_KIND;
    if (page_own_offset(page) != offset)
        return FI_OFFSET_MISMATCH;
    const std::size_t used = bytes_used(page);
    if (used > area)
        return FI_BAD_ENTRY_LENGTH;
    const bool leaf = level == tree.desc.height - 1;
    // Leaves sit only on the last level, so with height 3 the links at level 2 must all be no_page
    // and those above must all be children. Node::leaf can therefore look at the leftmost link
    // alone.
    const auto link_fits = [&](std::uint32_t child) { return leaf ? child == no_page : is_child(tree, child, offset); };
    if (!link_fits(page_link(page)))
        return FI_BAD_PAGE_OFFSET;
    // No entry may pass the remaining bytes, so a walk that succeeds ends exactly at `used`.
    for (std::size_t at = 0; at < used;) {
        const std::int32_t size = TRY_VALUE(entry_size(tree, {page + head + at, used - at}));
        if (!link_fits(get32(page + head + at)))
            return FI_BAD_PAGE_OFFSET;
        at += static_cast<std::size_t>(size);
    }
    return ok;
}

ErrorCode fetch(FITree& tree, std::uint32_t offset, int level, CacheBuffer*& buffer) {
    // The root comes from the descriptor, and the caller's offset is ignored at this level.
    if (level == 0)
        offset = tree.desc.root;
    if (!is_page_offset(offset))
        return FI_BAD_PAGE_OFFSET;
    TRY(FIGetPage(*tree.store, offset, buffer));
    // A check holds only for this root, level and height: a page at level 1 is a leaf when the
    // height is 2 but not when it is 3. A buffer checked under another context is checked again.
    const std::array<std::uint32_t, 3> context{tree.desc.root, static_cast<std::uint32_t>(level) + 1, tree.desc.height};
    if (buffer->checked == context)
        return ok;
    TRY(check_image(tree, buffer->page(), offset, level));
    buffer->checked = context;
    return ok;
}

ErrorCode load(FITree& tree, std::uint32_t offset, int level, Node& node) {
    CacheBuffer* buffer = nullptr;
    TRY(fetch(tree, offset, level, buffer));
    const std::uint8_t* page = buffer->page();
    node.page = page_own_offset(page);
    node.root = level == 0;
    node.leftmost = page_link(page);
    node.left_count = left_count(page);
    node.entries.clear();
    const std::size_t used = bytes_used(page);
    for (std::size_t at = 0; at < used;) {
        Entry& entry = node.entries.emplace_back();
        // The size is taken without testing for failure because fetch has accepted this same walk.
        entry.size = static_cast<std::uint8_t>(entry_size(tree, {page + head + at, used - at}).value());
        std::copy_n(page + head + at, entry.size, entry.bytes.data());
        at += entry.size;
    }
    return ok;
}

ErrorCode store(FITree& tree, const Node& node) {
    const std::size_t used = node.used();
    // Tested before the page is fetched, so an overfull node leaves the cached page untouched.
    if (used > area)
        return ER_RANGE;
    CacheBuffer* buffer = nullptr;
    TRY(FIGetPage(*tree.store, node.page, buffer));
    std::uint8_t* page = buffer->page();
    // Clears what a longer earlier version left behind the entries; the head must be set after
    // this.
    std::fill_n(page, page_size, 0);
    set_page_head(page, node.root ? PageKind::TreeRoot : PageKind::TreeNode, node.page);
    put32(page + page_link_at, node.leftmost);
    put32(page + left_count_at, node.left_count);
    put16(page + bytes_used_at, static_cast<std::uint16_t>(used));
    std::size_t at = head;
    for (const Entry& entry : node.entries) {
        std::copy_n(entry.bytes.data(), entry.size, page + at);
        at += entry.size;
    }
    return FIMarkPage(buffer);
}

// The added one is the entry itself: a right subtree of 7 keys gives 8.
std::uint32_t entry_count(const FITree& tree, std::uint32_t subtree_total) {
    return tree.counted() ? subtree_total + 1 : 1;
}

// Child n above 0 hangs from entry n - 1, so a total of 4 for child 2 sets the count of entries[1]
// to 5 in a counted tree.
void set_child_total(const FITree& tree, Node& node, std::size_t child, std::uint32_t total) {
    if (child == 0)
        node.left_count = tree.counted() ? total : 0;
    else
        node.entries[child - 1].set_count(entry_count(tree, total));
}

std::uint32_t child_page(const Node& node, std::size_t child) {
    return child == 0 ? node.leftmost : node.entries[child - 1].right();
}

int compare(const FITree& tree, ByteView key, std::uint32_t record, ByteView entry, bool with_record) {
    int order = compare_keys(tree.shape, key, entry.subspan(FIKeyEntry::head_size));
    if (order == 0 && with_record) {
        const std::uint32_t other = get32(entry.data() + entry_record_at);
        // Compared rather than subtracted, as the difference of two unsigned ids could wrap and
        // give the wrong sign.
        order = record < other ? -1 : record > other ? 1 : 0;
    }
    return order;
}

} // namespace fi::node
