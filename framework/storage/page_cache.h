// The one cache of pages that all open stores share: 64 buffers found by hashing the page offset, and the buffers
// that open streams add. A page is fetched, pinned while in use, marked changed and written back later.
#pragma once

#include "framework/storage/store.h"

struct CacheBuffer {
    enum Flag : std::uint32_t { Holds = 0x1, Changed = 0x2, Pinned = 0x4, JournalFirst = 0x8, Pool = 0x40 };

    std::uint32_t flags = 0;
    FIStore* store = nullptr;
    std::uint32_t stamp = 0;
    std::uint64_t used = 0; ///< when it was last fetched, to keep the pages in use longest
    /// The tree node check that the image passed, until it changes: root, level and height of the tree.
    std::array<std::uint32_t, 3> checked{};
    fi::PageImage image{};

    std::uint8_t* page() { return image.data(); }
    std::uint32_t offset() const { return fi::get32(image.data() + 4); }
    bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
};

struct CacheStats {
    std::uint32_t fetches = 0;
    std::uint32_t hits = 0;
    std::uint32_t misses = 0;
    std::uint32_t write_backs = 0;
    std::uint32_t page_reads = 0;
    std::uint32_t page_writes = 0;
};

inline constexpr int cache_slots = 64;

ErrorCode FICacheOpen();
void FICacheClose();

/// The page, read from the file when it is not cached. A page that fails its read or its check is not kept.
ErrorCode FIGetPage(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer);
/// Only when it is cached, else ER_NOT_FOUND.
ErrorCode FIGetCachedPage(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer);
/// A newly allocated page, zero-filled: the caller writes its head.
ErrorCode FINewPage(FIStore& store, CacheBuffer*& buffer, std::uint32_t& offset);
ErrorCode FIPutPage(FIStore& store, std::uint32_t offset, ByteView bytes, bool write_through);
ErrorCode FIGetPageCopy(FIStore& store, std::uint32_t offset, ByteSpan bytes);

/// Marks it changed under the current stamp; `now` writes it back at once.
ErrorCode FIMarkPage(CacheBuffer* buffer, bool now = false);
void FIPinPage(CacheBuffer* buffer);
void FIUnpinPage(CacheBuffer* buffer);
ErrorCode FIWriteBackPage(CacheBuffer* buffer);
/// Forgets the page, which was freed.
void FIDropPage(FIStore& store, std::uint32_t offset);
/// Forgets every page of the store, written back or not: the store is closing.
void FIDropStorePages(FIStore& store);

/// The changed pages of the store, or of all stores. Before-images reach the journal, and the journal the disk,
/// before any of these pages is written.
ErrorCode FIWriteBackAll(FIStore* store);
/// Those stamped from `first` to `last`; -1 for either is the current stamp.
ErrorCode FIWriteBackStamped(FIStore* store, std::int64_t first, std::int64_t last);
std::uint32_t FINextStamp();
bool FIHasChangedPages(const FIStore& store);

/// One more general buffer, for as long as the cache is open.
void FIAddPoolBuffer();

CacheStats FICacheStats();
void FIResetIoStats();

/// With a length of a whole page, the stored own offset must be the offset.
ErrorCode FIReadPageChecked(FIStore& store, std::uint32_t offset, ByteSpan bytes);
ErrorCode FIWritePageChecked(FIStore& store, std::uint32_t offset, ByteView bytes);
/// Lets the journal copy the old page first.
ErrorCode FIWritePageJournalled(FIStore& store, ByteView image);

ErrorCode FIGetPageLocked(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer);
/// Page reads and writes since the last store was opened; FICacheStats gives all the figures.
CacheStats FIIoStats();
/// How many buffers the cache has, and how many hold a page of that store: for diagnostics.
struct CacheState {
    int buffers = 0;
    int pool = 0;
    int held = 0;
    int changed = 0;
};
CacheState FICacheState(const FIStore* store);
