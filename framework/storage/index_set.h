// Index sets: one page with its owner's 128 bytes and 24 tree slots; creating, opening, freeing and checking trees.
#pragma once

#include "framework/storage/store.h"

#include <functional>

/// What a check walk found, for its caller.
struct FIWalkReport {
    std::uint32_t depth = 0;
    std::uint32_t page = 0;
    std::uint32_t problems = 0;
    ErrorCode error;
    std::uint32_t expected_kind = 0;
    std::uint32_t found_kind = 0;
    int damaged = 0; ///< nodes passed over while freeing
};

/// Open sets are the store's main set when `set` is null.
ErrorCode FIIndexSetOpen(FIStore& store, FIIndexSet& set, std::uint32_t offset);
ErrorCode FIIndexSetRead(FIStore& store, FIIndexSet& set, std::uint32_t offset);
ErrorCode FIIndexSetNew(FIStore& store, ByteView data, std::uint32_t& offset);
ErrorCode FIIndexSetFree(FIStore& store, std::uint32_t offset, FIWalkReport* report = nullptr);
ErrorCode FIIndexSetGetData(FIStore& store, FIIndexSet* set, std::uint32_t offset, ByteSpan buffer);
ErrorCode FIIndexSetPutData(FIStore& store, FIIndexSet* set, std::uint32_t offset, ByteView data);
/// With `flush`, also the store's pages, the journal and the file.
ErrorCode FIIndexSetWrite(FIStore& store, FIIndexSet* set, bool flush);
ErrorCode FIIndexSetClose(FIStore& store, FIIndexSet* set);
ErrorCode FIIndexSetTreeCount(FIStore& store, FIIndexSet* set);

ErrorCode FIGetTreeDesc(FIStore& store, FIIndexSet* set, int index, FITreeDesc& desc);
/// An index whose entries could be longer than 112 bytes is refused.
ErrorCode FICreateTree(FIStore& store, FIIndexSet* set, int index, std::uint8_t flags, KeyType type,
                       std::uint8_t key_length, std::uint16_t data_length);
/// -1 frees every tree of the set.
ErrorCode FIFreeTree(FIStore& store, FIIndexSet* set, int index, FIWalkReport* report = nullptr);
/// A tree over `desc` in the store, with the shape and entry size that the description gives; not opened.
FITree FITreeOver(FIStore& store, const FITreeDesc& desc);
/// Option 0x10 writes the tree through at write-through level 2.
ErrorCode FIOpenTree(FIStore& store, FIIndexSet* set, FITree& tree, int index, std::uint32_t options);
void FISetTreeDesc(FITree& tree, const FITreeDesc& desc);
ErrorCode FISyncTree(FITree& tree);
ErrorCode FICloseTree(FITree& tree);

enum class WalkFlags : std::uint32_t { None = 0, Recount = 0x100, GoOn = 0x400 };
FLAG_ENUM(WalkFlags);

/// Checks a closed tree as it lies in the file: 0, or the first problem's number (1 wrong kind, 2 bad offset,
/// 4 bytes used, 8 entry length, 16 counts). With Recount, counted trees get their counts put right.
ErrorCode FIWalkTree(FIStore& store, std::uint32_t set_offset, int index, WalkFlags flags, FIWalkReport& report);
ErrorCode FIRecountTree(FIStore& store, std::uint32_t set_offset, int index);

/// Either an open set, or the set read from its page.
FIIndexSet* resolve_set(FIStore& store, FIIndexSet* set);

/// A node as the walks check it: the kind (a B-tree node's, or any known kind), the own offset, the bytes used.
ErrorCode FICheckNode(FIStore* store, const std::uint8_t* page, std::uint32_t offset, bool tree_node);
/// -1 passes; otherwise a page offset, with a store one below its end.
ErrorCode FICheckOffset(FIStore* store, std::uint32_t offset);

/// Visits every node of a closed tree as it lies in the file, parents before children; the visitor is told each
/// node's offset, depth and image, or the failure met there, and stops the walk with a non-zero answer.
using NodeVisitor =
    std::function<ErrorCode(ErrorCode result, std::uint32_t page, const std::uint8_t* image, int depth)>;
ErrorCode FIDumpTree(FIStore& store, std::uint32_t set_offset, int index, const NodeVisitor& visit);
/// The same from a tree's descriptor, which need not be in any set.
ErrorCode FIDumpWalk(FIStore& store, const FITreeDesc& desc, const NodeVisitor& visit);
