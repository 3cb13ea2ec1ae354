/*
 * Tests the page cache below the level of named objects: lookup, refusal of bad pages, pinning,
 * and how failed writes reach the caller. The tests open the store directly, fill it with small
 * marked pages where they need them, and compare counters or error codes. The write limit and the
 * error reporter outlive a single call, so the tests put them back once done.
 */
#include "framework/runtime/error_report.h"
#include "framework/storage/page_cache.h"
#include "tests/framework/storage/store_fixture.h"

#include <algorithm>

namespace {

class PageCache : public StoreTest {
protected:
    /// Pages 2048 onwards, each holding its own offset.
    std::vector<std::uint32_t> make_pages(int count) {
        std::vector<std::uint32_t> pages;
        for (int i = 0; i < count; ++i) {
            CacheBuffer* buffer = nullptr;
            std::uint32_t offset = 0;
            EXPECT_OK(FINewPage(store, buffer, offset));
            set_page_head(buffer->page(), fi::PageKind::Empty, offset);
            EXPECT_OK(FIMarkPage(buffer));
            pages.push_back(offset);
        }
        // The pages must be on disk before a test drops them from the cache or overwrites one
        // behind its back.
        EXPECT_OK(FIWriteBackAll(&store));
        return pages;
    }
};

TEST_F(PageCache, APageThatFailsItsCheckIsNotKeptAndAFullCacheSaysSo) {
    open_direct();
    const std::vector<std::uint32_t> pages = make_pages(70);
    // The counters run on from earlier use, so the test compares differences and never absolute
    // values.
    const CacheStats before = FICacheStats();
    CacheBuffer* first = nullptr;
    CacheBuffer* again = nullptr;
    ASSERT_OK(FIGetPage(store, pages[69], first));
    ASSERT_OK(FIGetPage(store, pages[69], again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(FICacheStats().hits - before.hits, 2u);

    // Page 3 claims to be page 4 on the disk: it is refused, and not found later as page 4.
    fi::PageImage image{};
    set_page_head(image.data(), fi::PageKind::Empty, pages[4]);
    ASSERT_OK(FIWritePageRaw(store, pages[3], image));
    // Both pages leave the cache, so the next reads must go to the disk. A cached page 4 would
    // make the miss count below meaningless.
    FIDropPage(store, pages[3]);
    FIDropPage(store, pages[4]);
    CacheBuffer* bad = nullptr;
    EXPECT_EQ(FIGetPage(store, pages[3], bad), fi::FI_OFFSET_MISMATCH);
    const CacheStats misses = FICacheStats();
    CacheBuffer* fourth = nullptr;
    ASSERT_OK(FIGetPage(store, pages[4], fourth));
    EXPECT_EQ(FICacheStats().misses - misses.misses, 1u);
    EXPECT_EQ(fourth->offset(), pages[4]);

    // With every buffer pinned there is no room for another page.
    std::vector<CacheBuffer*> pinned;
    // Pins one page per cache slot, starting at pages[5], so pages[2] is not among them and needs
    // a free buffer. The 70 pages made above must cover 5 + cache_slots.
    for (std::size_t i = 5; i < 5 + cache_slots; ++i) {
        CacheBuffer* buffer = nullptr;
        ASSERT_OK(FIGetPage(store, pages[i], buffer));
        FIPinPage(buffer);
        pinned.push_back(buffer);
    }
    CacheBuffer* more = nullptr;
    EXPECT_EQ(FIGetPage(store, pages[2], more), ER_FULL);
    for (CacheBuffer* buffer : pinned)
        FIUnpinPage(buffer);
    EXPECT_OK(FIGetPage(store, pages[2], more));
}

TEST_F(PageCache, ClosingASetOrTheStoreReachesTheDiskEvenWhenDeferred) {
    open_direct();
    make_pages(3);
    // Nothing is left to write: what remains of a close is the flush, which fails here and says so.
    fi::stop_after_writes(0);
    EXPECT_EQ(FIIndexSetClose(store, &store.main_set), -EIO);
    EXPECT_EQ(FICoreClose(store, -1), -EIO);
    // Lifts the limit. The close has reported -EIO, yet the store must count as closed.
    fi::stop_after_writes(-1);
    EXPECT_FALSE(store.is_open());
}

TEST_F(PageCache, ACommitWhoseFlushFailsSaysSo) {
    std::vector<std::string> reports;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view text, Severity) {
            reports.push_back(code_to_text(tag) + std::string(text));
        });
    // Each round lets one more write through, so the commit fails one step later each time until
    // it succeeds. Over all the rounds the flush report must appear exactly once.
    for (int step = 0;; ++step) {
        open_direct(StoreOpenFlags::Journalled);
        fi::stop_after_writes(step);
        const ErrorCode committed = FICoreCommit(store, 5);
        fi::stop_after_writes(-1);
        static_cast<void>(FICoreClose(store, -1));
        if (committed.succeeded())
            break;
    }
    // The lambda refers to the local reports, so it must not stay installed after this function
    // returns.
    set_error_reporter(previous);
    EXPECT_EQ(std::ranges::count(reports, "btm HX"), 1);
}

} // namespace
