// A fixed number of equal blocks that any thread may take and give back.
#pragma once

#include "framework/runtime/memory.h"

#include <deque>
#include <mutex>

/// Frees its memory by itself. The fields belong to the calls below.
struct BlockPool {
    mutable std::mutex mutex;
    OwnedHandle memory;
    std::size_t block_size = 0;
    std::deque<std::size_t> free_blocks;
    std::vector<bool> taken;
};

/// The blocks start zeroed. A size below 6 answers ER_TOO_SMALL.
ErrorCode SHBlockPoolInit(BlockPool& pool, int block_size, int count);
void SHBlockPoolFree(BlockPool& pool);
/// The free blocks.
int SHBlockPoolCount(const BlockPool& pool);
/// The block that has been free longest, or null.
void* SHBlockPoolTake(BlockPool& pool);
/// ER_PARAM for a block that is not the pool's, or is free already.
ErrorCode SHBlockPoolGive(BlockPool& pool, void* block);
ErrorCode SHBlockPoolOwns(const BlockPool& pool, const void* block);
