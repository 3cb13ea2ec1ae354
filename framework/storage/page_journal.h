// The before-image journal of a journalled store: the old contents of each page that is overwritten between two
// commit points, so that a store that stopped in between is put back as it was committed.
#pragma once

#include "framework/storage/store.h"

class PageJournal {
public:
    enum Option : std::uint32_t { NoCopies = 0x1, KeepFile = 0x2, KeepAtCommit = 0x4 };

    int fd = -1;
    std::string path;
    std::uint32_t options = 0;
    std::vector<bool> copied = std::vector<bool>(24000);
    int copies = 0;
    bool unsynced = false;
};

/// The journal's file: the store's name with the byte 0xFE in front.
FileSpec FIJournalSpec(const FileSpec& store);

/// 0: a new, empty journal; 1: one holding `copies` pages; 2: an empty file that was there.
ErrorCode FIJournalOpen(FIStore& store, int& copies);
/// Keeps the page's old contents, when the rules ask for it. The copy is on disk only after FIJournalSync.
ErrorCode FIJournalCopy(FIStore& store, std::uint32_t offset);
ErrorCode FIJournalSync(FIStore& store);
/// Writes the copies back, newest first, restores the committed header, flushes the store, and starts a new journal.
ErrorCode FIJournalReplay(FIStore& store);
ErrorCode FIJournalReset(FIStore& store);
void FIJournalClose(FIStore& store);
ErrorCode FIJournalDelete(FIStore& store);
std::uint32_t FIJournalOptions(FIStore& store, std::uint32_t options);

/// Makes the store's present state its commit point.
ErrorCode FIMarkCommitPoint(FIStore& store);
ErrorCode FICommit(FIStore& store, std::int32_t commit_value);

/// 0x8000 when it was journalled, plus the old write-through level.
std::uint32_t FISuspendJournal(FIStore& store, bool level);
void FIResumeJournal(FIStore& store, std::uint32_t saved);

/// A journal found beside a store, with pages in it, is put back; used also when the store opens unjournalled.
ErrorCode FIReplayLeftJournal(FIStore& store);
