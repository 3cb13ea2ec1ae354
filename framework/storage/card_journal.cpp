// The card package's side of the transaction journal: what it notes, and the replay of record changes.
#include "framework/storage/card_package.h"

#include <algorithm>
#include <utility>

using cards::package;
using cards::Package;
using cards::PackageLock;

// FICardReplay and FICardFindOpen match open cards against this pair.
void FICardSetJournalId(CardFile& card, std::uint32_t first, std::uint32_t second) {
    PackageLock lock(package().lock);
    card.identity = {first, second};
}

// Walks the journal from its start and applies record changes to the open card of the same
// identity. It returns 1 once there are no more entries. The first error ends the walk, and
// changes applied before it stay. The lock is held throughout, so no other thread that takes it
// can alter the list of open cards meanwhile.
ErrorCode FICardReplay(TransactionJournal& journal) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!state.ready)
        return ER_NOT_INITIALISED;
    JournalCursor cursor;
    JLCursorStart(cursor);
    for (;;) {
        const int next = TRY_VALUE(JLNextEntry(journal, cursor));
        if (next == 1)
            return 1;
        const JournalKind kind = cursor.entry.kind;
        // Only the changes of records are replayed; the other entries are passed over.
        if (cursor.entry.code != card_journal_code || cursor.entry.magic != "#ENT"_cc ||
            (kind != JournalKind::RecordAdded && kind != JournalKind::RecordChanged &&
             kind != JournalKind::RecordDeleted))
            continue;
        ByteView data;
        TRY(JLReadEntryData(journal, cursor, data));
        // The 16-byte head must be complete before the identity in bytes 0 to 7 and the number in
        // bytes 8 to 11 are read.
        if (data.size() < cards::journal_head::size)
            return JL_DAMAGED;
        const std::uint8_t* identity_bytes = data.data() + cards::journal_head::identity_at;
        const std::array identity{fi::get32_little(identity_bytes), fi::get32_little(identity_bytes + 4)};
        const std::uint32_t number = fi::get32_little(data.data() + cards::journal_head::number_at);
        // A card whose identity starts with unjournalled_card is not matched, even when the entry
        // carries the same pair.
        const auto card = std::ranges::find_if(state.open_cards, [&](const CardFile* open) {
            return open->identity == identity && open->identity[0] != code_value(cards::unjournalled_card);
        });
        if (card == state.open_cards.end())
            continue;
        const ByteView record = data.subspan(cards::journal_head::size);
        // Added and changed entries need the whole record after the head: with a record size of
        // 100, at least 116 bytes. A delete uses only the number.
        if (kind != JournalKind::RecordDeleted && record.size() < (*card)->entry.record_size)
            return JL_DAMAGED;
        // The result is kept rather than returned at once, so that a failing call still lowers the
        // count again.
        ++state.replaying;
        ErrorCode result;
        // An added record is written as number 0, not as the number in the entry; changes and
        // deletes go to the number noted.
        if (kind == JournalKind::RecordAdded)
            result = FICardWrite(**card, 0, record);
        else if (kind == JournalKind::RecordChanged)
            result = FICardWrite(**card, number, record);
        else
            result = FICardDelete(**card, number);
        --state.replaying;
        TRY(result);
    }
}

// The first open card with the pair wins; when none has it, `card` is left as it was.
ErrorCode FICardFindOpen(std::uint32_t first, std::uint32_t second, CardFile*& card) {
    Package& state = package();
    PackageLock lock(state.lock);
    for (CardFile* open : state.open_cards)
        if (open->identity == std::array{first, second}) {
            card = open;
            return ok;
        }
    return ER_NOT_FOUND;
}

// Zero comes back, and stays as the current transaction, both when the journal isn't open and when
// JLBegin fails.
ErrorCode FICardBeginTransaction() {
    Package& state = package();
    PackageLock lock(state.lock);
    state.transaction = 0;
    if (!JLIsOpen(state.journal))
        return 0;
    std::uint32_t id = 0;
    if (JLBegin(*state.journal, JournalKind::BeginTransaction, card_journal_code, id).succeeded())
        state.transaction = id;
    return static_cast<std::int32_t>(state.transaction);
}

// Ends the transaction the caller names; the current one in the package state is neither read nor
// cleared.
ErrorCode FICardCommit(std::uint32_t transaction) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!JLIsOpen(state.journal))
        return JL_NOT_OPEN;
    return JLEnd(*state.journal, JournalKind::CommitTransaction, transaction);
}

ErrorCode FICardAbort(std::uint32_t transaction) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!JLIsOpen(state.journal))
        return JL_NOT_OPEN;
    return JLEnd(*state.journal, JournalKind::AbortTransaction, transaction);
}

// Hands back the id that was current before, so that a caller can restore it afterwards.
std::uint32_t FICardSetTransaction(std::uint32_t transaction) {
    Package& state = package();
    PackageLock lock(state.lock);
    return std::exchange(state.transaction, transaction);
}

std::uint32_t FICardTransaction() {
    Package& state = package();
    PackageLock lock(state.lock);
    return state.transaction;
}

namespace {

// Passes a location's result through and, when it succeeded, notes its value. If the note can't be
// written, that error is returned instead. The caller must hold the package lock.
ErrorCode note_location(JournalKind kind, ErrorCode result) {
    Package& state = package();
    if (result.failed() || !JLIsOpen(state.journal))
        return result;
    TRY(JLWriteNote(*state.journal, card_journal_code, 0, kind, static_cast<std::uint32_t>(result.value())));
    return result;
}

} // namespace

ErrorCode FIOpenLocation(ObjLocation& location, const FileSpec& spec, StoreOpenFlags flags, bool lenient) {
    PackageLock lock(package().lock);
    const ErrorCode opened =
        lenient ? FIObjOpenLocationLenient(location, spec, flags) : FIObjOpenLocation(location, spec, flags);
    return note_location(JournalKind::LocationOpened, opened);
}

ErrorCode FICloseLocation(ObjLocation& location) {
    PackageLock lock(package().lock);
    return note_location(JournalKind::LocationClosed, FIObjCloseLocation(location));
}

ErrorCode FIFlushLocationJournalled(ObjLocation& location) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!FIObjIsStore(location))
        return FIObjFlushLocation(location);
    if (TRY_VALUE(FIObjLocationChanged(location)) == 0)
        return ok;
    // Without a journal there is no group, and -1 goes in place of its id.
    if (!JLIsOpen(state.journal))
        return FIObjCommitLocation(location, -1);
    std::uint32_t group = 0;
    TRY(JLBegin(*state.journal, JournalKind::BeginGroup, card_journal_code, group));
    // The commit's result is held back so that the group is closed in both cases, as EndGroup or
    // as AbortGroup.
    const ErrorCode committed = FIObjCommitLocation(location, static_cast<std::int32_t>(group));
    TRY(JLEnd(*state.journal, committed.succeeded() ? JournalKind::EndGroup : JournalKind::AbortGroup, group));
    return committed;
}
