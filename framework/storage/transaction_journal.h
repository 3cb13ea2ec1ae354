// The transaction journal: an append-only file of entries, each with a CRC-checked header, that records what was done
// to card files, so that a journal cut short can be repaired and its record changes replayed.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/four_char_code.h"

#include <vector>

enum class JournalKind : std::uint16_t {
    BeginTransaction = 0,
    CommitTransaction = 1,
    AbortTransaction = 2,
    BeginGroup = 3,
    EndGroup = 4,
    AbortGroup = 5,
    BeginMark = 6,
    FileNote = 7,
    Note = 8,
    Recovered = 9,
    LocationOpened = 12,
    LocationClosed = 13,
    RecordAdded = 64,
    RecordChanged = 65,
    RecordDeleted = 66,
};

/// An entry's header as the program sees it.
struct JournalEntryHeader {
    FourCharCode magic = FourCharCode::None;
    std::uint32_t back = 0;   ///< from the entry before
    std::uint32_t length = 0; ///< 36 + the data
    DateTime written{};
    JournalKind kind{};
    std::uint32_t transaction = 0;
    FourCharCode code = FourCharCode::None;
    std::uint32_t third = 0;

    static constexpr std::uint32_t size = 36;
    std::uint32_t data_length() const { return length > size ? length - size : 0; }
};

struct JournalHeader {
    std::uint32_t state = 0; ///< bit 31: appended to since last written clean
    DateTime created{};
    DateTime appended{};
    std::uint32_t id = 0;
    std::array<char, 64> title{};
    std::uint32_t last_entry = 0;
    std::uint32_t end = 0;

    static constexpr std::uint32_t size = 104;
};

struct TransactionJournal {
    TransactionJournal() = default;
    TransactionJournal(const TransactionJournal&) = delete;
    TransactionJournal& operator=(const TransactionJournal&) = delete;
    ~TransactionJournal();

    int fd = -1;
    std::string path;
    JournalHeader header;
    std::vector<std::uint8_t> data; ///< of the entry last read
    bool repair_needed = false;
};

struct JournalCursor {
    std::int64_t position = 0; ///< 0 before the first entry, -1 after the last
    JournalEntryHeader entry;
    std::uint32_t offset = 0; ///< of the entry in `entry`
};

/// A part of an entry's data.
using JournalPart = ByteView;

inline constexpr FourCharCode card_journal_code = "FILS"_cc;

ErrorCode JLCreate(const FileSpec& spec, std::uint32_t id, std::string_view title, bool replace);
/// 0 when it is whole, 1 when JLRecover must run first.
ErrorCode JLOpen(TransactionJournal& journal, const FileSpec& spec);
bool JLIsOpen(const TransactionJournal* journal);
/// Ends the journal after its last whole entry, and notes the repair there. `dropped` is 0 when nothing was lost,
/// 1 when the last entry reached the end of the file, else minus the bytes dropped.
ErrorCode JLRecover(TransactionJournal& journal, std::int32_t& dropped);
ErrorCode JLClose(TransactionJournal& journal);
ErrorCode JLFlush(TransactionJournal& journal);

/// The offset of the new entry.
ErrorCode JLWriteEntry(TransactionJournal& journal, FourCharCode code, std::uint32_t transaction, JournalKind kind,
                       std::span<const JournalPart> parts, std::uint32_t third = 0);
ErrorCode JLWriteNote(TransactionJournal& journal, FourCharCode code, std::uint32_t transaction, JournalKind kind,
                      std::uint32_t third);
/// The id of a transaction, group or mark is the offset of the entry that begins it.
ErrorCode JLBegin(TransactionJournal& journal, JournalKind kind, FourCharCode code, std::uint32_t& id);
ErrorCode JLEnd(TransactionJournal& journal, JournalKind kind, std::uint32_t id);
ErrorCode JLEndOffset(TransactionJournal& journal, std::uint32_t& end);

void JLCursorStart(JournalCursor& cursor);
void JLCursorEnd(JournalCursor& cursor);
/// 0 with the entry's header; 1 at the stop mark.
ErrorCode JLNextEntry(TransactionJournal& journal, JournalCursor& cursor);
/// 0 with the entry's header; 2 once past the first.
ErrorCode JLPrevEntry(TransactionJournal& journal, JournalCursor& cursor);
/// The data of the cursor's entry, into the journal's buffer.
ErrorCode JLReadEntryData(TransactionJournal& journal, const JournalCursor& cursor, ByteView& data);

/// What a walk over the whole file finds.
struct JournalScan {
    std::uint32_t file_size = 0;
    std::uint32_t entries = 0;
    std::uint32_t largest_data = 0;
};
ErrorCode JLScan(TransactionJournal& journal, JournalScan& scan, std::vector<std::uint32_t>* offsets = nullptr);

// The journal's failures.
inline constexpr ErrorCode JL_DAMAGED = package_error(ErrorPackage::General, 22);
inline constexpr ErrorCode JL_NOT_OPEN = package_error(ErrorPackage::General, 24);
inline constexpr ErrorCode JL_NOT_A_JOURNAL = package_error(ErrorPackage::General, 28);
inline constexpr ErrorCode JL_BAD_CHECKSUM = package_error(ErrorPackage::General, 29);

/// Notes a file, by its creation time, its type and its path, in a kind-7 entry.
ErrorCode JLFileNote(TransactionJournal& journal, const FileSpec& file, std::uint32_t id);
/// 0 when a whole entry lies at the offset and was written within 10 seconds of `time` (or no time is given), 2 when
/// further apart, 1 when its header is damaged.
ErrorCode JLCheckEntryTime(TransactionJournal& journal, std::uint32_t offset, const DateTime* time);

struct JournalTransaction {
    enum Flag : std::uint16_t { Begun = 1, Committed = 2, Aborted = 4 };

    std::uint32_t id = 0;
    std::uint32_t begin = 0; ///< offset of its kind-0 entry
    std::uint32_t end = 0;   ///< of its kind-1 or kind-2 entry
    std::uint16_t entries = 0;
    std::uint16_t flags = 0;
};

/// Finds or adds the transaction; with a cursor, counts its entry there. The result is its place in the table;
/// an entry seen twice is ER_DUPLICATE.
ErrorCode JLTableAdd(std::vector<JournalTransaction>& table, std::uint32_t id, const JournalCursor* cursor);
/// Walks back from the end to the end of `group`, or to the start (result 2), gathering the transactions seen.
ErrorCode JLCollectTransactions(TransactionJournal& journal, std::uint32_t group,
                                std::vector<JournalTransaction>& table);

inline ErrorCode JLBeginTransaction(TransactionJournal& journal, FourCharCode code, std::uint32_t& id) {
    return JLBegin(journal, JournalKind::BeginTransaction, code, id);
}
inline ErrorCode JLCommitTransaction(TransactionJournal& journal, std::uint32_t id) {
    return JLEnd(journal, JournalKind::CommitTransaction, id);
}
inline ErrorCode JLAbortTransaction(TransactionJournal& journal, std::uint32_t id) {
    return JLEnd(journal, JournalKind::AbortTransaction, id);
}
inline ErrorCode JLWriteEntryData(TransactionJournal& journal, FourCharCode code, std::uint32_t transaction,
                                  JournalKind kind, ByteView data) {
    const std::array parts{data};
    return JLWriteEntry(journal, code, transaction, kind, parts);
}
/// The header at an offset, or at the cursor's entry when it is 0, which the cursor then stands on.
ErrorCode JLReadEntry(TransactionJournal& journal, JournalCursor& cursor, std::uint32_t offset);
