// The Small DB: a tree in memory of directories, query lists and data blocks, stored as one resource for each node.
#pragma once

#include "framework/runtime/resources/resource_file.h"

inline constexpr ErrorCode ER_NOT_A_DIRECTORY = package_error(ErrorPackage::SmallDB, 1);
inline constexpr ErrorCode ER_NO_SUCH_NODE = package_error(ErrorPackage::SmallDB, 2);
inline constexpr ErrorCode ER_NODE_NOT_LOCKED = package_error(ErrorPackage::SmallDB, 3);
inline constexpr ErrorCode ER_NODE_LOCKED = package_error(ErrorPackage::SmallDB, 4);
inline constexpr ErrorCode ER_NOT_A_QUERY_LIST = package_error(ErrorPackage::SmallDB, 5);
inline constexpr ErrorCode ER_PATH_GOES_ON = package_error(ErrorPackage::SmallDB, 6);

inline constexpr FourCharCode directory_type = "sddr"_cc;
inline constexpr FourCharCode query_list_type = "sdql"_cc;

enum class NodeKind : std::uint8_t { None = 0, HasHeader = 0x2, Directory = 0x4, QueryList = 0x8, Data = 0x10 };
FLAG_ENUM(NodeKind);

/// A node goes by its number, which whatever makes or finds one gives. Its type and id are unique in its tree.
inline constexpr int root_node = 0;

namespace small_db {
class NodeTable;
}

struct SDTree {
    SDTree();
    SDTree(const SDTree&) = delete;
    SDTree& operator=(const SDTree&) = delete;
    ~SDTree();

    std::unique_ptr<small_db::NodeTable> nodes; ///< null while the tree is closed
    SDTree* parent = nullptr;
};

// A block size is the node's first room; 0 asks for the usual one.

ErrorCode SDOpenRoot(SDTree& tree, int root_block_size = 0);
/// The parent must outlive the tree.
ErrorCode SDOpenChild(SDTree& tree, SDTree& parent, int root_block_size = 0);
void SDCloseRoot(SDTree& tree);
bool SDIsOpen(const SDTree& tree);
/// Removes every node, the root too.
void SDClear(SDTree& tree);

ErrorCode SDFindNode(const SDTree& tree, FourCharCode type, ResourceId id);
/// Looks in the tree, then in its parents. Never finds a root.
ErrorCode SDFindNodeInChain(SDTree& tree, FourCharCode type, ResourceId id, SDTree*& found_in);

/// A bare header, with no entry in the directory.
ErrorCode SDNewNode(SDTree& tree, FourCharCode type, ResourceId id, int directory, std::string_view name,
                    int block_size = 0);
ErrorCode SDNewDirectory(SDTree& tree, ResourceId id, int directory, std::string_view name, int block_size = 0);
ErrorCode SDNewDataNode(SDTree& tree, FourCharCode type, ResourceId id, int directory, std::string_view name,
                        ByteView data);
/// Takes over the handle, cut to `size` unless that is negative.
ErrorCode SDNewDataNodeFromHandle(SDTree& tree, FourCharCode type, ResourceId id, int directory, std::string_view name,
                                  OwnedHandle data, int size = -1);
/// An entry that names the node stays in its directory.
ErrorCode SDDeleteNode(SDTree& tree, int node);

/// The block stays where it is until the node is unlocked: whatever would resize it is ER_NODE_LOCKED.
ErrorCode SDLockNode(SDTree& tree, int node, ByteSpan& block);
ErrorCode SDUnlockNode(SDTree& tree, int node, bool delete_node = false);
ErrorCode SDNodeLockCount(const SDTree& tree, int node);

ErrorCode SDSetData(SDTree& tree, int node, ByteView data);
ErrorCode SDSetDataFromHandle(SDTree& tree, int node, MemHandle data);
/// Takes over the handle, cut to `size` unless that is negative.
ErrorCode SDAttachHandle(SDTree& tree, int node, OwnedHandle data, int size = -1);

/// These give the node's size, and of its bytes as many as fit, a copy, or the node's own handle.
ErrorCode SDGetData(const SDTree& tree, int node, ByteSpan buffer = {});
ErrorCode SDCopyDataHandle(const SDTree& tree, int node, OwnedHandle& copy);
ErrorCode SDGetDataHandle(const SDTree& tree, int node, MemHandle& data);

struct SDEntry {
    NodeKind kind = NodeKind::None;
    FourCharCode type = FourCharCode::None;
    ResourceId id;
    std::string name;
};

/// These give the entry's number, from 1, or ER_PARAM when there is none.
ErrorCode SDFindEntryByName(const SDTree& tree, int directory, std::string_view name, SDEntry& entry);
ErrorCode SDFindEntryById(const SDTree& tree, int directory, FourCharCode type, ResourceId id, SDEntry& entry);

inline constexpr int at_directory_end = -1;

/// The entry gets the number `position`. It never claims a header or a directory, whatever `kind` says.
ErrorCode SDAddEntry(SDTree& tree, int directory, int position, std::string_view name, FourCharCode type, ResourceId id,
                     NodeKind kind = NodeKind::None);

enum class CursorStart { BeforeFirst = 0, AfterLast = 0x1 };

struct SDEntryCursor {
    int number = 0;
    SDEntry entry;
    int directory = -1;
};

/// Locks the directory until SDEntryCursorEnd.
ErrorCode SDEntryCursorStart(SDTree& tree, SDEntryCursor& cursor, int directory,
                             CursorStart start = CursorStart::BeforeFirst);
/// These give the entry's number; then ER_PAST_END and ER_BEFORE_START.
ErrorCode SDEntryNext(const SDTree& tree, SDEntryCursor& cursor);
ErrorCode SDEntryPrevious(const SDTree& tree, SDEntryCursor& cursor);
ErrorCode SDEntryCursorEnd(SDTree& tree, SDEntryCursor& cursor);

/// Finds the entry of a path such as "/Info/CardDesc", and gives the directory that holds it.
ErrorCode SDResolvePath(const SDTree& tree, std::string_view path, SDEntry& entry);

/// Replaces the root of an open tree with the stored one, and adds all that it leads to.
ErrorCode SDLoadFromResFile(SDTree& tree, ResFile& file);
ErrorCode SDLoadFromResFileEx(SDTree& tree, ResFile& file, bool big_endian);
ErrorCode SDLoadFromFile(SDTree& tree, const FileSpec& spec, ResOpen flags = ResOpen::Read, bool big_endian = false);
/// ok when it has.
ErrorCode SDFileHasTree(const FileSpec& spec, ResOpen flags = ResOpen::Read);

/// Compact leaves out the free room of directories and query lists.
enum class SDSave { Whole = 0, Compact = 0x8000 };

ErrorCode SDSaveToResFile(const SDTree& tree, ResFile& file, SDSave flags);
ErrorCode SDSaveSubtree(const SDTree& tree, ResFile& file, int directory, bool recursive, SDSave flags);
/// An existing file is replaced only by a complete one.
ErrorCode SDSaveToFile(const SDTree& tree, const FileSpec& spec, SDSave flags);
