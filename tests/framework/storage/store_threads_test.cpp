/*
 * Runs the same workload on two threads, each with its own store file, to show that sharing the
 * page cache mixes nothing up. Each run fills a counted tree and a stream side by side, then
 * checks an ordinal and the size.
 */
#include "framework/storage/btree.h"
#include "framework/storage/named_objects.h"
#include "tests/framework/storage/store_fixture.h"

#include <thread>

namespace {

class StoreThreads : public StoreTest {};

/// Stores open on two threads share the page cache under the package's locks.
TEST_F(StoreThreads, TwoThreadsWorkOnTheirOwnStoresAtOnce) {
    const auto work = [](std::string name, bool& done) {
        const FileSpec spec = spec_in_sandbox(name);
        ASSERT_OK(FICreateStore(spec));
        FIStore store;
        ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
        ASSERT_OK(FICreateStreamObject(store, "dati", 1, "DATA"_cc));
        auto object = FIOpenObject(store, "dati");
        ASSERT_TRUE(object);
        ASSERT_OK(FICreateObjectTree(*object, 0, FITreeDesc::Counted, KeyType::Bytes, 4, KeyShape::no_data));
        FITree tree;
        ASSERT_OK(FIOpenObjectTree(*object, tree, 0, 0));
        for (std::uint32_t n = 0; n < 2000; ++n) {
            std::array<std::uint8_t, 4> key{};
            // 7919 shares no factor with 2000, so the keys are 0 to 1999, each once, in scattered
            // order: 0, 1919, 1838 and so on.
            fi::put32(key.data(), n * 7919 % 2000);
            FIKeyEntry entry;
            ASSERT_OK(FIKeyBuild(tree, entry, ByteView(key), static_cast<std::int32_t>(n)));
            ASSERT_OK(FITreeInsert(tree, entry));
            ASSERT_GE(FIWriteObject(*object, ByteView(key)), ok);
        }
        FIKeyEntry entry;
        ASSERT_OK(FITreeFindOrdinal(tree, 1000, entry));
        ASSERT_OK(FICloseTree(tree));
        EXPECT_EQ(FIGetObjectSize(*object), 8000);
        object.reset();
        ASSERT_OK(FICloseStore(store));
        // A failed ASSERT leaves the lambda early, so done stays false and the main thread
        // notices.
        done = true;
    };
    bool first = false;
    bool second = false;
    std::thread other(work, "a.store", std::ref(first));
    work("b.store", second);
    // Joining must come before first is read, as the other thread writes it through the reference.
    other.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

} // namespace
