#include "framework/runtime/block_pool.h"

#include <numeric>
#include <optional>

namespace {

constexpr int min_block_size = 6;

std::optional<std::size_t> index_of(const BlockPool& pool, const void* block) {
    const ByteView memory = handle_bytes(pool.memory);
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(memory.data());
    if (offset >= memory.size() || offset % pool.block_size != 0)
        return std::nullopt;
    return offset / pool.block_size;
}

} // namespace

ErrorCode SHBlockPoolInit(BlockPool& pool, int block_size, int count) {
    if (block_size < min_block_size)
        return ER_TOO_SMALL;
    if (count < 0)
        return ER_PARAM;
    OwnedHandle memory = MMNewHandleClear(static_cast<std::size_t>(block_size) * count);
    if (!memory)
        return ER_NO_MEMORY;

    const std::lock_guard lock(pool.mutex);
    pool.memory = std::move(memory);
    pool.block_size = block_size;
    pool.taken.assign(count, false);
    pool.free_blocks.resize(count);
    std::iota(pool.free_blocks.begin(), pool.free_blocks.end(), 0);
    return ok;
}

void SHBlockPoolFree(BlockPool& pool) {
    const std::lock_guard lock(pool.mutex);
    pool.memory.reset();
    pool.free_blocks.clear();
}

int SHBlockPoolCount(const BlockPool& pool) {
    const std::lock_guard lock(pool.mutex);
    return static_cast<int>(pool.free_blocks.size());
}

void* SHBlockPoolTake(BlockPool& pool) {
    const std::lock_guard lock(pool.mutex);
    if (pool.free_blocks.empty())
        return nullptr;
    const std::size_t index = pool.free_blocks.front();
    pool.free_blocks.pop_front();
    pool.taken[index] = true;
    return &handle_bytes(pool.memory)[index * pool.block_size];
}

ErrorCode SHBlockPoolGive(BlockPool& pool, void* block) {
    const std::lock_guard lock(pool.mutex);
    const auto index = index_of(pool, block);
    if (!index || !pool.taken[*index])
        return ER_PARAM;
    pool.taken[*index] = false;
    pool.free_blocks.push_back(*index);
    return ok;
}

ErrorCode SHBlockPoolOwns(const BlockPool& pool, const void* block) {
    const std::lock_guard lock(pool.mutex);
    return index_of(pool, block) ? ok : ER_PARAM;
}
