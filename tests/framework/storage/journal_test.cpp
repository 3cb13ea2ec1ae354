/*
 * Stops a store's writes at chosen points and checks that reopening brings back one whole commit.
 * The fixture defines an old and a new commit that differ in content, keys, objects and commit
 * value, so that a mixture of the two can be recognised. Store and journal are saved and restored
 * as a pair of files, which lets each stop start from the same state. The tests move the stop
 * through a commit and through the recovery itself, then turn to torn, damaged and left-over
 * journals and to the free list.
 */
#include "framework/storage/btree.h"
#include "framework/storage/named_objects.h"
#include "framework/storage/page_journal.h"
#include "tests/framework/storage/store_fixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The new content is longer than the old, so the change has to take new pages besides rewriting
// those in use.
constexpr std::size_t old_size = 60'000;
constexpr std::size_t new_size = 100'000;

// The bytes repeat every 251 places, so a piece moved by any other distance shows. Seeds 'o' and
// 'n' differ by one, which makes the two contents differ at each position.
std::string pattern(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 % 251);
    return bytes;
}

// The key's first four bytes hold n and the rest stay zero. The record id is n as well, which lets
// state() tell the first key of the tree from its entry.
FIKeyEntry key_entry(const FITree& tree, std::uint32_t n) {
    std::array<std::uint8_t, 8> key{};
    fi::put32(key.data(), n);
    FIKeyEntry entry;
    EXPECT_OK(FIKeyBuild(tree.shape, entry, ByteView(key), static_cast<std::int32_t>(n)));
    return entry;
}

/// Which commit the store is at, after checking that nothing of the other one is in it.
enum class State { Old, New, Mixed };

class Journal : public StoreTest {
protected:
    fs::path journal_path() const {
        std::string path;
        EXPECT_OK(native_path(FIJournalSpec(spec), path));
        return path;
    }

    // The journal belongs to the saved state, and so does its absence: a journal left from an
    // earlier save under this name is removed first.
    void save(const std::string& copy) {
        fs::copy_file(sandbox_path("test.idx"), sandbox_path(copy), fs::copy_options::overwrite_existing);
        fs::remove(sandbox_path(copy + ".journal"));
        if (fs::exists(journal_path()))
            fs::copy_file(journal_path(), sandbox_path(copy + ".journal"));
    }

    void restore(const std::string& copy) {
        fs::copy_file(sandbox_path(copy), sandbox_path("test.idx"), fs::copy_options::overwrite_existing);
        // A journal left from the round before would otherwise be applied to a store it does not
        // belong to.
        fs::remove(journal_path());
        if (fs::exists(sandbox_path(copy + ".journal")))
            fs::copy_file(sandbox_path(copy + ".journal"), journal_path());
    }

    /// The old commit: one object with 60,000 bytes and keys 0 to 299 in a counted tree.
    void make_old_commit() {
        ASSERT_OK(FICreateStore(spec));
        ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
        ASSERT_OK(FICreateStreamObject(store, "a", 1, "DATA"_cc));
        auto object = FIOpenObject(store, "a");
        ASSERT_TRUE(object);
        ASSERT_EQ(FIWriteObject(*object, bytes_of(pattern(old_size, 'o'))), static_cast<int>(old_size));
        ASSERT_OK(FICreateObjectTree(*object, 0, FITreeDesc::Counted, KeyType::Bytes, 8, KeyShape::no_data));
        FITree tree;
        ASSERT_OK(FIOpenObjectTree(*object, tree, 0, 0));
        for (std::uint32_t n = 0; n < 300; ++n)
            ASSERT_OK(FITreeInsert(tree, key_entry(tree, n)));
        ASSERT_OK(FICloseTree(tree));
        object.reset();
        // The commit value 1 is what state() later reads to tell the two commits apart.
        ASSERT_OK(FICommitStore(store, 1));
        ASSERT_OK(FICloseStore(store));
    }

    /// The new commit: the object rewritten and longer, keys 300 to 599 added and 0 to 99 gone, a second object.
    /// Returns the first failure, which the stop causes.
    ErrorCode make_new_commit() {
        // Needs the store open at the old commit. The tree ends with 300 + 300 - 100 = 500 keys,
        // the lowest being 100.
        auto object = FIOpenObject(store, "a");
        if (!object)
            return FIObjectError(nullptr);
        if (FIWriteObject(*object, bytes_of(pattern(new_size, 'n')), SeekFrom::Start, 0).value() !=
            static_cast<int>(new_size))
            return object->last_error;
        FITree tree;
        TRY(FIOpenObjectTree(*object, tree, 0, 0));
        for (std::uint32_t n = 300; n < 600; ++n)
            TRY(FITreeInsert(tree, key_entry(tree, n)));
        for (std::uint32_t n = 0; n < 100; ++n)
            TRY(FITreeDelete(tree, key_entry(tree, n)));
        TRY(FICloseTree(tree));
        TRY(FICloseObject(*object));
        TRY(FICreateStreamObject(store, "b", 1, "DATA"_cc));
        // The commit comes last, so a stop at any earlier write has to bring the old state back.
        return FICommitStore(store, 2);
    }

    /// The new commit on the open store, with the machine stopped after `writes` steps, and the store closed as the
    /// stop left it.
    void stop_new_commit_after(int writes) {
        fi::stop_after_writes(writes);
        // The change has to fail, so `writes` must be smaller than the number the whole change
        // needs.
        EXPECT_LT(make_new_commit(), ok);
        static_cast<void>(FICloseStore(store));
        // Lifted after the close, or closing the store could still write what the stop held back.
        fi::stop_after_writes(-1);
    }

    // The store has to be open. Each sign is read separately, and one that does not fit the others
    // makes the result Mixed.
    State state() {
        std::int32_t commit = 0;
        EXPECT_OK(FIGetCommitValue(store, commit));
        auto object = FIOpenObject(store, "a");
        EXPECT_TRUE(object);
        if (!object)
            return State::Mixed;
        std::string content(static_cast<std::size_t>(FIGetObjectSize(*object).value()), '\0');
        EXPECT_EQ(FIReadObject(*object, writable_bytes_of_string(content)), static_cast<int>(content.size()));
        FITree tree;
        EXPECT_OK(FIOpenObjectTree(*object, tree, 0, 0));
        const std::int32_t keys = FITreeCount(tree).value();
        FIKeyEntry first;
        EXPECT_OK(FITreeRewind(tree));
        EXPECT_OK(FITreeNext(tree, first));
        EXPECT_OK(FICloseTree(tree));
        const std::uint32_t set = object->id;
        object.reset();
        FIWalkReport report;
        // Walks the whole tree, since a count and a first key can be right in a tree whose pages
        // are not.
        EXPECT_EQ(FIWalkTree(store, set, 0, WalkFlags::None, report), ok) << report.page;
        FIObjectInfo info;
        std::uint32_t id = 0;
        const bool second = FIGetObjectInfo(store, "b", info, id).succeeded();
        // Old means value 1, the shorter content, keys from 0 and no object "b".
        if (commit == 1 && content == pattern(old_size, 'o') && keys == 300 && first.record_id == 0 && !second)
            return State::Old;
        // New means value 2, the longer content, 500 keys from 100 and the object "b" in place.
        if (commit == 2 && content == pattern(new_size, 'n') && keys == 500 && first.record_id == 100 && second)
            return State::New;
        return State::Mixed;
    }

    static ByteSpan writable_bytes_of_string(std::string& text) {
        return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
    }

    /// Reopens after a stop and tells which commit the store came back to.
    State recovered() {
        // A caller may still have its stop set, which would hold up the recovery too.
        fi::stop_after_writes(-1);
        // Opening the store is what puts it back from its journal.
        EXPECT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
        const State found = state();
        EXPECT_OK(FICloseStore(store));
        // Once the store has been closed properly no journal remains beside it.
        EXPECT_FALSE(fs::exists(journal_path()));
        return found;
    }

    /// A change stopped at every write in turn comes back as the old commit or the new one. Returns the number of
    /// writes the whole change took.
    int stop_at_every_write(const std::string& base) {
        // Each round starts from the same saved pair and allows one write more. The first round in
        // which the change succeeds ends the loop, and its number is returned.
        for (int step = 0;; ++step) {
            restore(base);
            EXPECT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
            fi::stop_after_writes(step);
            const ErrorCode result = make_new_commit();
            static_cast<void>(FICloseStore(store));
            const State found = recovered();
            // A stopped change may come back as either commit, as the stop can fall after the
            // write that decides it.
            EXPECT_NE(found, State::Mixed) << "stopped at write " << step;
            if (result.succeeded()) {
                EXPECT_EQ(found, State::New);
                return step;
            }
            // One failed round is enough; the many that follow would repeat it.
            if (HasFailure())
                return step;
        }
    }
};

TEST_F(Journal, ACommitStoppedAtAnyWriteIsAllOrNothing) {
    make_old_commit();
    save("old");
    const int writes = stop_at_every_write("old");
    // Makes sure that the loop covered a long series of writes and did not end early.
    EXPECT_GT(writes, 100);
}

TEST_F(Journal, ARecoveryStoppedAtAnyWriteAndTheCommitAfterItAreAllOrNothing) {
    make_old_commit();
    save("old");
    // A store stopped in the middle of its change, with a journal full of copies.
    restore("old");
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
    stop_new_commit_after(60);
    // With ten pages or more in the journal the recovery has many writes of its own to be stopped
    // at.
    ASSERT_GE(fs::file_size(journal_path()), 10 * fi::page_size);
    save("stopped");
    // Here the stop hits the recovery. As the commit was never reached, each further attempt has
    // to end at the old state, however often the recovery was broken off.
    for (int step = 0;; ++step) {
        restore("stopped");
        fi::stop_after_writes(step);
        const ErrorCode opened = FIOpenStore(store, spec, StoreOpenFlags::Journalled);
        if (opened.succeeded())
            static_cast<void>(FICloseStore(store));
        ASSERT_EQ(recovered(), State::Old) << "stopped at write " << step;
        if (opened.succeeded())
            break;
    }
    // Right after the recovery, the next change is as safe.
    restore("stopped");
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
    ASSERT_OK(FICloseStore(store));
    // The store just recovered is the new starting point for the full series of stops.
    save("recovered");
    stop_at_every_write("recovered");
}

TEST_F(Journal, AStoreOpenedWithoutItsJournalIsPutBackFirst) {
    make_old_commit();
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
    stop_new_commit_after(80);
    // Opened without the Journalled flag, the store still has its unfinished change undone from
    // the journal it finds.
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
    EXPECT_EQ(state(), State::Old);
    ASSERT_OK(FICloseStore(store));
    EXPECT_FALSE(fs::exists(journal_path()));
}

TEST_F(Journal, CopiesTornAtTheJournalsEndAreLeftOut) {
    make_old_commit();
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
    stop_new_commit_after(80);
    save("stopped");
    // Appended, but the disk kept only the length: zeros or rubbish.
    std::string torn(fi::page_size, '\0');
    // One page of zeros and one of letters follow the whole copies; recovery has to pass over both
    // and still use what comes before them.
    write_file(journal_path(), read_file(journal_path()) + torn + std::string(fi::page_size, 'x'));
    EXPECT_EQ(recovered(), State::Old);

    // Damage before the last whole copy is no tear: the store is not opened on it.
    restore("stopped");
    std::string bytes = read_file(journal_path());
    // Changes the journal's very first byte, with good copies behind it. Opening has to give an
    // error here and not leave the copies out.
    bytes[0] = '*';
    write_file(journal_path(), bytes);
    EXPECT_EQ(FIOpenStore(store, spec, StoreOpenFlags::Journalled), ER_BAD_OBJECT);
}

TEST_F(Journal, ANewStoreDoesNotTakeTheJournalOfTheFileItReplaces) {
    make_old_commit();
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::Journalled));
    stop_new_commit_after(80);
    ASSERT_GE(fs::file_size(journal_path()), fi::page_size);
    // The journal of the stopped change is still there when the store is made anew; if it stayed,
    // the next opening would put old pages into the new file.
    ASSERT_OK(FICreateStore(spec));
    EXPECT_FALSE(fs::exists(journal_path()));
    ASSERT_OK(FICreateStore(spec_in_sandbox("fresh.idx")));
    // Nothing of the old file came back: the new store is as a fresh one.
    EXPECT_EQ(file_size_of("test.idx"), file_size_of("fresh.idx"));
    // Both ways of opening are tried in turn, each adding an object, so the second round also
    // starts from a store that has been used.
    for (const StoreOpenFlags flags : {StoreOpenFlags::None, StoreOpenFlags::Journalled}) {
        ASSERT_OK(FIOpenStore(store, spec, flags));
        FIObjectInfo info;
        std::uint32_t id = 0;
        // The object of the replaced file must not be found, which is reported as -2.
        EXPECT_EQ(FIGetObjectInfo(store, "a", info, id), -2);
        ASSERT_OK(FICreateStreamObject(store, flags == StoreOpenFlags::None ? "c" : "d", 1, "DATA"_cc));
        ASSERT_OK(FICloseStore(store));
    }
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
    FIObjectInfo info;
    std::uint32_t id = 0;
    EXPECT_OK(FIGetObjectInfo(store, "c", info, id));
    EXPECT_OK(FIGetObjectInfo(store, "d", info, id));
    ASSERT_OK(FICloseStore(store));
}

TEST_F(Journal, APageTakenFromTheFreeListIsFreeAgainAfterAStop) {
    open_direct(StoreOpenFlags::Journalled);
    const ErrorCode page = FIAllocPage(store);
    ASSERT_GT(page.value(), 0);
    const auto offset = static_cast<std::uint32_t>(page.value());
    // Released and committed, the page is on the free list in the state a recovery goes back to.
    ASSERT_OK(FIReleasePage(store, offset));
    ASSERT_OK(FICoreCommit(store, -1));
    // Takes the same page off the list again, this time without a commit.
    ASSERT_EQ(FIAllocNullPage(store, true, true), offset);
    // With no write allowed, the close fails and the taking of the page stays unfinished.
    fi::stop_after_writes(0);
    EXPECT_LT(FICoreClose(store, -1), ok);
    fi::stop_after_writes(-1);
    ASSERT_OK(FICoreOpen(store, spec, StoreOpenFlags::Journalled | StoreOpenFlags::NoTreeZero));
    // Getting the same page once more shows that the free list was put back.
    EXPECT_EQ(FIAllocPage(store), page);
    ASSERT_OK(FICoreClose(store, -1));
}

} // namespace
