/*
 * Tests the transaction journal by comparing file sizes and offsets with a fixed layout: a header
 * of 104 bytes, entries of 36 bytes plus their data, and a 36-byte stop mark that a close leaves
 * at the end. Entries are written and walked through a cursor, then the file is damaged by hand
 * and opened again. JLOpen answers 0 for a journal it takes as it is and 1 for one that JLRecover
 * has to repair. The last test gathers transactions from their begin and end entries.
 */
#include "framework/storage/transaction_journal.h"
#include "tests/framework/storage/store_fixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class Journals : public testing::Test {
protected:
    // Entry i holds twenty copies of one letter, 'a' for 0 and 'b' for 1, so it takes 36 + 20 = 56
    // bytes. The letters start again at 'a' on each call.
    void write_entries(int count) {
        TransactionJournal journal;
        ASSERT_EQ(JLOpen(journal, spec), 0);
        for (int i = 0; i < count; ++i) {
            const std::string data(20, static_cast<char>('a' + i));
            const std::array parts{bytes_of(data)};
            ASSERT_OK(JLWriteEntry(journal, card_journal_code, 0, JournalKind::Note, parts));
        }
        ASSERT_OK(JLClose(journal));
    }

    /// The data of every entry, in order.
    std::vector<std::string> entries() {
        TransactionJournal journal;
        EXPECT_EQ(JLOpen(journal, spec), 0);
        std::vector<std::string> found;
        JournalCursor cursor;
        JLCursorStart(cursor);
        // Stops at the first result that is not ok, so damage shortens the list. An entry whose
        // data cannot be read is noted by its kind, which is how the entry added by a repair shows
        // up as "kind 9".
        while (JLNextEntry(journal, cursor) == ok) {
            ByteView data;
            found.push_back(JLReadEntryData(journal, cursor, data).succeeded()
                                ? std::string(text_of(data))
                                : "kind " + std::to_string(static_cast<int>(cursor.entry.kind)));
        }
        return found;
    }

    std::uintmax_t size() const { return fs::file_size(sandbox_path("log.jnl")); }

    const FileSpec spec = spec_in_sandbox("log.jnl");
};

TEST_F(Journals, EntriesAreAppendedBehindACheckedHeaderAndWalkedBothWays) {
    ASSERT_OK(JLCreate(spec, 3, "Prova", false));
    EXPECT_EQ(size(), 140u);
    EXPECT_LT(JLCreate(spec, 3, "Prova", false), ok);
    write_entries(1);
    EXPECT_EQ(size(), 104u + 56 + 36);
    // New entries take the place of the old stop mark, so the three lie end to end at 104, 160 and
    // 216.
    write_entries(2);
    EXPECT_EQ(entries(), (std::vector<std::string>{std::string(20, 'a'), std::string(20, 'a'), std::string(20, 'b')}));
    TransactionJournal journal;
    ASSERT_EQ(JLOpen(journal, spec), 0);
    // While the journal is open, end is 104 + 168 = 272, where the next entry goes; the stop mark
    // is not counted until the close makes the file 308 bytes long.
    EXPECT_EQ(journal.header.end, 104u + 3 * 56);
    EXPECT_EQ(journal.header.last_entry, 104u + 2 * 56);
    // A refused kind must add nothing; the backward walk and the size below still find three
    // entries.
    EXPECT_EQ(JLWriteNote(journal, card_journal_code, 0, static_cast<JournalKind>(14), 0), JL_DAMAGED);
    JournalCursor cursor;
    JLCursorEnd(cursor);
    std::vector<std::uint32_t> backwards;
    while (JLPrevEntry(journal, cursor) == ok)
        backwards.push_back(cursor.offset);
    EXPECT_EQ(backwards, (std::vector<std::uint32_t>{216, 160, 104}));
    ASSERT_OK(JLClose(journal));
    EXPECT_EQ(size(), 104u + 3 * 56 + 36);

    // A changed byte in an entry's header is found by its checksum, one in its magic by the magic.
    std::string bytes = read_file(sandbox_path("log.jnl"));
    // The second entry starts at 160, and byte 20 falls inside its 36-byte header. The first entry
    // therefore still reads well and the error comes on the second step.
    bytes[160 + 20] ^= 1;
    write_file(sandbox_path("log.jnl"), bytes);
    ASSERT_EQ(JLOpen(journal, spec), 0);
    JLCursorStart(cursor);
    EXPECT_OK(JLNextEntry(journal, cursor));
    EXPECT_EQ(JLNextEntry(journal, cursor), JL_BAD_CHECKSUM);
    ASSERT_OK(JLClose(journal));
    bytes[104] = 'X';
    write_file(sandbox_path("log.jnl"), bytes);
    ASSERT_EQ(JLOpen(journal, spec), 0);
    JLCursorStart(cursor);
    EXPECT_EQ(JLNextEntry(journal, cursor), JL_DAMAGED);
}

TEST_F(Journals, RepairDropsATornEntryAndWhatFollowsIt) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        // Counts the written entries that survive, without the one that the repair adds.
        std::size_t entries_left;
    };
    const std::vector<Case> cases{
        {"cut inside the last entry's data", [](std::string& bytes) { bytes.resize(bytes.size() - 36 - 5); }, 2},
        {"no stop mark", [](std::string& bytes) { bytes.resize(bytes.size() - 36); }, 3},
        {"rubbish behind the stop mark", [](std::string& bytes) { bytes += "rubbish"; }, 3},
        {"cut inside the first entry", [](std::string& bytes) { bytes.resize(104 + 20); }, 0},
    };
    for (const Case& each : cases) {
        // The last argument lets the journal of the previous round be replaced; with false,
        // creating over an existing file fails.
        ASSERT_OK(JLCreate(spec, 3, "Prova", true));
        write_entries(3);
        std::string bytes = read_file(sandbox_path("log.jnl"));
        each.damage(bytes);
        write_file(sandbox_path("log.jnl"), bytes);
        TransactionJournal journal;
        ASSERT_EQ(JLOpen(journal, spec), 1) << each.what;
        std::int32_t dropped = 0;
        ASSERT_OK(JLRecover(journal, dropped)) << each.what;
        ASSERT_OK(JLClose(journal));
        std::vector<std::string> found = entries();
        ASSERT_EQ(found.size(), each.entries_left + 1) << each.what;
        EXPECT_EQ(found.back(), "kind 9") << each.what;
        // The repair adds one entry of 36 bytes without data, and the close adds the stop mark.
        // With two entries left this gives 104 + 112 + 72 = 288.
        EXPECT_EQ(size(), 104u + 56 * each.entries_left + 36 + 36) << each.what;
    }

    // A damaged header in the middle costs no whole entry behind it.
    ASSERT_OK(JLCreate(spec, 3, "Prova", true));
    write_entries(3);
    std::string bytes = read_file(sandbox_path("log.jnl"));
    bytes[160 + 20] ^= 1;
    // Without its stop mark the journal opens with 1. The changed header alone would not do it, as
    // the test above shows.
    bytes.resize(bytes.size() - 36);
    write_file(sandbox_path("log.jnl"), bytes);
    TransactionJournal journal;
    ASSERT_EQ(JLOpen(journal, spec), 1);
    std::int32_t dropped = 0;
    ASSERT_OK(JLRecover(journal, dropped));
    EXPECT_EQ(dropped, 1);
    // One entry is counted as dropped, yet the end is still 308: its 56 bytes keep their place, so
    // the third entry stays at its offset and the added entry follows it.
    EXPECT_EQ(journal.header.end, 104u + 3 * 56 + 36);
    JournalCursor cursor;
    JLCursorEnd(cursor);
    ASSERT_OK(JLPrevEntry(journal, cursor));
    EXPECT_EQ(cursor.entry.kind, JournalKind::Recovered);
    ASSERT_OK(JLPrevEntry(journal, cursor));
    ByteView data;
    ASSERT_OK(JLReadEntryData(journal, cursor, data));
    EXPECT_EQ(text_of(data), std::string(20, 'c'));
    ASSERT_OK(JLClose(journal));
}

} // namespace

namespace {

TEST_F(Journals, TransactionsAreGatheredBackToTheEndOfAGroup) {
    ASSERT_OK(JLCreate(spec, 3, "Prova", false));
    TransactionJournal journal;
    ASSERT_EQ(JLOpen(journal, spec), 0);
    std::uint32_t first = 0;
    std::uint32_t group = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;
    // Each begin hands out an id that the matching end must be given. The order matters: one
    // transaction lies before the group, two after it, and the third is never ended.
    ASSERT_OK(JLBegin(journal, JournalKind::BeginTransaction, card_journal_code, first));
    ASSERT_OK(JLEnd(journal, JournalKind::CommitTransaction, first));
    ASSERT_OK(JLBegin(journal, JournalKind::BeginGroup, card_journal_code, group));
    ASSERT_OK(JLEnd(journal, JournalKind::EndGroup, group));
    ASSERT_OK(JLBegin(journal, JournalKind::BeginTransaction, card_journal_code, second));
    ASSERT_OK(JLEnd(journal, JournalKind::AbortTransaction, second));
    ASSERT_OK(JLBegin(journal, JournalKind::BeginTransaction, card_journal_code, third));
    ASSERT_OK(JLFileNote(journal, spec, third));

    std::vector<JournalTransaction> table;
    // The walk goes backwards and stops at the group, so the newest transaction comes first and
    // the one committed before the group is left out. The file note on the third adds no flag.
    ASSERT_EQ(JLCollectTransactions(journal, group, table), ok);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].id, third);
    EXPECT_EQ(table[0].flags, JournalTransaction::Begun);
    EXPECT_EQ(table[1].id, second);
    EXPECT_EQ(table[1].flags, JournalTransaction::Begun | JournalTransaction::Aborted);
    table.clear();
    // With no group to stop at, the walk takes in the first transaction too and answers 2 instead
    // of ok. The group itself gets no row.
    ASSERT_EQ(JLCollectTransactions(journal, 0, table), 2);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(JLTableAdd(table, 12345, nullptr), -1);

    const DateTime now = DTNow();
    EXPECT_EQ(JLCheckEntryTime(journal, first, &now), ok);
    // The time is the same, but the id is off by one and the answer is no longer ok.
    EXPECT_EQ(JLCheckEntryTime(journal, first + 1, &now), 1);
}

} // namespace
