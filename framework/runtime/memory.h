// Blocks of memory: movable ones behind 32-bit handles, fixed ones, and a counted heap.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"

#include <utility>

/// Names a movable block, and fits in a record. It owns nothing. Once its block is freed it counts as None: it has no
/// bytes, and changes answer ER_BAD_OBJECT. Any thread may use handles, one thread at a time each of them.
enum class MemHandle : std::uint32_t { None = 0 };

/// No block is larger, so that every size and offset fits an ErrorCode.
inline constexpr std::size_t max_block_size = INT32_MAX;

/// Frees the block, locked or not.
ErrorCode MMDisposeHandle(MemHandle handle);
ErrorCode MMDisposeLockedHandle(MemHandle handle);

/// A handle that frees its block. release() hands the block to whatever keeps a plain MemHandle.
class [[nodiscard]] OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(MemHandle handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~OwnedHandle() { reset(); }

    MemHandle get() const { return handle_; }
    operator MemHandle() const& { return handle_; }
    operator MemHandle() && = delete;
    explicit operator bool() const { return handle_ != MemHandle::None; }

    [[nodiscard]] MemHandle release() { return std::exchange(handle_, MemHandle::None); }
    void reset(MemHandle handle = MemHandle::None) { (void)MMDisposeHandle(std::exchange(handle_, handle)); }

private:
    MemHandle handle_ = MemHandle::None;
};

/// These give no handle when there is no memory. A block is aligned for any type.
OwnedHandle MMNewHandle(std::size_t size);
OwnedHandle MMNewHandleClear(std::size_t size);
OwnedHandle MMDuplicateHandle(MemHandle handle);
/// Copies of plain bytes, such as the clipboard's, into and out of a block.
OwnedHandle MMHandleFromGlobal(ByteView bytes);
ByteVector MMGlobalFromHandle(MemHandle handle);

bool is_live_handle(MemHandle handle);
/// The block, until it is resized or freed. Only a resize moves a block, and it does so even while the block is locked.
ByteSpan handle_bytes(MemHandle handle);
std::size_t MMGetHandleSize(MemHandle handle);
ErrorCode MMSetHandleSize(MemHandle handle, std::size_t size);
ErrorCode MMSetHandleSizeClear(MemHandle handle, std::size_t size);
/// The handle of the block that starts there, or None.
MemHandle MMRecoverHandle(const void* address);

/// A lock marks a block as in use. Prefer HandleLock to these pairs.
ByteSpan MMLockHandle(MemHandle handle);
void MMUnlockHandle(MemHandle handle);
/// The state is the number of locks before this one.
ByteSpan MMLockHandleSaveState(MemHandle handle, int& state);
void MMUnlockHandleRestoreState(MemHandle handle, int state);
void MMUnlockIfWasUnlocked(MemHandle handle, int state);
bool MMIsHandleLocked(MemHandle handle);

class HandleLock {
public:
    explicit HandleLock(MemHandle handle) : handle_(handle) { MMLockHandle(handle); }
    ~HandleLock() { MMUnlockHandle(handle_); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    explicit operator bool() const { return is_live_handle(handle_); }
    ByteSpan bytes() const { return handle_bytes(handle_); }

private:
    MemHandle handle_;
};

/// Fixed blocks; null when there is no memory. They never move, so they can hardly grow past their first size.
void* MMNewPtr(std::size_t size);
void* MMNewPtrClear(std::size_t size);
void MMDisposePtr(void* block);
std::size_t MMGetPtrSize(const void* block);
ErrorCode MMSetPtrSize(void* block, std::size_t size);
ErrorCode MMSetPtrSizeClear(void* block, std::size_t size);

/// The standard heap, counted. Running out of it ends the program.
void* MMAlloc(std::size_t size);
void* MMRealloc(void* block, std::size_t size);
void MMFree(void* block);
/// `length` characters and a terminator; zeros from where the text ends.
char* MMDupText(std::string_view text, std::size_t length);
int MMLiveBlocks();
