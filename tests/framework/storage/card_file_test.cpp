/*
 * Builds a dictionary resource with one hand-written card entry and drives card files through it,
 * in a folder and in a store. Byte-level helpers assemble the entry, and the fixture puts it in a
 * resource file, closes that file and opens the dictionary on it before each test. Tests that
 * touch a card call FICardInit first, with an open journal when the changes are to be recorded and
 * with null otherwise. Cards are then checked from several sides: record numbers returned, keys
 * walked in order, raw bytes of the data file, and a second card replayed from the journal.
 */
#include "framework/runtime/fields/byte_order.h"
#include "framework/storage/card_file.h"
#include "tests/framework/storage/store_fixture.h"

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

/// A customer card: a numeric code and a name, each with a key of its own.
struct Customer {
    // The fields lie at offsets 0, 4, 24 and 28. The descriptor and the keys built in
    // customer_entry repeat these numbers by hand, so a change here has to be made there too.
    Int32 code;
    std::array<char, 20> name{};
    Int32 credit;
    std::array<char, 12> city{};
};
// Padding between the members would shift the fields away from the offsets in the entry, which
// also states the record size as 40.
static_assert(sizeof(Customer) == 40);

// Pads both texts with spaces to their full width. The copy is not bounded, so a name may have at
// most 20 bytes. For example customer(10, "Alfa") gives credit 1000 and a name of four letters and
// 16 spaces.
Customer customer(std::int32_t code, std::string_view name) {
    Customer record{};
    record.code = code;
    std::memset(record.name.data(), ' ', record.name.size());
    std::memcpy(record.name.data(), name.data(), name.size());
    record.credit = code * 100;
    std::memset(record.city.data(), ' ', record.city.size());
    return record;
}

// Low byte first whatever the host's order: 0xC000 is appended as 00 C0.
void put16(ByteVector& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 40 becomes 28 00 00 00.
void put32(ByteVector& bytes, std::uint32_t value) {
    put16(bytes, static_cast<std::uint16_t>(value));
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

/// The 'fdic' entry of a chained card of customers whose data file is big-endian.
ByteVector customer_entry() {
    // Each offset is the sum of the lengths before it: 4, then 4 + 20 = 24, then 24 + 4 = 28, and
    // 28 + 12 ends at the record size of 40.
    const std::array fields{
        FormField{"CODE"_cc, FieldType::Integer, 4, 0, 1},
        FormField{"NAME"_cc, FieldType::Text, 20, 4, 1},
        FormField{"CRED"_cc, FieldType::Integer, 4, 24, 1},
        FormField{"CITY"_cc, FieldType::Text, 12, 28, 1},
    };
    // The descriptor is the head, with the number of fields and the record size, followed at once
    // by the fields as they lie in memory.
    ByteVector descriptor(sizeof(FormImageHead) + sizeof fields);
    const FormImageHead head{static_cast<std::uint16_t>(fields.size()), 40, {}};
    std::memcpy(descriptor.data(), &head, sizeof head);
    std::memcpy(descriptor.data() + sizeof head, fields.data(), sizeof fields);
    ByteVector keys;
    // The number of keys comes first and has to match the number of rounds of the loop below.
    put16(keys, 2);
    put16(keys, 0);
    // Each round appends 18 bytes. The first key refuses a second record with the same code. The
    // second one, with 0x8001 and type 5, accepts duplicates and ignores case; the entry test at
    // the end reads it back as Duplicates and CountedTextIgnoringCase.
    for (const auto& [flags, type, code, length, offset, field_type] :
         {std::tuple{0x8000, 0, "CODE"_cc, 4, 0, 3}, std::tuple{0x8001, 5, "NAME"_cc, 20, 4, 0}}) {
        put16(keys, 1);
        put16(keys, static_cast<std::uint16_t>(flags));
        put16(keys, static_cast<std::uint16_t>(type));
        put32(keys, code_value(code));
        // The length is written twice, before and after the offset, since the key's one segment
        // covers the whole field.
        put16(keys, static_cast<std::uint16_t>(length));
        put16(keys, static_cast<std::uint16_t>(offset));
        put16(keys, static_cast<std::uint16_t>(length));
        put16(keys, static_cast<std::uint16_t>(field_type));
    }
    ByteVector entry;
    put32(entry, 0);
    put16(entry, 0xC000);
    // Six bytes are written so far; the resize fills with zeros up to offset 16, where the nine
    // 32-bit words start.
    entry.resize(16);
    put32(entry, 40);
    put32(entry, CardEntry::Chained | CardEntry::BigEndian);
    put32(entry, 0);
    put32(entry, 0);
    put32(entry, 2);
    put32(entry, 0);
    // These three words match the sizes of the parts appended after the name, in the same order:
    // descriptor, keys and 16 zero bytes.
    put32(entry, static_cast<std::uint32_t>(descriptor.size()));
    put32(entry, static_cast<std::uint32_t>(keys.size()));
    put32(entry, 16);
    // The star stands for the card's own name: a card made as "clienti" has its data in
    // "clienti.dad".
    const std::string name = "*.dad";
    entry.insert(entry.end(), name.begin(), name.end());
    // The name starts at 16 + 9 * 4 = 52 and is filled with zeros to 64 bytes, so the descriptor
    // begins at 116 however long the name is.
    entry.resize(116);
    entry.insert(entry.end(), descriptor.begin(), descriptor.end());
    entry.insert(entry.end(), keys.begin(), keys.end());
    entry.resize(entry.size() + 16);
    return entry;
}

/// Everything a card holds: each slot, and each key's entries in order.
std::vector<std::string> contents(CardFile& card) {
    // Two cards can be compared through these lines without regard to their file names. Slots and
    // keys are both numbered from 1.
    std::vector<std::string> lines;
    // The count takes in freed slots, so a deleted record keeps its line in the result.
    const int count = FICardCount(card).value();
    for (int n = 1; n <= count; ++n) {
        Customer record{};
        const ErrorCode read = FICardRead(card, static_cast<std::uint32_t>(n), writable_bytes_of(record));
        // A read returns 1 for a freed slot, which is not a failure. The name keeps its trailing
        // spaces, being taken at its full 20 bytes.
        lines.push_back(read == 1 ? "free" : std::to_string(record.code) + " " + std::string(record.name.data(), 20));
    }
    for (int key = 1; key <= 2; ++key) {
        FIKeyEntry entry;
        // Each Next goes on from the entry that the step before left, so the same variable has to
        // be passed along. The loop ends when there is no further entry and the step fails.
        for (ErrorCode step = FICardStep(card, key, CardStep::First, entry); step.succeeded();
             step = FICardStep(card, key, CardStep::Next, entry))
            lines.push_back("key " + std::to_string(key) + " -> " + std::to_string(entry.record_id));
    }
    return lines;
}

// The members are shared by the tests: the dictionary makes its cards in the location its `cards`
// pointer names, which is the sandbox folder unless a test points it at a store.
class Cards : public StoreTest {
protected:
    void SetUp() override {
        ASSERT_OK(RFCreate(dictionary_spec));
        ResFile file;
        ASSERT_OK(RFOpenFile(file, dictionary_spec, ResOpen::ReadWrite));
        ASSERT_OK(RFAddResource(file, "fdic"_cc, 1, customer_entry()));
        ASSERT_OK(RFCloseFile(file));
        // A folder opens with 0, where the tests below expect 1 for a store.
        ASSERT_EQ(FIObjOpenLocation(folder, spec_in_sandbox("")), 0);
        ASSERT_OK(FICardOpenDictionary(dictionary, nullptr, dictionary_spec, &folder, 0));
    }

    // The destructor also runs when a test stops at a fatal assertion. The members are still alive
    // in its body, so the dictionary can be closed here before the card package is ended.
    ~Cards() override {
        static_cast<void>(FICardCloseDictionary(dictionary));
        static_cast<void>(FICardEnd());
    }

    // A fatal assertion here leaves this helper but not the test that called it.
    void open_card(CardFile& card, std::string_view name) {
        ASSERT_OK(FICardCreate(dictionary, 1, spec_in_sandbox(name)));
        ASSERT_OK(FICardOpen(card, dictionary, 1, spec_in_sandbox(name)));
        // Replay finds the card by this id, not by its file name. That is how entries written for
        // "clienti" can be applied to a card called "copia".
        FICardSetJournalId(card, code_value("CLIE"_cc), 1);
    }

    /// A copy of the card built from nothing but the journal.
    std::vector<std::string> rebuilt(const FileSpec& journal_spec, std::string_view name) {
        TransactionJournal journal;
        // A positive result is accepted as well as 0, because this helper is also given a journal
        // that was cut short.
        EXPECT_GE(JLOpen(journal, journal_spec), ok);
        std::int32_t dropped = 0;
        EXPECT_OK(JLRecover(journal, dropped));
        // With no journal set, the replayed writes are not recorded in turn, and the card package
        // no longer refers to the journal the test has closed.
        EXPECT_OK(FICardInit(nullptr));
        CardFile card;
        open_card(card, name);
        EXPECT_EQ(FICardReplay(journal), 1);
        return contents(card);
    }

    FileSpec dictionary_spec = spec_in_sandbox("cards.tdic");
    ObjLocation folder;
    CardDictionary dictionary;
};

// Follows one card through writes, deletions and refusals while a journal records them, then
// replays the journal into new cards, once whole and once cut.
TEST_F(Cards, FreedSlotsAreReusedDuplicatesRefusedAndTheJournalRebuildsTheCard) {
    const FileSpec journal_spec = spec_in_sandbox("cards.jnl");
    ASSERT_OK(JLCreate(journal_spec, 7, "Schede", false));
    TransactionJournal journal;
    ASSERT_EQ(JLOpen(journal, journal_spec), 0);
    // The journal has to be set before the first write, or the replay would start from a card that
    // lacks records.
    ASSERT_OK(FICardInit(&journal));
    CardFile card;
    open_card(card, "clienti");
    // Record number 0 asks for a new record, and the slot it got is returned: code 10 goes into 1,
    // code 40 into 4.
    for (const auto& [code, name] : {std::pair{10, "Alfa"}, {20, "Beta"}, {30, "Gamma"}, {40, "Delta"}})
        ASSERT_EQ(FICardWrite(card, 0, bytes_of(customer(code, name))), code / 10);
    ASSERT_OK(FICardDelete(card, 2));
    ASSERT_OK(FICardDelete(card, 3));
    EXPECT_EQ(FICardCountFree(card), 2);
    // A freed slot can be neither deleted again nor rewritten by its number; it comes back into
    // use through a write with number 0.
    EXPECT_EQ(FICardDelete(card, 3), ER_PARAM);
    EXPECT_EQ(FICardWrite(card, 3, bytes_of(customer(31, "Gamma"))), ER_PARAM);
    // The slot freed last is used first: 2 and then 3 were deleted, so Epsilon gets 3 and Zeta,
    // further down, gets 2.
    EXPECT_EQ(FICardWrite(card, 0, bytes_of(customer(50, "Epsilon"))), 3);

    // A code that is there already changes nothing, not even the free chain.
    const std::string data_before = read_file(sandbox_path("clienti.dad"));
    // The file's bytes cover the free chain, and the contents cover the keys. Both are needed to
    // show that a refused write left no trace.
    const std::vector<std::string> before = contents(card);
    EXPECT_EQ(FICardWrite(card, 0, bytes_of(customer(10, "Omega"))), fi::FI_DUPLICATE_KEY);
    // The rule holds for a rewrite too: record 3 may not take code 40, which belongs to record 4.
    EXPECT_EQ(FICardWrite(card, 3, bytes_of(customer(40, "Epsilon"))), fi::FI_DUPLICATE_KEY);
    EXPECT_EQ(read_file(sandbox_path("clienti.dad")), data_before);
    EXPECT_EQ(contents(card), before);

    EXPECT_EQ(FICardWrite(card, 0, bytes_of(customer(60, "Zeta"))), 2);
    // A record keeping its own code is no duplicate of itself, so only the name changes here.
    EXPECT_EQ(FICardWrite(card, 1, bytes_of(customer(10, "Alfa Srl"))), 1);
    // The data file is big-endian: record 1's code, after the head and its slot's link word.
    const std::string data = read_file(sandbox_path("clienti.dad"));
    EXPECT_EQ(data.substr(0, 4), "btag");
    // Code 10 is 00 00 00 0A. The length is given because the text would otherwise end at its
    // first zero byte.
    EXPECT_EQ(data.substr(26 + 4, 4), std::string("\0\0\0\x0a", 4));
    EXPECT_TRUE(fs::exists(sandbox_path("clienti.dax")));
    // Taken just before the last write, to be compared with what the shortened journal gives back.
    const std::vector<std::string> before_last = contents(card);
    // The free chain is empty by now, so the card grows to a fifth slot.
    EXPECT_EQ(FICardWrite(card, 0, bytes_of(customer(70, "Eta"))), 5);
    const std::vector<std::string> final_state = contents(card);
    // Both are closed before the journal is opened again from its file in `rebuilt`.
    ASSERT_OK(FICardClose(card));
    ASSERT_OK(JLClose(journal));

    EXPECT_EQ(rebuilt(journal_spec, "copia"), final_state);

    // Cut inside its last entry, the journal rebuilds the card as it was before that entry.
    const fs::path journal_path = sandbox_path("cards.jnl");
    fs::resize_file(journal_path, fs::file_size(journal_path) - 36 - 10);
    // The name is a new one, so this replay starts from an empty card and not from the first copy.
    EXPECT_EQ(rebuilt(journal_spec, "copia2"), before_last);
}

} // namespace

namespace {

// A machine that stops at any write while a card is made, in a folder or in a store, leaves no file of it open, nor a
// tree of its index; the store goes on serving.
TEST_F(Cards, ACardThatCouldNotBeMadeLeavesNothingOpen) {
    ASSERT_OK(FICardInit(nullptr));
    const FileSpec store_spec = spec_in_sandbox("ditta.store");
    ASSERT_OK(FIObjMakeLocation(store_spec, LocationKind::Store));
    ObjLocation store;
    ASSERT_EQ(FIObjOpenLocation(store, store_spec), 1);
    // Counts the process's open descriptors through Linux's /proc. The iterator's own descriptor
    // is counted too, but equally each time, so two counts can be compared.
    const auto open_files = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const int store_trees = FIStoreOfLocation(store)->open_trees;
    for (ObjLocation* place : {&folder, &store}) {
        // The same dictionary serves both places: moving this pointer decides where the next card
        // is made.
        dictionary.cards = place;
        const auto before = open_files();
        int failures = 0;
        // Lets one more write through on each round, from none at all, until the creation gets to
        // its end.
        for (int steps = 0; steps < 200; ++steps) {
            fi::stop_after_writes(steps);
            // A new name on each round keeps whatever a stopped attempt left behind out of the way
            // of the next.
            const ErrorCode made = FICardCreate(dictionary, 1, spec_in_sandbox("clienti" + std::to_string(steps)));
            // Lifted before the checks, so that the stop acts on the creation alone.
            fi::stop_after_writes(-1);
            EXPECT_EQ(open_files(), before) << "stopped after " << steps << " writes";
            if (place == &store) {
                EXPECT_EQ(FIStoreOfLocation(store)->open_trees, store_trees) << "stopped after " << steps << " writes";
            }
            if (made.succeeded())
                break;
            ++failures;
        }
        // Some stops came while the second tree was made, the first one open.
        EXPECT_GE(failures, 4);
        CardFile card;
        // A whole card made, written and closed in the same place shows that the stops did not
        // spoil it.
        open_card(card, "clienti");
        EXPECT_EQ(FICardWrite(card, 0, bytes_of(customer(1, "Rossi"))), 1);
        ASSERT_OK(FICardClose(card));
    }
    // The store is local to this test while the dictionary lives until the fixture's destructor,
    // so the pointer goes back to the folder first.
    dictionary.cards = &folder;
    ASSERT_OK(FIObjCloseLocation(store));
}

TEST_F(Cards, ACardInAStoreKeepsItsKeysInTheDataObjectsOwnTrees) {
    ASSERT_OK(FICardInit(nullptr));
    const FileSpec store_spec = spec_in_sandbox("ditta.store");
    ASSERT_OK(FIObjMakeLocation(store_spec, LocationKind::Store));
    ObjLocation store;
    ASSERT_EQ(FIObjOpenLocation(store, store_spec), 1);
    dictionary.cards = &store;
    ASSERT_OK(FICardCreate(dictionary, 1, spec_in_sandbox("clienti")));
    {
        CardFile card;
        ASSERT_OK(FICardOpen(card, dictionary, 1, spec_in_sandbox("clienti")));
        // 37 and 1000 have no common factor, so the 300 codes differ, and they arrive out of
        // order: 27 gives 999 and 28 gives 36. The record number still equals the loop's counter.
        for (int code = 1; code <= 300; ++code)
            ASSERT_EQ(FICardWrite(card, 0, bytes_of(customer(code * 37 % 1000, "Cliente " + std::to_string(code)))),
                      code);
        ASSERT_OK(FICardClose(card));
    }
    // Closing and reopening the store makes the keys below come from the file.
    ASSERT_OK(FIObjCloseLocation(store));
    // In a folder the keys have a ".dax" file of their own; here no such file may appear beside
    // the store.
    EXPECT_FALSE(std::filesystem::exists(sandbox_path("clienti.dax")));

    ASSERT_EQ(FIObjOpenLocation(store, store_spec), 1);
    CardFile card;
    ASSERT_OK(FICardOpen(card, dictionary, 1, spec_in_sandbox("clienti")));
    EXPECT_EQ(FICardCount(card), 300);
    FIKeyEntry entry;
    // The key is made from a record holding just the code: 37 * 5 = 185 was the fifth one written,
    // so Find has to lead to record 5.
    ASSERT_OK(FICardMakeKey(card, 1, bytes_of(customer(37 * 5, "")), entry));
    ASSERT_OK(FICardStep(card, 1, CardStep::Find, entry));
    EXPECT_EQ(entry.record_id, 5);
    Customer record{};
    // Next follows the key's order, not the record numbers, so the record read has a greater code.
    ASSERT_OK(FICardStepRead(card, 1, CardStep::Next, entry, writable_bytes_of(record)));
    EXPECT_GT(record.code, 37 * 5);
    ASSERT_OK(FICardClose(card));
    ASSERT_OK(FIObjCloseLocation(store));
}

} // namespace

namespace {

// Copies a card record by record inside a transaction, empties and refills the copy's keys, and
// then reads the journal to see which of these steps it recorded.
TEST_F(Cards, AnOldCardIsCopiedIntoAStoreAndItsKeysAreRebuilt) {
    TransactionJournal journal;
    const FileSpec journal_spec = spec_in_sandbox("copy.jnl");
    ASSERT_OK(JLCreate(journal_spec, 1, "Copia", false));
    ASSERT_EQ(JLOpen(journal, journal_spec), 0);
    ASSERT_OK(FICardInit(&journal));
    {
        CardFile old;
        open_card(old, "vecchio");
        // The codes run down from 99 to 50 as the record numbers rise, so key order and record
        // order are opposite.
        for (int code = 1; code <= 50; ++code)
            ASSERT_EQ(FICardWrite(old, 0, bytes_of(customer(100 - code, "Cliente " + std::to_string(code)))), code);
        ASSERT_OK(FICardDelete(old, 7));
    }
    const FileSpec store_spec = spec_in_sandbox("ditta.store");
    ASSERT_OK(FIObjMakeLocation(store_spec, LocationKind::Store));
    ObjLocation store;
    // Opened after FICardInit has been given the journal, as the opening is expected among the
    // journal's entries.
    ASSERT_EQ(FIOpenLocation(store, store_spec, StoreOpenFlags::None, false), 1);
    CardDictionary in_store;
    ASSERT_OK(FICardOpenDictionary(in_store, nullptr, dictionary_spec, &store, 0));
    ASSERT_OK(FICardCreate(in_store, 1, spec_in_sandbox("vecchio")));
    CardFile old;
    // The old card is read by record number alone, so opening its data is enough.
    ASSERT_OK(FICardOpenData(old, dictionary, 1, spec_in_sandbox("vecchio")));
    CardFile copy;
    ASSERT_OK(FICardOpen(copy, in_store, 1, spec_in_sandbox("vecchio")));
    const std::uint32_t transaction = static_cast<std::uint32_t>(FICardBeginTransaction().value());
    EXPECT_GT(transaction, 0u);
    for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(FICardCount(old).value()); ++n) {
        Customer record{};
        // Slot 7 was deleted and reads as 1, so it is skipped. The copy closes the gap: old record
        // 8 becomes its record 7, and 49 records remain.
        if (FICardRead(old, n, writable_bytes_of(record)) == 0) {
            ASSERT_GE(FICardWrite(copy, 0, bytes_of(record)), ok);
        }
    }
    ASSERT_OK(FICardCommit(transaction));
    CardInfo info;
    // The key is named by its code here and by its number in the calls below.
    ASSERT_OK(FICardInfo(copy, info, code_value("NAME"_cc)));
    EXPECT_EQ(info.entries, 49);
    // Empties the keys and leaves the records, which the loop below reads again to refill them.
    ASSERT_OK(FICardResetIndexes(copy));
    ASSERT_OK(FICardInfo(copy, info, 2));
    EXPECT_EQ(info.entries, 0);
    for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(FICardCount(copy).value()); ++n) {
        Customer record{};
        // The copy has no freed slots, so each read has to give 0.
        ASSERT_EQ(FICardRead(copy, n, writable_bytes_of(record)), 0);
        ASSERT_OK(FICardAddKeys(copy, n, bytes_of(record)));
    }
    ASSERT_OK(FICardInfo(copy, info, 1));
    EXPECT_EQ(info.entries, 49);
    FIKeyEntry entry;
    // The lowest code left is 50. It belongs to the record copied last, so the first key entry
    // points at the end of the card.
    ASSERT_OK(FICardStep(copy, 1, CardStep::First, entry));
    Customer first{};
    ASSERT_OK(FICardRead(copy, static_cast<std::uint32_t>(entry.record_id.get()), writable_bytes_of(first)));
    EXPECT_EQ(first.code, 50);
    ASSERT_OK(FICardClose(copy));
    ASSERT_OK(FICardClose(old));
    ASSERT_OK(FICardCloseDictionary(in_store));
    ASSERT_OK(FICloseLocation(store));
    // The journal is closed last, since the closing of the store is still written to it.
    ASSERT_OK(JLClose(journal));

    // The journal holds the opening and closing of the store, and the transaction around the copies.
    ASSERT_EQ(JLOpen(journal, journal_spec), 0);
    std::vector<JournalKind> kinds;
    JournalCursor cursor;
    JLCursorStart(cursor);
    // Runs of the same kind are folded into one, so the 50 writes to the old card count as a
    // single RecordAdded.
    while (JLNextEntry(journal, cursor) == ok)
        if (kinds.empty() || kinds.back() != cursor.entry.kind)
            kinds.push_back(cursor.entry.kind);
    // Resetting and refilling the keys leaves no entry: the closing of the store follows the
    // commit directly.
    EXPECT_EQ(kinds, (std::vector{JournalKind::RecordAdded, JournalKind::RecordDeleted, JournalKind::LocationOpened,
                                  JournalKind::BeginTransaction, JournalKind::RecordAdded,
                                  JournalKind::CommitTransaction, JournalKind::LocationClosed}));
}

} // namespace

namespace {

// Rossi, Bianchi, rossi and Verdi become records 1 to 4 with codes 3, 1, 2 and 4, so the orders by
// name, code and record number all differ.
TEST_F(Cards, KeysAreBuiltFromTextsAndPartsAndReadInRuns) {
    ASSERT_OK(FICardInit(nullptr));
    CardFile card;
    open_card(card, "clienti");
    for (const auto& [code, name] : {std::pair{3, "Rossi"}, {1, "Bianchi"}, {2, "rossi"}, {4, "Verdi"}})
        ASSERT_GE(FICardWrite(card, 0, bytes_of(customer(code, name))), ok);
    FIKeyEntry entry;
    // The name key ignores case, so "ROSSI" matches both spellings, and Find stops at the first of
    // them, record 1. The key's text comes back as it was written, "Rossi".
    ASSERT_OK(FICardMakeTextKey(card, 2, "ROSSI", entry));
    ASSERT_OK(FICardStep(card, 2, CardStep::Find, entry));
    std::string text;
    ASSERT_OK(FICardKeyText(card, 2, entry, text));
    EXPECT_EQ(text, "Rossi");
    std::vector<int> read;
    Customer record{};
    ASSERT_OK(FICardStepReadNotify(card, 2, CardStep::Next, entry, writable_bytes_of(record),
                                   [&](int phase, CardFile&, std::uint32_t number) {
                                       read.push_back(phase * 10 + static_cast<int>(number));
                                       return ok;
                                   }));
    // The callback is called twice for record 3, first with phase 1 and then with phase 2: 1 * 10
    // + 3 = 13 and 2 * 10 + 3 = 23.
    EXPECT_EQ(read, (std::vector{11 + 2, 21 + 2}));
    EXPECT_EQ(record.code, 2);
    std::array<FIKeyEntry, 10> run{};
    // With no entry to start from, the run begins at the first key. Ten places are offered and the
    // result tells that four were filled.
    EXPECT_EQ(FICardReadKeys(card, 1, nullptr, run), 4);
    std::vector<std::int32_t> codes;
    for (std::size_t i = 0; i < 4; ++i) {
        // The key's bytes have to be turned into the host's order before a number can be copied
        // out of them.
        ASSERT_OK(FICardKeyToHost(card, 1, run[i]));
        std::int32_t code = 0;
        std::memcpy(&code, run[i].body.data(), 4);
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2, 3, 4}));
    // With no segments taken from the record, the 9 plays no part and the key stands before all
    // others. FindOrNext therefore lands on the lowest code, 1, which is record 2.
    ASSERT_OK(FICardMakeKeyPartial(card, 1, 0, bytes_of(customer(9, "")), entry));
    ASSERT_OK(FICardStep(card, 1, CardStep::FindOrNext, entry));
    EXPECT_EQ(entry.record_id, 2);
    FormField field;
    ASSERT_OK(FICardFieldDesc(card, "CRED"_cc, field));
    EXPECT_EQ(field.offset, 24);
    Customer stored = customer(5, "Neri");
    // The conversion works in place: code 5 becomes 00 00 00 05 as in the data file, and the
    // second call turns it back.
    ASSERT_OK(FICardConvertRecord(card, writable_bytes_of(stored), FlipMode::ToStored));
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&stored), 4), std::string_view("\0\0\0\x05", 4));
    ASSERT_OK(FICardConvertRecord(card, writable_bytes_of(stored), FlipMode::ToHost));
    EXPECT_EQ(stored.code, 5);
}

} // namespace

namespace {

// Writes entry 1 again under number 2 with another file name, then compares what is read back with
// the values built in customer_entry.
TEST_F(Cards, AnEntryWrittenIsReadBackAsItWas) {
    CardEntry written;
    ASSERT_OK(FICardReadEntry(dictionary, 1, written));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, dictionary_spec, ResOpen::ReadWrite));
    written.name = "*.dbd";
    ASSERT_OK(FICardWriteEntry(file, 2, written, false));
    ASSERT_OK(RFCloseFile(file));
    // The dictionary is closed and opened again so that entry 2 is read from the resource file as
    // it now stands.
    ASSERT_OK(FICardCloseDictionary(dictionary));
    ASSERT_OK(FICardOpenDictionary(dictionary, nullptr, dictionary_spec, &folder, 0));
    CardEntry read;
    ASSERT_OK(FICardReadEntry(dictionary, 2, read));
    EXPECT_EQ(read.name, "*.dbd");
    EXPECT_EQ(read.record_size, written.record_size);
    EXPECT_EQ(read.file_flags, written.file_flags);
    EXPECT_EQ(read.tree_count, 2u);
    ASSERT_EQ(read.fields.size(), 4u);
    EXPECT_EQ(read.fields[3].id, "CITY"_cc);
    ASSERT_EQ(read.keys.size(), 2u);
    EXPECT_EQ(read.keys[1].code, "NAME"_cc);
    EXPECT_EQ(read.keys[1].type, KeyType::CountedTextIgnoringCase);
    EXPECT_EQ(read.keys[1].tree_flags, FITreeDesc::Duplicates);
    // The name follows the four bytes of the code.
    EXPECT_EQ(read.keys[1].segments[0].offset, 4);
}

} // namespace
