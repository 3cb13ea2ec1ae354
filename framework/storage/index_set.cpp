/*
 * Keeps index sets on their pages and the trees that hang from them. A set is decoded from its
 * page into memory, changed there and encoded back as a whole. An open tree works on its own copy
 * of its descriptor, which returns to the set's slot when the tree is synced or closed or the set
 * is written. The store's list of open sets, and each set's list of open trees, hold plain
 * pointers, so both must stay at their addresses until closed. A slot whose root is 0 is free, and
 * the functions here test that before they use or fill it.
 */
#include "framework/storage/index_set.h"

#include "framework/runtime/error_report.h"
#include "framework/storage/btree.h"
#include "framework/storage/node.h"
#include "framework/storage/page_cache.h"
#include "framework/storage/tree_walks.h"

#include <algorithm>

namespace {

// The owner's 128 bytes begin right after the 20-byte page head, so the tree count lies at 20 +
// 128 = 148 and the first slot two bytes later, at 150.
constexpr std::size_t data_at = 20;
constexpr std::size_t count_at = 148;
constexpr std::size_t trees_at = 150;

// Clears the used part first, so head fields that are not set here go out as zero. Every slot is
// written, free ones too, which keeps a slot's place on the page fixed by its index.
void encode(const FIIndexSet& set, std::uint8_t* page) {
    std::fill_n(page, FIIndexSet::used_size, 0);
    set_page_head(page, fi::PageKind::IndexSet, set.offset);
    std::ranges::copy(set.data, page + data_at);
    fi::put16(page + count_at, static_cast<std::uint16_t>(set.tree_count));
    for (int i = 0; i < FIIndexSet::tree_slots; ++i)
        set.trees[static_cast<std::size_t>(i)].write(page + trees_at + FITreeDesc::stored_size * i);
}

// The kind and the page's own offset are tested before anything is copied, so a page of another
// kind or one lying at the wrong place leaves the set as it was.
ErrorCode decode(FIIndexSet& set, const std::uint8_t* page, std::uint32_t offset) {
    if (fi::page_kind(page) != static_cast<std::uint32_t>(fi::PageKind::IndexSet))
        return fi::FI_WRONG_PAGE_KIND;
    if (fi::page_own_offset(page) != offset)
        return fi::FI_OFFSET_MISMATCH;
    set.offset = offset;
    std::copy_n(page + data_at, set.data.size(), set.data.begin());
    // The count is read as signed: stored bytes FF FF become -1 and are refused, as is anything
    // above the number of slots.
    set.tree_count = static_cast<std::int16_t>(fi::get16(page + count_at));
    if (set.tree_count < 0 || set.tree_count > FIIndexSet::tree_slots)
        return ER_BAD_OBJECT;
    for (int i = 0; i < FIIndexSet::tree_slots; ++i)
        set.trees[static_cast<std::size_t>(i)].read(page + trees_at + FITreeDesc::stored_size * i);
    set.changed = false;
    return ok;
}

bool valid_index(int index) { return index >= 0 && index < FIIndexSet::tree_slots; }

// Compares sets by page offset and not by address, so a tree is found even when the caller holds a
// second copy of the set, read from the same page.
FITree* open_tree_of(FIStore& store, std::uint32_t set_offset, int index) {
    for (FIIndexSet* set : store.open_sets)
        if (set->offset == set_offset)
            for (FITree* tree : set->open_trees)
                if (tree->index == static_cast<std::uint32_t>(index))
                    return tree;
    return nullptr;
}

/// The biggest entry that the tree's shape allows.
std::size_t longest_entry(const KeyShape& shape) {
    // A counted key takes one byte more than its longest text. FICreateTree and FIOpenTree both
    // hold this sum against the node's limit.
    return FIKeyEntry::head_size + shape.max_key_length() + (shape.is_counted() ? 1 : 0) + shape.data_size();
}

// The changed mark is cleared only after the page has been put, so a failed write leaves the set
// marked for the next attempt.
ErrorCode write_set_page(FIStore& store, FIIndexSet& set) {
    std::array<std::uint8_t, FIIndexSet::used_size> page{};
    encode(set, page.data());
    TRY(FIPutPage(store, set.offset, page, false));
    set.changed = false;
    return ok;
}

} // namespace

// Sixteen bytes: four single-byte fields, two 16-bit numbers at 4 and 6, then the root at 8 and
// the entry count at 12. The write below must keep the same places.
void FITreeDesc::read(const std::uint8_t* bytes) {
    key_length = bytes[0];
    key_type = bytes[1];
    flags = bytes[2];
    open_flags = bytes[3];
    data_length = fi::get16(bytes + 4);
    height = fi::get16(bytes + 6);
    root = fi::get32(bytes + 8);
    entries = fi::get32(bytes + 12);
}

void FITreeDesc::write(std::uint8_t* bytes) const {
    bytes[0] = key_length;
    bytes[1] = key_type;
    bytes[2] = flags;
    bytes[3] = open_flags;
    fi::put16(bytes + 4, data_length);
    fi::put16(bytes + 6, height);
    fi::put32(bytes + 8, root);
    fi::put32(bytes + 12, entries);
}

KeyShape FITreeDesc::shape() const { return {static_cast<KeyType>(key_type), key_length, data_length}; }

// Counts are kept only if the tree was made with them and its store was not opened with NoCounts;
// a tree without a store has none.
bool FITree::counted() const {
    return (desc.flags & FITreeDesc::Counted) != 0 && store && !has(store->flags, StoreOpenFlags::NoCounts);
}

FIIndexSet* resolve_set(FIStore& store, FIIndexSet* set) { return set ? set : &store.main_set; }

// Fills the set but does not enter it in the store's open sets. It also empties the set's list of
// open trees, so a caller that reads an open set again must save that list and put it back.
ErrorCode FIIndexSetRead(FIStore& store, FIIndexSet& set, std::uint32_t offset) {
    CoreLock lock = FICoreLock();
    std::array<std::uint8_t, FIIndexSet::used_size> page{};
    TRY(FIGetPageCopy(store, offset, page));
    set.store = &store;
    set.open_trees.clear();
    return decode(set, page.data(), offset);
}

ErrorCode FIIndexSetOpen(FIStore& store, FIIndexSet& set, std::uint32_t offset) {
    CoreLock lock = FICoreLock();
    set = {};
    TRY(FIIndexSetRead(store, set, offset));
    // Entered only after a successful read, so a failed open leaves no pointer behind. The set
    // must not move until FIIndexSetClose takes it out.
    store.open_sets.push_back(&set);
    return ok;
}

ErrorCode FIIndexSetNew(FIStore& store, ByteView data, std::uint32_t& offset) {
    CoreLock lock = FICoreLock();
    CacheBuffer* buffer = nullptr;
    TRY(FINewPage(store, buffer, offset));
    // The offset written into the head is the one decode later compares with the place the page
    // was read from.
    set_page_head(buffer->page(), fi::PageKind::IndexSet, offset);
    std::copy_n(data.begin(), std::min(data.size(), FIIndexSet::data_size), buffer->page() + data_at);
    TRY(FIMarkPage(buffer));
    return FIWriteHeader(store, false);
}

ErrorCode FIIndexSetFree(FIStore& store, std::uint32_t offset, FIWalkReport* report) {
    CoreLock lock = FICoreLock();
    if (offset == fi::main_set_page)
        return fi::FI_NO_TREE;
    FIIndexSet set;
    TRY(FIIndexSetRead(store, set, offset));
    // The trees go before the set's page, because their roots are recorded in its slots. A failure
    // on the way leaves the page in place.
    for (int i = 0; i < FIIndexSet::tree_slots; ++i)
        if (set.trees[static_cast<std::size_t>(i)].root != 0)
            TRY(FIFreeWalk(store, set.trees[static_cast<std::size_t>(i)], report));
    return FIReleasePage(store, offset);
}

// Answers with the number of bytes copied: a buffer of 200 bytes gets 128, a buffer of 54 gets 54.
ErrorCode FIIndexSetGetData(FIStore& store, FIIndexSet* set, std::uint32_t offset, ByteSpan buffer) {
    CoreLock lock = FICoreLock();
    if (buffer.empty())
        return ER_PARAM;
    FIIndexSet read;
    // An offset other than 0 wins over the set passed in and reads a temporary copy from the page.
    if (offset != 0) {
        TRY(FIIndexSetRead(store, read, offset));
        set = &read;
    }
    set = resolve_set(store, set);
    const std::size_t length = std::min(buffer.size(), FIIndexSet::data_size);
    std::copy_n(set->data.begin(), length, buffer.begin());
    return static_cast<std::int32_t>(length);
}

ErrorCode FIIndexSetPutData(FIStore& store, FIIndexSet* set, std::uint32_t offset, ByteView data) {
    CoreLock lock = FICoreLock();
    FIIndexSet read;
    if (offset != 0) {
        TRY(FIIndexSetRead(store, read, offset));
        set = &read;
    }
    set = resolve_set(store, set);
    // Replaces only as many bytes as are given. With 54 bytes of object information, bytes 54 to
    // 127 of the owner's data keep their old contents.
    std::copy_n(data.begin(), std::min(data.size(), FIIndexSet::data_size), set->data.begin());
    set->changed = true;
    return write_set_page(store, *set);
}

ErrorCode FIIndexSetWrite(FIStore& store, FIIndexSet* set, bool flush) {
    CoreLock lock = FICoreLock();
    set = resolve_set(store, set);
    // Gathers the descriptors that open trees have changed, so that one page write covers them
    // all.
    for (FITree* tree : set->open_trees)
        if (tree->desc_changed) {
            set->trees[tree->index] = tree->desc;
            tree->desc_changed = false;
            set->changed = true;
        }
    if (set->changed)
        TRY(write_set_page(store, *set));
    if (!flush)
        return ok;
    // Cached pages have to reach the file before the file is synced, or the sync would miss them.
    TRY(FIWriteBackAll(&store));
    return FISyncStoreFile(store);
}

ErrorCode FIIndexSetClose(FIStore& store, FIIndexSet* set) {
    CoreLock lock = FICoreLock();
    if (!set)
        return ER_PARAM;
    ErrorCode result;
    // FICloseTree takes the tree out of this list even when its write fails, so the loop ends. All
    // trees are closed and the first failure is kept.
    while (!set->open_trees.empty()) {
        const ErrorCode closed = FICloseTree(*set->open_trees.back());
        result = fi::keep_first(result, closed);
    }
    // Taken out whatever the result, because the owner may destroy the set after this call.
    std::erase(store.open_sets, set);
    if (result.succeeded())
        result = FIIndexSetWrite(store, set, false);
    if (result.succeeded())
        result = FIWriteBackAll(&store);
    if (result.succeeded())
        result = FIWriteHeader(store, false);
    // A journalled store reaches the disk at its commits; any other at the close of each set.
    if (result.succeeded() && !store.journalled()) {
        result = FISyncStoreFile(store);
        if (result.failed())
            report_error(result, "btm "_cc, "HX");
    }
    return result;
}

// The count comes back as the value of the error code; zero means no trees.
ErrorCode FIIndexSetTreeCount(FIStore& store, FIIndexSet* set) {
    CoreLock lock = FICoreLock();
    return resolve_set(store, set)->tree_count;
}

ErrorCode FIGetTreeDesc(FIStore& store, FIIndexSet* set, int index, FITreeDesc& desc) {
    CoreLock lock = FICoreLock();
    if (!valid_index(index))
        return ER_RANGE;
    set = resolve_set(store, set);
    // An open tree's own descriptor may be newer than the slot, so it is preferred.
    if (const FITree* tree = open_tree_of(store, set->offset, index)) {
        desc = tree->desc;
        return ok;
    }
    desc = set->trees[static_cast<std::size_t>(index)];
    return desc.root == 0 ? fi::FI_NO_TREE : ok;
}

ErrorCode FICreateTree(FIStore& store, FIIndexSet* set, int index, std::uint8_t flags, KeyType type,
                       std::uint8_t key_length, std::uint16_t data_length) {
    CoreLock lock = FICoreLock();
    if (!valid_index(index))
        return ER_RANGE;
    set = resolve_set(store, set);
    FITreeDesc& slot = set->trees[static_cast<std::size_t>(index)];
    if (slot.root != 0)
        return fi::FI_TREE_IN_USE;
    FITreeDesc desc;
    desc.key_length = key_length;
    desc.key_type = static_cast<std::uint8_t>(type);
    desc.flags = flags;
    desc.data_length = data_length;
    const KeyShape shape = desc.shape();
    // An uncounted key needs a length, since nothing in the entry would give it. Data may have up
    // to 100 bytes unless the length is the no_data mark, and the whole entry must still fit the
    // node's limit.
    if ((!shape.is_counted() && key_length == 0) || (data_length != KeyShape::no_data && data_length > 100) ||
        longest_entry(shape) > fi::node::longest_entry)
        return ER_PARAM;
    CacheBuffer* buffer = nullptr;
    std::uint32_t root = 0;
    TRY(FINewPage(store, buffer, root));
    set_page_head(buffer->page(), fi::PageKind::TreeRoot, root);
    // The link starts as no_page and not as 0, because 0 would itself pass as a page offset.
    fi::put32(buffer->page() + 8, fi::no_page);
    TRY(FIMarkPage(buffer));
    desc.height = 1;
    desc.root = root;
    // The slot is filled only once the root page exists and is marked; an earlier failure leaves
    // it free. Height 1 is a root alone.
    slot = desc;
    ++set->tree_count;
    set->changed = true;
    TRY(write_set_page(store, *set));
    return store.journalled() ? ok : FIWriteHeader(store, false);
}

ErrorCode FIFreeTree(FIStore& store, FIIndexSet* set, int index, FIWalkReport* report) {
    CoreLock lock = FICoreLock();
    set = resolve_set(store, set);
    // Each tree is freed by a nested call, which takes the core lock again, so that lock must
    // allow re-entry. Trees freed before a failure stay freed, and a repeated call passes over
    // them because their root is 0.
    if (index == -1) {
        for (int i = 0; i < FIIndexSet::tree_slots; ++i)
            if (set->trees[static_cast<std::size_t>(i)].root != 0)
                TRY(FIFreeTree(store, set, i, report));
        return ok;
    }
    if (!valid_index(index))
        return ER_RANGE;
    if (open_tree_of(store, set->offset, index))
        return ER_BUSY;
    TRY(FIWriteBackAll(&store));
    FITreeDesc& desc = set->trees[static_cast<std::size_t>(index)];
    if (desc.root == 0)
        return fi::FI_NO_TREE;
    TRY(FIFreeWalk(store, desc, report));
    // Root 0 is what marks the slot free. The key type and lengths stay behind until FICreateTree
    // overwrites the whole slot.
    desc.root = 0;
    desc.entries = 0;
    --set->tree_count;
    set->changed = true;
    return write_set_page(store, *set);
}

FITree FITreeOver(FIStore& store, const FITreeDesc& desc) {
    FITree tree;
    tree.desc = desc;
    tree.shape = desc.shape();
    tree.store = &store;
    // Only an uncounted key with a fixed data length gives entries of one size: a 4-byte key with
    // 4 bytes of data takes 8 bytes plus the entry head.
    if (!tree.shape.is_counted() && desc.data_length != KeyShape::no_data)
        tree.fixed_entry_size = static_cast<std::uint32_t>(desc.key_length + desc.data_length + FIKeyEntry::head_size);
    return tree;
}

ErrorCode FIOpenTree(FIStore& store, FIIndexSet* set, FITree& tree, int index, std::uint32_t options) {
    CoreLock lock = FICoreLock();
    if (!valid_index(index))
        return ER_RANGE;
    set = resolve_set(store, set);
    const FITreeDesc& desc = set->trees[static_cast<std::size_t>(index)];
    if (desc.root == 0)
        return fi::FI_NO_TREE;
    const KeyShape shape = desc.shape();
    // The descriptor comes from the file, so it is tested before use. Offsets below 2048 belong to
    // the store's first two pages: a root of 1024 is refused, and so is 2100, which is no multiple
    // of 1024.
    if (!fi::is_page_offset(desc.root) || desc.root < 2 * fi::page_size || desc.root >= store.header.end_offset ||
        desc.height < 1 || desc.height > max_tree_depth || longest_entry(shape) > fi::node::longest_entry ||
        (!shape.is_counted() && desc.key_length == 0))
        return ER_BAD_OBJECT;
    tree = FITreeOver(store, desc);
    // Of the options only bit 0x10 is taken over; the rest comes from the stored flags.
    tree.desc.open_flags = static_cast<std::uint8_t>(desc.flags | (options & 0x10));
    tree.index = static_cast<std::uint32_t>(index);
    tree.set = set;
    // Level 3 writes every tree through, level 2 only those whose open flags ask for it.
    tree.write_through =
        store.write_through == 3 || (store.write_through == 2 && (tree.desc.open_flags & FITreeDesc::WrittenThrough));
    TRY(FITreeRewind(tree));
    // Counted and listed only after the rewind has succeeded. From here the set holds the tree's
    // address, so the tree must not move until it is closed.
    ++store.open_trees;
    set->open_trees.push_back(&tree);
    return ok;
}

// Changes the tree's copy only; the slot and the page follow with FISyncTree, FICloseTree or
// FIIndexSetWrite.
void FISetTreeDesc(FITree& tree, const FITreeDesc& desc) {
    tree.desc = desc;
    tree.desc_changed = true;
}

ErrorCode FISyncTree(FITree& tree) {
    CoreLock lock = FICoreLock();
    if (!tree.set || !tree.desc_changed)
        return ok;
    tree.set->trees[tree.index] = tree.desc;
    tree.desc_changed = false;
    // If the page write below fails, this mark stays and a later FIIndexSetWrite tries again.
    tree.set->changed = true;
    return write_set_page(*tree.store, *tree.set);
}

// The tree is detached even if its descriptor could not be written, and the result tells of it. A
// second close finds no set and answers ER_PARAM.
ErrorCode FICloseTree(FITree& tree) {
    CoreLock lock = FICoreLock();
    if (!tree.set)
        return ER_PARAM;
    const ErrorCode result = FISyncTree(tree);
    std::erase(tree.set->open_trees, &tree);
    --tree.store->open_trees;
    tree.set = nullptr;
    return result;
}

ErrorCode FIWalkTree(FIStore& store, std::uint32_t set_offset, int index, WalkFlags flags, FIWalkReport& report) {
    CoreLock lock = FICoreLock();
    if (!valid_index(index))
        return ER_RANGE;
    // An open tree has its own descriptor, which could later overwrite a recount stored in the
    // slot.
    if (open_tree_of(store, set_offset, index))
        return ER_BUSY;
    // The walk looks at the tree as it lies in the file, so changed pages must get there first.
    TRY(FIWriteBackAll(&store));
    FIIndexSet read;
    FIIndexSet* set = nullptr;
    // Prefers the set that is already open. A recount stored through a separate copy would be
    // undone when the open set is next written.
    for (FIIndexSet* open : store.open_sets)
        if (open->offset == set_offset)
            set = open;
    if (!set) {
        TRY(FIIndexSetRead(store, read, set_offset));
        set = &read;
    }
    FITreeDesc& desc = set->trees[static_cast<std::size_t>(index)];
    if (desc.root == 0)
        return fi::FI_NO_TREE;
    std::uint32_t total = 0;
    const ErrorCode result = FICheckWalk(store, desc, flags, report, total);
    // New counts are stored only after a walk that found no problem, and only for a counted tree.
    if (result.value() == 0 && has(flags, WalkFlags::Recount) && (desc.flags & FITreeDesc::Counted)) {
        desc.entries = total;
        set->changed = true;
        TRY(write_set_page(store, *set));
        TRY(FIWriteBackAll(&store));
    }
    return result;
}

ErrorCode FIRecountTree(FIStore& store, std::uint32_t set_offset, int index) {
    FIWalkReport report;
    const ErrorCode result = FIWalkTree(store, set_offset, index, WalkFlags::Recount, report);
    // A positive value is a problem number from the walk, such as 8 for an entry length; it
    // becomes a failure here, while other results pass through.
    return result.value() > 0 ? ER_NO_RESOURCE : result;
}
