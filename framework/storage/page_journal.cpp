/*
 * Keeps the old images of committed pages in a file beside the store, so that the store can be put
 * back to its last commit. Before a changed page is written, FIJournalCopy appends the page as it
 * still stands in the store file, and FIJournalSync forces the copy to disk. FICommit writes the
 * changed pages and index sets, and FIMarkCommitPoint records the new state in the header and then
 * resets the journal. FIJournalReplay goes the other way: it writes the copies back, restores
 * length and header, and deletes the journal. Each of these steps relies on the one before being
 * on disk, so their order must be kept.
 */
#include "framework/storage/page_journal.h"

#include "framework/runtime/checksum.h"
#include "framework/runtime/error_report.h"
#include "framework/storage/index_set.h"
#include "framework/storage/page_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Pages from this number on have no entry in `copied` and are copied again at each request;
// put_copies_back allows for such repeats.
constexpr std::uint32_t mapped_pages = 24000;
constexpr std::uint8_t live_mark = '*';
constexpr std::uint8_t copy_mark = '%';

// Syncs the directory so that a file just created in it or removed from it stays so after a crash.
// A path without a slash means the current directory. Failure is ignored.
void sync_folder(const std::string& path) {
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}

ErrorCode open_journal_file(FIStore& store, const std::string& path, int flags) {
    auto journal = std::make_unique<PageJournal>();
    journal->path = path;
    journal->fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | flags, 0666);
    if (journal->fd < 0)
        return fi::system_failure();
    store.journal = std::move(journal);
    return ok;
}

ErrorCode journal_path(const FIStore& store, std::string& path) { return native_path(FIJournalSpec(store.spec), path); }

/// Puts the copies back, newest first, and the store at its last commit point, on disk.
ErrorCode put_copies_back(FIStore& store) {
    PageJournal& journal = *store.journal;
    const std::int32_t length = TRY_VALUE(fi::file_size(journal.fd));
    // Keeps the writes below from adding copies to the journal that is being read.
    const std::uint32_t saved_options = std::exchange(journal.options, journal.options | PageJournal::NoCopies);
    fi::PageImage page{};
    // A copy reaches the disk before its page is overwritten: copies that are not whole at the journal's end were
    // never synced, and their pages never written.
    bool at_end = true;
    // Going backwards makes the oldest copy of a page the last one written. If page 25000 was
    // copied as records 3 and 9, record 9 goes in first and record 3, the state at the commit,
    // replaces it.
    for (std::int32_t k = length / static_cast<std::int32_t>(fi::page_size) - 1; k >= 0; --k) {
        TRY(fi::read_all(journal.fd, page, static_cast<std::uint32_t>(k) * fi::page_size));
        const std::uint32_t offset = fi::page_own_offset(page.data());
        if (page[0] != copy_mark || !fi::is_page_offset(offset) || offset > 0x7FFFF000u) {
            if (at_end)
                continue;
            // Once a whole copy has been seen, a bad one before it means a damaged journal.
            // Reading from the end, good, good, bad is accepted with two copies, while good, bad,
            // good fails at the middle one.
            return ER_BAD_OBJECT;
        }
        at_end = false;
        page[0] = live_mark;
        page[18] = 0;
        page[19] = 0;
        TRY(FIWritePageRaw(store, offset, page));
    }
    std::array<std::uint8_t, 124> header{};
    // Read only after the copies are back, because the header page is among those that
    // FIMarkCommitPoint has copied.
    TRY(FIReadPageRaw(store, 0, header));
    store.committed.read(header.data() + 72);
    if (store.committed.page_size != fi::page_size || !fi::is_page_offset(store.committed.end_offset))
        return ER_BAD_OBJECT;
    // Takes the file back to its length at the commit, which drops pages added since.
    TRY(FISetStoreFileSize(store, store.committed.commit_length));
    store.header = store.committed;
    store.header_changed = true;
    TRY(FIWriteHeader(store, true));
    TRY(FISyncStoreFile(store));
    journal.options = saved_options;
    return ok;
}

} // namespace

FileSpec FIJournalSpec(const FileSpec& store) {
    return store.with_name(std::string(1, '\xFE') + std::string(store.name()));
}

// Gives 1 when a journal with content was found, 2 when it was empty, and 0 when a new one was
// made or the path is a directory, in which case the store has no journal. `copies` counts whole
// pages only.
ErrorCode FIJournalOpen(FIStore& store, int& copies) {
    copies = 0;
    store.journal.reset();
    std::string path;
    TRY(journal_path(store, path));
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return 0;
        TRY(open_journal_file(store, path, 0));
        if (status.st_size == 0)
            return 2;
        copies = static_cast<int>(status.st_size / fi::page_size);
        return 1;
    }
    if (errno != ENOENT)
        return fi::system_failure();
    if (!fi::may_write())
        return -EIO;
    TRY(open_journal_file(store, path, O_CREAT | O_TRUNC));
    sync_folder(path);
    return 0;
}

// Must run before the page is overwritten, as it reads the old contents from the file. Pages at or
// beyond `commit_end` did not exist at the last commit and need no copy.
ErrorCode FIJournalCopy(FIStore& store, std::uint32_t offset) {
    PageJournal* journal = store.journal.get();
    if (!store.journalled() || !journal || journal->fd < 0 || (journal->options & PageJournal::NoCopies) ||
        offset >= store.header.commit_end)
        return ok;
    const std::uint32_t index = offset / fi::page_size;
    if (index < mapped_pages && journal->copied[index])
        return ok;
    fi::PageImage page{};
    TRY(FIReadPageChecked(store, offset, page));
    const std::uint32_t crc = CYCrc32Update(0, page);
    page[0] = copy_mark;
    fi::put16(page.data() + 18, static_cast<std::uint16_t>(crc));
    TRY(fi::write_all(journal->fd, page, static_cast<std::uint32_t>(journal->copies) * fi::page_size));
    journal->unsynced = true;
    // Set only after the write succeeded; after a failure the next copy takes the same place in
    // the file.
    if (index < mapped_pages)
        journal->copied[index] = true;
    ++journal->copies;
    return ok;
}

ErrorCode FIJournalSync(FIStore& store) {
    PageJournal* journal = store.journal.get();
    if (!journal || !journal->unsynced)
        return ok;
    TRY(fi::sync_data(journal->fd));
    journal->unsynced = false;
    return ok;
}

ErrorCode FIJournalReplay(FIStore& store) {
    if (!FIIsInitialised())
        return ER_NOT_INITIALISED;
    if (!store.journal)
        return fi::FI_NO_JOURNAL;
    // Cached pages hold the state being undone, and a later write-back would put it over the
    // restored pages.
    FIDropStorePages(store);
    TRY(put_copies_back(store));
    // Only a store that is on disk as it was committed loses its journal.
    TRY(FIJournalDelete(store));
    FIJournalClose(store);
    if (!store.journalled())
        return ok;
    int copies = 0;
    return FIJournalOpen(store, copies);
}

ErrorCode FIJournalReset(FIStore& store) {
    PageJournal* journal = store.journal.get();
    if (!journal)
        return fi::FI_NO_JOURNAL;
    if (journal->options & PageJournal::KeepAtCommit)
        return ok;
    TRY(fi::set_file_size(journal->fd, 0));
    TRY(fi::sync_data(journal->fd));
    journal->copied.assign(mapped_pages, false);
    journal->copies = 0;
    journal->unsynced = false;
    return ok;
}

void FIJournalClose(FIStore& store) {
    if (store.journal && store.journal->fd >= 0)
        ::close(store.journal->fd);
    store.journal.reset();
}

ErrorCode FIJournalDelete(FIStore& store) {
    if (store.journal && (store.journal->options & PageJournal::KeepFile))
        return ok;
    std::string path;
    TRY(journal_path(store, path));
    if (!fi::may_write())
        return -EIO;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return fi::system_failure();
    sync_folder(path);
    return ok;
}

std::uint32_t FIJournalOptions(FIStore& store, std::uint32_t options) {
    if (!store.journal)
        return 0;
    return std::exchange(store.journal->options, options);
}

ErrorCode FIMarkCommitPoint(FIStore& store) {
    if (store.journalled()) {
        // The header page is about to be overwritten, so its old image has to be on disk first.
        TRY(FIJournalCopy(store, 0));
        TRY(FIJournalSync(store));
    }
    const std::int32_t length = TRY_VALUE(FIStoreFileSize(store));
    store.header.commit_end = store.header.end_offset;
    store.header.commit_length = static_cast<std::uint32_t>(length);
    store.committed = store.header;
    TRY(FIWriteHeader(store, true));
    if (const ErrorCode synced = FISyncStoreFile(store); synced.failed()) {
        report_error(synced, "btm "_cc, "HX");
        return synced;
    }
    // The commit takes place here: from now on no copy puts the old state back.
    if (store.journalled() && store.journal)
        TRY(FIJournalReset(store));
    return ok;
}

ErrorCode FICommit(FIStore& store, std::int32_t commit_value) {
    TRY(FIWriteBackAll(&store));
    for (FIIndexSet* set : std::vector(store.open_sets))
        TRY(FIIndexSetWrite(store, set, false));
    // A second pass, for pages that writing the index sets may have changed in the cache.
    TRY(FIWriteBackAll(&store));
    if (commit_value != -1)
        store.header.commit_value = static_cast<std::uint32_t>(commit_value);
    return FIMarkCommitPoint(store);
}

// Packs both settings into one value for FIResumeJournal: a journalled store with `write_through`
// 2 gives 0x8002. Until then FIJournalCopy makes no copies, so a replay cannot undo pages written
// meanwhile. `level` also turns `write_through` off.
std::uint32_t FISuspendJournal(FIStore& store, bool level) {
    const std::uint32_t saved = (store.journalled() ? 0x8000u : 0u) | static_cast<std::uint32_t>(store.write_through);
    store.flags = store.flags & ~StoreOpenFlags::Journalled;
    if (level)
        store.write_through = 0;
    return saved;
}

void FIResumeJournal(FIStore& store, std::uint32_t saved) {
    store.flags =
        (saved & 0x8000) ? store.flags | StoreOpenFlags::Journalled : store.flags & ~StoreOpenFlags::Journalled;
    store.write_through = static_cast<int>(saved & 0x3);
}

ErrorCode FIReplayLeftJournal(FIStore& store) {
    std::string path;
    TRY(journal_path(store, path));
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return ok;
    // A file shorter than one page cannot hold a whole copy, so there is nothing to put back and
    // it is just deleted.
    if (status.st_size >= static_cast<off_t>(fi::page_size)) {
        TRY(open_journal_file(store, path, 0));
        return FIJournalReplay(store);
    }
    return FIJournalDelete(store);
}
