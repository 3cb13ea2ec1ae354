// Keys of card files: finding a key, building its entries and stepping through its tree.
#include "framework/storage/btree.h"
#include "framework/storage/card_package.h"

using cards::check_card;
using cards::key_bytes;
using cards::key_description;
using cards::key_entry;
using cards::package;
using cards::PackageLock;

// Turns a key's code or its number into its number. Only descriptions that start a tree are
// counted, from 1: if the first and third of three do, key 2 is the third description. A card
// without keys gives ER_NOT_FOUND, an unmatched key ER_PARAM.
ErrorCode FICardFindKey(const CardFile& card, std::uint32_t key) {
    if (card.entry.keys.empty())
        return ER_NOT_FOUND;
    int number = 0;
    for (const CardKey& described : card.entry.keys) {
        if (!described.starts_tree)
            continue;
        ++number;
        // A value with anything in its top byte is taken as a four-character code, a smaller one
        // as the key's number.
        if (key >= 0x01000000 ? code_value(described.code) == key : static_cast<std::uint32_t>(number) == key)
            return number;
    }
    return ER_PARAM;
}

const CardKey* cards::key_description(const CardFile& card, int key) {
    int number = 0;
    // The count rises only for descriptions that start a tree, because the test before it
    // short-circuits. A key of zero or less therefore finds nothing. The pointer leads into the
    // card's own key list and lasts only as long as that list is unchanged.
    for (const CardKey& described : card.entry.keys)
        if (described.starts_tree && ++number == key)
            return &described;
    return nullptr;
}

ErrorCode FICardKeyBytes(const CardFile& card, int key, ByteView record, ByteVector& bytes) {
    const CardKey* described = key_description(card, key);
    // key_bytes copies by segment offset without checking, so a record shorter than the card's
    // record size is refused first.
    if (!described || record.size() < card.entry.record_size)
        return ER_PARAM;
    bytes = key_bytes(*described, record);
    return static_cast<std::int32_t>(bytes.size());
}

ErrorCode FICardMakeKey(CardFile& card, int key, ByteView record, FIKeyEntry& entry) {
    const CardKey* described = key_description(card, key);
    if (!described || record.size() < card.entry.record_size)
        return ER_PARAM;
    return key_entry(card, *described, record, 0, entry);
}

// The caller's `entry` goes straight to the tree call chosen by `step`. First and Last move to an
// end of the tree and then take one step inwards. `count` matters only to Skip and, as the
// ordinal, to Position.
ErrorCode FICardStep(CardFile& card, int key, CardStep step, FIKeyEntry& entry, int count) {
    TRY(check_card(card));
    const CardKey* described = key_description(card, key);
    if (!described)
        return ER_PARAM;
    FITree& tree = *card.trees[static_cast<std::size_t>(described->tree)];
    switch (step) {
        case CardStep::First: TRY(FITreeRewind(tree)); return FITreeNext(tree, entry);
        case CardStep::Last: TRY(FITreeToEnd(tree)); return FITreePrev(tree, entry);
        case CardStep::Next: return FITreeNext(tree, entry);
        case CardStep::Previous: return FITreePrev(tree, entry);
        case CardStep::Skip: return FITreeSkip(tree, entry, count);
        case CardStep::Find: return FITreeFind(tree, entry);
        case CardStep::FindOrNext: return FITreeFindGE(tree, entry);
        case CardStep::After: return FITreeNextAfter(tree, entry);
        case CardStep::Position: return FITreeFindOrdinal(tree, count, entry);
    }
    return ER_PARAM;
}

// The lock spans the step and the read, so no other thread that takes it can come between finding
// the record number and reading that record. An empty `record` asks for the step alone.
ErrorCode FICardStepRead(CardFile& card, int key, CardStep step, FIKeyEntry& entry, ByteSpan record, int count) {
    PackageLock lock(package().lock);
    TRY(FICardStep(card, key, step, entry, count));
    if (record.empty())
        return ok;
    TRY(FICardRead(card, static_cast<std::uint32_t>(entry.record_id.get()), record));
    return ok;
}

namespace {

FITree& tree_of(CardFile& card, const CardKey& key) { return *card.trees[static_cast<std::size_t>(key.tree)]; }

ErrorCode key_from(CardFile& card, const CardKey& key, ByteView bytes, FIKeyEntry& entry) {
    entry = {};
    TRY(FIKeyBuild(tree_of(card, key).shape, entry, bytes, 0));
    return ok;
}

} // namespace

ErrorCode FICardKeyText(CardFile& card, int key, const FIKeyEntry& entry, std::string& text) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    const CardKey* described = key_description(card, key);
    if (!described)
        return ER_PARAM;
    text = std::string(FIKeyGetText(tree_of(card, *described).shape, entry));
    return static_cast<std::int32_t>(text.size());
}

// Builds a key of full length from the first `count` segments, with zeros for the rest. For
// segments of 4, 2 and 8 bytes and a count of 1, that is 4 bytes from the record and 10 zeros.
// Compared bytewise, no key with the same leading bytes sorts before it. A count above the number
// of segments is cut down to it.
ErrorCode FICardMakeKeyPartial(CardFile& card, int key, int count, ByteView record, FIKeyEntry& entry) {
    TRY(check_card(card));
    const CardKey* described = key_description(card, key);
    if (!described || record.size() < card.entry.record_size || count < 0)
        return ER_PARAM;
    CardKey first = *described;
    const auto kept = std::min<std::size_t>(static_cast<std::size_t>(count), first.segments.size());
    ByteVector bytes = key_bytes(CardKey{.segments = {first.segments.begin(), first.segments.begin() + kept}}, record);
    for (std::size_t i = kept; i < first.segments.size(); ++i)
        bytes.resize(bytes.size() + first.segments[i].length, 0);
    return key_from(card, *described, bytes, entry);
}

ErrorCode FICardMakeTextKey(CardFile& card, int key, std::string_view text, FIKeyEntry& entry) {
    TRY(check_card(card));
    const CardKey* described = key_description(card, key);
    if (!described || described->segments.empty())
        return ER_PARAM;
    // Only the first segment is filled. Text is padded with spaces or cut to the segment's length:
    // "AB" in a segment of 5 becomes "AB" and three spaces.
    ByteVector bytes(described->segments.front().length, ' ');
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    return key_from(card, *described, bytes, entry);
}

ErrorCode FICardKeyToHost(CardFile& card, int key, FIKeyEntry& entry) {
    TRY(check_card(card));
    const CardKey* described = key_description(card, key);
    if (!described)
        return ER_PARAM;
    // Each segment was turned the same way as it is turned back.
    ByteVector record(card.entry.record_size);
    // `at` runs through the packed key while segment.offset places the bytes in a scratch record.
    // With segments at offsets 10 (4 bytes) and 0 (2 bytes), key bytes 0 to 3 go to 10 to 13, and
    // 4 to 5 go to 0 to 1.
    std::size_t at = 0;
    for (const CardKeySegment& segment : described->segments) {
        if (at + segment.length > entry.body.size())
            return ER_RANGE;
        std::copy_n(entry.body.begin() + static_cast<std::ptrdiff_t>(at), segment.length,
                    record.begin() + segment.offset);
        at += segment.length;
    }
    const ByteVector host = key_bytes(*described, record);
    // The result has the summed length of the segments, which the loop has already checked against
    // the entry's body.
    std::ranges::copy(host, entry.body.begin());
    return ok;
}

ErrorCode FICardReadKeys(CardFile& card, int key, const FIKeyEntry* start, std::span<FIKeyEntry> entries) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    const CardKey* described = key_description(card, key);
    if (!described)
        return ER_PARAM;
    return FITreeReadMany(tree_of(card, *described), start, entries);
}

// The notice is called with 1 before the read and 2 after it, even when `record` is empty and
// nothing is read. A failing notice ends the call, so a failure at 1 prevents the read. It runs
// under the package lock.
ErrorCode FICardStepReadNotify(CardFile& card, int key, CardStep step, FIKeyEntry& entry, ByteSpan record,
                               const CardReadNotice& notice, int count) {
    PackageLock lock(package().lock);
    TRY(FICardStep(card, key, step, entry, count));
    const auto number = static_cast<std::uint32_t>(entry.record_id.get());
    if (notice)
        TRY(notice(1, card, number));
    if (!record.empty())
        TRY(FICardRead(card, number, record));
    if (notice)
        TRY(notice(2, card, number));
    return ok;
}

namespace cards {

// Segments are joined in the key's order, not the record's. The record must reach the end of every
// segment, since nothing here checks it.
ByteVector key_bytes(const CardKey& key, ByteView record) {
    ByteVector bytes;
    for (const CardKeySegment& segment : key.segments) {
        const auto start = bytes.size();
        bytes.insert(bytes.end(), record.begin() + segment.offset, record.begin() + segment.offset + segment.length);
        // The span is taken after the insert, which may move the vector's storage and leave an
        // earlier span dangling.
        const ByteSpan part = ByteSpan(bytes).subspan(start);
        const auto type = static_cast<std::uint16_t>(segment.type);
        // Decimal has its own turning and is tested first, so it never falls under the rule for
        // odd type numbers. Other even types are copied unturned.
        if (segment.type == FieldType::Decimal)
            BOFlipDecimal(part);
        else if (type % 2 == 1)
            BOFlipBytes(part);
    }
    return bytes;
}

// The entry is cleared before it is built, and `number` goes into it as given; FICardMakeKey
// passes 0 there. key.tree must be a valid index into the card's trees.
ErrorCode key_entry(const CardFile& card, const CardKey& key, ByteView record, std::uint32_t number,
                    FIKeyEntry& entry) {
    const FITree& tree = *card.trees[static_cast<std::size_t>(key.tree)];
    const ByteVector bytes = key_bytes(key, record);
    entry = {};
    TRY(FIKeyBuild(tree.shape, entry, ByteView(bytes), static_cast<std::int32_t>(number)));
    return ok;
}

} // namespace cards
