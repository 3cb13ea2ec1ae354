/*
 * Keeps pages of the open stores in one shared set of buffers, between the callers and the raw
 * page reads and writes. A request goes through look_up; on a miss take_buffer frees a buffer,
 * writing its old page back if need be, and the file is read into it. Callers change the image in
 * place and then call FIMarkPage, after which the page waits for eviction or a write-back call.
 * Pages may be fetched only between FICacheOpen and the last matching FICacheClose, since the
 * slots exist only then. Apart from FIGetPageLocked, the functions here leave locking to their
 * callers.
 */
#include "framework/storage/page_cache.h"

#include "framework/storage/page_journal.h"

#include <algorithm>

namespace {

struct Cache {
    int open_count = 0;
    std::vector<CacheBuffer> slots;
    // Held by pointer, so that adding a buffer leaves the addresses of those already handed out
    // unchanged.
    std::vector<std::unique_ptr<CacheBuffer>> pool;
    std::uint32_t stamp = 0;
    std::uint64_t clock = 0;
    CacheStats stats;
};

Cache cache;

// Page number 70 has home slot 6; the search then runs through slots 6 to 63, 0 to 5 and the pool.
int home_slot(std::uint32_t offset) { return static_cast<int>(offset / fi::page_size % cache_slots); }

/// Slots from the page's home slot round, then the pool.
template <class Visit>
CacheBuffer* find_buffer(std::uint32_t offset, Visit&& accept) {
    const int home = home_slot(offset);
    for (int i = 0; i < cache_slots; ++i) {
        CacheBuffer& buffer = cache.slots[static_cast<std::size_t>((home + i) % cache_slots)];
        if (accept(buffer))
            return &buffer;
    }
    for (const auto& buffer : cache.pool)
        if (accept(*buffer))
            return buffer.get();
    return nullptr;
}

// A hit counts as a use and moves the page to the young end for oldest_buffer, even when the
// caller only wants to drop it.
CacheBuffer* look_up(const FIStore& store, std::uint32_t offset) {
    CacheBuffer* found = find_buffer(offset, [&](const CacheBuffer& buffer) {
        return buffer.has(CacheBuffer::Holds) && buffer.store == &store && buffer.offset() == offset;
    });
    if (found)
        found->used = ++cache.clock;
    return found;
}

/// The least recently used of the buffers that `accept` takes.
template <class Accept>
CacheBuffer* oldest_buffer(Accept&& accept) {
    CacheBuffer* oldest = nullptr;
    const auto consider = [&](CacheBuffer& buffer) {
        if (accept(buffer) && (!oldest || buffer.used < oldest->used))
            oldest = &buffer;
    };
    for (CacheBuffer& buffer : cache.slots)
        consider(buffer);
    for (const auto& buffer : cache.pool)
        consider(*buffer);
    return oldest;
}

// The offset of a buffer is read from its image, so it is overwritten here as well. The Pool flag
// stays, as it belongs to the buffer and not to the page.
void empty(CacheBuffer& buffer) {
    buffer.flags &= CacheBuffer::Pool;
    buffer.checked = {};
    buffer.store = nullptr;
    fi::put32(buffer.page() + 4, fi::no_page);
}

/// A free buffer, else a clean one, else one that is written back first. ER_FULL when every buffer is pinned.
ErrorCode take_buffer(FIStore& store, std::uint32_t offset, CacheBuffer*& taken) {
    taken = find_buffer(offset, [](const CacheBuffer& buffer) { return !buffer.has(CacheBuffer::Holds); });
    // A changed page of a journalled store costs a copy and two flushes to give up; any other costs a write at most.
    if (!taken)
        taken = oldest_buffer([](const CacheBuffer& buffer) {
            return !buffer.has(CacheBuffer::Pinned) &&
                   !(buffer.has(CacheBuffer::Changed) && buffer.store && buffer.store->journalled());
        });
    if (!taken)
        taken = oldest_buffer([](const CacheBuffer& buffer) { return !buffer.has(CacheBuffer::Pinned); });
    if (!taken)
        return ER_FULL;
    // Does nothing for an unchanged page. When the write fails, the old page stays in its buffer,
    // still marked changed.
    TRY(FIWriteBackPage(taken));
    empty(*taken);
    // Clears what the previous page left behind. The offset in the image now reads 0 until the
    // caller reads a page into it or stores the new offset.
    taken->image.fill(0);
    taken->flags |= CacheBuffer::Holds;
    taken->store = &store;
    taken->used = ++cache.clock;
    return ok;
}

// The flags are cleared only after a successful write, so a page that failed is tried again by the
// next write-back. `write_backs` counts the attempts.
ErrorCode write_buffer(CacheBuffer& buffer) {
    ++cache.stats.write_backs;
    TRY(FIWritePageChecked(*buffer.store, buffer.offset(), buffer.image));
    buffer.flags &= ~(CacheBuffer::Changed | CacheBuffer::JournalFirst);
    return ok;
}

/// The before-images of all those pages first, on disk, and only then the pages.
template <class Select>
ErrorCode write_back(FIStore* store, Select&& selected) {
    std::vector<CacheBuffer*> changed;
    const auto gather = [&](CacheBuffer& buffer) {
        if (buffer.has(CacheBuffer::Holds) && buffer.has(CacheBuffer::Changed) && (!store || buffer.store == store) &&
            selected(buffer))
            changed.push_back(&buffer);
    };
    for (CacheBuffer& buffer : cache.slots)
        gather(buffer);
    for (const auto& buffer : cache.pool)
        gather(*buffer);
    // Sorting puts the pages of one store next to each other, which lets the sync loop below call
    // FIJournalSync once per store, and writes each store in ascending order of offset.
    std::ranges::sort(changed, {},
                      [](const CacheBuffer* buffer) { return std::pair(buffer->store, buffer->offset()); });
    for (CacheBuffer* buffer : changed)
        if (buffer->has(CacheBuffer::JournalFirst))
            TRY(FIJournalCopy(*buffer->store, buffer->offset()));
    FIStore* last = nullptr;
    for (CacheBuffer* buffer : changed)
        if (buffer->store != last)
            TRY(FIJournalSync(*(last = buffer->store)));
    for (CacheBuffer* buffer : changed) {
        // The copy is on disk by now, so the flag goes even if the write then fails; a later
        // attempt has nothing more to journal for this change.
        buffer->flags &= ~CacheBuffer::JournalFirst;
        TRY(write_buffer(*buffer));
    }
    return ok;
}

} // namespace

ErrorCode FICacheOpen() {
    if (cache.open_count++ == 0) {
        cache.slots.assign(cache_slots, CacheBuffer{});
        for (CacheBuffer& buffer : cache.slots)
            empty(buffer);
    }
    return ok;
}

// The last close discards the buffers without writing them, so changed pages have to be written
// back before it.
void FICacheClose() {
    if (cache.open_count == 0)
        return;
    if (--cache.open_count == 0) {
        cache.slots.clear();
        cache.pool.clear();
    }
}

// A page that is not cached adds to `fetches` but not to `misses`, so hits and misses need not add
// up to the fetches.
ErrorCode FIGetCachedPage(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer) {
    ++cache.stats.fetches;
    buffer = look_up(store, offset);
    if (!buffer)
        return ER_NOT_FOUND;
    ++cache.stats.hits;
    return ok;
}

// Offset 0 is refused, so the store's header page cannot be fetched this way. The buffer comes
// back unpinned: a caller that needs it across another fetch must pin it, or that fetch may reuse
// it for a different page.
ErrorCode FIGetPage(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer) {
    if (!fi::is_page_offset(offset) || offset == 0 || offset >= store.header.end_offset)
        return fi::FI_BAD_PAGE_OFFSET;
    ++cache.stats.fetches;
    buffer = look_up(store, offset);
    if (buffer) {
        ++cache.stats.hits;
        return ok;
    }
    ++cache.stats.misses;
    TRY(take_buffer(store, offset, buffer));
    const ErrorCode read = FIReadPageChecked(store, offset, buffer->image);
    if (read.failed()) {
        // Kept, the image would be found again under the offset it carries.
        empty(*buffer);
        buffer = nullptr;
        return read;
    }
    return ok;
}

// The page is not marked changed here. Unless the caller calls FIMarkPage after filling it, it can
// be evicted without ever being written.
ErrorCode FINewPage(FIStore& store, CacheBuffer*& buffer, std::uint32_t& offset) {
    ++cache.stats.fetches;
    const ErrorCode taken = FIAllocPage(store);
    if (taken.failed())
        return taken;
    offset = static_cast<std::uint32_t>(taken.value());
    // A buffer may still hold this offset from an earlier use of the page; left there, it could be
    // found in place of the new one.
    FIDropPage(store, offset);
    TRY(take_buffer(store, offset, buffer));
    fi::put32(buffer->page() + 4, offset);
    return ok;
}

// The page is fetched first, so `bytes` shorter than a page replace only its beginning. Where they
// cover byte 4 onwards they must carry the page's own offset, by which look_up finds the buffer.
ErrorCode FIPutPage(FIStore& store, std::uint32_t offset, ByteView bytes, bool write_through) {
    if (bytes.size() > fi::page_size)
        return ER_RANGE;
    CacheBuffer* buffer = nullptr;
    TRY(FIGetPage(store, offset, buffer));
    std::ranges::copy(bytes, buffer->page());
    return FIMarkPage(buffer, write_through);
}

ErrorCode FIGetPageCopy(FIStore& store, std::uint32_t offset, ByteSpan bytes) {
    if (bytes.size() > fi::page_size)
        return ER_RANGE;
    CacheBuffer* buffer = nullptr;
    TRY(FIGetPage(store, offset, buffer));
    std::copy_n(buffer->page(), bytes.size(), bytes.data());
    return ok;
}

// Marking again moves the page to the current stamp: marked under stamp 4 and again under 5, it is
// no longer written by a call for stamps 4 to 4. The passed node check is forgotten because the
// image has changed.
ErrorCode FIMarkPage(CacheBuffer* buffer, bool now) {
    if (!buffer)
        return ER_PARAM;
    buffer->flags |= CacheBuffer::Changed | CacheBuffer::JournalFirst;
    buffer->stamp = cache.stamp;
    buffer->checked = {};
    return now ? FIWriteBackPage(buffer) : ok;
}

// A flag and not a count: one FIUnpinPage undoes any number of pins. Pinning stops eviction only;
// write-backs still write the page.
void FIPinPage(CacheBuffer* buffer) {
    if (buffer)
        buffer->flags |= CacheBuffer::Pinned;
}

void FIUnpinPage(CacheBuffer* buffer) {
    if (buffer)
        buffer->flags &= ~CacheBuffer::Pinned;
}

ErrorCode FIWriteBackPage(CacheBuffer* buffer) {
    if (!buffer || !buffer->has(CacheBuffer::Holds) || !buffer->has(CacheBuffer::Changed))
        return ok;
    if (buffer->has(CacheBuffer::JournalFirst)) {
        TRY(FIJournalCopy(*buffer->store, buffer->offset()));
        TRY(FIJournalSync(*buffer->store));
        buffer->flags &= ~CacheBuffer::JournalFirst;
    }
    return write_buffer(*buffer);
}

void FIDropPage(FIStore& store, std::uint32_t offset) {
    if (CacheBuffer* buffer = look_up(store, offset))
        empty(*buffer);
}

void FIDropStorePages(FIStore& store) {
    for (CacheBuffer& buffer : cache.slots)
        if (buffer.store == &store)
            empty(buffer);
    for (const auto& buffer : cache.pool)
        if (buffer->store == &store)
            empty(*buffer);
}

ErrorCode FIWriteBackAll(FIStore* store) {
    return write_back(store, [](const CacheBuffer&) { return true; });
}

// With the current stamp at 7, `first` 5 and `last` -1 select stamps 5 to 7, and -1 for both
// selects 7 alone.
ErrorCode FIWriteBackStamped(FIStore* store, std::int64_t first, std::int64_t last) {
    const std::uint32_t low = first < 0 ? cache.stamp : static_cast<std::uint32_t>(first);
    const std::uint32_t high = last < 0 ? cache.stamp : static_cast<std::uint32_t>(last);
    return write_back(store, [&](const CacheBuffer& buffer) { return buffer.stamp >= low && buffer.stamp <= high; });
}

std::uint32_t FINextStamp() { return ++cache.stamp; }

bool FIHasChangedPages(const FIStore& store) {
    const auto changed = [&](const CacheBuffer& buffer) {
        return buffer.store == &store && buffer.has(CacheBuffer::Holds) && buffer.has(CacheBuffer::Changed);
    };
    return std::ranges::any_of(cache.slots, changed) ||
           std::ranges::any_of(cache.pool, [&](const auto& buffer) { return changed(*buffer); });
}

void FIAddPoolBuffer() {
    auto buffer = std::make_unique<CacheBuffer>();
    empty(*buffer);
    buffer->flags = CacheBuffer::Pool;
    cache.pool.push_back(std::move(buffer));
}

CacheStats FICacheStats() { return cache.stats; }

void FIResetIoStats() {
    cache.stats.page_reads = 0;
    cache.stats.page_writes = 0;
}

ErrorCode FIReadPageChecked(FIStore& store, std::uint32_t offset, ByteSpan bytes) {
    ++cache.stats.page_reads;
    TRY(FIReadPageRaw(store, offset, bytes));
    // Shorter reads skip this test, as they need not contain the stored offset.
    if (bytes.size() == fi::page_size && fi::page_own_offset(bytes.data()) != offset)
        return fi::FI_OFFSET_MISMATCH;
    return ok;
}

ErrorCode FIWritePageChecked(FIStore& store, std::uint32_t offset, ByteView bytes) {
    if (bytes.size() == fi::page_size && fi::page_own_offset(bytes.data()) != offset)
        return fi::FI_OFFSET_MISMATCH;
    ++cache.stats.page_writes;
    return FIWritePageRaw(store, offset, bytes);
}

// Goes round the cache: the offset comes from the image itself, and a buffer that holds the same
// page is not updated.
ErrorCode FIWritePageJournalled(FIStore& store, ByteView image) {
    const std::uint32_t offset = fi::page_own_offset(image.data());
    TRY(FIJournalCopy(store, offset));
    TRY(FIJournalSync(store));
    return FIWritePageChecked(store, offset, image);
}

ErrorCode FIGetPageLocked(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer) {
    CoreLock lock = FICoreLock();
    return FIGetPage(store, offset, buffer);
}

CacheStats FIIoStats() { return cache.stats; }

CacheState FICacheState(const FIStore* store) {
    CacheState state{static_cast<int>(cache.slots.size()), static_cast<int>(cache.pool.size()), 0, 0};
    const auto count = [&](const CacheBuffer& buffer) {
        if (!buffer.has(CacheBuffer::Holds) || (store && buffer.store != store))
            return;
        ++state.held;
        state.changed += buffer.has(CacheBuffer::Changed) ? 1 : 0;
    };
    for (const CacheBuffer& buffer : cache.slots)
        count(buffer);
    for (const auto& buffer : cache.pool)
        count(*buffer);
    return state;
}
