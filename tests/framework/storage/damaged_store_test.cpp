/*
 * Checks that a store stays well behaved when its file is damaged or its objects have awkward
 * names. The fixture builds one sound store and keeps its bytes; each trial flips some of them at
 * random, writes the file and reads whatever can still be reached. Errors are expected along the
 * way, so most results are dropped, and what counts is that the reading ends and the file is
 * unchanged. The other test exports and imports objects named like paths and looks for files
 * outside the target folder.
 */
#include "framework/storage/btree.h"
#include "framework/storage/named_objects.h"
#include "tests/framework/storage/store_fixture.h"

#include <filesystem>
#include <random>

namespace {

/// Reads all that the store holds, as the explode command does; any failure is one of the package's codes.
void read_everything(FIStore& store) {
    // The store has to be open. Names are gathered first, so that opening objects does not mix
    // with the listing.
    ASSERT_OK(FIRewindObjects(store));
    FIObjectListing listing;
    std::vector<std::string> names;
    // The limits on this loop and those below make the reading end even if damaged links lead
    // round in a circle.
    for (int i = 0; i < 100 && FINextObject(store, listing).succeeded(); ++i)
        names.push_back(listing.name);
    for (const std::string& name : names) {
        FIWalkReport report;
        static_cast<void>(FICheckObject(store, name, report));
        if (auto object = FIOpenObject(store, name)) {
            std::vector<std::uint8_t> buffer(4096);
            // Ends at 0, the end of the data, as well as at a negative error code.
            for (int i = 0; i < 200 && FIReadObject(*object, buffer).value() > 0; ++i) {
            }
        }
        if (auto object = FIOpenObjectIndexes(store, name)) {
            FITree tree;
            if (FIOpenObjectTree(*object, tree, 0, 0).succeeded()) {
                FIKeyEntry entry;
                for (int i = 0; i < 5000 && FITreeNext(tree, entry).succeeded(); ++i) {
                }
                static_cast<void>(FITreeFindOrdinal(tree, 17, entry));
                static_cast<void>(FICloseTree(tree));
            }
            // The id is kept because the object is let go before the tree is walked by number.
            const std::uint32_t set = object->id;
            object.reset();
            FIWalkReport report;
            static_cast<void>(FIWalkTree(store, set, 0, WalkFlags::None, report));
        }
    }
}

class DamagedStore : public StoreTest {
protected:
    // Six objects of 10 to 15,010 bytes, each with 400 keys, give the damage both data pages and
    // tree pages to hit.
    void SetUp() override {
        ASSERT_OK(FICreateStore(spec));
        ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
        for (int i = 0; i < 6; ++i) {
            const std::string name = "oggetto " + std::to_string(i);
            ASSERT_OK(FICreateStreamObject(store, name, 1, "DATA"_cc));
            auto object = FIOpenObject(store, name);
            ASSERT_TRUE(object);
            ASSERT_GE(FIWriteObject(*object, bytes_of(std::string(static_cast<std::size_t>(i) * 3000 + 10, 'x'))), 0);
            ASSERT_OK(FICreateObjectTree(*object, 0, FITreeDesc::Counted, KeyType::CountedText, 0, KeyShape::no_data));
            FITree tree;
            ASSERT_OK(FIOpenObjectTree(*object, tree, 0, 0));
            for (int k = 0; k < 400; ++k) {
                FIKeyEntry entry;
                // 7919 and 1000 have no common factor, so the 400 numbers differ and come out of
                // order. The tail of 0 to 39 letters varies the key lengths: k = 1 gives "919k".
                const std::string key =
                    std::to_string(k * 7919 % 1000) + std::string(static_cast<std::size_t>(k % 40), 'k');
                ASSERT_OK(FIKeyBuild(tree.shape, entry, bytes_of(key), k));
                ASSERT_OK(FITreeInsert(tree, entry));
            }
            ASSERT_OK(FICloseTree(tree));
        }
        ASSERT_OK(FICloseStore(store));
        // Read after the store is closed, when its changes have been written to the file.
        original_ = read_file(sandbox_path("test.idx"));
    }

    std::string original_;
};

TEST_F(DamagedStore, DamageGivesErrorsNeverACrashAndReadingChangesNothing) {
    // The fixed seed makes a failing trial come back with the same damage on the next run.
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::string damaged = original_;
        const int flips = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < flips; ++i) {
            // Most of the damage goes where the structure is: headers of pages and the first pages.
            const std::size_t page = random() % (random() % 2 ? 8 : damaged.size() / fi::page_size);
            // Two out of three hits fall in the first 40 bytes of the page.
            const std::size_t at = page * fi::page_size + (random() % 3 ? random() % 40 : random() % fi::page_size);
            // The first eight pages are picked without regard to the file's length, so the
            // position is checked here.
            if (at < damaged.size())
                damaged[at] = static_cast<char>(random());
        }
        write_file(sandbox_path("test.idx"), damaged);
        // A refusal to open is an acceptable outcome, too.
        if (FIOpenStore(store, spec, StoreOpenFlags::None).succeeded()) {
            read_everything(store);
            static_cast<void>(FICloseStore(store));
        }
        // Compared after the store is closed, so that a write made on closing would show as well.
        ASSERT_EQ(read_file(sandbox_path("test.idx")), damaged) << "trial " << trial;
        // A fatal assertion in read_everything leaves that function alone; without this the
        // remaining trials would go on.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(DamagedStore, AnObjectNamedLikeAPathStaysInItsFolder) {
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
    std::filesystem::create_directory(sandbox_path("export"));
    // Stands beside the export folder under the very name the paths point to, so a write that
    // climbs out would change its text.
    write_file(sandbox_path("fuori"), "fuori");
    for (const std::string name : {"../fuori", "..\\fuori", "\\fuori", "C:fuori"}) {
        ASSERT_OK(FICreateStreamObject(store, name, 1, "DATA"_cc)) << name;
        const FileSpec target = spec_in_sandbox("export/").with_name(name);
        const ErrorCode exported = FIExportFile(store, target, name, CopyFlags::None, 0);
        EXPECT_EQ(read_file(sandbox_path("fuori")), "fuori") << name;
        // The export may refuse the name or store it under another one, but what it writes has to
        // lie below the export folder.
        if (exported.succeeded()) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_path("export")))
                EXPECT_TRUE(entry.path().string().starts_with(sandbox_path("export").string())) << name;
        }
        EXPECT_LT(FIImportFile(store, name, target, 1, "DATA"_cc, CopyFlags::None, 0), ok) << name;
    }
    ASSERT_OK(FICloseStore(store));
    // Equal to the end iterator means that the folder is empty.
    EXPECT_EQ(std::filesystem::directory_iterator(sandbox_path("export")), std::filesystem::directory_iterator());
}

} // namespace
