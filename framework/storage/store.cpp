/*
 * Runs the life of a paged store file: creates and opens it, hands out and takes back its pages,
 * flushes, commits and closes it. Opening reads the header page into the FIStore, settles a
 * journal left from before, and only then opens the main index set and tree zero. Page allocation
 * changes the header in memory, and FIWriteHeader carries it to the file, journalling page 0 first
 * in a journalled store. Writes, size changes and syncs go through the fi helpers, which spend
 * steps of one shared budget. The FICore calls on a store take the recursive core lock, so they
 * may call one another.
 */
#include "framework/storage/store.h"

#include "framework/runtime/error_report.h"
#include "framework/storage/index_set.h"
#include "framework/storage/page_cache.h"
#include "framework/storage/page_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

namespace {

// Two blocks of 52 bytes follow the first 20: the working fields at 20 and the committed ones at
// 72, and 72 + 52 = 124.
constexpr std::size_t header_size = 124;
constexpr std::uint32_t growth_pages = 32;
const FourCharCode store_tag = "btm "_cc;

} // namespace

/// Makes the object files' locations that are stores ours.
void install_store_driver();

namespace {

// Where both locks are needed, outer is taken before core, as in FIInit and FIOuterLock; the
// reverse order could deadlock against them.
struct PackageState {
    std::recursive_mutex outer;
    std::recursive_mutex core;
    bool outer_ready = false;
    bool core_ready = false;
};

PackageState& package() {
    static PackageState state;
    return state;
}

// Steps left before writing stops: -1 means no limit, 0 means stopped.
std::atomic<int> write_budget = -1;

void report_store_failure(ErrorCode code, std::string_view text) { report_error(code, store_tag, text); }

ErrorCode open_store_file(FIStore& store, const FileSpec& spec) {
    store.spec = spec;
    TRY(native_path(spec, store.path));
    store.fd = ::open(store.path.c_str(), O_RDWR | O_CLOEXEC);
    if (store.fd < 0) {
        // Taken before the report, whose own calls could change errno.
        const ErrorCode failure = fi::system_failure();
        report_store_failure(failure, "OX");
        return failure;
    }
    return ok;
}

// Harmless on a store that is not open, so the failure path of FICoreOpen can call it whether or
// not the open got that far.
void close_store_file(FIStore& store) {
    if (store.fd >= 0)
        ::close(store.fd);
    store.fd = -1;
}

/// A header that does not describe a store of ours is refused before anything is read through it.
ErrorCode read_header(FIStore& store) {
    std::array<std::uint8_t, header_size> bytes{};
    // A file shorter than 124 bytes fails here with FI_END_OF_FILE.
    TRY(FIReadPageRaw(store, 0, bytes));
    store.kind = fi::get32(bytes.data());
    store.header.read(bytes.data() + 20);
    store.committed.read(bytes.data() + 72);
    // The first two pages hold the header and the main index set, so neither the end nor the free
    // list may point below 2048. A free_head of 1024, for example, is refused, since FIAllocPage
    // would otherwise consider handing out a page that is in use.
    const auto sane = [](const StoreHeaderFields& fields) {
        return fields.page_size == fi::page_size && fi::is_page_offset(fields.end_offset) &&
               fields.end_offset >= 2 * fi::page_size &&
               (fields.free_head == fi::no_page ||
                (fi::is_page_offset(fields.free_head) && fields.free_head >= 2 * fi::page_size));
    };
    const bool known = store.kind == static_cast<std::uint32_t>(fi::PageKind::NamedStore) ||
                       store.kind == static_cast<std::uint32_t>(fi::PageKind::DirectStore);
    if (!known || fi::get32(bytes.data() + 4) != 0)
        return fi::FI_WRONG_PAGE_KIND;
    if (!sane(store.header))
        return ER_BAD_OBJECT;
    store.header_changed = false;
    return ok;
}

// Lets one FIStore be opened again after a close, with nothing carried over from the last use. The
// file descriptor and the journal are not touched, so the store must already be closed.
void reset_store(FIStore& store) {
    store.header = {};
    store.committed = {};
    store.header_changed = false;
    store.main_set = {};
    store.tree0 = {};
    store.open_sets.clear();
    store.open_trees = 0;
    store.flags = {};
    store.write_through = 3;
    store.directory = {};
    store.directory_open = false;
    store.open_objects.clear();
    store.last_error = ok;
}

} // namespace

// The package.

ErrorCode FIInit() {
    // The answer is 1 for the call that starts the package and 0 when it was already started.
    // Starts are not counted: a single FIEnd ends the package however often FIInit was called.
    PackageState& state = package();
    std::scoped_lock lock(state.outer);
    if (state.outer_ready)
        return 0;
    state.outer_ready = true;
    // The answer is dropped because the core may already be running, started on its own or left
    // running by FIEnd, which does not stop it.
    static_cast<void>(FICoreInit());
    install_store_driver();
    return 1;
}

ErrorCode FIEnd() {
    PackageState& state = package();
    std::scoped_lock lock(state.outer);
    if (!state.outer_ready)
        return 0;
    state.outer_ready = false;
    return 1;
}

ErrorCode FICoreInit() {
    PackageState& state = package();
    std::scoped_lock lock(state.core);
    if (state.core_ready)
        return 0;
    state.core_ready = true;
    return 1;
}

ErrorCode FICoreEnd() {
    PackageState& state = package();
    std::scoped_lock lock(state.core);
    if (!state.core_ready)
        return 0;
    state.core_ready = false;
    return 1;
}

bool FIIsInitialised() { return package().core_ready; }

CoreLock FICoreLock() { return CoreLock(package().core); }
// Braced initialisers run left to right, so outer is locked first; the members are destroyed in
// reverse, so core is released first.
OuterLock FIOuterLock() { return {CoreLock(package().outer), CoreLock(package().core)}; }

// The header.

void StoreHeaderFields::read(const std::uint8_t* bytes) {
    // Offsets are relative to the block. The gaps at 16 to 23, 32 to 35 and 40 to 51 are not read,
    // and commit_end and commit_value differ from the rest in byte order.
    page_size = fi::get32(bytes);
    free_head = fi::get32(bytes + 4);
    end_offset = fi::get32(bytes + 8);
    allocated_limit = fi::get32(bytes + 12);
    commit_end = fi::get32_little(bytes + 24);
    commit_length = fi::get32(bytes + 28);
    commit_value = fi::get32_little(bytes + 36);
}

void StoreHeaderFields::write(std::uint8_t* bytes) const {
    // Clears the gaps between the fields too, so whatever they held is not kept when a header is
    // rewritten.
    std::fill_n(bytes, 52, 0);
    fi::put32(bytes, page_size);
    fi::put32(bytes + 4, free_head);
    fi::put32(bytes + 8, end_offset);
    fi::put32(bytes + 12, allocated_limit);
    fi::put32_little(bytes + 24, commit_end);
    fi::put32(bytes + 28, commit_length);
    fi::put32_little(bytes + 36, commit_value);
}

// Defined here, where PageJournal is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
FIStore::FIStore() = default;
FIStore::~FIStore() {
    // Destroying an open journalled store commits it, with commit value -1, and a failure goes
    // unseen. Callers that need the result must call FICoreClose themselves.
    if (is_open())
        static_cast<void>(FICoreClose(*this, -1));
}

ErrorCode FIWriteHeader(FIStore& store, bool forced) {
    if (!store.header_changed && !forced)
        return ok;
    // The old page 0 must be on disk in the journal before it is overwritten, or a stop in the
    // middle would leave nothing to restore the header from.
    if (store.journalled()) {
        TRY(FIJournalCopy(store, 0));
        TRY(FIJournalSync(store));
    }
    // Bytes 4 to 19 go out as zero, which keeps the word at 4 as read_header demands. The rest of
    // the page after byte 123 is left alone.
    std::array<std::uint8_t, header_size> bytes{};
    fi::put32(bytes.data(), store.kind);
    store.header.write(bytes.data() + 20);
    store.committed.write(bytes.data() + 72);
    TRY(FIWritePageRaw(store, 0, bytes));
    // Cleared only after the write succeeded, so a failed header is tried again by the next call.
    store.header_changed = false;
    return ok;
}

// Raw transfers.

namespace fi {

void stop_after_writes(int steps) { write_budget = steps; }

bool may_write() {
    int budget = write_budget.load();
    // Only a positive budget is lowered; 0 and -1 stay as they are. `budget` keeps the value from
    // before the decrement: from 2, two calls see 2 and 1 and may write, and the third sees 0 and
    // may not. A lost race reloads it and tries again.
    while (budget > 0 && !write_budget.compare_exchange_weak(budget, budget - 1)) {
    }
    return budget != 0;
}

// Must directly follow the failed call, before anything else can change errno.
ErrorCode system_failure() { return -errno; }

// The budget is asked once for the whole transfer, however many pwrite calls it takes. A short
// write goes on from where it stopped, and a count of 0 becomes -EIO, because repeating it might
// never end.
ErrorCode write_all(int fd, ByteView bytes, std::uint32_t position) {
    if (!may_write())
        return -EIO;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pwrite(fd, bytes.data() + done, bytes.size() - done, position + done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? system_failure() : ErrorCode(-EIO);
        done += static_cast<std::size_t>(count);
    }
    return ok;
}

// Reads spend no step, so a store can still be read after writing has stopped. On failure the
// front of `bytes` may already be filled.
ErrorCode read_all(int fd, ByteSpan bytes, std::uint32_t position) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + done, bytes.size() - done, position + done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return system_failure();
        if (count == 0)
            return FI_END_OF_FILE;
        done += static_cast<std::size_t>(count);
    }
    return ok;
}

ErrorCode file_size(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return system_failure();
    // The size travels as a positive 32-bit value in an ErrorCode, where negative values are
    // failures, so anything above 0x7FFFFFFF cannot be returned.
    return status.st_size > 0x7FFFFFFF ? ER_RANGE : ErrorCode(static_cast<std::int32_t>(status.st_size));
}

ErrorCode set_file_size(int fd, std::uint32_t size) {
    if (!may_write())
        return -EIO;
    return ::ftruncate(fd, size) == 0 ? ok : system_failure();
}

ErrorCode sync_data(int fd) {
    if (!may_write())
        return -EIO;
    return ::fdatasync(fd) == 0 ? ok : system_failure();
}

} // namespace fi

// Goes past both the cache and the journal: a caller that overwrites a committed page of a
// journalled store has to save its old contents first, as FIWriteHeader does.
ErrorCode FIWritePageRaw(FIStore& store, std::uint32_t position, ByteView bytes) {
    return fi::write_all(store.fd, bytes, position);
}

ErrorCode FIReadPageRaw(FIStore& store, std::uint32_t position, ByteSpan bytes) {
    return fi::read_all(store.fd, bytes, position);
}

ErrorCode FIStoreFileSize(FIStore& store) { return fi::file_size(store.fd); }

ErrorCode FISetStoreFileSize(FIStore& store, std::uint32_t size) { return fi::set_file_size(store.fd, size); }

ErrorCode FISyncStoreFile(FIStore& store) { return fi::sync_data(store.fd); }

// Pages.

ErrorCode FIAllocPage(FIStore& store) {
    StoreHeaderFields& header = store.header;
    // Freed pages are used up before the file grows. The list is last in, first out: after
    // releasing 4096 and then 5120, the next page handed out is 5120.
    if (header.free_head != fi::no_page) {
        const std::uint32_t offset = header.free_head;
        std::array<std::uint8_t, fi::page_head_size> head{};
        // A freed page went to the file at once, and is not cached.
        if (offset >= header.end_offset || FIReadPageRaw(store, offset, head).failed())
            return fi::FI_NO_PAGE;
        const std::uint32_t next = fi::page_link(head.data());
        // The link must end the list or name another page between the first two and the end of the
        // store. A page that fails these checks fails the allocation; the file is not grown
        // instead.
        const bool chained = next == fi::no_page || (fi::is_page_offset(next) && next >= 2 * fi::page_size &&
                                                     next < header.end_offset && next != offset);
        if (fi::page_kind(head.data()) != static_cast<std::uint32_t>(fi::PageKind::Free) ||
            fi::page_own_offset(head.data()) != offset || !chained)
            return fi::FI_NO_PAGE;
        header.free_head = next;
        // Only marked here: the file's header still names this page as free until FIWriteHeader
        // runs. The growing path below writes the header itself.
        store.header_changed = true;
        return static_cast<std::int32_t>(offset);
    }
    const std::uint32_t offset = header.end_offset;
    // The file grows 32 pages at a time. In a new store end_offset is 2048 and allocated_limit 0,
    // so the first call finds a 2048-byte file and extends it to 2048 + 32768 = 34816; the
    // following 31 pages then need no size change.
    if (offset >= header.allocated_limit) {
        const ErrorCode length = FIStoreFileSize(store);
        if (length.failed())
            return fi::FI_NO_PAGE;
        // Rounds the length up to a whole page: 2500 bytes give 3072. Pages are taken from past
        // the existing end of the file, and max keeps end_offset from moving back when the file is
        // shorter.
        const std::uint32_t whole =
            (static_cast<std::uint32_t>(length.value()) + fi::page_size - 1) / fi::page_size * fi::page_size;
        header.end_offset = std::max(whole, offset);
        header.allocated_limit = header.end_offset + growth_pages * fi::page_size;
        // Page offsets are returned as positive 32-bit values, so the store must stay below 2 GiB.
        if (header.allocated_limit > 0x7FFFF000u || FISetStoreFileSize(store, header.allocated_limit).failed())
            return fi::FI_NO_PAGE;
    }
    // Read again rather than taken from `offset`, because growing may have moved end_offset.
    const std::uint32_t taken = header.end_offset;
    header.end_offset += fi::page_size;
    store.header_changed = true;
    if (FIWriteHeader(store, false).failed())
        return fi::FI_NO_PAGE;
    return static_cast<std::int32_t>(taken);
}

ErrorCode FIReleasePage(FIStore& store, std::uint32_t offset) {
    // Page 0 is the header and can never be on the free list, whose end is marked by no_page; a 0
    // here means a damaged header.
    if (store.header.free_head == 0)
        return ER_BAD_OBJECT;
    fi::PageImage image{};
    set_page_head(image.data(), fi::PageKind::Free, offset);
    // The old head goes where FIAllocPage reads the link, which puts this page at the front of the
    // list.
    fi::put32(image.data() + 8, store.header.free_head);
    FIDropPage(store, offset);
    // The page is written as free before the header points to it. If this fails, the list is
    // unchanged and still whole.
    const ErrorCode written = FIWritePageJournalled(store, image);
    if (written.failed())
        return written;
    store.header.free_head = offset;
    store.header_changed = true;
    return FIWriteHeader(store, false);
}

ErrorCode FIFreePage(FIStore& store, std::uint32_t offset) { return FIReleasePage(store, offset); }

// Creating, opening and closing.

ErrorCode FICoreCreate(const FileSpec& spec, StoreOpenFlags flags) {
    if (!FIIsInitialised())
        return ER_NOT_INITIALISED;
    CoreLock lock = FICoreLock();
    FIStore store;
    store.spec = spec;
    TRY(native_path(spec, store.path));
    // A journal left by the file this one replaces holds that file's pages: put back on the new store, they would
    // wreck it. It goes first, so that no stop leaves it beside the new store.
    TRY(FIJournalDelete(store));
    // Opening with O_TRUNC destroys the old file's contents, so it counts as a step like any other
    // write.
    if (!fi::may_write())
        return -EIO;
    store.fd = ::open(store.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (store.fd < 0) {
        const ErrorCode failure = fi::system_failure();
        report_store_failure(failure, "OX");
        return failure;
    }
    store.kind = static_cast<std::uint32_t>(has(flags, StoreOpenFlags::NamedObjects) ? fi::PageKind::NamedStore
                                                                                     : fi::PageKind::DirectStore);
    // The whole first page is written with its kind and zeros; FIWriteHeader later fills in the
    // first 124 bytes. This local store has no Journalled flag, so nothing here goes through a
    // journal.
    fi::PageImage page{};
    set_page_head(page.data(), static_cast<fi::PageKind>(store.kind), 0);
    ErrorCode result = FIWritePageRaw(store, 0, page);
    page = {};
    set_page_head(page.data(), fi::PageKind::IndexSet, fi::main_set_page);
    // The argument is evaluated before keep_first is called, so this write is attempted even when
    // the first one failed.
    result = fi::keep_first(result, FIWritePageRaw(store, fi::main_set_page, page));
    store.header.page_size = fi::page_size;
    store.header.free_head = fi::no_page;
    store.header.end_offset = 2 * fi::page_size;
    // Gives the new store a commit point from the start: the empty store.
    store.committed = store.header;
    result = fi::keep_first(result, FIWriteHeader(store, true));
    // The descriptor is set to -1 before the result is looked at, so the destructor does not close
    // it a second time. close can report a late write error, which counts only if nothing failed
    // earlier.
    if (::close(std::exchange(store.fd, -1)) != 0 && result.succeeded()) {
        result = fi::system_failure();
        report_store_failure(result, "FX");
    }
    return result;
}

ErrorCode FICoreOpen(FIStore& store, const FileSpec& spec, StoreOpenFlags flags) {
    if (!FIIsInitialised())
        return ER_NOT_INITIALISED;
    CoreLock lock = FICoreLock();
    if (store.is_open())
        return ER_BUSY;
    reset_store(store);
    FIResetIoStats();
    // Each successful FICacheOpen is matched by one FICacheClose, either on the failure path below
    // or in FICoreClose.
    TRY(FICacheOpen());
    ErrorCode result = open_store_file(store, spec);
    if (result.succeeded())
        result = read_header(store);
    if (result.succeeded()) {
        store.flags = flags;
        store.write_through = has(flags, StoreOpenFlags::Deferred) ? 1 : 3;
        // The journal is dealt with before anything is read through the cache, which a replay would make stale.
        if (store.journalled()) {
            store.write_through = 0;
            int copies = 0;
            result = FIJournalOpen(store, copies);
            // Copies in the journal mean that pages were overwritten after the last commit, so
            // they are put back.
            if (result.value() == 1)
                result = FIJournalReplay(store);
            else if (result.value() == 2) {
                // An empty journal has no pages to restore, but the working header may have moved
                // on; going back to the committed fields forgets changes such as pages taken
                // since.
                store.header = store.committed;
                store.header_changed = true;
            }
            if (result.succeeded())
                result = FIMarkCommitPoint(store);
        } else {
            result = FIReplayLeftJournal(store);
        }
    }
    if (result.succeeded())
        result = FIIndexSetOpen(store, store.main_set, fi::main_set_page);
    if (result.succeeded() && !has(flags, StoreOpenFlags::NoTreeZero))
        result = FIOpenTree(store, nullptr, store.tree0, 0, 0);
    // Undoes the open so that the same FIStore can be tried again. The cached pages are dropped,
    // not written, and open_sets is cleared because the main set may already be listed there.
    if (result.failed()) {
        FIDropStorePages(store);
        FIJournalClose(store);
        close_store_file(store);
        FICacheClose();
        store.open_sets.clear();
        return result;
    }
    return ok;
}

ErrorCode FICoreFlush(FIStore& store) {
    CoreLock lock = FICoreLock();
    ErrorCode result;
    // Loops over a copy of the list, so a change to open_sets during a write cannot break the
    // iteration. Later sets are still written after a failure.
    for (FIIndexSet* set : std::vector(store.open_sets))
        result = fi::keep_first(result, FIIndexSetWrite(store, set, false));
    result = fi::keep_first(result, FIWriteBackAll(&store));
    if (!store.journalled())
        result = fi::keep_first(result, FIWriteHeader(store, false));
    // Comes last, so that it covers the writes above, and runs even if one of them failed. Its own
    // failure is reported even when an earlier one is returned.
    const ErrorCode synced = FISyncStoreFile(store);
    if (synced.failed())
        report_store_failure(synced, "HX");
    return fi::keep_first(result, synced);
}

ErrorCode FICoreCommit(FIStore& store, std::int32_t commit_value) {
    CoreLock lock = FICoreLock();
    return FICommit(store, commit_value);
}

ErrorCode FICoreClose(FIStore& store, std::int32_t commit_value) {
    CoreLock lock = FICoreLock();
    if (!store.is_open())
        return ER_PARAM;
    ErrorCode result;
    // The commit comes first, while the index sets are still open. commit_value has no effect on a
    // store that is not journalled.
    if (store.journalled())
        result = FICommit(store, commit_value);
    // Ends only because FIIndexSetClose takes the set out of open_sets, even when it fails.
    while (!store.open_sets.empty())
        result = fi::keep_first(result, FIIndexSetClose(store, store.open_sets.back()));
    if (!store.journalled()) {
        result = fi::keep_first(result, FIWriteHeader(store, false));
        result = fi::keep_first(result, FIWriteBackAll(&store));
        if (result.succeeded()) {
            result = FISyncStoreFile(store);
            if (result.failed())
                report_store_failure(result, "HX");
        }
    }
    FIDropStorePages(store);
    FICacheClose();
    if (::close(std::exchange(store.fd, -1)) != 0 && result.succeeded()) {
        result = fi::system_failure();
        report_store_failure(result, "FX");
    }
    if (store.journal) {
        // A journal is only removed behind a store that reached its commit point.
        if (result.succeeded())
            result = FIJournalDelete(store);
        FIJournalClose(store);
    }
    return result;
}

ErrorCode FICoreHasChanges(FIStore& store) {
    CoreLock lock = FICoreLock();
    // Changes can wait in three places: the header, the cached pages, and the index sets with
    // their open trees' descriptions, which may not have reached a page yet.
    if (store.header_changed || FIHasChangedPages(store))
        return 1;
    for (const FIIndexSet* set : store.open_sets) {
        if (set->changed)
            return 1;
        for (const FITree* tree : set->open_trees)
            if (tree->desc_changed)
                return 1;
    }
    return 0;
}

ErrorCode FICoreGetCommitValue(FIStore& store, std::int32_t& value) {
    CoreLock lock = FICoreLock();
    // Taken from the working header, not from the committed copy.
    value = static_cast<std::int32_t>(store.header.commit_value);
    return ok;
}

int fi::page_kind_number(std::uint32_t kind) {
    // The position in this list is the answer, from 0 for NamedStore to 9 for Data, so reordering
    // it changes the numbers callers get.
    static constexpr std::array kinds{
        PageKind::NamedStore, PageKind::DirectStore, PageKind::IndexSet, PageKind::Free,     PageKind::Empty,
        PageKind::TreeRoot,   PageKind::TreeNode,    PageKind::ListRoot, PageKind::ListPage, PageKind::Data};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (static_cast<std::uint32_t>(kinds[i]) == kind)
            return static_cast<int>(i);
    return -1;
}

std::uint32_t FIAllocNullPage(FIStore& store, bool write, bool header) {
    CoreLock lock = FICoreLock();
    const ErrorCode taken = FIAllocPage(store);
    // 0 can stand for failure because page 0 is the header and is not handed out.
    if (taken.failed())
        return 0;
    const auto offset = static_cast<std::uint32_t>(taken.value());
    if (write) {
        fi::PageImage page{};
        set_page_head(page.data(), fi::PageKind::Empty, offset);
        // A page taken from the free list existed at the last commit: a stop before the next must find it free.
        FIDropPage(store, offset);
        if (FIWritePageJournalled(store, page).failed())
            return 0;
    }
    if (header && FIWriteHeader(store, true).failed())
        return 0;
    return offset;
}

// Opened by FICoreOpen unless NoTreeZero was given; with that flag the handle is there but refers
// to no open tree.
FITree& FIStoreTreeHandle(FIStore& store) { return store.tree0; }

void FIClearStoreError(FIStore& store) { store.last_error = ok; }

FIFlushGroup& FIDefaultFlushGroup() {
    static FIFlushGroup group;
    return group;
}

FIFlushGroup& FIJournalFlushGroup() {
    static FIFlushGroup group;
    return group;
}

void FIFlushGroupBegin(FIFlushGroup& group) {
    std::scoped_lock lock(group.lock);
    // Only the outermost group starts with an empty list; a nested one adds to the files already
    // gathered.
    if (group.nesting++ == 0)
        group.files.clear();
}

ErrorCode FIFlushFile(FIFlushGroup& group, int fd) {
    constexpr std::size_t slots = 8;
    std::scoped_lock lock(group.lock);
    // Within a group, ok means only that the flush is noted. The descriptor must stay open until
    // the outermost FIFlushGroupEnd, which is where a failure shows.
    if (group.nesting > 0 && std::ranges::find(group.files, fd) != group.files.end())
        return ok;
    if (group.nesting > 0 && group.files.size() < slots) {
        group.files.push_back(fd);
        return ok;
    }
    return fi::sync_data(fd);
}

ErrorCode FIFlushGroupEnd(FIFlushGroup& group) {
    std::scoped_lock lock(group.lock);
    // An end without a begin does nothing; testing for 0 first keeps the count from going
    // negative.
    if (group.nesting == 0 || --group.nesting > 0)
        return ok;
    // The list is emptied as it is taken, and the taken vector lives until the loop ends.
    for (const int fd : std::exchange(group.files, {}))
        TRY(fi::sync_data(fd));
    return ok;
}
