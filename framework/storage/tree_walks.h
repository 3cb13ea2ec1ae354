// Walks over every node of a tree: the free walk that gives its pages back, and the check walk that reads the nodes
// as they lie in the file and can put the counts right.
#pragma once

#include "framework/storage/index_set.h"

/// Children before their parent. Damaged nodes are counted in the report, left where they are, and passed over.
ErrorCode FIFreeWalk(FIStore& store, const FITreeDesc& desc, FIWalkReport* report);

/// 0 or the first problem's number; with Recount, `total` is the number of entries found.
ErrorCode FICheckWalk(FIStore& store, const FITreeDesc& desc, WalkFlags flags, FIWalkReport& report,
                      std::uint32_t& total);
