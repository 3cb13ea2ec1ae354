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

/// The open card whose journal identity that is, or null.
CardFile* find_open(const std::array<std::uint32_t, 2>& identity);

} // namespace cards
