// What the sources of the card package share: its one state, under its lock.
#pragma once

#include "framework/storage/card_file.h"

#include <mutex>

namespace cards {

struct Package {
    std::recursive_mutex lock;
    bool ready = false;
    TransactionJournal* journal = nullptr;
    std::vector<CardFile*> open_cards;
    std::uint32_t transaction = 0;
    int replaying = 0;
};

Package& package();

using PackageLock = std::unique_lock<std::recursive_mutex>;

inline constexpr std::uint32_t largest_record = 1 << 20;

/// A card of this identity is never journalled.
inline constexpr FourCharCode unjournalled_card = "LGLG"_cc;

/// The head of a card's journal entry, little-endian: the card's identity, the record's number and, on a change, the
/// record's size. The record's bytes follow it.
namespace journal_head {
inline constexpr std::size_t identity_at = 0;
inline constexpr std::size_t number_at = 8;
inline constexpr std::size_t record_size_at = 12;
inline constexpr std::size_t size = 16;
} // namespace journal_head

/// Numbers of a dictionary entry or a data file in either order.
struct Reader {
    ByteView bytes;
    bool big;

    bool fits(std::size_t at, std::size_t length) const { return at + length <= bytes.size(); }
    std::uint16_t u16(std::size_t at) const {
        return big ? fi::get16(bytes.data() + at) : static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return big ? fi::get32(bytes.data() + at) : fi::get32_little(bytes.data() + at);
    }
};

/// The key's bytes from a record, each segment turned so that keys compare bytewise.
ByteVector key_bytes(const CardKey& key, ByteView record);
ErrorCode key_entry(const CardFile& card, const CardKey& key, ByteView record, std::uint32_t number, FIKeyEntry& entry);
/// The description that starts key `key`, from 1; null when there is none.
const CardKey* key_description(const CardFile& card, int key);

/// Whether the package is ready and the card open.
ErrorCode check_card(const CardFile& card);
/// Whether the card lies in a store, which holds its trees as well.
bool in_store(const CardFile& card);
/// The data file's name: "*" stands for the name the card is opened with.
ErrorCode data_name(const CardEntry& entry, const FileSpec& given, FileSpec& spec);
/// Opens the trees of the card's keys, making them first when `create` says so.
ErrorCode open_trees(CardFile& card, bool create);
ErrorCode close_trees(CardFile& card);

/// The open card whose journal identity that is, or null.
CardFile* find_open(const std::array<std::uint32_t, 2>& identity);

} // namespace cards
