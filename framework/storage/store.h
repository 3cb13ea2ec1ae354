// Stores: files of 1024-byte pages that hold index sets, B-trees and streams. The package's start, its two locks,
// opening and closing a store, and how pages are taken and given back.
#pragma once

#include "framework/runtime/fields/key_entry.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/files/object_file.h"
#include "framework/runtime/flags.h"
#include "framework/storage/format.h"

#include <memory>
#include <mutex>
#include <vector>

enum class StoreOpenFlags : std::uint32_t {
    None = 0,
    NoTreeZero = 0x2,      ///< the named-object layer opens its own directory handle
    Journalled = 0x100,    ///< changes reach the file only through commits
    Deferred = 0x200,      ///< changed pages wait for a flush, a commit or the close
    NoCounts = 0x400,      ///< counted trees keep no counts
    NamedObjects = 0x4000, ///< at creation: the header is that of a store of named objects
};
FLAG_ENUM(StoreOpenFlags);

struct FIStore;
struct FIIndexSet;
struct FIObjectHandle;

/// A tree as its index set describes it.
struct FITreeDesc {
    enum Flag : std::uint8_t { Duplicates = 0x1, Counted = 0x8, WrittenThrough = 0x10 };

    std::uint8_t key_length = 0; ///< for counted texts the longest, 0 meaning 99
    std::uint8_t key_type = 0;
    std::uint8_t flags = 0;
    std::uint8_t open_flags = 0;   ///< as it was last open; not read back
    std::uint16_t data_length = 0; ///< 255: none
    std::uint16_t height = 0;
    std::uint32_t root = 0; ///< 0: the slot is empty
    std::uint32_t entries = 0;

    static constexpr std::size_t stored_size = 16;
    void read(const std::uint8_t* bytes);
    void write(std::uint8_t* bytes) const;
    KeyShape shape() const;
};

/// The longest path from a root to a leaf.
inline constexpr int max_tree_depth = 32;

/// An open tree, which is also a cursor: the path from the root to the current entry.
struct FITree {
    struct Level {
        std::uint32_t page = 0;
        std::int32_t position =
            -1; ///< byte offset of the entry in the node; -1 before the first; bytes used after the last
    };

    FITreeDesc desc;
    bool desc_changed = false;
    bool write_through = false;
    std::uint32_t index = 0;
    KeyShape shape;
    std::uint32_t fixed_entry_size = 0; ///< 0: entries vary in size
    FIStore* store = nullptr;
    FIIndexSet* set = nullptr;
    int depth = 0;
    std::array<Level, max_tree_depth> path{};
    std::int32_t ordinal = -1; ///< of the current entry, from 0
    /// Steps since the cursor was last placed: more than the tree has entries means that its nodes share children.
    std::uint32_t steps = 0;
    bool forward = true;

    bool counted() const;
    bool duplicates() const { return (desc.flags & FITreeDesc::Duplicates) != 0; }
};

/// An open index set: the owner's 128 bytes and 24 tree slots of one page.
struct FIIndexSet {
    static constexpr std::size_t data_size = 128;
    static constexpr int tree_slots = 24;
    static constexpr std::size_t used_size = 534;

    std::uint32_t offset = 0;
    bool changed = false;
    std::array<std::uint8_t, data_size> data{};
    std::int16_t tree_count = 0;
    std::array<FITreeDesc, tree_slots> trees{};
    FIStore* store = nullptr;
    std::vector<FITree*> open_trees;
};

/// The header page's numbers in 20 to 71, and their copy at the last commit point in 72 to 123.
struct StoreHeaderFields {
    std::uint32_t page_size = 0;
    std::uint32_t free_head = fi::no_page;
    std::uint32_t end_offset = 0;
    std::uint32_t allocated_limit = 0;
    std::uint32_t commit_end = 0; ///< little-endian in the file
    std::uint32_t commit_length = 0;
    std::uint32_t commit_value = 0; ///< little-endian in the file

    void read(const std::uint8_t* bytes);
    void write(std::uint8_t* bytes) const;
};

class PageJournal;

/// An open store.
struct FIStore {
    FIStore();
    ~FIStore();
    FIStore(const FIStore&) = delete;
    FIStore& operator=(const FIStore&) = delete;

    int fd = -1;
    FileSpec spec;
    std::string path;
    std::uint32_t kind = 0;
    StoreHeaderFields header;
    StoreHeaderFields committed;
    bool header_changed = false;
    int write_through = 3;
    StoreOpenFlags flags{};
    FIIndexSet main_set;
    FITree tree0;
    std::vector<FIIndexSet*> open_sets;
    int open_trees = 0;
    std::unique_ptr<PageJournal> journal;
    ErrorCode last_error;
    // The named-object layer's part.
    FITree directory;
    bool directory_open = false;
    std::vector<FIObjectHandle*> open_objects;
    /// The index sets of open objects, with the number of handles on each.
    std::vector<std::pair<std::unique_ptr<FIIndexSet>, int>> object_sets;
    std::vector<std::uint8_t> zero_block;

    bool is_open() const { return fd >= 0; }
    bool journalled() const { return has(flags, StoreOpenFlags::Journalled); }
};

// The package.
ErrorCode FIInit();
ErrorCode FIEnd();
ErrorCode FICoreInit();
ErrorCode FICoreEnd();
bool FIIsInitialised();

using CoreLock = std::unique_lock<std::recursive_mutex>;
/// Every core operation holds it; ER_NOT_INITIALISED from the callers when the core is not started.
CoreLock FICoreLock();
/// The named-object layer holds it around each call, and the core lock inside it.
struct OuterLock {
    CoreLock outer;
    CoreLock core;
};
OuterLock FIOuterLock();

ErrorCode FICoreCreate(const FileSpec& spec, StoreOpenFlags flags);
ErrorCode FICoreOpen(FIStore& store, const FileSpec& spec, StoreOpenFlags flags);
ErrorCode FICoreFlush(FIStore& store);
ErrorCode FICoreCommit(FIStore& store, std::int32_t commit_value);
/// Releases the store whatever happens; the result is the first failure.
ErrorCode FICoreClose(FIStore& store, std::int32_t commit_value);
ErrorCode FICoreHasChanges(FIStore& store);
ErrorCode FICoreGetCommitValue(FIStore& store, std::int32_t& value);

/// The offset of a new page, or FI_NO_PAGE.
ErrorCode FIAllocPage(FIStore& store);
/// Chains the page into the free list, and forgets it in the cache.
ErrorCode FIReleasePage(FIStore& store, std::uint32_t offset);
ErrorCode FIFreePage(FIStore& store, std::uint32_t offset);
ErrorCode FIWriteHeader(FIStore& store, bool forced);

/// Plain transfers at a position of the store file.
ErrorCode FIWritePageRaw(FIStore& store, std::uint32_t position, ByteView bytes);
ErrorCode FIReadPageRaw(FIStore& store, std::uint32_t position, ByteSpan bytes);
ErrorCode FIStoreFileSize(FIStore& store);
ErrorCode FISetStoreFileSize(FIStore& store, std::uint32_t size);
ErrorCode FISyncStoreFile(FIStore& store);

namespace fi {
/// Whether the package has started and the store is open with its directory of named objects.
ErrorCode check_store(const FIStore& store);

/// Of two steps that must both run, the first one's failure, else the second one's answer.
inline ErrorCode keep_first(ErrorCode first, ErrorCode next) { return first.failed() ? first : next; }

/// Every write, size change, sync and deletion of store and journal files counts one step. After `steps` more, every
/// further one fails, as if the machine had stopped there; -1 lets all through again.
void stop_after_writes(int steps);
/// Counts a step; false once the machine has stopped.
bool may_write();

/// The system call's failure as the package reports it.
ErrorCode system_failure();

/// Writes all of `bytes` at `position` of the file, as one counted step.
ErrorCode write_all(int fd, ByteView bytes, std::uint32_t position);
/// Fills all of `bytes` from `position` of the file; FI_END_OF_FILE when the file ends first.
ErrorCode read_all(int fd, ByteSpan bytes, std::uint32_t position);
/// The file's size; ER_RANGE past what a position can reach.
ErrorCode file_size(int fd);
/// Cuts or extends the file to `size`, as one counted step.
ErrorCode set_file_size(int fd, std::uint32_t size);
/// Puts the file's data on the disk, as one counted step.
ErrorCode sync_data(int fd);
} // namespace fi

/// A new page; with `write`, written as an empty page, and with `header`, the header too. 0 when none could be had.
std::uint32_t FIAllocNullPage(FIStore& store, bool write, bool header);
FITree& FIStoreTreeHandle(FIStore& store);
void FIClearStoreError(FIStore& store);

/// Gathers flushes of files so that each is flushed once, in the order first asked, when the outermost group ends.
/// Up to 8 files; a ninth is flushed at once.
struct FIFlushGroup {
    std::recursive_mutex lock;
    int nesting = 0;
    std::vector<int> files;
};
FIFlushGroup& FIDefaultFlushGroup();
FIFlushGroup& FIJournalFlushGroup();
void FIFlushGroupBegin(FIFlushGroup& group);
ErrorCode FIFlushFile(FIFlushGroup& group, int fd);
ErrorCode FIFlushGroupEnd(FIFlushGroup& group);
