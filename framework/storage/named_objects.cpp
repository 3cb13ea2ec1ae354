/*
 * Gives the objects of a store names, and opens, reads, writes and deletes them through handles.
 * Tree 0 of the main set maps a name to an id, which is the page offset of the object's index set;
 * the start of that set's data holds the object's information and the root of its stream's list.
 * Handles on the same object share one open set with a use count, and the store lists its open
 * handles so that flush, commit, close and rollback can reach their streams. Where both locks are
 * taken, the outer lock comes before the core lock. Results are kept in the store, the handle or
 * the thread's last object error.
 */
#include "framework/storage/named_objects.h"

#include "framework/storage/btree.h"
#include "framework/storage/page_cache.h"
#include "framework/storage/page_journal.h"

#include <algorithm>

namespace {

using namespace fi;

// Must agree with the key type and lengths that FICreateStore gives tree 0, since every directory
// key is built and read with it.
constexpr KeyShape directory_shape{KeyType::CountedTextIgnoringCase, 0, 0};

// One per thread. It serves callers who have no handle to ask, as when open_new answers null.
thread_local ErrorCode object_error;

// Hands the result back unchanged, so it can stand inside TRY and record a failure before the
// function returns.
ErrorCode settle(FIStore& store, ErrorCode result) {
    store.last_error = result;
    return result;
}

// Trailing spaces do not count towards the length limit, and a name that is empty or all spaces is
// refused. The id stays 0 for a search and is given when an entry is inserted or deleted.
ErrorCode directory_key(std::string_view name, FIKeyEntry& entry, std::int32_t id = 0) {
    const std::size_t end = name.find_last_not_of(' ');
    if (end == std::string_view::npos || end + 1 > object_name_length)
        return ER_RANGE;
    return FIKeyBuild(directory_shape, entry, bytes_of(name), id);
}

/// The object's id, or FI_NO_SUCH_OBJECT.
ErrorCode find_object(FIStore& store, std::string_view name, std::uint32_t& id) {
    FIKeyEntry entry;
    TRY(directory_key(name, entry));
    // The search fills in the record id of the entry it finds.
    const ErrorCode found = FITreeFind(store.directory, entry);
    // Turned into a code of its own, so that create_object can tell a free name from a search that
    // went wrong.
    if (found == FI_KEY_NOT_FOUND)
        return FI_NO_SUCH_OBJECT;
    TRY(found);
    id = static_cast<std::uint32_t>(entry.record_id.get());
    // The id is used as a page offset, so it is tested first: it must be a multiple of 1024, at
    // least 2048 because the first two pages belong to the store, and below the store's end.
    if (!is_page_offset(id) || id < 2 * page_size || id >= store.header.end_offset)
        return ER_BAD_OBJECT;
    return ok;
}

// Compares ids and not names, so spellings that differ only in case count as the same object.
bool is_open_object(const FIStore& store, std::uint32_t id) {
    return std::ranges::any_of(store.open_objects, [&](const FIObjectHandle* handle) { return handle->id == id; });
}

// Reads a private copy that is not entered among the open sets and needs no closing.
ErrorCode read_info(FIStore& store, std::uint32_t id, FIIndexSet& set, FIObjectInfo& info) {
    TRY(FIIndexSetRead(store, set, id));
    info.read(set.data.data());
    return ok;
}

/// The object named, with its id, index set and information.
ErrorCode read_object(FIStore& store, std::string_view name, std::uint32_t& id, FIIndexSet& set, FIObjectInfo& info) {
    TRY(find_object(store, name, id));
    return read_info(store, id, set, info);
}

ErrorCode create_object(FIStore& store, std::string_view name, std::uint16_t version, FourCharCode type,
                        bool with_stream) {
    std::uint32_t id = 0;
    const ErrorCode found = find_object(store, name, id);
    if (found.succeeded())
        return FI_NAME_EXISTS;
    // Only a name known to be missing may go on; a bad name or a failed search ends here.
    if (found != FI_NO_SUCH_OBJECT)
        return found;
    FIObjectInfo info;
    info.type = type;
    info.version = with_stream ? version : 0;
    info.created = info.modified = DTNow();
    // The list must exist before the information is encoded, because its root is part of those
    // bytes.
    if (with_stream)
        TRY(FIListCreate(store, info.list, stream_page_bytes));
    std::array<std::uint8_t, FIObjectInfo::stored_size> bytes{};
    info.write(bytes.data());
    TRY(FIIndexSetNew(store, bytes, id));
    FIKeyEntry entry;
    TRY(directory_key(name, entry, static_cast<std::int32_t>(id)));
    // The name goes in last, so the directory does not point to an object whose pages are not
    // there yet.
    return FITreeInsert(store.directory, entry);
}

/// The object's index set, opened by the first handle on it and closed by the last.
ErrorCode share_set(FIStore& store, FIObjectHandle& handle) {
    // A second handle takes the set that is already open. Two separate copies of one page would
    // overwrite each other's tree slots.
    for (auto& [set, users] : store.object_sets)
        if (set->offset == handle.id) {
            ++users;
            handle.set = set.get();
            return ok;
        }
    // Held by pointer because handles and the store's open sets keep its address, which must
    // survive growth of the list of shared sets.
    auto set = std::make_unique<FIIndexSet>();
    TRY(FIIndexSetOpen(store, *set, handle.id));
    handle.set = set.get();
    store.object_sets.emplace_back(std::move(set), 1);
    return ok;
}

ErrorCode release_set(FIStore& store, FIObjectHandle& handle) {
    const auto shared =
        std::ranges::find_if(store.object_sets, [&](const auto& each) { return each.first.get() == handle.set; });
    handle.set = nullptr;
    if (shared == store.object_sets.end())
        return ok;
    // While other handles use the set it is only written; its trees stay open.
    if (--shared->second > 0)
        return FIIndexSetWrite(store, shared->first.get(), false);
    // Closed before it is erased, since erasing destroys the set. The entry goes even when closing
    // fails.
    const ErrorCode closed = FIIndexSetClose(store, shared->first.get());
    store.object_sets.erase(shared);
    return closed;
}

ErrorCode open_handle(FIStore& store, FIObjectHandle& handle, std::string_view name, bool with_stream) {
    TRY(check_store(store));
    // A handle still in use is closed first, so that its old set and stream are given up.
    if (handle.store)
        TRY(FICloseObject(handle));
    handle.tag = FIObjectHandle::tag_value;
    handle.store = &store;
    handle.with_stream = with_stream;
    TRY(find_object(store, name, handle.id));
    // This mark and set_open below tell FICloseObject how far the opening got and what it has to
    // undo.
    handle.found = true;
    TRY(share_set(store, handle));
    handle.set_open = true;
    handle.info.read(handle.set->data.data());
    if (with_stream) {
        const FIListRoot& list = handle.info.list;
        if (list.root == 0)
            return ER_BAD_OBJECT;
        // The pages listed must be able to hold the recorded size: 3 pages hold 3 * 1004 = 3012
        // bytes, so a size of 3013 is refused. The product is taken in 64 bits so that it cannot
        // wrap.
        if (handle.info.size > std::uint64_t{list.elements} * stream_page_bytes)
            return ER_BAD_OBJECT;
        // An open stream can keep its current page pinned, so the pool gets one more buffer for
        // it.
        FIAddPoolBuffer();
        handle.stream = {};
        handle.stream.active = true;
        handle.stream.size = handle.info.size;
    }
    // Listed last, so flush, commit and rollback meet only handles that are fully open.
    store.open_objects.push_back(&handle);
    return ok;
}

ErrorCode open_in_place(FIStore& store, FIObjectHandle& handle, std::string_view name, bool with_stream) {
    const OuterLock outer = FIOuterLock();
    CoreLock lock = FICoreLock();
    ErrorCode result = open_handle(store, handle, name, with_stream);
    // Undoes a half-finished opening. FICloseObject stores its own result in the handle and the
    // thread, so the opening's result is written after it.
    if (result.failed() && handle.store)
        static_cast<void>(FICloseObject(handle));
    handle.last_error = result;
    object_error = result;
    if (store.is_open())
        store.last_error = result;
    return result;
}

// The reason for a null answer is read with FIObjectError(nullptr) on the same thread.
std::unique_ptr<FIObjectHandle> open_new(FIStore& store, std::string_view name, bool with_stream) {
    auto handle = std::make_unique<FIObjectHandle>();
    if (open_in_place(store, *handle, name, with_stream).failed())
        return nullptr;
    return handle;
}

/// Puts an open store back at its last commit point: what the cache, the open sets, trees and streams held since then
/// is forgotten and read again.
ErrorCode roll_back(FIStore& store) {
    if (!store.journal)
        return FI_NO_JOURNAL;
    // Streams let go of their pinned pages before the store's pages are dropped from the cache.
    for (FIObjectHandle* handle : store.open_objects)
        FIStreamRelease(*handle);
    FIDropStorePages(store);
    // The replay comes after the drop and before any reading, so what is read below comes from the
    // restored store and not from old buffers.
    TRY(FIJournalReplay(store));
    for (FIIndexSet* set : store.open_sets) {
        // FIIndexSetRead empties the list of open trees, so it is saved here and put back
        // afterwards.
        const std::vector<FITree*> trees = set->open_trees;
        TRY(FIIndexSetRead(store, *set, set->offset));
        set->open_trees = trees;
        for (FITree* tree : trees) {
            // The tree's copy gives way to the descriptor just read. Its place in the tree may no
            // longer exist, so it is rewound.
            tree->desc = set->trees[tree->index];
            tree->desc_changed = false;
            TRY(FITreeRewind(*tree));
        }
    }
    // Needs the sets read again above, for the information is decoded from their data.
    for (FIObjectHandle* handle : store.open_objects) {
        handle->info.read(handle->set->data.data());
        handle->stream.size = handle->info.size;
        // Keeps the position inside the stream: at 5000 in a stream that falls back to 3000 bytes,
        // it becomes 3000.
        handle->stream.position = std::min(handle->stream.position, handle->stream.size);
        handle->stream.info_changed = handle->stream.list_changed = false;
    }
    return ok;
}

} // namespace

// A store opened without its directory does not pass, because the functions here look names up
// there.
ErrorCode fi::check_store(const FIStore& store) {
    if (!FIIsInitialised())
        return ER_NOT_INITIALISED;
    return store.is_open() && store.directory_open ? ok : ER_PARAM;
}

// A failure is lost here, so callers who need the result must close the handle themselves.
// FICloseStore closes all listed handles and clears their store, after which this does nothing.
FIObjectHandle::~FIObjectHandle() {
    if (store)
        static_cast<void>(FICloseObject(*this));
}

// Stores.

ErrorCode FICreateStore(const FileSpec& spec) {
    const OuterLock outer = FIOuterLock();
    TRY(FICoreCreate(spec, StoreOpenFlags::NamedObjects));
    FIStore store;
    TRY(FICoreOpen(store, spec, StoreOpenFlags::NoTreeZero));
    // The null set means the main set, whose slot 0 becomes the directory.
    const ErrorCode made = FICreateTree(store, nullptr, 0, 0, KeyType::CountedTextIgnoringCase, 0, 0);
    // The store is closed even if the tree could not be made; the first failure is the one
    // returned.
    return keep_first(made, FICoreClose(store, -1));
}

ErrorCode FIOpenStore(FIStore& store, const FileSpec& spec, StoreOpenFlags flags) {
    const OuterLock outer = FIOuterLock();
    TRY(FICoreOpen(store, spec, flags | StoreOpenFlags::NoTreeZero));
    // If the directory does not open, the store is closed again, so the caller is not left with
    // one that is half open.
    if (const ErrorCode opened = FIOpenTree(store, nullptr, store.directory, 0, 0); opened.failed()) {
        static_cast<void>(FICoreClose(store, -1));
        return opened;
    }
    // From here on check_store lets the store through.
    store.directory_open = true;
    store.zero_block.assign(2000, 0);
    return settle(store, ok);
}

ErrorCode FIFlushStore(FIStore& store) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    ErrorCode result;
    // Goes on after a failure so that the other streams and the store still get flushed; the first
    // failure is returned.
    for (FIObjectHandle* handle : store.open_objects)
        result = keep_first(result, FIStreamSync(*handle, false));
    return settle(store, keep_first(result, FICoreFlush(store)));
}

ErrorCode FICommitStore(FIStore& store, std::int32_t commit_value) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    // Unlike a flush, this stops at the first failure, so nothing is committed while a stream's
    // changes are missing.
    for (FIObjectHandle* handle : store.open_objects)
        TRY(settle(store, FIStreamSync(*handle, false)));
    return settle(store, FICoreCommit(store, commit_value));
}

ErrorCode FICloseStore(FIStore& store) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    ErrorCode result;
    // FICloseObject takes the handle out of the list whatever its result, so the loop ends.
    // Objects go before the directory, and the directory before the store itself.
    while (!store.open_objects.empty())
        result = keep_first(result, FICloseObject(*store.open_objects.back()));
    result = keep_first(result, FICloseTree(store.directory));
    store.directory_open = false;
    result = keep_first(result, FICoreClose(store, -1));
    store.zero_block.clear();
    return result;
}

ErrorCode FIStoreChanged(FIStore& store) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    // Streams can hold changes that have not reached the store yet, so they are asked first. The
    // answer 1 means changes and is not a failure.
    for (const FIObjectHandle* handle : store.open_objects)
        if (handle->stream.page_changed || handle->stream.info_changed)
            return 1;
    return FICoreHasChanges(store);
}

ErrorCode FIGetCommitValue(FIStore& store, std::int32_t& value) {
    const OuterLock outer = FIOuterLock();
    return FICoreGetCommitValue(store, value);
}

ErrorCode FIReplayJournal(FIStore& store) {
    const OuterLock outer = FIOuterLock();
    // Both locks are held throughout, because the rollback rewrites sets, trees and handles that
    // other calls use.
    CoreLock lock = FICoreLock();
    return roll_back(store);
}

// Objects by name.

ErrorCode FICreateStreamObject(FIStore& store, std::string_view name, std::uint16_t version, FourCharCode type) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    return settle(store, create_object(store, name, version, type, true));
}

// An object without a stream has indexes only: its version is stored as 0 and its list root stays
// 0.
ErrorCode FICreateObject(FIStore& store, std::string_view name, FourCharCode type) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    return settle(store, create_object(store, name, 0, type, false));
}

namespace {

/// The object named, which nobody has open, with its index set and information: what deleting and truncating need.
/// The caller holds both locks.
ErrorCode find_closed_object(FIStore& store, std::string_view name, std::uint32_t& id, FIIndexSet& set,
                             FIObjectInfo& info) {
    TRY(settle(store, find_object(store, name, id)));
    // An open handle has its own information and a shared set, and would write both over whatever
    // is changed here.
    if (is_open_object(store, id))
        return settle(store, ER_BUSY);
    return settle(store, read_info(store, id, set, info));
}

} // namespace

ErrorCode FIDeleteObject(FIStore& store, std::string_view name) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    std::uint32_t id = 0;
    FIIndexSet set;
    FIObjectInfo info;
    TRY(find_closed_object(store, name, id, set, info));
    FIWalkReport report;
    // The order matters: first the stream's pages, then the trees, then the page that records them
    // both. The name goes last, once the rest has been freed without failure.
    TRY(settle(store, FIListFree(store, info.list.root)));
    TRY(settle(store, FIFreeTree(store, &set, -1, &report)));
    TRY(settle(store, FIReleasePage(store, id)));
    FIKeyEntry entry;
    // The entry is deleted with the id it was inserted with, not with the 0 that a search uses.
    TRY(directory_key(name, entry, static_cast<std::int32_t>(id)));
    return settle(store, FITreeDelete(store.directory, entry));
}

ErrorCode FITruncateObject(FIStore& store, std::string_view name) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    std::uint32_t id = 0;
    FIIndexSet set;
    FIObjectInfo info;
    TRY(find_closed_object(store, name, id, set, info));
    if (info.list.root != 0) {
        // The old list and its data pages are freed and an empty list takes their place, so
        // info.list has a new root that must be written below. The object's trees are left alone.
        TRY(settle(store, FIListFree(store, info.list.root)));
        TRY(settle(store, FIListCreate(store, info.list, stream_page_bytes)));
    }
    info.size = 0;
    std::array<std::uint8_t, FIObjectInfo::stored_size> bytes{};
    info.write(bytes.data());
    // Offset 0 makes the call use the set passed in, whose slots were read above and go back
    // unchanged.
    return settle(store, FIIndexSetPutData(store, &set, 0, bytes));
}

ErrorCode FIGetObjectInfo(FIStore& store, std::string_view name, FIObjectInfo& info, std::uint32_t& id) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    // The id is set as soon as the name is found, even if reading the information then fails.
    TRY(settle(store, find_object(store, name, id)));
    FIIndexSet set;
    return settle(store, read_info(store, id, set, info));
}

// The place in the listing is kept in store.directory, so callers who list the same store share
// one position.
ErrorCode FIRewindObjects(FIStore& store) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    return FITreeRewind(store.directory);
}

ErrorCode FINextObject(FIStore& store, FIObjectListing& listing) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    FIKeyEntry entry;
    // The end of the directory also arrives here as the result of FITreeNext, and is recorded and
    // returned like a failure.
    TRY(settle(store, FITreeNext(store.directory, entry)));
    listing.name = std::string(FIKeyGetText(directory_shape, entry));
    listing.id = static_cast<std::uint32_t>(entry.record_id.get());
    FIIndexSet set;
    return settle(store, read_info(store, listing.id, set, listing.info));
}

ErrorCode FICheckObject(FIStore& store, std::string_view name, FIWalkReport& report) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    std::uint32_t id = 0;
    FIIndexSet set;
    FIObjectInfo info;
    TRY(read_object(store, name, id, set, info));
    return FIListCheck(store, info.list, report);
}

ErrorCode FIRecountObject(FIStore& store, std::string_view name) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    std::uint32_t id = 0;
    FIIndexSet set;
    FIObjectInfo info;
    TRY(read_object(store, name, id, set, info));
    ErrorCode result;
    // A tree that cannot be recounted does not stop the loop. A tree that is open counts as such,
    // since FIWalkTree answers ER_BUSY for it. The caller gets FI_RECOUNT_FAILED in place of the
    // tree's own error.
    for (int i = 0; i < set.tree_count; ++i)
        if ((set.trees[static_cast<std::size_t>(i)].flags & FITreeDesc::Counted) &&
            FIRecountTree(store, id, i).failed())
            result = FI_RECOUNT_FAILED;
    return result;
}

ErrorCode FIClearObjectTree(FIStore& store, std::string_view name, int index) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    CoreLock lock = FICoreLock();
    std::uint32_t id = 0;
    TRY(find_object(store, name, id));
    FIIndexSet read;
    FIIndexSet* set = &read;
    const auto open =
        std::ranges::find_if(store.object_sets, [&](const auto& each) { return each.first->offset == id; });
    // If the object is open, its shared set must be the one changed; otherwise its next write
    // would put the freed root back in the slot.
    if (open != store.object_sets.end())
        set = open->first.get();
    else
        TRY(FIIndexSetRead(store, read, id));
    FIWalkReport report;
    return FIFreeTree(store, set, index, &report);
}

// Handles.

std::unique_ptr<FIObjectHandle> FIOpenObject(FIStore& store, std::string_view name) {
    // Asks for the stream, so an object whose list root is 0 is refused with ER_BAD_OBJECT.
    return open_new(store, name, true);
}

ErrorCode FIOpenObjectInPlace(FIStore& store, FIObjectHandle& handle, std::string_view name) {
    return open_in_place(store, handle, name, true);
}

std::unique_ptr<FIObjectHandle> FIOpenObjectIndexes(FIStore& store, std::string_view name) {
    // Leaves the stream inactive. This also works for objects without one, but reading, writing
    // and positioning then answer ER_PARAM.
    return open_new(store, name, false);
}

ErrorCode FIOpenObjectIndexesInPlace(FIStore& store, FIObjectHandle& handle, std::string_view name) {
    return open_in_place(store, handle, name, false);
}

ErrorCode FICloseObject(FIObjectHandle& handle) {
    const OuterLock outer = FIOuterLock();
    CoreLock lock = FICoreLock();
    FIStore* store = handle.store;
    if (!store)
        return ER_PARAM;
    ErrorCode result;
    // The marks set while opening say whether there is a set to release, so this also serves an
    // opening that failed half way.
    if (handle.found && handle.set_open) {
        // The stream is synced while the handle still has its set, and its page is let go before
        // the set is released.
        if (handle.stream.active)
            result = FIStreamSync(handle, false);
        FIStreamRelease(handle);
        handle.stream.active = false;
        result = keep_first(result, release_set(*store, handle));
        handle.set_open = false;
    }
    std::erase(store->open_objects, &handle);
    if (store->is_open())
        result = keep_first(result, FIWriteBackAll(store));
    // Without a store the handle counts as closed: a second close answers ER_PARAM and the
    // destructor does nothing.
    handle.store = nullptr;
    handle.found = false;
    handle.last_error = result;
    object_error = result;
    return result;
}

ErrorCode FIObjectError(const FIObjectHandle* handle) { return handle ? handle->last_error : object_error; }

ErrorCode FIFlushObject(FIObjectHandle& handle) {
    const OuterLock outer = FIOuterLock();
    if (!handle.store)
        return ER_PARAM;
    return FIStreamSync(handle, true);
}

ErrorCode FIWriteObject(FIObjectHandle& handle, ByteView data, SeekFrom from, int offset) {
    const OuterLock outer = FIOuterLock();
    if (!handle.store || !handle.stream.active)
        return ER_PARAM;
    FIStore& store = *handle.store;
    // At write-through level 3 a new stamp is taken before the write, and the stamped pages are
    // written back after it.
    const bool through = store.write_through == 3;
    if (through)
        FINextStamp();
    const ErrorCode written = FIStreamWrite(handle, data, from, offset);
    // The value returned counts the bytes written and may be short, so success is read from the
    // handle's last error.
    if (through && handle.last_error.succeeded()) {
        // The stream passes on what it still holds before the pages are written back.
        TRY(FIStreamSync(handle, false));
        TRY(FIWriteBackStamped(&store, -1, -1));
    }
    object_error = handle.last_error;
    return written;
}

ErrorCode FIReadObject(FIObjectHandle& handle, ByteSpan buffer, SeekFrom from, int offset) {
    const OuterLock outer = FIOuterLock();
    if (!handle.store || !handle.stream.active)
        return ER_PARAM;
    const ErrorCode read = FIStreamRead(handle, buffer, from, offset);
    object_error = handle.last_error;
    return read;
}

ErrorCode FIGetObjectPos(FIObjectHandle& handle) {
    return handle.stream.active ? ErrorCode(static_cast<std::int32_t>(handle.stream.position)) : ER_PARAM;
}

ErrorCode FISetObjectPos(FIObjectHandle& handle, int offset, SeekFrom from) {
    if (!handle.stream.active)
        return ER_PARAM;
    FIStream& stream = handle.stream;
    // Reckoned in 64 bits with the sign kept: in a stream of 100 bytes, offset -30 from the end
    // gives 70, and -130 gives -30, which is refused below.
    const std::int64_t position = offset + std::int64_t{from == SeekFrom::Current ? stream.position
                                                        : from == SeekFrom::End   ? stream.size
                                                                                  : 0};
    if (position < 0)
        return handle.last_error = ER_PARAM;
    // The position may equal the size, where the next byte would be appended, but not pass it. A
    // refused move leaves the old position in force.
    if (position > stream.size)
        return handle.last_error = FI_END_OF_FILE;
    stream.position = static_cast<std::uint32_t>(position);
    return handle.last_error = ok;
}

ErrorCode FIGetObjectSize(FIObjectHandle& handle) {
    return handle.stream.active ? ErrorCode(static_cast<std::int32_t>(handle.stream.size)) : ER_PARAM;
}

// The tree goes into the shared set, so other handles on the same object see it at once.
ErrorCode FICreateObjectTree(FIObjectHandle& handle, int index, std::uint8_t flags, KeyType type,
                             std::uint8_t key_length, std::uint16_t data_length) {
    const OuterLock outer = FIOuterLock();
    if (!handle.set_open)
        return ER_PARAM;
    return FICreateTree(*handle.store, handle.set, index, flags, type, key_length, data_length);
}

// The tree belongs to the shared set and not to this handle: if it is not closed by hand, it stays
// open until the last handle on the object is closed.
ErrorCode FIOpenObjectTree(FIObjectHandle& handle, FITree& tree, int index, std::uint32_t options) {
    const OuterLock outer = FIOuterLock();
    if (!handle.set_open)
        return ER_PARAM;
    return FIOpenTree(*handle.store, handle.set, tree, index, options);
}
