// The index files of card files: their trees made, opened, closed and emptied, and the keys of a record added.
#include "framework/storage/btree.h"
#include "framework/storage/card_package.h"

using cards::check_card;
using cards::close_trees;
using cards::data_name;
using cards::in_store;
using cards::key_entry;
using cards::open_trees;
using cards::package;
using cards::PackageLock;

// A null location counts as not in a store, so such a card takes the folder path in the functions
// below.
bool cards::in_store(const CardFile& card) { return card.location && FIObjIsStore(*card.location); }

// With a three-letter extension ending in d, only that letter changes, keeping its case:
// "cards.crd" gives "cards.crx". Any other name gets a suffix: "cards.dat" gives "cards.dat.idx".
ErrorCode FICardIndexSpec(const CardEntry& entry, const FileSpec& data, FileSpec& index) {
    if (entry.tree_count == 0)
        return ER_NOT_FOUND;
    std::string name(data.name());
    // The longest name let through has 59 characters, so the result has at most 63 with ".idx"
    // added.
    if (name.size() >= 60)
        return ER_NO_RESOURCE;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.size() - dot == 4 && (name.back() == 'd' || name.back() == 'D'))
        name.back() = name.back() == 'd' ? 'x' : 'X';
    else
        name += ".idx";
    index = data.with_name(name);
    return index.status();
}

// Takes no lock itself; the callers here already hold the package's. A failure returns at once and
// leaves what was opened so far in the card, for close_trees to release.
ErrorCode cards::open_trees(CardFile& card, bool create) {
    if (card.entry.tree_count == 0)
        return ok;
    FIStore* store = nullptr;
    // Stays null for a folder card, whose trees are reached through the index file alone.
    FIIndexSet* set = nullptr;
    if (cards::in_store(card)) {
        store = FIStoreOfLocation(*card.location);
        if (!store)
            return ER_PARAM;
        card.index_object = FIOpenObjectIndexes(*store, FIObjName(card.data_spec));
        if (!card.index_object)
            return FIObjectError(nullptr);
        set = card.index_object->set;
    } else {
        FileSpec index;
        TRY(FICardIndexSpec(card.entry, card.data_spec, index));
        if (create)
            TRY(FICoreCreate(index, StoreOpenFlags::None));
        TRY(FICoreOpen(card.index, index, StoreOpenFlags::NoTreeZero));
        store = &card.index;
    }
    for (const CardKey& key : card.entry.keys) {
        // A key that doesn't start a tree puts its entries in an earlier key's tree. Keys with
        // slots 0, 0 and 1 thus open two trees, and since FICardAddKeys looks trees up by slot,
        // the slots must follow the order in which they are pushed here.
        if (!key.starts_tree)
            continue;
        const auto length = static_cast<std::uint8_t>(key.length);
        if (create)
            TRY(FICreateTree(*store, set, key.tree, key.tree_flags, key.type, length, KeyShape::no_data));
        auto tree = std::make_unique<FITree>();
        TRY(FIOpenTree(*store, set, *tree, key.tree, 0));
        card.trees.push_back(std::move(tree));
    }
    return ok;
}

// Goes on after a failed close, so each tree, the object's set and the index file all get their
// close call. Trees go first, because they were opened within that set or file.
ErrorCode cards::close_trees(CardFile& card) {
    ErrorCode result;
    for (auto& tree : card.trees) {
        const ErrorCode closed = FICloseTree(*tree);
        result = fi::keep_first(result, closed);
    }
    card.trees.clear();
    if (card.index_object) {
        const ErrorCode closed = FICloseObject(*card.index_object);
        result = fi::keep_first(result, closed);
        card.index_object.reset();
    }
    if (card.index.is_open()) {
        const ErrorCode closed = FICoreClose(card.index, -1);
        result = fi::keep_first(result, closed);
    }
    return result;
}

ErrorCode FICardCreateIndex(CardDictionary& dictionary, std::int32_t id, const FileSpec& name) {
    PackageLock lock(package().lock);
    CardFile card;
    TRY(FICardReadEntry(dictionary, id, card.entry));
    TRY(data_name(card.entry, name, card.data_spec));
    card.location = dictionary.cards;
    if (in_store(card))
        return ok;
    // The close runs even when creation failed, since the index file or some trees may already be
    // open.
    const ErrorCode made = open_trees(card, true);
    const ErrorCode closed = close_trees(card);
    return fi::keep_first(made, closed);
}

ErrorCode FICardOpenIndex(CardFile& card) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    // Trees that are already open are left as they are, so a repeated call does nothing.
    return card.trees.empty() ? open_trees(card, false) : ok;
}

ErrorCode FICardCloseIndex(CardFile& card) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    return close_trees(card);
}

ErrorCode FICardAddKeys(CardFile& card, std::uint32_t number, ByteView record) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    if (record.size() < card.entry.record_size)
        return ER_TOO_SMALL;
    // Entries added before a failing key stay in their trees; nothing is taken back here.
    for (const CardKey& key : card.entry.keys) {
        FIKeyEntry entry;
        TRY(key_entry(card, key, record, number, entry));
        TRY(FITreeInsert(*card.trees[static_cast<std::size_t>(key.tree)], entry));
    }
    return ok;
}

ErrorCode FICardResetIndexes(CardFile& card) {
    PackageLock lock(package().lock);
    TRY(check_card(card));
    if (card.entry.tree_count == 0)
        return ok;
    // The card's own handles must go before its trees are freed or its index file is created
    // again.
    TRY(close_trees(card));
    if (in_store(card)) {
        FIStore* store = FIStoreOfLocation(*card.location);
        if (!store)
            return ER_PARAM;
        // close_trees has dropped the card's object handle, so a temporary one supplies the set to
        // free. It is closed before open_trees opens the object anew.
        auto object = FIOpenObjectIndexes(*store, FIObjName(card.data_spec));
        if (!object)
            return FIObjectError(nullptr);
        FIWalkReport report;
        TRY(FIFreeTree(*store, object->set, -1, &report));
        TRY(FICloseObject(*object));
    }
    return open_trees(card, true);
}
