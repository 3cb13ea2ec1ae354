// Card files: files of numbered records of one size, whose keys live in B-trees. A dictionary entry of type 'fdic'
// describes each: its record, its data file and its keys. Record changes can go to a transaction journal and be
// replayed from it.
#pragma once

#include "framework/runtime/fields/byte_order.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/storage/named_objects.h"
#include "framework/storage/transaction_journal.h"

struct CardDictionary {
    enum Flag : std::uint32_t { BigEndian = 0x20000 };

    ObjLocation* cards = nullptr; ///< where its card files live
    FileSpec spec;
    std::uint32_t flags = 0;
    ResFile file;
};

struct CardKeySegment {
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
    FieldType type = FieldType::Text;
};

/// One key description: a key of its own, or further entries in the tree of the key before it.
struct CardKey {
    bool starts_tree = false;
    std::uint8_t tree_flags = 0;
    KeyType type = KeyType::Bytes;
    FourCharCode code = FourCharCode::None;
    std::uint16_t length = 0;
    std::vector<CardKeySegment> segments;
    int tree = 0; ///< slot from 0
};

struct CardEntry {
    enum FileFlag : std::uint32_t { Chained = 0x1, BigEndian = 0x8000 };

    std::uint16_t entry_flags = 0;
    std::uint32_t record_size = 0;
    std::uint32_t file_flags = 0;
    std::uint32_t tree_count = 0;
    std::string name; ///< of the data file; "*" stands for the name the card is opened with
    std::vector<FormField> fields;
    std::vector<CardKey> keys;

    bool chained() const { return (file_flags & Chained) != 0; }
    bool big_endian() const { return (file_flags & BigEndian) != 0; }
};

/// The head of a chained data file.
struct CardHeader {
    static constexpr std::uint32_t size = 26;
    static constexpr std::uint32_t changed = 0x1;
    std::uint32_t state = 0;
    std::array<std::uint8_t, 6> reserved{};
    std::int32_t first_free = -1;
};

struct CardFile {
    CardFile() = default;
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;
    ~CardFile();

    CardEntry entry;
    FileSpec data_spec;
    ObjLocation* location = nullptr;
    ObjHandle data;
    FIStore index;                                ///< beside the data file, in a folder
    std::unique_ptr<FIObjectHandle> index_object; ///< the data object's own set, in a store
    std::vector<std::unique_ptr<FITree>> trees;
    CardHeader header;
    bool header_written = false; ///< since the card was opened
    bool journalled = false;
    bool open = false;
    std::uint32_t current = 0;
    std::uint32_t writes = 0;
    std::array<std::uint32_t, 2> identity{};
};

/// Nothing is journalled when `journal` is null or closed.
ErrorCode FICardInit(TransactionJournal* journal);
ErrorCode FICardEnd();

ErrorCode FICardOpenDictionary(CardDictionary& dictionary, ObjLocation* location, const FileSpec& spec,
                               ObjLocation* cards, std::uint32_t flags);
ErrorCode FICardCloseDictionary(CardDictionary& dictionary);
/// Reads 'fdic', or the older 'cidf', of that id. A damaged entry is ER_BAD_OBJECT.
ErrorCode FICardReadEntry(CardDictionary& dictionary, std::int32_t id, CardEntry& entry);

/// The data file (with its head when chained) and empty key trees.
ErrorCode FICardCreate(CardDictionary& dictionary, std::int32_t id, const FileSpec& name);
ErrorCode FICardOpen(CardFile& card, CardDictionary& dictionary, std::int32_t id, const FileSpec& name,
                     FileMode access = FileMode::ReadWrite);
ErrorCode FICardClose(CardFile& card);
ErrorCode FICardFlush(CardFile& card);
/// The index of a card in a folder: ER_NOT_FOUND for a card without keys.
ErrorCode FICardIndexSpec(const CardEntry& entry, const FileSpec& data, FileSpec& index);

/// 0, or 1 for a free slot. With `convert`, a big-endian record comes in host order.
ErrorCode FICardRead(CardFile& card, std::uint32_t number, ByteSpan record, bool convert = true);
/// A new record for 0, else record `number`, or the one after the last. A duplicate key is refused before anything
/// changes. The result is the record's number.
ErrorCode FICardWrite(CardFile& card, std::uint32_t number, ByteView record);
ErrorCode FICardDelete(CardFile& card, std::uint32_t number);
ErrorCode FICardCount(CardFile& card);
ErrorCode FICardCountFree(CardFile& card);
ErrorCode FICardNewNumber(CardFile& card);
ErrorCode FICardReadLink(CardFile& card, std::uint32_t number, std::int32_t& link);
ErrorCode FICardHeaderState(CardFile& card, std::uint32_t mask);

/// The key's number from 1, by number or by its code.
ErrorCode FICardFindKey(const CardFile& card, std::uint32_t key);
/// The key's bytes as its tree orders them.
ErrorCode FICardKeyBytes(const CardFile& card, int key, ByteView record, ByteVector& bytes);
ErrorCode FICardMakeKey(CardFile& card, int key, ByteView record, FIKeyEntry& entry);

enum class CardStep {
    First = 1,
    Last = 2,
    Next = 3,
    Previous = 4,
    Skip = 5,
    Find = 6,
    FindOrNext = 7,
    After = 8,
    Position = 9
};
/// One move of the key's cursor; with a record buffer, also reads the record it lands on.
ErrorCode FICardStep(CardFile& card, int key, CardStep step, FIKeyEntry& entry, int count = 0);
ErrorCode FICardStepRead(CardFile& card, int key, CardStep step, FIKeyEntry& entry, ByteSpan record, int count = 0);

void FICardSetJournalId(CardFile& card, std::uint32_t first, std::uint32_t second);
/// Every record change of the package's journal, onto the open cards whose identity it names.
ErrorCode FICardReplay(TransactionJournal& journal);

/// The named-object store behind a location that is a store, or null.
FIStore* FIStoreOfLocation(ObjLocation& location);

/// The dictionary's resource file, of type 'DICT' unless another is given.
ErrorCode FICardCreateDictionary(ObjLocation* location, const FileSpec& spec, FourCharCode type = FourCharCode::None);
/// The data file alone, for copying records out of an old card; no keys are kept.
ErrorCode FICardOpenData(CardFile& card, CardDictionary& dictionary, std::int32_t id, const FileSpec& name,
                         FileMode access = FileMode::Read);
ErrorCode FICardCreateData(CardDictionary& dictionary, std::int32_t id, const FileSpec& name, bool delete_first);
ErrorCode FICardDeleteData(CardDictionary& dictionary, std::int32_t id, const FileSpec& name);
/// Inserts the record's key entries, stopping at the first that fails.
ErrorCode FICardAddKeys(CardFile& card, std::uint32_t number, ByteView record);
/// Makes every key tree empty again.
ErrorCode FICardResetIndexes(CardFile& card);

struct CardInfo {
    std::uint32_t record_size = 0;
    std::uint32_t trees = 0;
    std::int32_t entries = 0; ///< of the key asked for
};
/// With a key number or code, also the number of that key's entries.
ErrorCode FICardInfo(CardFile& card, CardInfo& info, std::uint32_t key = 0);
ErrorCode FICardFindOpen(std::uint32_t first, std::uint32_t second, CardFile*& card);

/// With an open journal, a transaction that the following record changes belong to; 0 without one.
ErrorCode FICardBeginTransaction();
ErrorCode FICardCommit(std::uint32_t transaction);
ErrorCode FICardAbort(std::uint32_t transaction);
std::uint32_t FICardSetTransaction(std::uint32_t transaction);
std::uint32_t FICardTransaction();

/// As FIObjOpenLocation, noted in the journal.
ErrorCode FIOpenLocation(ObjLocation& location, const FileSpec& spec, StoreOpenFlags flags, bool lenient);
ErrorCode FICloseLocation(ObjLocation& location);
/// Commits a store with changes inside a journalled group, whose id becomes the commit value.
ErrorCode FIFlushLocationJournalled(ObjLocation& location);

ErrorCode FICardCloseData(CardFile& card);
/// Folder locations only: the index file with empty trees; nothing to do in a store.
ErrorCode FICardCreateIndex(CardDictionary& dictionary, std::int32_t id, const FileSpec& name);
ErrorCode FICardOpenIndex(CardFile& card);
ErrorCode FICardCloseIndex(CardFile& card);
ErrorCode FICardFlushData(CardFile& card);
/// Writes the head when it has changed, and marks it clean.
ErrorCode FICardWriteHeader(CardFile& card);
std::uint32_t FICardCurrent(const CardFile& card);
/// The card's descriptor over a record buffer.
ErrorCode FICardRecordDesc(const CardFile& card, RecordDescriptor& descriptor, ByteSpan record);
ErrorCode FICardFieldDesc(const CardFile& card, FourCharCode field, FormField& entry);
/// Between the card's stored order and the host's.
ErrorCode FICardConvertRecord(const CardFile& card, ByteSpan record, FlipMode mode);
void FICardFreeEntry(CardEntry& entry);

/// The key's characters, or its bytes for a key of fixed bytes.
ErrorCode FICardKeyText(CardFile& card, int key, const FIKeyEntry& entry, std::string& text);
/// A key from the first `count` segments' values, in the record's layout; the rest is zeros.
ErrorCode FICardMakeKeyPartial(CardFile& card, int key, int count, ByteView record, FIKeyEntry& entry);
/// A key whose first segment is the text, padded with blanks.
ErrorCode FICardMakeTextKey(CardFile& card, int key, std::string_view text, FIKeyEntry& entry);
/// Puts the numbers of an entry's key back in host order.
ErrorCode FICardKeyToHost(CardFile& card, int key, FIKeyEntry& entry);
/// Up to `entries.size()` entries of the key's tree after `start`, or from the first.
ErrorCode FICardReadKeys(CardFile& card, int key, const FIKeyEntry* start, std::span<FIKeyEntry> entries);

/// Told before a record is read (1) and after (2); a negative answer ends the step with it.
using CardReadNotice = std::function<ErrorCode(int phase, CardFile& card, std::uint32_t number)>;
ErrorCode FICardStepReadNotify(CardFile& card, int key, CardStep step, FIKeyEntry& entry, ByteSpan record,
                               const CardReadNotice& notice, int count = 0);

/// Flushes the location, and the disk's buffers of the folder that holds it.
ErrorCode FIFlushLocation(ObjLocation& location, const FileSpec& spec);

/// Writes a card's description as an 'fdic' resource of a dictionary file open for writing.
ErrorCode FICardWriteEntry(ResFile& file, std::int32_t id, const CardEntry& entry, bool big_endian);
