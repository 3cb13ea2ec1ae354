#include "framework/storage/btree.h"
#include "framework/storage/page_cache.h"
#include "tests/framework/storage/store_fixture.h"

#include <algorithm>
#include <random>
#include <set>

namespace {

struct TreeCase {
    const char* name;
    KeyType type;
    std::uint8_t key_length;
    std::uint8_t flags;
};

/// What a tree should hold: its keys in order, with the record ids that tell duplicates apart.
class Model {
public:
    explicit Model(const TreeCase& tree) : duplicates_((tree.flags & FITreeDesc::Duplicates) != 0) {}

    bool insert(const std::string& key, std::int32_t id) {
        if (!duplicates_ && std::ranges::any_of(entries_, [&](const auto& e) { return e.first == key; }))
            return false;
        return entries_.insert({key, static_cast<std::uint32_t>(id)}).second;
    }
    void erase(const std::string& key, std::int32_t id) { entries_.erase({key, static_cast<std::uint32_t>(id)}); }

    std::set<std::pair<std::string, std::uint32_t>> entries_;

private:
    bool duplicates_;
};

std::string key_text(const TreeCase& tree, std::uint32_t n) {
    if (tree.type == KeyType::CountedText) {
        // Lengths vary from 1 to 60, so entries vary from 14 to 73 bytes.
        std::string text = std::to_string(n);
        text += std::string(n % 60, 'x');
        return text;
    }
    std::string key(tree.key_length, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        key[i] = static_cast<char>(n >> (24 - 8 * i));
    return key;
}

FIKeyEntry make_entry(const FITree& tree, const std::string& key, std::int32_t id) {
    FIKeyEntry entry;
    EXPECT_OK(FIKeyBuild(tree.shape, entry, bytes_of(key), id));
    return entry;
}

std::string key_of(const FITree& tree, const FIKeyEntry& entry) { return std::string(FIKeyGetText(tree.shape, entry)); }

class CountedTrees : public StoreTest, public testing::WithParamInterface<TreeCase> {};

TEST_P(CountedTrees, RandomChangesAgreeWithASetAndTheCheckWalk) {
    const TreeCase& tree_case = GetParam();
    open_direct();
    ASSERT_OK(FICreateTree(store, nullptr, 0, tree_case.flags | FITreeDesc::Counted, tree_case.type,
                           tree_case.key_length, KeyShape::no_data));
    FITree tree;
    ASSERT_OK(FIOpenTree(store, nullptr, tree, 0, 0));
    Model model(tree_case);
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::int32_t>> present;
    const auto verify = [&] {
        ASSERT_EQ(FITreeCount(tree), static_cast<std::int32_t>(model.entries_.size()));
        FIKeyEntry entry;
        ASSERT_OK(FITreeRewind(tree));
        std::int32_t position = 0;
        for (const auto& [key, id] : model.entries_) {
            ASSERT_OK(FITreeNext(tree, entry));
            ++position;
            ASSERT_EQ(key_of(tree, entry), key);
            ASSERT_EQ(static_cast<std::uint32_t>(entry.record_id.get()), id);
            ASSERT_EQ(entry.aux, position);
            if (position % 37 == 0) {
                FIKeyEntry by_position;
                ASSERT_OK(FITreeFindOrdinal(tree, position, by_position));
                ASSERT_EQ(key_of(tree, by_position), key);
                FIKeyEntry found = make_entry(tree, key, static_cast<std::int32_t>(id));
                ASSERT_OK(FITreeFindExact(tree, found));
                ASSERT_EQ(found.aux, position);
            }
        }
        ASSERT_EQ(FITreeNext(tree, entry), fi::FI_END_OF_TREE);
        // And backwards.
        for (auto it = model.entries_.rbegin(); it != model.entries_.rend(); ++it) {
            ASSERT_OK(FITreePrev(tree, entry));
            ASSERT_EQ(key_of(tree, entry), it->first);
        }
        ASSERT_EQ(FITreePrev(tree, entry), fi::FI_END_OF_TREE);
    };
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 1500; ++i) {
            const std::uint32_t n = random() % 3000;
            const std::string key = key_text(tree_case, n);
            const auto id = static_cast<std::int32_t>(random() % 4);
            const bool fresh = model.insert(key, id);
            const ErrorCode inserted = FITreeInsert(tree, make_entry(tree, key, id));
            if (!fresh) {
                if (tree_case.flags & FITreeDesc::Duplicates)
                    ASSERT_OK(inserted);
                else
                    ASSERT_EQ(inserted, fi::FI_DUPLICATE_KEY);
                continue;
            }
            ASSERT_OK(inserted);
            present.emplace_back(key, id);
        }
        std::ranges::shuffle(present, random);
        for (std::size_t i = 0; i < present.size() / 2; ++i) {
            const auto [key, id] = present.back();
            present.pop_back();
            ASSERT_OK(FITreeDelete(tree, make_entry(tree, key, id)));
            model.erase(key, id);
            ASSERT_EQ(FITreeDelete(tree, make_entry(tree, key, id)), fi::FI_KEY_NOT_FOUND);
        }
        verify();
        ASSERT_OK(FICloseTree(tree));
        ASSERT_OK(FICoreFlush(store));
        FIWalkReport report;
        ASSERT_EQ(FIWalkTree(store, fi::main_set_page, 0, WalkFlags::None, report), ok) << report.page;
        ASSERT_OK(FIOpenTree(store, nullptr, tree, 0, 0));
    }
    // Emptied, the tree keeps only its root and every other page goes back to the free list.
    for (const auto& [key, id] : present)
        ASSERT_OK(FITreeDelete(tree, make_entry(tree, key, id)));
    EXPECT_EQ(FITreeCount(tree), 0);
    EXPECT_EQ(tree.desc.height, 1);
    ASSERT_OK(FICloseTree(tree));
    ASSERT_OK(FICoreFlush(store));
    FIWalkReport report;
    EXPECT_EQ(FIWalkTree(store, fi::main_set_page, 0, WalkFlags::None, report), ok);
    int free_pages = 0;
    for (std::uint32_t page = store.header.free_head; page != fi::no_page; ++free_pages) {
        std::array<std::uint8_t, 20> head{};
        ASSERT_OK(FIReadPageRaw(store, page, head));
        page = fi::page_link(head.data());
    }
    EXPECT_EQ(free_pages, static_cast<int>(store.header.end_offset / fi::page_size) - 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, CountedTrees,
                         testing::Values(TreeCase{"Fixed", KeyType::Bytes, 20, 0},
                                         TreeCase{"FixedDuplicates", KeyType::Bytes, 20, 1},
                                         TreeCase{"Text", KeyType::CountedText, 0, 0},
                                         TreeCase{"TextDuplicates", KeyType::CountedText, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class TreeChecks : public StoreTest {
protected:
    /// A counted tree 0 of two levels, flushed, whose root's first entry then claims one key more and its leftmost
    /// child one less: the total stays right. Returns the root.
    std::uint32_t make_wrong_counts() {
        EXPECT_OK(FICreateTree(store, nullptr, 0, FITreeDesc::Counted, KeyType::Bytes, 20, KeyShape::no_data));
        FITree tree;
        EXPECT_OK(FIOpenTree(store, nullptr, tree, 0, 0));
        for (std::uint32_t n = 0; n < 100; ++n) {
            std::string key(20, '\0');
            key[3] = static_cast<char>(n);
            FIKeyEntry entry;
            EXPECT_OK(FIKeyBuild(tree.shape, entry, bytes_of(key), static_cast<std::int32_t>(n)));
            EXPECT_OK(FITreeInsert(tree, entry));
        }
        EXPECT_EQ(tree.desc.height, 2);
        const std::uint32_t root = tree.desc.root;
        EXPECT_OK(FICloseTree(tree));
        EXPECT_OK(store.journalled() ? FICoreCommit(store, -1) : FICoreFlush(store));
        FIWalkReport report;
        EXPECT_EQ(FIWalkTree(store, fi::main_set_page, 0, WalkFlags::None, report), ok);

        fi::PageImage page{};
        EXPECT_OK(FIReadPageRaw(store, root, page));
        fi::put32(page.data() + 12, fi::get32(page.data() + 12) - 1);
        fi::put32(page.data() + 20 + 8, fi::get32(page.data() + 20 + 8) + 1);
        EXPECT_OK(FIWritePageRaw(store, root, page));
        FIDropPage(store, root);
        return root;
    }

    ErrorCode walk() {
        FIWalkReport report;
        return FIWalkTree(store, fi::main_set_page, 0, WalkFlags::None, report);
    }
};

TEST_F(TreeChecks, WrongCountsAreFoundAndARecountPutsRightEveryNodeThatChanged) {
    open_direct();
    const std::uint32_t root = make_wrong_counts();
    EXPECT_EQ(walk(), 16);
    ASSERT_OK(FIRecountTree(store, fi::main_set_page, 0));
    EXPECT_EQ(walk(), ok);

    // Bytes used beyond the entry area are a problem of their own.
    fi::PageImage page{};
    ASSERT_OK(FIReadPageRaw(store, root, page));
    fi::put16(page.data() + 16, 1010);
    ASSERT_OK(FIWritePageRaw(store, root, page));
    EXPECT_EQ(walk(), 4);
}

TEST_F(TreeChecks, ARecountOfAJournalledStoreIsUndoneByAStopBeforeTheCommit) {
    open_direct(StoreOpenFlags::Journalled);
    make_wrong_counts();
    ASSERT_OK(FICoreCommit(store, -1));
    ASSERT_OK(FIRecountTree(store, fi::main_set_page, 0));
    EXPECT_EQ(walk(), ok);
    fi::stop_after_writes(0);
    EXPECT_LT(FICoreClose(store, -1), ok);
    fi::stop_after_writes(-1);
    ASSERT_OK(FICoreOpen(store, spec, StoreOpenFlags::Journalled | StoreOpenFlags::NoTreeZero));
    EXPECT_EQ(walk(), 16);
    ASSERT_OK(FIRecountTree(store, fi::main_set_page, 0));
    reopen(StoreOpenFlags::Journalled);
    EXPECT_EQ(walk(), ok);
}

} // namespace

namespace {

/// The keys of one node as its page holds them, and the children that its entries point to.
struct NodeImage {
    std::uint32_t leftmost = fi::no_page;
    std::vector<std::string> keys;
    std::vector<std::uint32_t> rights;
};

class TreeSplits : public StoreTest {
protected:
    void make_tree(KeyType type, std::uint8_t key_length) {
        open_direct();
        ASSERT_OK(FICreateTree(store, nullptr, 0, FITreeDesc::Counted, type, key_length, KeyShape::no_data));
        ASSERT_OK(FIOpenTree(store, nullptr, tree, 0, 0));
    }

    std::string stored_key(std::string key) const {
        if (tree.shape.type == KeyType::Bytes)
            key.resize(tree.shape.key_length, ' ');
        return key;
    }

    void insert(const std::string& key) {
        FIKeyEntry entry;
        ASSERT_OK(FIKeyBuild(tree.shape, entry, bytes_of(stored_key(key)), ++last_id_));
        ASSERT_OK(FITreeInsert(tree, entry));
    }

    /// Flushes the tree to the file, which is then read page by page.
    void flush() {
        ASSERT_OK(FICloseTree(tree));
        ASSERT_OK(FICoreFlush(store));
    }

    NodeImage read_node(std::uint32_t offset) {
        fi::PageImage page{};
        EXPECT_OK(FIReadPageRaw(store, offset, page));
        NodeImage node;
        node.leftmost = fi::page_link(page.data());
        const std::size_t used = fi::get16(page.data() + 16);
        for (std::size_t at = 20; at < 20 + used;) {
            const std::uint8_t* entry = page.data() + at;
            node.rights.push_back(fi::get32(entry));
            if (tree.shape.type == KeyType::Bytes) {
                std::string key(reinterpret_cast<const char*>(entry + 12), tree.shape.key_length);
                key.erase(key.find_last_not_of(' ') + 1);
                node.keys.push_back(key);
                at += 12 + tree.shape.key_length;
            } else {
                node.keys.emplace_back(reinterpret_cast<const char*>(entry + 13), entry[12]);
                at += 13 + entry[12];
            }
        }
        return node;
    }

    /// Every key in order, each with its position from 1, and a clean check walk.
    void expect_keys(const std::vector<std::string>& keys) {
        ASSERT_OK(FIOpenTree(store, nullptr, tree, 0, 0));
        ASSERT_EQ(FITreeCount(tree), static_cast<std::int32_t>(keys.size()));
        ASSERT_OK(FITreeRewind(tree));
        FIKeyEntry entry;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_OK(FITreeNext(tree, entry));
            ASSERT_EQ(std::string(FIKeyGetText(tree.shape, entry)), stored_key(keys[i]));
            ASSERT_EQ(entry.aux, static_cast<std::int32_t>(i + 1));
        }
        ASSERT_EQ(FITreeNext(tree, entry), fi::FI_END_OF_TREE);
        flush();
        FIWalkReport report;
        ASSERT_EQ(FIWalkTree(store, fi::main_set_page, 0, WalkFlags::None, report), ok) << report.page;
    }

    FITree tree;

private:
    std::int32_t last_id_ = 0;
};

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

/// Two-digit keys from `first` to `last` by `step`.
std::vector<std::string> keys_from(int first, int last, int step = 1) {
    std::vector<std::string> keys;
    for (int n = first; n <= last; n += step)
        keys.push_back(two_digits(n));
    return keys;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::ranges::sort(a);
    return a;
}

// A full root of 31 entries of 32 bytes (992 bytes used) takes a 32nd. The split entry is the last one of the 31 that
// starts before byte 992 / 2 + 4 = 500: the 16th, which starts at byte 480. The new key goes up itself when it would
// stand where that entry starts, and otherwise to the side of the split entry where it belongs.
TEST_F(TreeSplits, TheSplitEntryIsChosenInTheNodeAsItWasBeforeTheNewEntry) {
    const struct {
        const char* what;
        std::vector<std::string> before;
        std::string added;
        std::string separator;
        std::vector<std::string> left;
        std::vector<std::string> right;
    } cases[] = {
        {"added after the split entry", keys_from(1, 31), "32", "16", keys_from(1, 15), keys_from(17, 32)},
        {"added where the split entry starts", keys_from(2, 62, 2), "31", "31", keys_from(2, 30, 2),
         keys_from(32, 62, 2)},
        {"added before the split entry", keys_from(2, 62, 2), "01", "32", joined({"01"}, keys_from(2, 30, 2)),
         keys_from(34, 62, 2)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        make_tree(KeyType::Bytes, 20);
        for (const std::string& key : test.before)
            insert(key);
        ASSERT_EQ(tree.desc.height, 1);
        const std::uint32_t root_page = tree.desc.root;
        insert(test.added);
        EXPECT_EQ(tree.desc.height, 2);
        EXPECT_EQ(tree.desc.root, root_page);
        flush();
        const NodeImage root = read_node(root_page);
        ASSERT_EQ(root.keys, std::vector{test.separator});
        EXPECT_EQ(read_node(root.leftmost).keys, test.left);
        EXPECT_EQ(read_node(root.rights[0]).keys, test.right);
        expect_keys(joined(test.before, {test.added}));
        ASSERT_OK(FICoreClose(store, -1));
        std::filesystem::remove(sandbox_path("test.idx"));
    }
}

// Entries of varied size: ten text keys of 100, 100, 100, 100, 102, 100, 100, 100, 100 and 98 bytes use 1000, and a
// key of 16 bytes does not fit. Half of 1000 plus 4 is 504, so the sixth entry, which starts at byte 502, is the
// split entry: it goes up, five entries stay and four move with the new one.
TEST_F(TreeSplits, TheSplitCountsTheBytesOfTheNodeBeforeTheNewEntry) {
    make_tree(KeyType::CountedText, 0);
    const int lengths[] = {87, 87, 87, 87, 89, 87, 87, 87, 87, 85};
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) {
        std::string key = "k" + two_digits(i + 1);
        key.resize(static_cast<std::size_t>(lengths[i]), 'x');
        keys.push_back(key);
        insert(key);
    }
    ASSERT_EQ(tree.desc.height, 1);
    insert("k99");
    flush();
    const NodeImage root = read_node(tree.desc.root);
    ASSERT_EQ(root.keys, std::vector{keys[5]});
    EXPECT_EQ(read_node(root.leftmost).keys, std::vector(keys.begin(), keys.begin() + 5));
    EXPECT_EQ(read_node(root.rights[0]).keys, joined(std::vector(keys.begin() + 6, keys.end()), {"k99"}));
    expect_keys(joined(keys, {"k99"}));
}

// Files already written split a full node at half of the grown node instead: 32 ascending keys left 01 to 16 on the
// left, 17 in the root and 18 to 32 on the right. Such a file is made here from the pages of today's split, and must
// open, read, and take further inserts and deletes.
TEST_F(TreeSplits, ATreeWrittenByTheEarlierSplitStillReadsAndChanges) {
    make_tree(KeyType::Bytes, 20);
    for (const std::string& key : keys_from(1, 32))
        insert(key);
    const std::uint32_t root_page = tree.desc.root;
    flush();

    fi::PageImage root{};
    fi::PageImage left{};
    fi::PageImage right{};
    ASSERT_OK(FIReadPageRaw(store, root_page, root));
    const std::uint32_t left_page = fi::page_link(root.data());
    const std::uint32_t right_page = fi::get32(root.data() + 20);
    ASSERT_OK(FIReadPageRaw(store, left_page, left));
    ASSERT_OK(FIReadPageRaw(store, right_page, right));
    ASSERT_EQ(fi::get16(left.data() + 16), 15 * 32);
    // 16 comes down to the end of the left node as a leaf entry, 17 goes up from the front of the right node.
    std::uint8_t* separator = root.data() + 20;
    std::copy_n(separator, 32, left.data() + 20 + 15 * 32);
    fi::put32(left.data() + 20 + 15 * 32, fi::no_page);
    fi::put32(left.data() + 20 + 15 * 32 + 8, 1);
    fi::put16(left.data() + 16, 16 * 32);
    std::copy_n(right.data() + 20, 32, separator);
    fi::put32(separator, right_page);
    fi::put32(separator + 8, 15 + 1);
    fi::put32(root.data() + 12, 16);
    std::copy(right.data() + 20 + 32, right.data() + 20 + 16 * 32, right.data() + 20);
    std::fill_n(right.data() + 20 + 15 * 32, 32, 0);
    fi::put16(right.data() + 16, 15 * 32);
    for (const auto& [page, image] : {std::pair{root_page, &root}, {left_page, &left}, {right_page, &right}}) {
        ASSERT_OK(FIWritePageRaw(store, page, *image));
        FIDropPage(store, page);
    }
    ASSERT_EQ(read_node(root_page).keys, std::vector<std::string>{"17"});
    ASSERT_EQ(read_node(left_page).keys, keys_from(1, 16));
    ASSERT_EQ(read_node(right_page).keys, keys_from(18, 32));
    expect_keys(keys_from(1, 32));

    // Every key from 33 to 99 and the even keys below 33 written again as three-digit keys go in; the keys from 02 to
    // 30 by four go out.
    ASSERT_OK(FIOpenTree(store, nullptr, tree, 0, 0));
    std::vector<std::string> expected = keys_from(1, 32);
    for (const std::string& key : keys_from(33, 99)) {
        insert(key);
        expected.push_back(key);
    }
    for (const std::string& key : keys_from(0, 32, 2)) {
        insert(key + "0");
        expected.push_back(key + "0");
    }
    for (const std::string& key : keys_from(2, 30, 4)) {
        FIKeyEntry entry;
        ASSERT_OK(FIKeyBuild(tree.shape, entry, bytes_of(stored_key(key)), 0));
        ASSERT_OK(FITreeDelete(tree, entry));
        std::erase(expected, key);
    }
    EXPECT_EQ(tree.desc.root, root_page);
    flush();
    std::ranges::sort(expected);
    expect_keys(expected);
}

} // namespace
