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
