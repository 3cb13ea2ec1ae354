/*
 * Checks the kinds of memory the runtime hands out: handles that are looked up and locked, fixed
 * blocks behind plain pointers, a counted heap, and a pool of equal blocks. Most cases pair a call
 * that succeeds with one that is refused, then look at the memory again to see that the refusal
 * changed nothing. One case has four threads allocate and resize handles at once.
 */
#include "framework/runtime/block_pool.h"
#include "framework/runtime/memory.h"
#include "tests/support/testing.h"

#include <thread>

namespace {

TEST(Memory, AFreedHandleNeverNamesAnotherBlock) {
    // The temporary owner frees the block at the end of this statement, so the bare handle is
    // stale before the loop starts.
    const MemHandle stale = MMNewHandle(8).get();
    for (int i = 0; i < 5000; ++i) {
        const OwnedHandle other = MMNewHandle(8);
        ASSERT_FALSE(is_live_handle(stale));
    }
    EXPECT_EQ(MMSetHandleSize(stale, 1), ER_BAD_OBJECT);
    EXPECT_EQ(MMDisposeHandle(stale), ER_BAD_OBJECT);
    EXPECT_TRUE(MMLockHandle(MemHandle{0xFFFFFFFF}).empty());
}

TEST(Memory, ResizingKeepsTheContentsAndClearsWhatIsAdded) {
    const OwnedHandle handle = MMHandleFromGlobal(ByteVector{1, 2, 3});
    EXPECT_OK(MMSetHandleSize(handle, 2));
    // The 3 cut off above must not come back: growing from 2 bytes to 4 has to give two zeros.
    EXPECT_OK(MMSetHandleSizeClear(handle, 4));
    EXPECT_EQ(MMSetHandleSize(handle, max_block_size + 1), ER_NO_MEMORY);
    EXPECT_EQ(MMGlobalFromHandle(handle), ByteVector({1, 2, 0, 0}));
    EXPECT_EQ(MMRecoverHandle(handle_bytes(handle).data()), handle.get());
}

TEST(Memory, LocksNest) {
    const OwnedHandle handle = MMNewHandle(0);
    {
        const HandleLock outer(handle);
        int state = 0;
        MMLockHandleSaveState(handle, state);
        EXPECT_EQ(state, 1);
        MMUnlockHandleRestoreState(handle, state);
        EXPECT_TRUE(MMIsHandleLocked(handle));
    }
    EXPECT_FALSE(MMIsHandleLocked(handle));
}

TEST(Memory, FixedBlocksResizeOnlyWhereTheyStand) {
    void* block = MMNewPtr(100);
    EXPECT_OK(MMSetPtrSize(block, 10));
    // Growing back to 100 works because the block still has that room. A caller's plain pointer
    // could not follow a block that moved, hence the refusal of 10000.
    EXPECT_OK(MMSetPtrSizeClear(block, 100));
    EXPECT_EQ(MMSetPtrSize(block, 10000), ER_NO_MEMORY);
    EXPECT_EQ(MMGetPtrSize(block), 100u);
    MMDisposePtr(block);
}

TEST(Memory, TheCountedHeapBalances) {
    const int before = MMLiveBlocks();
    char* text = MMDupText("abc", 5);
    EXPECT_EQ(std::string(text, 6), std::string("abc\0\0\0", 6));
    EXPECT_EQ(MMLiveBlocks(), before + 1);
    MMFree(MMRealloc(text, 1000));
    MMFree(nullptr);
    EXPECT_EQ(MMLiveBlocks(), before);
}

TEST(MemoryThreads, ShareTheHandleTable) {
    // The vector's destructor joins the threads, so the test does not end before their last
    // checks.
    std::vector<std::jthread> threads;
    for (std::uint8_t mark = 0; mark < 4; ++mark)
        threads.emplace_back([mark] {
            for (int i = 0; i < 3000; ++i) {
                const OwnedHandle handle = MMHandleFromGlobal(bytes_of(mark));
                ASSERT_OK(MMSetHandleSize(handle, 500));
                ASSERT_EQ(HandleLock(handle).bytes()[0], mark);
            }
        });
}

TEST(BlockPool, LendsEachBlockOnce) {
    BlockPool pool;
    EXPECT_EQ(SHBlockPoolInit(pool, 5, 2), ER_TOO_SMALL);
    ASSERT_OK(SHBlockPoolInit(pool, 32, 2));
    auto* first = static_cast<char*>(SHBlockPoolTake(pool));
    EXPECT_EQ(SHBlockPoolTake(pool), first + 32);
    EXPECT_EQ(SHBlockPoolTake(pool), nullptr);

    EXPECT_EQ(SHBlockPoolGive(pool, first + 1), ER_PARAM);
    // Two blocks of 32 bytes end at first + 64, so that address already lies outside the pool.
    EXPECT_EQ(SHBlockPoolOwns(pool, first + 64), ER_PARAM);
    EXPECT_OK(SHBlockPoolGive(pool, first));
    EXPECT_EQ(SHBlockPoolGive(pool, first), ER_PARAM);
    EXPECT_EQ(SHBlockPoolCount(pool), 1);
}

} // namespace
