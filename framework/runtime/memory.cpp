#include "framework/runtime/memory.h"

#include "framework/runtime/error_decoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

struct Block {
    /// None while the slot is free.
    std::atomic<MemHandle> handle = MemHandle::None;
    std::atomic<int> locks = 0;
    /// Atomic because MMRecoverHandle looks at the blocks of other threads.
    std::atomic<std::uint8_t*> data = nullptr;
    std::size_t size = 0;
    std::size_t reserved = 0;
    std::uint32_t generation = 0;

    ByteSpan bytes() const { return {data.load(), size}; }
};

/// A handle is a slot number below a generation. Slots never move, so looking one up takes no lock.
class HandleTable {
public:
    Block* find(MemHandle handle) const {
        const std::uint32_t index = index_of(handle);
        Block* page = pages_[index / page_size];
        if (handle == MemHandle::None || !page || page[index % page_size].handle != handle)
            return nullptr;
        return &page[index % page_size];
    }

    MemHandle add(std::uint8_t* data, std::size_t size) {
        const std::lock_guard lock(mutex_);
        const std::uint32_t index = take_free_slot();
        if (index == 0)
            return MemHandle::None;
        Block& block = slot(index);
        block.generation = (block.generation + 1) % generations;
        block.locks = 0;
        block.data = data;
        block.size = size;
        block.reserved = size;
        block.handle = MemHandle{block.generation << index_bits | index};
        return block.handle;
    }

    bool remove(MemHandle handle) {
        const std::lock_guard lock(mutex_);
        Block* block = find(handle);
        if (!block)
            return false;
        block->handle = MemHandle::None;
        std::free(block->data.exchange(nullptr));
        free_slots_.push_back(index_of(handle));
        return true;
    }

    MemHandle handle_at(const void* address) {
        const std::lock_guard lock(mutex_);
        for (std::uint32_t index = 1; index <= last_slot_; ++index)
            if (slot(index).data == address)
                return slot(index).handle;
        return MemHandle::None;
    }

private:
    static constexpr int index_bits = 22;
    static constexpr std::uint32_t slot_limit = 1u << index_bits;
    /// The top bit stays clear: a handle is also passed as a successful ErrorCode.
    static constexpr std::uint32_t generations = 1u << (31 - index_bits);
    static constexpr std::uint32_t page_size = 1024;
    /// Freed slots queue up behind this many others, so that a stale handle takes long to come round again.
    static constexpr std::size_t resting_slots = 1024;

    static std::uint32_t index_of(MemHandle handle) { return static_cast<std::uint32_t>(handle) % slot_limit; }

    Block& slot(std::uint32_t index) const { return pages_[index / page_size].load()[index % page_size]; }

    /// 0 when the table is full.
    std::uint32_t take_free_slot() {
        if (free_slots_.size() <= resting_slots && last_slot_ + 1 < slot_limit) {
            std::atomic<Block*>& page = pages_[++last_slot_ / page_size];
            if (!page)
                page = new Block[page_size];
            return last_slot_;
        }
        if (free_slots_.empty())
            return 0;
        const std::uint32_t index = free_slots_.front();
        free_slots_.pop_front();
        return index;
    }

    std::array<std::atomic<Block*>, slot_limit / page_size> pages_{};
    std::mutex mutex_;
    std::deque<std::uint32_t> free_slots_;
    std::uint32_t last_slot_ = 0;
};

/// Never destroyed: static objects free their handles while the process ends.
HandleTable& handle_table() {
    static HandleTable& table = *new HandleTable;
    return table;
}

/// An empty block still has an address of its own.
std::size_t at_least_one(std::size_t size) { return std::max<std::size_t>(size, 1); }

OwnedHandle adopt(void* data, std::size_t size) {
    if (!data)
        return {};
    const MemHandle handle = handle_table().add(static_cast<std::uint8_t*>(data), size);
    if (handle == MemHandle::None)
        std::free(data);
    return OwnedHandle(handle);
}

bool reserve(Block& block, std::size_t size) {
    void* data = std::realloc(block.data, at_least_one(size));
    if (!data)
        return false;
    block.data = static_cast<std::uint8_t*>(data);
    block.reserved = size;
    return true;
}

/// Lies before the bytes of a fixed block.
struct alignas(std::max_align_t) FixedHead {
    std::size_t size;
    std::size_t reserved;
};

FixedHead* head_of(const void* block) { return static_cast<FixedHead*>(const_cast<void*>(block)) - 1; }

std::atomic<int> live_blocks = 0;

void* or_end_process(void* block) {
    if (!block)
        ERToolError(ER_NO_MEMORY, Severity::Fatal);
    return block;
}

} // namespace

OwnedHandle MMNewHandle(std::size_t size) {
    return size <= max_block_size ? adopt(std::malloc(at_least_one(size)), size) : OwnedHandle();
}

OwnedHandle MMNewHandleClear(std::size_t size) {
    return size <= max_block_size ? adopt(std::calloc(at_least_one(size), 1), size) : OwnedHandle();
}

OwnedHandle MMDuplicateHandle(MemHandle handle) {
    return is_live_handle(handle) ? MMHandleFromGlobal(handle_bytes(handle)) : OwnedHandle();
}

OwnedHandle MMHandleFromGlobal(ByteView bytes) {
    OwnedHandle copy = MMNewHandle(bytes.size());
    if (copy)
        std::ranges::copy(bytes, handle_bytes(copy).data());
    return copy;
}

ByteVector MMGlobalFromHandle(MemHandle handle) {
    const ByteView bytes = handle_bytes(handle);
    return {bytes.begin(), bytes.end()};
}

ErrorCode MMDisposeHandle(MemHandle handle) {
    return handle != MemHandle::None && handle_table().remove(handle) ? ok : ER_BAD_OBJECT;
}

ErrorCode MMDisposeLockedHandle(MemHandle handle) { return MMDisposeHandle(handle); }

bool is_live_handle(MemHandle handle) { return handle_table().find(handle) != nullptr; }

ByteSpan handle_bytes(MemHandle handle) {
    const Block* block = handle_table().find(handle);
    return block ? block->bytes() : ByteSpan();
}

std::size_t MMGetHandleSize(MemHandle handle) { return handle_bytes(handle).size(); }

ErrorCode MMSetHandleSize(MemHandle handle, std::size_t size) {
    Block* block = handle_table().find(handle);
    if (!block)
        return ER_BAD_OBJECT;
    if (size > max_block_size)
        return ER_NO_MEMORY;

    // Doubling underneath keeps a long run of small growths linear.
    if (size > block->reserved) {
        const std::size_t doubled = std::clamp(2 * block->reserved, size, max_block_size);
        if (!reserve(*block, doubled) && !reserve(*block, size))
            return ER_NO_MEMORY;
    } else if (size < block->reserved / 4) {
        reserve(*block, size);
    }
    block->size = size;
    return ok;
}

ErrorCode MMSetHandleSizeClear(MemHandle handle, std::size_t size) {
    const std::size_t previous = MMGetHandleSize(handle);
    TRY(MMSetHandleSize(handle, size));
    if (size > previous)
        std::memset(handle_bytes(handle).data() + previous, 0, size - previous);
    return ok;
}

MemHandle MMRecoverHandle(const void* address) { return address ? handle_table().handle_at(address) : MemHandle::None; }

ByteSpan MMLockHandle(MemHandle handle) {
    int state = 0;
    return MMLockHandleSaveState(handle, state);
}

ByteSpan MMLockHandleSaveState(MemHandle handle, int& state) {
    Block* block = handle_table().find(handle);
    state = block ? block->locks++ : 0;
    return block ? block->bytes() : ByteSpan();
}

void MMUnlockHandle(MemHandle handle) {
    if (Block* block = handle_table().find(handle); block && block->locks > 0)
        --block->locks;
}

void MMUnlockHandleRestoreState(MemHandle handle, int) { MMUnlockHandle(handle); }

void MMUnlockIfWasUnlocked(MemHandle handle, int state) {
    if (state == 0)
        MMUnlockHandle(handle);
}

bool MMIsHandleLocked(MemHandle handle) {
    const Block* block = handle_table().find(handle);
    return block && block->locks > 0;
}

void* MMNewPtr(std::size_t size) { return MMNewPtrClear(size); }

void* MMNewPtrClear(std::size_t size) {
    if (size > max_block_size)
        return nullptr;
    const std::size_t reserved = (size + alignof(FixedHead) - 1) / alignof(FixedHead) * alignof(FixedHead);
    auto* head = static_cast<FixedHead*>(std::calloc(sizeof(FixedHead) + reserved, 1));
    if (!head)
        return nullptr;
    *head = {size, reserved};
    return head + 1;
}

void MMDisposePtr(void* block) {
    if (block)
        std::free(head_of(block));
}

std::size_t MMGetPtrSize(const void* block) { return block ? head_of(block)->size : 0; }

ErrorCode MMSetPtrSize(void* block, std::size_t size) {
    if (!block || size > head_of(block)->reserved)
        return ER_NO_MEMORY;
    head_of(block)->size = size;
    return ok;
}

ErrorCode MMSetPtrSizeClear(void* block, std::size_t size) {
    const std::size_t previous = MMGetPtrSize(block);
    TRY(MMSetPtrSize(block, size));
    if (size > previous)
        std::memset(static_cast<std::uint8_t*>(block) + previous, 0, size - previous);
    return ok;
}

void* MMAlloc(std::size_t size) { return MMRealloc(nullptr, size); }

void* MMRealloc(void* block, std::size_t size) {
    if (!block)
        ++live_blocks;
    return or_end_process(std::realloc(block, at_least_one(size)));
}

void MMFree(void* block) {
    if (block)
        --live_blocks;
    std::free(block);
}

char* MMDupText(std::string_view text, std::size_t length) {
    auto* copy = static_cast<char*>(MMAlloc(length + 1));
    std::memset(copy, 0, length + 1);
    text.copy(copy, std::min(length, text.find('\0')));
    return copy;
}

int MMLiveBlocks() { return live_blocks; }
