/*
 * Stores records of a fixed size in a card's data file and keeps the index trees and the journal
 * in step with them. Records are numbered from 1. A chained card has a head in front and a link
 * before each record, through which deleted slots form a free list; an unchained card is bare
 * records. Opening loads the dictionary entry, head and trees and puts the card in the package's
 * list, and reads and writes need an open card. Nested calls take the package lock again, so its
 * holder must be able to enter it twice.
 */
#include "framework/storage/card_file.h"

#include "framework/runtime/fields/byte_order.h"
#include "framework/storage/btree.h"
#include "framework/storage/card_package.h"

#include <algorithm>
#include <cstring>
#include <utility>

using cards::package;
using cards::Package;
using cards::PackageLock;

namespace {

using cards::check_card;
using cards::close_trees;
using cards::data_name;
using cards::key_bytes;
using cards::key_description;
using cards::key_entry;
using cards::open_trees;
using cards::Reader;
using fi::get16;
using fi::get32;

constexpr FourCharCode card_magic = "btag"_cc;

/// Where the head of a chained card keeps its values; the bytes between the magic and the state are unused.
constexpr std::size_t header_state_at = 12;
constexpr std::size_t header_reserved_at = 16;
// Offset 22 is not a multiple of four, and a plain struct would pad this number to 24, so the head
// is put together and read by offsets.
constexpr std::size_t header_first_free_at = 22;

/// A chained card's slot begins with the link of the free list: 0 on a record in use.
constexpr std::uint32_t link_size = 4;

/// The free list led outside the card: it is dropped, and the record is refused.
constexpr std::int32_t free_list_damaged = -899;

std::uint32_t slot_size(const CardEntry& entry) { return entry.record_size + (entry.chained() ? link_size : 0); }

// number has to be at least 1. With records of 100 bytes, record 3 is at 200 in an unchained card;
// in a chained one it is at 208 after the head, as each slot also holds its link.
std::uint32_t slot_position(const CardEntry& entry, std::uint32_t number) {
    return (entry.chained() ? CardHeader::size : 0) + (number - 1) * slot_size(entry);
}

ErrorCode read_bytes(CardFile& card, std::uint32_t position, ByteSpan bytes) {
    return FIObjReadAll(card.data, bytes, SeekFrom::Start, static_cast<int>(position));
}

ErrorCode write_bytes(CardFile& card, std::uint32_t position, ByteView bytes) {
    return FIObjWriteAll(card.data, bytes, SeekFrom::Start, static_cast<int>(position));
}

// Bytes that are not set here go out as zeros, while the reserved ones are written back as
// read_header found them.
ErrorCode write_header(CardFile& card) {
    const bool big = card.entry.big_endian();
    std::array<std::uint8_t, CardHeader::size> bytes{};
    fi::put32(bytes.data(), code_value(card_magic), big);
    fi::put32(bytes.data() + header_state_at, card.header.state, big);
    std::ranges::copy(card.header.reserved, bytes.begin() + header_reserved_at);
    fi::put32(bytes.data() + header_first_free_at, static_cast<std::uint32_t>(card.header.first_free), big);
    return write_bytes(card, 0, bytes);
}

ErrorCode read_header(CardFile& card) {
    std::array<std::uint8_t, CardHeader::size> bytes{};
    TRY(read_bytes(card, 0, bytes));
    const Reader read{bytes, card.entry.big_endian()};
    // A card opened with the wrong byte order fails here as well, because its magic then reads
    // backwards.
    if (FourCharCode{read.u32(0)} != card_magic)
        return ER_PARAM;
    card.header.state = read.u32(header_state_at);
    std::ranges::copy(ByteView(bytes).subspan(header_reserved_at, card.header.reserved.size()),
                      card.header.reserved.begin());
    card.header.first_free = static_cast<std::int32_t>(read.u32(header_first_free_at));
    return ok;
}

/// The first change after the card was opened marks its head on disk until a clean close.
ErrorCode mark_changed(CardFile& card) {
    // The bit is set on each change, but this function writes the head only once for each opening.
    // FICardClose uses the bit to tell whether a head without the mark has to be written.
    card.header.state |= CardHeader::changed;
    if (card.header_written)
        return ok;
    card.header_written = true;
    return write_header(card);
}

// A free slot's link is the number of the next free one, or -1 at the end of the list.
ErrorCode read_link(CardFile& card, std::uint32_t number, std::int32_t& link) {
    std::array<std::uint8_t, link_size> bytes{};
    TRY(read_bytes(card, slot_position(card.entry, number), bytes));
    link = static_cast<std::int32_t>(Reader{bytes, card.entry.big_endian()}.u32(0));
    return ok;
}

ErrorCode write_link(CardFile& card, std::uint32_t number, std::int32_t link) {
    std::array<std::uint8_t, link_size> bytes{};
    fi::put32(bytes.data(), static_cast<std::uint32_t>(link), card.entry.big_endian());
    return write_bytes(card, slot_position(card.entry, number), bytes);
}

std::uint32_t slot_count(CardFile& card) {
    const ErrorCode size = FIObjSize(card.data);
    // Without a size the card counts as empty, and check_number then refuses any number.
    if (size.failed())
        return 0;
    const std::int64_t bytes = size.value() - (card.entry.chained() ? CardHeader::size : 0);
    // Rounds up, so a slot that is only partly there still counts: 250 bytes with slots of 100
    // make 3. A new record is then placed after the partial slot and not over it.
    return bytes <= 0 ? 0 : static_cast<std::uint32_t>((bytes + slot_size(card.entry) - 1) / slot_size(card.entry));
}

/// Numbers as a big-endian card stores them; the texts too, through the character tables.
ByteVector to_stored(const CardFile& card, ByteView record) {
    // record has to hold at least record_size bytes; what lies beyond them is dropped. Without
    // field descriptions the bytes are stored as they come.
    ByteVector stored(record.begin(), record.begin() + card.entry.record_size);
    if (card.entry.big_endian() && !card.entry.fields.empty())
        BOFlipRecord(RecordDescriptor(card.entry.fields, stored), FlipMode::ToStored);
    return stored;
}

void to_host(const CardFile& card, ByteSpan record) {
    if (card.entry.big_endian() && !card.entry.fields.empty())
        BOFlipRecord(RecordDescriptor(card.entry.fields, record), FlipMode::ToHost);
}

// Changes made during a replay are not journalled, since they would be entered a second time. The
// result of the journal write is dropped, so a failure there does not fail the change, which is
// already on disk.
void journal_change(CardFile& card, JournalKind kind, std::uint32_t number, ByteView first, ByteView second) {
    Package& state = package();
    if (!JLIsOpen(state.journal) || !card.journalled || state.replaying > 0 ||
        card.identity[0] == code_value(cards::unjournalled_card))
        return;
    std::array<std::uint8_t, cards::journal_head::size> block{};
    // The block is little-endian whatever the card's own order, so journal entries of different
    // cards read the same way.
    fi::put32_little(block.data() + cards::journal_head::identity_at, card.identity[0]);
    fi::put32_little(block.data() + cards::journal_head::identity_at + 4, card.identity[1]);
    fi::put32_little(block.data() + cards::journal_head::number_at, number);
    fi::put32_little(block.data() + cards::journal_head::record_size_at,
                     kind == JournalKind::RecordChanged ? card.entry.record_size : 0);
    const std::array<JournalPart, 3> parts{ByteView(block), first, second};
    // An empty second part is left out altogether. That is the case for added and deleted records,
    // which have only one content.
    const std::size_t used = second.empty() ? 2 : 3;
    static_cast<void>(
        JLWriteEntry(*state.journal, card_journal_code, state.transaction, kind, std::span(parts).first(used)));
}

ErrorCode check_number(CardFile& card, std::uint32_t number) {
    return number >= 1 && number <= slot_count(card) ? ok : ER_RANGE;
}

} // namespace

/// The data file's name: "*" stands for the name the card is opened with.
ErrorCode cards::data_name(const CardEntry& entry, const FileSpec& given, FileSpec& spec) {
    std::string name = entry.name;
    // Only the first star is replaced, so \"A*\" opened with the name \"Bob\" gives \"ABob\". The
    // length is checked after that, as the given name can push it over 63.
    if (const std::size_t star = name.find('*'); star != std::string::npos)
        name.replace(star, 1, std::string(FIObjName(given)));
    if (name.size() > 63)
        return ER_RANGE;
    spec = given.with_name(name);
    return spec.status();
}

// Both conditions count: after FICardEnd an open card is refused too.
ErrorCode cards::check_card(const CardFile& card) {
    if (!package().ready)
        return ER_NOT_INITIALISED;
    return card.open ? ok : ER_PARAM;
}

// A card that goes out of scope while open would leave a dangling pointer in open_cards, so it is
// closed here. The result cannot be reported from a destructor.
CardFile::~CardFile() {
    if (open)
        static_cast<void>(FICardClose(*this));
}

ErrorCode FICardInit(TransactionJournal* journal) {
    Package& state = package();
    PackageLock lock(state.lock);
    state.open_cards.clear();
    state.journal = journal;
    state.ready = true;
    return ok;
}

ErrorCode FICardEnd() {
    Package& state = package();
    PackageLock lock(state.lock);
    // Open cards are not closed here. FICardClose tests the card's own open flag and not ready, so
    // they can still be closed afterwards.
    state.ready = false;
    state.journal = nullptr;
    return ok;
}

ErrorCode FICardCreate(CardDictionary& dictionary, std::int32_t id, const FileSpec& name) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!state.ready)
        return ER_NOT_INITIALISED;
    // open stays false on this card, so its destructor closes nothing and the function has to
    // close trees and data itself.
    CardFile card;
    TRY(FICardReadEntry(dictionary, id, card.entry));
    TRY(data_name(card.entry, name, card.data_spec));
    card.location = dictionary.cards;
    TRY(FIObjCreate(card.location, card.data_spec, "DATA"_cc));
    card.data = FIObjOpen(card.location, card.data_spec, FileMode::ReadWrite);
    if (!card.data)
        return FIObjError(card.data);
    // The head comes first in the file, and read_header needs it at the next opening. An unchained
    // card starts as an empty file.
    if (card.entry.chained())
        TRY(write_header(card));
    // The trees are closed also when one of them could not be made: those open so far hold their store.
    ErrorCode result = open_trees(card, true);
    result = fi::keep_first(result, close_trees(card));
    const ErrorCode closed = FIObjClose(card.data);
    return fi::keep_first(result, closed);
}

namespace {

ErrorCode open_card(CardFile& card, CardDictionary& dictionary, std::int32_t id, const FileSpec& name, FileMode access,
                    bool with_keys) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!state.ready)
        return ER_NOT_INITIALISED;
    // A card object can be used again: what it had open is closed first, and a failure there stops
    // the new opening. The values reset below would otherwise carry over from the earlier card.
    if (card.open)
        TRY(FICardClose(card));
    card.entry = {};
    card.header = {};
    card.header_written = false;
    card.writes = 0;
    card.current = 0;
    TRY(FICardReadEntry(dictionary, id, card.entry));
    TRY(data_name(card.entry, name, card.data_spec));
    card.location = dictionary.cards;
    card.data = FIObjOpen(card.location, card.data_spec, access);
    if (!card.data)
        return FIObjError(card.data);
    ErrorCode result = card.entry.chained() ? read_header(card) : ok;
    // Without keys no trees are opened, and later writes and deletes find no key to maintain, so
    // they leave the index alone.
    if (!with_keys) {
        card.entry.keys.clear();
        card.entry.tree_count = 0;
    }
    if (result.succeeded())
        result = open_trees(card, false);
    // open is still false at this point, so neither FICardClose nor the destructor would release
    // what has been opened so far.
    if (result.failed()) {
        static_cast<void>(close_trees(card));
        static_cast<void>(FIObjClose(card.data));
        return result;
    }
    card.journalled = JLIsOpen(state.journal);
    card.open = true;
    // The list holds the address of the caller's object, so the object must not move while it is
    // open.
    state.open_cards.push_back(&card);
    return ok;
}

} // namespace

ErrorCode FICardOpen(CardFile& card, CardDictionary& dictionary, std::int32_t id, const FileSpec& name,
                     FileMode access) {
    return open_card(card, dictionary, id, name, access, true);
}

ErrorCode FICardOpenData(CardFile& card, CardDictionary& dictionary, std::int32_t id, const FileSpec& name,
                         FileMode access) {
    return open_card(card, dictionary, id, name, access, false);
}

ErrorCode FICardClose(CardFile& card) {
    Package& state = package();
    PackageLock lock(state.lock);
    if (!card.open)
        return ER_PARAM;
    ErrorCode result;
    // Runs while the data file is still open. Clearing the bit on disk is what tells a clean close
    // from one that did not happen.
    if (card.entry.chained() && (card.header.state & CardHeader::changed)) {
        card.header.state &= ~CardHeader::changed;
        result = write_header(card);
    }
    const ErrorCode trees = close_trees(card);
    // An error does not stop the closing: trees and data are still closed, the first failure is
    // the one returned, and the card counts as closed in any case.
    result = fi::keep_first(result, trees);
    const ErrorCode closed = FIObjClose(card.data);
    result = fi::keep_first(result, closed);
    std::erase(state.open_cards, &card);
    card.open = false;
    return result;
}

ErrorCode FICardFlush(CardFile& card) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    if (card.index_object)
        TRY(FIFlushObject(*card.index_object));
    for (auto& tree : card.trees)
        TRY(FISyncTree(*tree));
    if (card.index.is_open())
        TRY(FICoreFlush(card.index));
    // Before the first change the head on disk needs no update. The state goes out as it is in
    // memory, so a flush does not clear the changed mark.
    if (card.entry.chained() && card.header_written)
        TRY(write_header(card));
    return FIObjFlush(card.data);
}

// Gives 0 for a record in use and 1 for a deleted one, whose bytes are still delivered.
// FICardWrite and FICardDelete rely on that 1 to refuse deleted records.
ErrorCode FICardRead(CardFile& card, std::uint32_t number, ByteSpan record, bool convert) {
    TRY(check_card(card));
    TRY(check_number(card, number));
    if (record.size() < card.entry.record_size)
        return ER_TOO_SMALL;
    // Stays 0 in an unchained card, which has no links, so the result there is 0 for any record
    // that could be read.
    std::int32_t link = 0;
    if (card.entry.chained())
        TRY(read_link(card, number, link));
    const ByteSpan bytes = record.first(card.entry.record_size);
    TRY(read_bytes(card, slot_position(card.entry, number) + (card.entry.chained() ? link_size : 0), bytes));
    card.current = number;
    if (convert)
        to_host(card, bytes);
    return link != 0 ? 1 : 0;
}

// Chooses a number but does not fill the slot. With 5 and then 2 on the free list, it gives 5,
// then 2, then the slot count plus one. That last number is not reserved: it comes again until a
// write has made the file longer.
ErrorCode FICardNewNumber(CardFile& card) {
    TRY(check_card(card));
    if (!card.entry.chained())
        return static_cast<std::int32_t>(slot_count(card) + 1);
    const std::int32_t free = card.header.first_free;
    if (free == -1)
        return static_cast<std::int32_t>(slot_count(card) + 1);
    std::int32_t link = 0;
    // The slot and its link are checked before the list moves on. A link of 0 fails as well, since
    // it belongs to a record in use, and a negative number turns into a huge unsigned one beyond
    // the count.
    if (check_number(card, static_cast<std::uint32_t>(free)).failed() ||
        read_link(card, static_cast<std::uint32_t>(free), link).failed() ||
        (link != -1 && check_number(card, static_cast<std::uint32_t>(link)).failed())) {
        card.header.first_free = -1;
        TRY(write_header(card));
        return free_list_damaged;
    }
    card.header.first_free = link;
    // The head gives up the slot before the record is written, so if that write fails the slot is
    // not handed out a second time.
    TRY(write_header(card));
    return free;
}

// Number 0 asks for a new record, the slot count plus one appends, and a lower number replaces a
// record in use. The result is the number written.
ErrorCode FICardWrite(CardFile& card, std::uint32_t number, ByteView record) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    const CardEntry& entry = card.entry;
    if (record.size() < entry.record_size)
        return ER_TOO_SMALL;
    const std::uint32_t count = slot_count(card);
    const bool fresh = number == 0;
    const bool append = number == count + 1;
    ByteVector old;
    // A number beyond the slot count plus one also comes here and is refused by FICardRead, so a
    // write cannot leave a gap in the file.
    if (!fresh && !append) {
        old.resize(entry.record_size);
        const ErrorCode read = TRY_VALUE(FICardRead(card, number, old));
        if (read == 1)
            return ER_PARAM;
    }
    // The caller's record is left alone: its stored form is made on a copy, and the keys come from the record as it
    // will be read back, so that a later delete finds them.
    const ByteVector stored = to_stored(card, record);
    ByteVector back = stored;
    to_host(card, back);
    std::vector<bool> changed(entry.keys.size(), true);
    // Keys that must be unique are looked up before anything is written, so a duplicate is refused
    // with data, free list and trees unchanged. After a replacement, only keys whose bytes differ
    // are looked up and later exchanged.
    for (std::size_t i = 0; i < entry.keys.size(); ++i) {
        const CardKey& key = entry.keys[i];
        if (!old.empty())
            changed[i] = key_bytes(key, back) != key_bytes(key, old);
        const FITree& tree = *card.trees[static_cast<std::size_t>(key.tree)];
        if (!changed[i] || tree.duplicates())
            continue;
        FIKeyEntry sought;
        TRY(key_entry(card, key, back, number, sought));
        const ErrorCode found = FITreeFind(*card.trees[static_cast<std::size_t>(key.tree)], sought);
        // Finding the record's own entry is no clash. A new record has no number yet, so for it
        // any hit is a duplicate.
        if (found.succeeded() && (fresh || static_cast<std::uint32_t>(sought.record_id.get()) != number))
            return fi::FI_DUPLICATE_KEY;
        if (found.failed() && found != fi::FI_KEY_NOT_FOUND)
            return found;
    }
    // Taken only after the checks above, so that a refused record does not use up a free slot.
    if (fresh)
        number = static_cast<std::uint32_t>(TRY_VALUE(FICardNewNumber(card)));
    const std::uint32_t position = slot_position(entry, number);
    // Marks the slot as in use and overwrites the free-list link that a reused slot still holds.
    if (entry.chained())
        TRY(write_link(card, number, 0));
    TRY(write_bytes(card, position + (entry.chained() ? link_size : 0), stored));
    card.current = number;
    ++card.writes;
    if (entry.chained())
        TRY(mark_changed(card));
    for (std::size_t i = 0; i < entry.keys.size(); ++i) {
        if (!changed[i])
            continue;
        const CardKey& key = entry.keys[i];
        FITree& tree = *card.trees[static_cast<std::size_t>(key.tree)];
        FIKeyEntry key_of;
        // The old key is built from the record as it was on disk, which is why old was read before
        // the data was overwritten. If the tree does not hold that key, the new one is still
        // entered.
        if (!old.empty()) {
            TRY(key_entry(card, key, old, number, key_of));
            static_cast<void>(FITreeDelete(tree, key_of));
        }
        TRY(key_entry(card, key, back, number, key_of));
        TRY(FITreeInsert(tree, key_of));
    }
    // The journal gets the caller's bytes and not the stored form, followed by the old contents if
    // there were any.
    journal_change(card, fresh ? JournalKind::RecordAdded : JournalKind::RecordChanged, number,
                   record.first(entry.record_size), old);
    return static_cast<std::int32_t>(number);
}

ErrorCode FICardDelete(CardFile& card, std::uint32_t number) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    const CardEntry& entry = card.entry;
    // The record is read before it goes, because its keys have to be rebuilt from it to be
    // removed, and the journal entry needs its contents.
    ByteVector old(entry.record_size);
    if (TRY_VALUE(FICardRead(card, number, old)) == 1)
        return ER_PARAM;
    for (const CardKey& key : entry.keys) {
        FIKeyEntry key_of;
        TRY(key_entry(card, key, old, number, key_of));
        static_cast<void>(FITreeDelete(*card.trees[static_cast<std::size_t>(key.tree)], key_of));
    }
    if (entry.chained()) {
        // The slot is linked before the head names it, so the list on disk does not start at a
        // slot that still reads as in use. With 4 as first free slot, deleting 9 makes the list 9,
        // 4 and onwards.
        TRY(write_link(card, number, card.header.first_free));
        card.header.first_free = static_cast<std::int32_t>(number);
        TRY(mark_changed(card));
        TRY(write_header(card));
    } else {
        // An unchained card has no free list. The first bytes of the record, four at most, are set
        // to zero, and the slot still counts in slot_count.
        const std::array<std::uint8_t, 4> zero{};
        TRY(write_bytes(card, slot_position(entry, number),
                        ByteView(zero).first(std::min<std::size_t>(4, entry.record_size))));
    }
    ++card.writes;
    journal_change(card, JournalKind::RecordDeleted, number, old, {});
    return ok;
}

// Counts slots, so deleted records are included.
ErrorCode FICardCount(CardFile& card) {
    TRY(check_card(card));
    return static_cast<std::int32_t>(slot_count(card));
}

ErrorCode FICardCountFree(CardFile& card) {
    TRY(check_card(card));
    if (!card.entry.chained())
        return ER_UNSUPPORTED;
    const std::uint32_t count = slot_count(card);
    std::int32_t free = 0;
    for (std::int32_t slot = card.header.first_free; slot != -1; ++free) {
        if (slot < 1 || static_cast<std::uint32_t>(slot) > count)
            return ER_RANGE;
        // A list without a loop has no more members than the card has slots. With 3 slots a fourth
        // turn means that the links run in a circle, and the walk would not end.
        if (static_cast<std::uint32_t>(free) >= count)
            return package_error(ErrorPackage::General, 25);
        TRY(read_link(card, static_cast<std::uint32_t>(slot), slot));
    }
    return free;
}

ErrorCode FICardReadLink(CardFile& card, std::uint32_t number, std::int32_t& link) {
    TRY(check_card(card));
    if (!card.entry.chained())
        return ER_PARAM;
    TRY(check_number(card, number));
    return read_link(card, number, link);
}

ErrorCode FICardHeaderState(CardFile& card, std::uint32_t mask) {
    TRY(check_card(card));
    if (!card.entry.chained())
        return ER_NOT_FOUND;
    return static_cast<std::int32_t>(card.header.state & mask);
}

// Makes only the data file, without the index trees that FICardCreate adds. With delete_first, a
// failed deletion ends the call before anything is created.
ErrorCode FICardCreateData(CardDictionary& dictionary, std::int32_t id, const FileSpec& name, bool delete_first) {
    CardFile card;
    TRY(FICardReadEntry(dictionary, id, card.entry));
    TRY(data_name(card.entry, name, card.data_spec));
    card.location = dictionary.cards;
    if (delete_first)
        TRY(FIObjDelete(card.location, card.data_spec));
    TRY(FIObjCreate(card.location, card.data_spec, "DATA"_cc));
    if (!card.entry.chained())
        return ok;
    card.data = FIObjOpen(card.location, card.data_spec, FileMode::ReadWrite);
    if (!card.data)
        return FIObjError(card.data);
    const ErrorCode written = write_header(card);
    const ErrorCode closed = FIObjClose(card.data);
    return fi::keep_first(written, closed);
}

ErrorCode FICardDeleteData(CardDictionary& dictionary, std::int32_t id, const FileSpec& name) {
    CardEntry entry;
    TRY(FICardReadEntry(dictionary, id, entry));
    FileSpec spec;
    TRY(data_name(entry, name, spec));
    return FIObjDelete(dictionary.cards, spec);
}

// key 0 asks for the sizes alone and leaves the number of entries at 0.
ErrorCode FICardInfo(CardFile& card, CardInfo& info, std::uint32_t key) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    info = {card.entry.record_size, card.entry.tree_count, 0};
    if (key == 0)
        return ok;
    const int number = TRY_VALUE(FICardFindKey(card, key));
    const CardKey* described = key_description(card, number);
    // This is the count of the whole tree, so keys that share a tree report the same number.
    info.entries = TRY_VALUE(FITreeCount(*card.trees[static_cast<std::size_t>(described->tree)]));
    return ok;
}

cards::Package& cards::package() {
    // Made on first use, so the state is ready even for code that runs before main.
    static Package state;
    return state;
}

// Takes no lock itself, while opening and closing change the list under the package lock, so a
// caller sharing cards between threads has to hold that lock.
CardFile* cards::find_open(const std::array<std::uint32_t, 2>& identity) {
    for (CardFile* open : package().open_cards)
        if (open->identity == identity)
            return open;
    return nullptr;
}

ErrorCode FICardCloseData(CardFile& card) { return FICardClose(card); }

// Flushes the data file alone; FICardFlush also brings out the trees and the head.
ErrorCode FICardFlushData(CardFile& card) {
    if (!card.open)
        return ER_PARAM;
    return FIObjFlush(card.data);
}

ErrorCode FICardWriteHeader(CardFile& card) {
    TRY(check_card(card));
    if (!card.entry.chained())
        return ER_PARAM;
    if (card.header.state & CardHeader::changed) {
        card.header.state &= ~CardHeader::changed;
        return write_header(card);
    }
    return ok;
}

std::uint32_t FICardCurrent(const CardFile& card) { return card.current; }

ErrorCode FICardRecordDesc(const CardFile& card, RecordDescriptor& descriptor, ByteSpan record) {
    if (record.size() < card.entry.record_size)
        return ER_PARAM;
    // The descriptor works on the caller's bytes, so record has to outlive it.
    descriptor = RecordDescriptor(card.entry.fields, record.first(card.entry.record_size));
    return ok;
}

ErrorCode FICardFieldDesc(const CardFile& card, FourCharCode field, FormField& entry) {
    const auto found = std::ranges::find_if(card.entry.fields, [&](const FormField& each) { return each.id == field; });
    if (found == card.entry.fields.end())
        return ER_PARAM;
    entry = *found;
    return ok;
}

// Converts in place whatever the card's byte order, unlike to_host, so the caller decides whether
// it is needed. A card without field descriptions is refused, as there is nothing to go by.
ErrorCode FICardConvertRecord(const CardFile& card, ByteSpan record, FlipMode mode) {
    if (record.size() < card.entry.record_size || card.entry.fields.empty())
        return ER_PARAM;
    BOFlipRecord(RecordDescriptor(card.entry.fields, record.first(card.entry.record_size)), mode);
    return ok;
}

// Drops only the two lists; the sizes, flags and name stay.
void FICardFreeEntry(CardEntry& entry) {
    entry.fields.clear();
    entry.keys.clear();
}

ErrorCode FIFlushLocation(ObjLocation& location, const FileSpec& spec) {
    TRY(FIObjFlushLocation(location));
    FAFlushVolume(spec);
    return ok;
}
