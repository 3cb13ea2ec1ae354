/*
 * Keeps lists of page offsets as trees of fixed-size pages and lays the byte streams of store
 * objects over them. A stream position is split into a page index and an offset; the list turns
 * the index into a data page, which the handle keeps pinned until the stream moves to another page
 * or is released. Writing past the last page appends a new one at the list's tail, which can add
 * list pages and a new root. Changes gather in the handle and the cache, and FIStreamSync passes
 * them on. FIStreamPosition, FIStreamRelease and FIStreamWriteInfo take no lock themselves, unlike
 * the other public stream and list functions.
 */
#include "framework/storage/data_list.h"

#include "framework/storage/named_objects.h"
#include "framework/storage/page_cache.h"

#include <algorithm>
#include <unordered_set>

namespace {

using namespace fi;

constexpr std::size_t flags_at = 20;
constexpr std::size_t count_at = 22;
// How many elements each entry of the page covers: 1 on a leaf, whose entries are the elements
// themselves.
constexpr std::size_t span_at = 24;
// The index, within the whole list, of the first element under the page.
constexpr std::size_t first_at = 28;
// Zero marks the page that has nothing above it, which append_to takes as its cue to grow the
// tree.
constexpr std::size_t parent_at = 32;
constexpr std::size_t entries_at = 36;
constexpr std::uint16_t leaf_flag = 0x1;
/// 247 to the fourth covers every page a store can have.
constexpr int deepest_list = 5;
constexpr std::size_t zero_block_size = 2000;

// A view into a cache buffer, owning nothing. Its setters change the buffer directly, so the
// caller must mark the page afterwards, and the view is good only while the buffer still holds
// that page.
struct ListPage {
    std::uint8_t* bytes;

    bool leaf() const { return (get16(bytes + flags_at) & leaf_flag) != 0; }
    std::uint16_t count() const { return get16(bytes + count_at); }
    std::uint32_t span() const { return get32(bytes + span_at); }
    std::uint32_t first() const { return get32(bytes + first_at); }
    std::uint32_t parent() const { return get32(bytes + parent_at); }
    std::uint32_t entry(std::size_t i) const { return get32(bytes + entries_at + 4 * i); }
    void set_entry(std::size_t i, std::uint32_t value) { put32(bytes + entries_at + 4 * i, value); }
    void set_count(std::uint16_t count) { put16(bytes + count_at, count); }
    void set_parent(std::uint32_t parent) { put32(bytes + parent_at, parent); }
};

/// A page of the list, checked as far as a walk over it relies on.
ErrorCode fetch_list_page(FIStore& store, std::uint32_t offset, CacheBuffer*& buffer, ListPage& page) {
    TRY(FIGetPage(store, offset, buffer));
    page = {buffer->page()};
    const std::uint32_t kind = page_kind(page.bytes);
    if (kind != static_cast<std::uint32_t>(PageKind::ListRoot) &&
        kind != static_cast<std::uint32_t>(PageKind::ListPage))
        return FI_WRONG_PAGE_KIND;
    // The bound on the count keeps entry reads inside the page, a span of zero would be a division
    // by zero in FIListLookup, and the leaf flag must agree with the span.
    if (page.count() > list_entries || page.span() == 0 || page.leaf() != (page.span() == 1))
        return ER_BAD_OBJECT;
    return ok;
}

ErrorCode new_list_page(FIStore& store, CacheBuffer*& buffer, std::uint32_t& offset, PageKind kind, std::uint32_t span,
                        std::uint32_t first) {
    TRY(FINewPage(store, buffer, offset));
    std::uint8_t* bytes = buffer->page();
    set_page_head(bytes, kind, offset);
    put32(bytes + 8, 0);
    put16(bytes + flags_at, span == 1 ? leaf_flag : 0);
    put32(bytes + span_at, span);
    put32(bytes + first_at, first);
    return FIMarkPage(buffer);
}

/// A new root above the old one, which keeps its page.
ErrorCode grow(FIStore& store, FIListRoot& root) {
    CacheBuffer* old_buffer = nullptr;
    ListPage old{};
    TRY(fetch_list_page(store, root.root, old_buffer, old));
    // Each entry of the new root covers all that the old root covers. With 247 entries to a page
    // the spans run 1, 247, 61009, 15069223 and 3722098081; the next no longer fits 32 bits and
    // gives ER_FULL. The product is taken in 64 bits so that it can't wrap before the test.
    const std::uint64_t span = std::uint64_t{old.span()} * old.count();
    if (span > 0xFFFFFFFFu)
        return ER_FULL;
    // The old root must keep its buffer while the new page is fetched, because it is changed
    // further down. The pin is dropped before the result is tested, so a failure leaves none
    // behind.
    FIPinPage(old_buffer);
    CacheBuffer* buffer = nullptr;
    std::uint32_t offset = 0;
    const ErrorCode made =
        new_list_page(store, buffer, offset, PageKind::ListRoot, static_cast<std::uint32_t>(span), 0);
    FIUnpinPage(old_buffer);
    TRY(made);
    ListPage fresh{buffer->page()};
    fresh.set_entry(0, root.root);
    fresh.set_count(1);
    TRY(FIMarkPage(buffer));
    // The old root becomes an ordinary list page at the same offset, so the parent links of its
    // children stay right.
    put32(old.bytes, static_cast<std::uint32_t>(PageKind::ListPage));
    old.set_parent(offset);
    TRY(FIMarkPage(old_buffer));
    root.root = offset;
    return ok;
}

// Adds `value` to the list page `target`, or to a new sibling when that page is full. The sibling
// is itself appended to the parent by the same function, so the recursion climbs towards the root.
// `landed` tells which page took the value.
ErrorCode append_to(FIStore& store, FIListRoot& root, std::uint32_t target, std::uint32_t value, std::uint32_t& landed,
                    int depth) {
    if (depth > deepest_list)
        return ER_BAD_OBJECT;
    CacheBuffer* buffer = nullptr;
    ListPage page{};
    TRY(fetch_list_page(store, target, buffer, page));
    if (page.count() < list_entries) {
        page.set_entry(page.count(), value);
        page.set_count(static_cast<std::uint16_t>(page.count() + 1));
        landed = target;
        return FIMarkPage(buffer);
    }
    // These are copied out first, because the calls below fetch other pages and the buffer behind
    // `page` isn't pinned.
    const std::uint32_t span = page.span();
    // A full leaf that starts at element 0 gets a sibling that starts at 247, whose entry 0 then
    // holds element 247.
    const std::uint64_t first = page.first() + std::uint64_t{list_entries} * span;
    std::uint32_t parent = page.parent();
    if (parent == 0) {
        TRY(grow(store, root));
        parent = root.root;
    }
    CacheBuffer* fresh_buffer = nullptr;
    std::uint32_t fresh = 0;
    TRY(new_list_page(store, fresh_buffer, fresh, PageKind::ListPage, span, static_cast<std::uint32_t>(first)));
    std::uint32_t fresh_parent = 0;
    // A full parent gets a sibling too, so the new page may end up under a different page than
    // `parent`; its parent link is set from `fresh_parent`.
    TRY(append_to(store, root, parent, fresh, fresh_parent, depth + 1));
    // The new page is fetched again, since the recursion may have displaced its buffer.
    TRY(fetch_list_page(store, fresh, fresh_buffer, page));
    page.set_parent(fresh_parent);
    page.set_entry(0, value);
    page.set_count(1);
    // Only leaves hold elements, so new pages on higher levels add no capacity.
    if (span == 1)
        root.capacity += list_entries;
    landed = fresh;
    return FIMarkPage(fresh_buffer);
}

// Frees a list from the leaves up. `seen` covers the whole walk: a list page met twice is an
// error, which also stops loops, while an element met twice is released just once.
struct ListFree {
    FIStore& store;
    bool free_elements;
    std::unordered_set<std::uint32_t> seen;

    ErrorCode free(std::uint32_t offset, int depth) {
        if (depth > deepest_list || !seen.insert(offset).second)
            return ER_BAD_OBJECT;
        CacheBuffer* buffer = nullptr;
        ListPage page{};
        TRY(fetch_list_page(store, offset, buffer, page));
        // The entries are copied out because freeing the children fetches other pages into the
        // cache.
        std::vector<std::uint32_t> entries;
        for (std::size_t i = 0; i < page.count(); ++i)
            entries.push_back(page.entry(i));
        const bool leaf = page.leaf();
        for (const std::uint32_t entry : entries) {
            if (!leaf)
                TRY(free(entry, depth + 1));
            else if (free_elements && seen.insert(entry).second)
                TRY(FIReleasePage(store, entry));
        }
        // The page goes last, after all under it. When something below fails, this page and those
        // above it stay, but what was released before is gone.
        return FIReleasePage(store, offset);
    }
};

// Checks a list without changing it and stops at the first problem. The report then holds a bit
// for the kind of problem, and the page and depth where it was met.
struct ListCheck {
    FIStore& store;
    FIWalkReport& report;
    std::unordered_set<std::uint32_t> seen;

    ErrorCode problem(std::uint32_t bits) {
        report.problems |= bits;
        return ER_NO_RESOURCE;
    }

    ErrorCode check(std::uint32_t offset, std::uint32_t first, bool root, int depth) {
        // Set before any test, so that the report names the page even when its offset is bad or it
        // can't be read.
        report.page = offset;
        report.depth = static_cast<std::uint32_t>(depth);
        if (!is_page_offset(offset) || depth > deepest_list || !seen.insert(offset).second)
            return problem(4);
        CacheBuffer* buffer = nullptr;
        if (const ErrorCode fetched = FIGetPage(store, offset, buffer); fetched.failed()) {
            report.error = fetched;
            return problem(2048);
        }
        ListPage page{buffer->page()};
        const std::uint32_t kind = page_kind(page.bytes);
        report.found_kind = kind;
        // Stricter than fetch_list_page, which takes either kind anywhere: here only the top page
        // may be a root.
        if (kind != static_cast<std::uint32_t>(root ? PageKind::ListRoot : PageKind::ListPage))
            return problem(32);
        if (get16(page.bytes + flags_at) > 1 || page.leaf() != (page.span() == 1))
            return problem(512);
        if (page.count() > list_entries)
            return problem(1024);
        if (page.first() != first)
            return problem(128);
        std::vector<std::uint32_t> entries;
        for (std::size_t i = 0; i < page.count(); ++i)
            entries.push_back(page.entry(i));
        const bool leaf = page.leaf();
        const std::uint32_t span = page.span();
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (!leaf) {
                // A child must start where its place in the parent says: under a page that starts
                // at 0 with a span of 247, entry 2 must start at 494.
                TRY(check(entries[j], first + static_cast<std::uint32_t>(j) * span, false, depth + 1));
                continue;
            }
            report.page = entries[j];
            CacheBuffer* data = nullptr;
            if (const ErrorCode fetched = FIGetPage(store, entries[j], data); fetched.failed()) {
                report.error = fetched;
                return problem(2048);
            }
            report.found_kind = page_kind(data->page());
            // A data page carries its own index at byte 12, written by FIStreamPosition when it
            // makes the page, and that must match its place in the list.
            if (report.found_kind != static_cast<std::uint32_t>(PageKind::Data) ||
                get32(data->page() + 12) != first + j)
                return problem(2048);
        }
        return ok;
    }
};

FIStream& stream_of(FIObjectHandle& handle) { return handle.stream; }

// Keeps the result in the handle as well as returning it, so that last_error agrees with what the
// caller gets.
ErrorCode settle(FIObjectHandle& handle, ErrorCode result) {
    handle.last_error = result;
    return result;
}

} // namespace

// Seven numbers of four bytes each, 28 in all; the order and offsets must match FIListRoot::write.
void FIListRoot::read(const std::uint8_t* bytes) {
    root = get32(bytes);
    element_size = get32(bytes + 4);
    unused = get32(bytes + 8);
    per_page = get32(bytes + 12);
    capacity = get32(bytes + 16);
    elements = get32(bytes + 20);
    tail = get32(bytes + 24);
}

void FIListRoot::write(std::uint8_t* bytes) const {
    put32(bytes, root);
    put32(bytes + 4, element_size);
    put32(bytes + 8, unused);
    put32(bytes + 12, per_page);
    put32(bytes + 16, capacity);
    put32(bytes + 20, elements);
    put32(bytes + 24, tail);
}

void FIObjectInfo::read(const std::uint8_t* bytes) {
    type = FourCharCode{get32(bytes)};
    size = get32(bytes + 4);
    version = get16(bytes + 8);
    created = {DayNumber(get16(bytes + 10)), get32(bytes + 12)};
    modified = {DayNumber(get16(bytes + 16)), get32(bytes + 18)};
    list.read(bytes + 26);
}

void FIObjectInfo::write(std::uint8_t* bytes) const {
    // Clearing first means an object without a list leaves zeros there and reads back with a root
    // of 0. The buffer must hold stored_size bytes.
    std::fill_n(bytes, stored_size, 0);
    put32(bytes, code_value(type));
    put32(bytes + 4, size);
    put16(bytes + 8, version);
    put16(bytes + 10, static_cast<std::uint16_t>(created.day.value()));
    put32(bytes + 12, created.time);
    put16(bytes + 16, static_cast<std::uint16_t>(modified.day.value()));
    put32(bytes + 18, modified.time);
    if (list.root != 0)
        list.write(bytes + 26);
}

// A new list is one empty leaf that is both root and tail. An element size of 0 is refused because
// it divides 988 here; a size of 4 gives 247 elements to a page.
ErrorCode FIListCreate(FIStore& store, FIListRoot& root, std::uint32_t element_size) {
    CoreLock lock = FICoreLock();
    if (element_size == 0)
        return ER_PARAM;
    CacheBuffer* buffer = nullptr;
    std::uint32_t offset = 0;
    TRY(new_list_page(store, buffer, offset, PageKind::ListRoot, 1, 0));
    root = {offset, element_size, no_page, 988 / element_size, 988 / element_size, 0, offset};
    return ok;
}

// Goes down from the root, making the index relative at each level. With a root span of 247, index
// 500 takes entry 2 and goes on as index 6 in that leaf. The limit on depth ends the walk if
// damaged pages form a loop.
ErrorCode FIListLookup(FIStore& store, const FIListRoot& root, std::uint32_t index, std::uint32_t& element) {
    CoreLock lock = FICoreLock();
    std::uint32_t offset = root.root;
    for (int depth = 0; depth <= deepest_list; ++depth) {
        CacheBuffer* buffer = nullptr;
        ListPage page{};
        TRY(fetch_list_page(store, offset, buffer, page));
        // Compared in 64 bits, as count times span can pass 32. An index past the end gives
        // FI_BEYOND_END when found on a leaf and ER_RANGE higher up.
        if (std::uint64_t{page.count()} * page.span() <= index)
            return page.leaf() ? FI_BEYOND_END : ER_RANGE;
        if (page.leaf()) {
            element = page.entry(index);
            return ok;
        }
        offset = page.entry(index / page.span());
        index %= page.span();
    }
    return ER_BAD_OBJECT;
}

// Starts at the tail leaf, so nothing has to be searched from the root. The root's fields change
// only in memory, and the caller must store them.
ErrorCode FIListAppend(FIStore& store, FIListRoot& root, std::uint32_t element) {
    CoreLock lock = FICoreLock();
    std::uint32_t landed = 0;
    TRY(append_to(store, root, root.tail, element, landed, 0));
    ++root.elements;
    root.tail = landed;
    return ok;
}

ErrorCode FIListFree(FIStore& store, std::uint32_t root_page, bool free_elements) {
    CoreLock lock = FICoreLock();
    if (root_page == 0)
        return ok;
    ListFree walk{store, free_elements, {}};
    return walk.free(root_page, 0);
}

ErrorCode FIListCheck(FIStore& store, const FIListRoot& root, FIWalkReport& report) {
    CoreLock lock = FICoreLock();
    if (root.root == 0)
        return ok;
    ListCheck walk{store, report, {}};
    return walk.check(root.root, 0, true, 0);
}

// Streams.

void FIStreamRelease(FIObjectHandle& handle) {
    FIStream& stream = stream_of(handle);
    if (stream.page) {
        if (stream.page_changed)
            static_cast<void>(FIMarkPage(stream.page));
        FIUnpinPage(stream.page);
    }
    stream.page = nullptr;
    stream.page_changed = false;
    // No page has this index, so the next FIStreamPosition is sure to fetch one.
    stream.page_index = -1;
}

namespace {

ErrorCode write_at(FIObjectHandle& handle, ByteView data, std::int64_t start, std::size_t& written);

// Extends the stream with zeros up to `position`. Each write starts exactly at the current size,
// which FIStreamPosition doesn't count as beyond the end, so it never comes back here. From 100 to
// 4500 it writes 2000, 2000 and 400 bytes.
ErrorCode fill_to(FIObjectHandle& handle, std::int64_t position) {
    FIStore& store = *handle.store;
    if (store.zero_block.size() < zero_block_size)
        store.zero_block.assign(zero_block_size, 0);
    while (handle.stream.size < position) {
        const auto length =
            static_cast<std::size_t>(std::min<std::int64_t>(zero_block_size, position - handle.stream.size));
        std::size_t written = 0;
        TRY(write_at(handle, ByteView(store.zero_block).first(length), handle.stream.size, written));
    }
    return ok;
}

} // namespace

// Makes the page under `position` current, fetching or creating it when needed. Reading past the
// size gives FI_END_OF_FILE; writing there first fills the gap with zeros. The size itself is
// allowed, as the place where the next write begins.
ErrorCode FIStreamPosition(FIObjectHandle& handle, std::int64_t position, bool writing) {
    FIStream& stream = stream_of(handle);
    if (position < 0)
        return ER_RANGE;
    if (position > stream.size) {
        if (!writing)
            return FI_END_OF_FILE;
        if (position > 0x7FFFFFFF)
            return ER_RANGE;
        TRY(fill_to(handle, position));
    }
    const std::int64_t index = position / stream_page_bytes;
    const auto in_page = static_cast<std::uint32_t>(position % stream_page_bytes);
    // A move within the current page needs no fetch and only updates the numbers at the end.
    if (index != stream.page_index) {
        FIStore& store = *handle.store;
        FIListRoot& list = handle.info.list;
        CacheBuffer* next = nullptr;
        std::uint32_t offset = 0;
        bool made = false;
        if (index > list.elements)
            return FI_BEYOND_END;
        // One past the last page: a writer gets a new page, but only at its first byte, since
        // starting further in would leave a gap.
        if (index == list.elements) {
            if (!writing)
                return FI_END_OF_FILE;
            if (in_page != 0)
                return FI_BEYOND_END;
            TRY(FINewPage(store, next, offset));
            std::uint8_t* bytes = next->page();
            set_page_head(bytes, PageKind::Data, offset);
            put32(bytes + 12, static_cast<std::uint32_t>(index));
            put16(bytes + 16, static_cast<std::uint16_t>(handle.id >> 16));
            put16(bytes + 18, static_cast<std::uint16_t>(handle.id));
            TRY(FIMarkPage(next));
            made = true;
        } else {
            TRY(FIListLookup(store, list, static_cast<std::uint32_t>(index), offset));
            TRY(FIGetPage(store, offset, next));
            if (page_kind(next->page()) != static_cast<std::uint32_t>(PageKind::Data) ||
                get32(next->page() + 12) != index)
                return FI_WRONG_PAGE_KIND;
        }
        // The old page is let go only once the next one is at hand, so a failed fetch leaves the
        // stream where it was.
        FIStreamRelease(handle);
        FIPinPage(next);
        stream.page = next;
        stream.page_offset = offset;
        stream.page_index = index;
        if (made) {
            // Appended only after the new page is pinned, because the append fetches list pages
            // and could otherwise displace it.
            TRY(FIListAppend(store, list, offset));
            stream.list_changed = true;
        }
    }
    stream.in_page = in_page;
    stream.left_in_page = stream_page_bytes - in_page;
    stream.position = static_cast<std::uint32_t>(position);
    return ok;
}

namespace {

ErrorCode write_at(FIObjectHandle& handle, ByteView data, std::int64_t start, std::size_t& written) {
    FIStream& stream = handle.stream;
    written = 0;
    // Each round writes at most to the end of the current page, and the next call to
    // FIStreamPosition moves on to the following one. After a failure `written` holds what had
    // gone in before.
    while (written < data.size()) {
        TRY(FIStreamPosition(handle, start + static_cast<std::int64_t>(written), true));
        const std::size_t length = std::min<std::size_t>(stream.left_in_page, data.size() - written);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(written), length,
                    stream.page->page() + page_head_size + stream.in_page);
        written += length;
        stream.in_page += static_cast<std::uint32_t>(length);
        stream.left_in_page -= static_cast<std::uint32_t>(length);
        stream.position += static_cast<std::uint32_t>(length);
        if (stream.position > stream.size) {
            stream.size = stream.position;
            put16(stream.page->page() + 16, static_cast<std::uint16_t>(stream.in_page));
        }
        // Only noted here; the page itself is marked when the stream leaves it or is synced.
        stream.page_changed = true;
    }
    return ok;
}

std::int64_t start_of(const FIStream& stream, SeekFrom from, std::int64_t offset) {
    return offset + (from == SeekFrom::Current ? stream.position : from == SeekFrom::End ? stream.size : 0);
}

} // namespace

// Returns the number of bytes written even when it stops early; the error is then only in
// last_error, so callers should compare the count. Empty data returns 0 and leaves last_error
// alone.
ErrorCode FIStreamWrite(FIObjectHandle& handle, ByteView data, SeekFrom from, std::int64_t offset) {
    CoreLock lock = FICoreLock();
    FIStream& stream = stream_of(handle);
    if (!stream.active)
        return settle(handle, ER_PARAM);
    if (data.empty())
        return 0;
    const std::int64_t start = start_of(stream, from, offset);
    if (start + static_cast<std::int64_t>(data.size()) > 0x7FFFFFFF)
        return settle(handle, ER_RANGE);
    std::size_t written = 0;
    const ErrorCode result = write_at(handle, data, start, written);
    // Only a complete write sets the time of change.
    if (written == data.size()) {
        handle.info.modified = DTNow();
        stream.info_changed = true;
    }
    handle.last_error = result;
    return static_cast<std::int32_t>(written);
}

// Returns the bytes read, with the reason for a short read in last_error. Reading 50 bytes at 80
// from a stream of 100 gives 20 and FI_END_OF_FILE.
ErrorCode FIStreamRead(FIObjectHandle& handle, ByteSpan buffer, SeekFrom from, std::int64_t offset) {
    CoreLock lock = FICoreLock();
    FIStream& stream = stream_of(handle);
    if (!stream.active)
        return settle(handle, ER_PARAM);
    const std::int64_t start = start_of(stream, from, offset);
    std::size_t done = 0;
    ErrorCode result;
    while (done < buffer.size()) {
        result = FIStreamPosition(handle, start + static_cast<std::int64_t>(done), false);
        if (result.failed())
            break;
        // The stream's size is a limit too, since the last page can have room beyond the end of
        // the data.
        const std::size_t length = std::min<std::size_t>(
            {stream.left_in_page, buffer.size() - done, static_cast<std::size_t>(stream.size - stream.position)});
        if (length == 0) {
            result = FI_END_OF_FILE;
            break;
        }
        std::copy_n(stream.page->page() + page_head_size + stream.in_page, length, buffer.begin() + done);
        done += length;
        stream.in_page += static_cast<std::uint32_t>(length);
        stream.left_in_page -= static_cast<std::uint32_t>(length);
        stream.position += static_cast<std::uint32_t>(length);
    }
    handle.last_error = result;
    return static_cast<std::int32_t>(done);
}

// Copies the info into the handle's index set and marks the set as changed; writing the set out is
// left to FIStreamSync. The size in the info is brought up to date only here.
ErrorCode FIStreamWriteInfo(FIObjectHandle& handle) {
    FIStream& stream = stream_of(handle);
    if (!stream.info_changed && !stream.list_changed)
        return ok;
    handle.info.size = stream.size;
    // Only the info: the trees in the set are the business of the handles that opened them.
    handle.info.write(handle.set->data.data());
    handle.set->changed = true;
    stream.info_changed = false;
    stream.list_changed = false;
    return ok;
}

// The order matters: the page is marked and the info put into the set before the set is written,
// so that the write includes it. The page stays pinned and current. An inactive stream still has
// its index set written.
ErrorCode FIStreamSync(FIObjectHandle& handle, bool flush) {
    CoreLock lock = FICoreLock();
    FIStream& stream = stream_of(handle);
    if (stream.active) {
        if (stream.page && stream.page_changed) {
            TRY(settle(handle, FIMarkPage(stream.page)));
            stream.page_changed = false;
        }
        TRY(FIStreamWriteInfo(handle));
    }
    return settle(handle, FIIndexSetWrite(*handle.store, handle.set, flush));
}
