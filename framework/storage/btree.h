// B-trees of 1024-byte nodes: finding, walking with the tree's cursor, inserting and deleting. In a counted tree each
// entry knows the size of the subtree on its right, which gives every key its position.
#pragma once

#include "framework/storage/store.h"

ErrorCode FITreeFind(FITree& tree, FIKeyEntry& entry);
ErrorCode FITreeFindExact(FITree& tree, FIKeyEntry& entry);
/// The key, or the next greater one; FI_END_OF_TREE when none is greater.
ErrorCode FITreeFindGE(FITree& tree, FIKeyEntry& entry);
/// The entry at a position from 1, in a counted tree.
ErrorCode FITreeFindOrdinal(FITree& tree, std::int32_t position, FIKeyEntry& entry);
ErrorCode FITreeRewind(FITree& tree);
ErrorCode FITreeToEnd(FITree& tree);
ErrorCode FITreeNext(FITree& tree, FIKeyEntry& entry);
ErrorCode FITreePrev(FITree& tree, FIKeyEntry& entry);
ErrorCode FITreeNextAfter(FITree& tree, FIKeyEntry& entry);
ErrorCode FITreeSkip(FITree& tree, FIKeyEntry& entry, int count);
/// Up to `entries.size()` entries after `start`, or from the first; the number read.
ErrorCode FITreeReadMany(FITree& tree, const FIKeyEntry* start, std::span<FIKeyEntry> entries);
ErrorCode FITreeCount(FITree& tree);

/// FI_DUPLICATE_KEY when the key is there in a tree without duplicates; the same key and record id in a tree with
/// them is left as it is.
ErrorCode FITreeInsert(FITree& tree, const FIKeyEntry& entry);
ErrorCode FITreeDelete(FITree& tree, const FIKeyEntry& entry);

/// The entry's size with its key and data, by the tree's shape.
std::size_t FITreeEntrySize(const FITree& tree, const FIKeyEntry& entry);

/// Keys built and read by the shape of an open tree.
ErrorCode FIKeyBuild(const FITree& tree, FIKeyEntry& entry, std::optional<ByteView> key, std::int32_t record_id);
ErrorCode FIKeyBuildWithData(const FITree& tree, FIKeyEntry& entry, std::optional<ByteView> key, std::int32_t record_id,
                             std::optional<ByteView> data);
std::string_view FIKeyGetText(const FITree& tree, const FIKeyEntry& entry);
ByteView FIKeyGetData(const FITree& tree, const FIKeyEntry& entry);
