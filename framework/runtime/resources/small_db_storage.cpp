// Saving a tree to a resource file and loading it back.
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/resources/small_db_nodes.h"

#include <algorithm>
#include <set>

using namespace small_db;

namespace {

// The root is stored under this fixed type and id, not its own, so that a loader can find it
// before it has read any entry.
constexpr FourCharCode root_resource_type = "sdrt"_cc;
constexpr ResourceId root_resource_id = 0;

// Reversing is its own inverse, so the same helpers serve saving and loading.
void swap_bytes(auto&... words) { (std::ranges::reverse(writable_bytes_of(words)), ...); }

void swap_node_header(ByteSpan block) {
    NodeHeader& header = layout_at<NodeHeader>(block);
    swap_bytes(header.kind, header.type, header.id, header.parent_id, header.allocated, header.used, header.reserve);
}

/// The words between the node header and the entries or pairs.
ErrorCode swap_counts(ByteSpan block, NodeKind kind) {
    if (kind == directory_kind) {
        if (block.size() < sizeof(DirectoryHeader))
            return ER_RANGE;
        swap_bytes(layout_at<DirectoryHeader>(block).count);
    } else if (kind == query_list_kind) {
        if (block.size() < sizeof(QueryListHeader))
            return ER_RANGE;
        QueryListHeader& header = layout_at<QueryListHeader>(block);
        swap_bytes(header.count, header.reserve3, header.tail_size, header.current);
    }
    return ok;
}

/// The block's header and counts must be in our byte order.
ErrorCode swap_contents(ByteSpan block, NodeKind kind) {
    // Finding the entries or distances takes `used` and the counts, so this must run before
    // swap_counts when saving and after it when loading.
    if (kind == directory_kind) {
        std::vector<int> offsets;
        TRY(read_entry_offsets(block, offsets));
        offsets.pop_back();
        for (const int offset : offsets)
            swap_bytes(layout_at<EntryHeader>(block, offset).type, layout_at<EntryHeader>(block, offset).id);
    } else if (kind == query_list_kind) {
        TRY(check_query_header(block));
        for (Int32& distance : pair_distances(block))
            swap_bytes(distance);
    }
    return ok;
}

// A query list keeps its pairs at the end of the block and `used` includes them, so its free room
// lies in the middle. With 300 bytes, 200 used and a tail of 50, bytes 150 to 249 go and 200
// remain. A directory has no tail and loses everything after `used`.
ErrorCode drop_free_room(ByteVector& block, NodeKind kind) {
    int tail_size = 0;
    if (kind == query_list_kind) {
        TRY(check_query_header(block));
        tail_size = layout_at<QueryListHeader>(block).tail_size;
    } else {
        std::vector<int> offsets;
        TRY(read_entry_offsets(block, offsets));
    }
    NodeHeader& header = layout_at<NodeHeader>(block);
    header.allocated = header.used;
    block.erase(block.begin() + (header.used - tail_size), block.end() - tail_size);
    return ok;
}

ErrorCode save_node(const SDTree& tree, int number, ResFile& file, SDSave flags) {
    const Node* node = node_at(tree, number);
    if (!node)
        return ER_NO_SUCH_NODE;
    // Trimming and swapping work on this copy, so the tree in memory keeps its free room and byte
    // order.
    ByteVector block = MMGlobalFromHandle(node->block);
    if (flags == SDSave::Compact && (node->kind == directory_kind || node->kind == query_list_kind))
        TRY(drop_free_room(block, node->kind));
    if (file.is_big_endian() && node->is(NodeKind::HasHeader)) {
        if (block.size() < sizeof(NodeHeader))
            return ER_RANGE;
        // The contents go first, while the counts and `used` that lead to them are still in our
        // order. prepare_block goes the other way round.
        TRY(swap_contents(block, node->kind));
        TRY(swap_counts(block, node->kind));
        swap_node_header(block);
    }
    return number == root_node ? RFAddResource(file, root_resource_type, root_resource_id, block)
                               : RFAddResource(file, node->type, node->id, block);
}

/// Brings a stored block with a header into our byte order, and checks that it is the node that the entry names.
ErrorCode prepare_block(ByteSpan block, const SDEntry& entry, bool big_endian) {
    if (block.size() < sizeof(NodeHeader))
        return ER_PARAM;
    if (big_endian) {
        swap_node_header(block);
        TRY(swap_counts(block, entry.kind));
        TRY(swap_contents(block, entry.kind));
    }
    const NodeHeader& header = layout_at<NodeHeader>(block);
    // Until here the entry alone decided how the block was swapped. Now that the header can be
    // read the two are compared, and a block of another kind, type or id is refused before it
    // becomes a node.
    if (header.kind != to_underlying(entry.kind) || header.type != entry.type || header.id != entry.id.value())
        return ER_PARAM;
    // The offsets are thrown away: the read is wanted for its checks.
    if (std::vector<int> offsets; entry.kind == directory_kind)
        return read_entry_offsets(block, offsets);
    return entry.kind == query_list_kind ? check_query_pairs(block) : ok;
}

ErrorCode load_node(SDTree& tree, ResFile& file, const SDEntry& entry, bool big_endian) {
    OwnedHandle block;
    TRY(RFLoadResourceById(file, entry.type, entry.id, block));
    if (has(entry.kind, NodeKind::HasHeader))
        TRY(prepare_block(handle_bytes(block), entry, big_endian));
    return tree.nodes->add(entry.type, entry.id, entry.kind, std::move(block));
}

ErrorCode load_root(SDTree& tree, ResFile& file, bool big_endian) {
    OwnedHandle block;
    TRY(RFLoadResourceById(file, root_resource_type, root_resource_id, block));
    // The block's own header names the root by directory_type and root_id, unlike the resource
    // that holds it.
    TRY(prepare_block(handle_bytes(block), {directory_kind, directory_type, root_id}, big_endian));
    // The old root goes only once the new block has been loaded and checked, so a damaged root
    // block leaves it in place.
    if (node_at(tree, root_node))
        tree.nodes->remove(root_node);
    return tree.nodes->add(directory_type, root_id, directory_kind, std::move(block));
}

/// The entries that lead to nodes are stacked so that the first comes off first. A stored tree may be of any depth,
/// so it is not walked by recursion.
ErrorCode stack_entries(const SDTree& tree, int directory, std::vector<SDEntry>& stack) {
    std::vector<SDEntry> entries;
    TRY(read_entries(tree, directory, entries));
    std::copy_if(entries.rbegin(), entries.rend(), std::back_inserter(stack), [](const SDEntry& entry) {
        return has(entry.kind, NodeKind::Directory | NodeKind::QueryList | NodeKind::Data);
    });
    return ok;
}

} // namespace

ErrorCode SDLoadFromResFile(SDTree& tree, ResFile& file) { return SDLoadFromResFileEx(tree, file, false); }

ErrorCode SDLoadFromResFileEx(SDTree& tree, ResFile& file, bool big_endian) {
    if (!SDIsOpen(tree))
        return ER_PARAM;
    std::vector<SDEntry> pending;
    TRY(stack_entries(tree, TRY_VALUE(load_root(tree, file, big_endian)), pending));
    // Depth first, in stored order: a directory d that holds x, followed by e, loads as d, x, e. A
    // failure ends the load, and the nodes added before it stay in the tree.
    while (!pending.empty()) {
        const SDEntry entry = std::move(pending.back());
        pending.pop_back();
        const int node = TRY_VALUE(load_node(tree, file, entry, big_endian));
        if (entry.kind == directory_kind)
            TRY(stack_entries(tree, node, pending));
    }
    return ok;
}

ErrorCode SDLoadFromFile(SDTree& tree, const FileSpec& spec, ResOpen flags, bool big_endian) {
    ResFile file;
    TRY(RFOpenFile(file, spec, flags));
    return SDLoadFromResFileEx(tree, file, big_endian);
}

ErrorCode SDFileHasTree(const FileSpec& spec, ResOpen flags) {
    ResFile file;
    TRY(RFOpenFile(file, spec, flags));
    ResourceHeader root{root_resource_type, root_resource_id};
    return RFFindResource(file, root);
}

ErrorCode SDSaveToResFile(const SDTree& tree, ResFile& file, SDSave flags) {
    TRY(save_node(tree, root_node, file, flags));
    // Goes by slots, not by entries, so a node that no directory names is saved too. Free slots
    // give null and are passed over.
    for (int number = root_node + 1; number < tree.nodes->slot_count(); ++number)
        if (node_at(tree, number))
            TRY(save_node(tree, number, file, flags));
    return ok;
}

// Without `recursive`, a directory directly inside is saved with its entries, but the nodes that
// those name are not.
ErrorCode SDSaveSubtree(const SDTree& tree, ResFile& file, int directory, bool recursive, SDSave flags) {
    std::vector<SDEntry> pending;
    // Starts with the directory itself, which is saved last. An entry that leads back to it, or a
    // second entry for the same node, is then skipped, so nothing is saved twice and a cycle ends.
    std::set<int> saved{directory};
    TRY(stack_entries(tree, directory, pending));
    while (!pending.empty()) {
        const SDEntry entry = std::move(pending.back());
        pending.pop_back();
        const int node = TRY_VALUE(SDFindNode(tree, entry.type, entry.id));
        if (!saved.insert(node).second)
            continue;
        TRY(save_node(tree, node, file, flags));
        if (recursive && entry.kind == directory_kind)
            TRY(stack_entries(tree, node, pending));
    }
    return save_node(tree, directory, file, flags);
}

ErrorCode SDSaveToFile(const SDTree& tree, const FileSpec& spec, SDSave flags) {
    AtomicFile output;
    TRY(output.open(spec));
    // From here on the file is reached by its temporary name, which RFCreate and RFOpenFile take.
    TRY(FACloseFile(output.file()));
    ResFile file;
    TRY(RFCreate(output.temporary_spec(), ResCreate::Replace));
    TRY(RFOpenFile(file, output.temporary_spec(), ResOpen::ReadWrite));
    TRY(SDSaveToResFile(tree, file, flags));
    // Closed before the commit, so that a failed close returns its error and nothing is committed.
    TRY(RFCloseFile(file));
    return output.commit();
}
