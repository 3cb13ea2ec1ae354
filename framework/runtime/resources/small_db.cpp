// The tree and its nodes.
#include "framework/runtime/resources/small_db.h"

#include "framework/runtime/resources/small_db_nodes.h"

#include <algorithm>

namespace small_db {
namespace {

constexpr int growth_step = 1024;
constexpr int usual_block_size = sizeof(NodeHeader) + growth_step;

int empty_size(NodeKind kind) {
    if (has(kind, NodeKind::Directory))
        return sizeof(DirectoryHeader);
    return has(kind, NodeKind::QueryList) ? sizeof(QueryListHeader) : sizeof(NodeHeader);
}

/// A negative size is all of it.
ErrorCode cut_handle(MemHandle handle, int size) {
    if (!is_live_handle(handle) || size > std::ssize(handle_bytes(handle)))
        return ER_PARAM;
    return size < 0 ? ok : MMSetHandleSize(handle, size);
}

} // namespace

Node* NodeTable::at(int number) {
    const bool is_live = number >= 0 && number < slot_count() && slots_[number].type != FourCharCode::None;
    return is_live ? &slots_[number] : nullptr;
}

// A success carries the node's number. An exact pair goes through the index; a wildcard takes the
// lowest matching number.
ErrorCode NodeTable::find(FourCharCode type, ResourceId id) const {
    if (type != any_type && id != any_id) {
        const auto found = number_by_key_.find(resource_key(type, id));
        return found != number_by_key_.end() ? found->second : ER_NOT_FOUND;
    }
    // Empty slots must be left out here, because any_type would match them too.
    const auto found = std::ranges::find_if(slots_, [&](const Node& node) {
        return node.type != FourCharCode::None && matches_resource(node.type, node.id, type, id);
    });
    return found != slots_.end() ? static_cast<int>(found - slots_.begin()) : ER_NOT_FOUND;
}

ErrorCode NodeTable::add(FourCharCode type, ResourceId id, NodeKind kind, OwnedHandle block) {
    // None marks an empty slot and the wildcards stand for a search, so none of them can name a
    // node.
    if (type == FourCharCode::None || type == any_type || id == any_id)
        return ER_PARAM;
    if (!block)
        return ER_NO_MEMORY;
    if (find(type, id).succeeded())
        return ER_EXISTS;

    int number = slot_count();
    // Each live node has one key, so fewer keys than slots means a hole, and the first one is
    // reused. With nodes 0 and 2 live, there are two keys for three slots, and the new node
    // becomes 1.
    if (number_by_key_.size() < slots_.size())
        number = static_cast<int>(std::ranges::find(slots_, FourCharCode::None, &Node::type) - slots_.begin());
    else
        slots_.emplace_back();
    slots_[number] = {.type = type, .id = id, .kind = kind, .block = std::move(block)};
    number_by_key_[resource_key(type, id)] = number;
    return number;
}

// `number` must be live. Other nodes keep their numbers, so a hole stays until it is at the end:
// of nodes 0, 1 and 2, removing 1 leaves three slots, and then removing 2 leaves one.
void NodeTable::remove(int number) {
    number_by_key_.erase(resource_key(slots_[number].type, slots_[number].id));
    slots_[number] = Node();
    while (!slots_.empty() && slots_.back().type == FourCharCode::None)
        slots_.pop_back();
}

Node* node_at(const SDTree& tree, int number) { return tree.nodes ? tree.nodes->at(number) : nullptr; }

ErrorCode add_header_node(SDTree& tree, FourCharCode type, ResourceId id, NodeKind kind, int directory,
                          std::string_view name, int block_size) {
    if (block_size == 0)
        block_size = usual_block_size;
    if (block_size < empty_size(kind))
        return ER_TOO_SMALL;
    // Only the root may lack a parent. These checks come before the node is added, so a refusal
    // leaves the tree as it was.
    const Node* parent = node_at(tree, directory);
    if (!tree.nodes || (!parent && id != root_id))
        return ER_NO_SUCH_NODE;

    const int number = TRY_VALUE(tree.nodes->add(type, id, kind, MMNewHandleClear(block_size)));
    NodeHeader& header = layout_at<NodeHeader>(node_at(tree, number)->bytes());
    header = {.kind = to_underlying(kind),
              .type = type,
              .id = id.value(),
              .parent_id = id == root_id ? 0 : parent->id.value(),
              .allocated = block_size,
              .used = empty_size(kind)};
    // This follows the assignment because that resets the whole header, name included. A longer
    // name is cut.
    name.copy(header.name.data(), max_name_length);
    return number;
}

// Makes `size` bytes free after those in use, growing by whole steps. With 1,100 allocated, 1,000
// used and 200 wanted, the shortfall of 100 becomes 1,024 and the block 2,124.
ErrorCode make_room(Node& node, std::int64_t size) {
    const std::int64_t allocated = std::ssize(node.bytes());
    const std::int64_t shortfall = layout_at<NodeHeader>(node.bytes()).used + size - allocated;
    if (shortfall <= 0)
        return ok;
    // A locked node is refused only when it has to grow; room it already has can still be used.
    if (node.lock_count > 0)
        return ER_NODE_LOCKED;
    const std::int64_t grown = allocated + (shortfall + growth_step - 1) / growth_step * growth_step;
    TRY(MMSetHandleSizeClear(node.block, grown));
    // The header is looked up again, since resizing may have moved the block.
    layout_at<NodeHeader>(node.bytes()).allocated = static_cast<int>(grown);
    return ok;
}

} // namespace small_db

using namespace small_db;

SDTree::SDTree() = default;
SDTree::~SDTree() = default;

ErrorCode SDOpenRoot(SDTree& tree, int root_block_size) {
    tree.nodes = std::make_unique<NodeTable>();
    tree.parent = nullptr;
    // In the new table the root takes number 0, which is root_node. Its directory argument names
    // no live node yet, which is allowed for root_id alone.
    const ErrorCode root = SDNewDirectory(tree, root_id, root_node, {}, root_block_size);
    if (root.failed())
        SDCloseRoot(tree);
    return root;
}

ErrorCode SDOpenChild(SDTree& tree, SDTree& parent, int root_block_size) {
    TRY(SDOpenRoot(tree, root_block_size));
    // Set last, because opening the root clears the parent.
    tree.parent = &parent;
    return ok;
}

void SDCloseRoot(SDTree& tree) {
    tree.nodes = nullptr;
    tree.parent = nullptr;
}

bool SDIsOpen(const SDTree& tree) { return tree.nodes != nullptr; }

// The tree stays open and keeps its parent, but with no directory left, only a node with root_id
// can be added.
void SDClear(SDTree& tree) {
    if (tree.nodes)
        tree.nodes = std::make_unique<NodeTable>();
}

ErrorCode SDFindNode(const SDTree& tree, FourCharCode type, ResourceId id) {
    return tree.nodes ? tree.nodes->find(type, id) : ER_NOT_FOUND;
}

ErrorCode SDFindNodeInChain(SDTree& tree, FourCharCode type, ResourceId id, SDTree*& found_in) {
    // Only a number above root_node ends the walk, which passes over roots and failures alike.
    // When nothing is found, `found_in` is left null.
    for (found_in = &tree; found_in; found_in = found_in->parent)
        if (const ErrorCode node = SDFindNode(*found_in, type, id); node > root_node)
            return node;
    return ER_NOT_FOUND;
}

ErrorCode SDNewNode(SDTree& tree, FourCharCode type, ResourceId id, int directory, std::string_view name,
                    int block_size) {
    return add_header_node(tree, type, id, NodeKind::HasHeader, directory, name, block_size);
}

ErrorCode SDNewDirectory(SDTree& tree, ResourceId id, int directory, std::string_view name, int block_size) {
    const int node = TRY_VALUE(add_header_node(tree, directory_type, id, directory_kind, directory, name, block_size));
    return id == root_id ? node : enter_new_node(tree, directory, name, node);
}

ErrorCode SDNewDataNode(SDTree& tree, FourCharCode type, ResourceId id, int directory, std::string_view name,
                        ByteView data) {
    OwnedHandle copy = MMHandleFromGlobal(data);
    return copy ? SDNewDataNodeFromHandle(tree, type, id, directory, name, std::move(copy)) : ER_NO_MEMORY;
}

ErrorCode SDNewDataNodeFromHandle(SDTree& tree, FourCharCode type, ResourceId id, int directory, std::string_view name,
                                  OwnedHandle data, int size) {
    if (!node_at(tree, directory))
        return ER_NO_SUCH_NODE;
    TRY(cut_handle(data, size));
    const int node = TRY_VALUE(tree.nodes->add(type, id, NodeKind::Data, std::move(data)));
    return enter_new_node(tree, directory, name, node);
}

ErrorCode SDDeleteNode(SDTree& tree, int node) {
    if (!node_at(tree, node))
        return ER_NO_SUCH_NODE;
    // Locks are not looked at, and the nodes a deleted directory leads to stay in the table. The
    // number may go to the next node added.
    tree.nodes->remove(node);
    return ok;
}

ErrorCode SDLockNode(SDTree& tree, int node, ByteSpan& block) {
    Node* found = node_at(tree, node);
    if (!found)
        return ER_NO_SUCH_NODE;
    ++found->lock_count;
    found->keys = {}; // the caller may change them
    block = found->bytes();
    return ok;
}

ErrorCode SDUnlockNode(SDTree& tree, int node, bool delete_node) {
    Node* found = node_at(tree, node);
    if (!found)
        return ER_NO_SUCH_NODE;
    // The count stops at 0, so an unlock too many does not cancel a later lock.
    found->lock_count = std::max(found->lock_count - 1, 0);
    return delete_node ? SDDeleteNode(tree, node) : ok;
}

ErrorCode SDNodeLockCount(const SDTree& tree, int node) {
    const Node* found = node_at(tree, node);
    return found ? found->lock_count : ER_NO_SUCH_NODE;
}

ErrorCode SDSetData(SDTree& tree, int node, ByteView data) {
    // The copy is complete before the old block is let go, so `data` may lie in this node's own
    // block.
    OwnedHandle copy = MMHandleFromGlobal(data);
    return copy ? SDAttachHandle(tree, node, std::move(copy)) : ER_NO_MEMORY;
}

ErrorCode SDSetDataFromHandle(SDTree& tree, int node, MemHandle data) {
    return is_live_handle(data) ? SDSetData(tree, node, handle_bytes(data)) : ER_PARAM;
}

ErrorCode SDAttachHandle(SDTree& tree, int node, OwnedHandle data, int size) {
    Node* found = node_at(tree, node);
    if (!found)
        return ER_NO_SUCH_NODE;
    if (found->lock_count > 0)
        return ER_NODE_LOCKED;
    // Nothing of the node has changed yet, so a handle that cannot be cut leaves the old data in
    // place.
    TRY(cut_handle(data, size));
    found->block = std::move(data);
    found->keys = {};
    return ok;
}

ErrorCode SDGetData(const SDTree& tree, int node, ByteSpan buffer) {
    MemHandle data{};
    const int size = TRY_VALUE(SDGetDataHandle(tree, node, data));
    // The result is the full size even if less was copied: a node of 100 bytes and a buffer of 16
    // copy 16 and give 100. An empty buffer just asks for the size.
    std::copy_n(handle_bytes(data).begin(), std::min<std::size_t>(size, buffer.size()), buffer.begin());
    return size;
}

ErrorCode SDGetDataHandle(const SDTree& tree, int node, MemHandle& data) {
    const Node* found = node_at(tree, node);
    if (!found)
        return ER_NO_SUCH_NODE;
    // The node keeps the handle, so the caller must not free it, and it lasts only until the node
    // is deleted or gets another block.
    data = found->block;
    return static_cast<int>(found->bytes().size());
}

ErrorCode SDCopyDataHandle(const SDTree& tree, int node, OwnedHandle& copy) {
    MemHandle data{};
    const int size = TRY_VALUE(SDGetDataHandle(tree, node, data));
    copy = MMDuplicateHandle(data);
    return copy ? size : ER_NO_MEMORY;
}
