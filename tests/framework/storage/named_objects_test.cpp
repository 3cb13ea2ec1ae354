/*
 * Exercises a store of named objects through its public calls, on a real file in the sandbox. Most
 * tests create and open a store, put objects in by import, stream write or tree insert, then close
 * it and check what was kept by reopening the store, exporting, or reading the raw file. Two
 * outside views back this up: a Python script that reads the same file, and a salvage run on a
 * store with a page wiped. Closing comes before such a look, because the file is examined from
 * outside the open store.
 */
#include "framework/runtime/resources/resource_file.h"
#include "framework/storage/btree.h"
#include "framework/storage/named_objects.h"
#include "tests/framework/storage/store_fixture.h"

#include <random>

namespace {

constexpr std::string_view reader = "tests/framework/storage/store_reader.py";

// The generator is fully determined by its seed, so the same size and seed give the same bytes in
// each run, and a failed comparison can be repeated. Each byte is the low eight bits of one 32-bit
// draw.
std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class NamedObjects : public StoreTest {
protected:
    // A failed ASSERT returns from this helper only; the calling test carries on with a store that
    // may not be open.
    void create_and_open(StoreOpenFlags flags = StoreOpenFlags::None) {
        ASSERT_OK(FICreateStore(spec));
        ASSERT_OK(FIOpenStore(store, spec, flags));
    }
};

TEST_F(NamedObjects, AStoreGrowsByItsDirectoryAndThirtyTwoPagesAtATime) {
    ASSERT_OK(FICoreCreate(spec, StoreOpenFlags::None));
    EXPECT_EQ(file_size_of("test.idx"), 2048u);
    ASSERT_OK(FICreateStore(spec));
    // 2048 bytes from the bare creation plus 32 pages of 1024 bytes make 34816.
    EXPECT_EQ(file_size_of("test.idx"), 34816u);
    const std::string bytes = read_file(sandbox_path("test.idx"));
    EXPECT_EQ(bytes.substr(0, 4), "*BJM");
    EXPECT_EQ(bytes.substr(20, 4), std::string("\0\0\x04\0", 4)); // the page size, big-endian
    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
    ASSERT_OK(FICommitStore(store, 1));
    ASSERT_OK(FICloseStore(store));
    // Read again after the close, since the copy in bytes predates the commit. The explicit length
    // 4 is needed because the literal holds zero bytes and would otherwise end after the first
    // byte.
    EXPECT_EQ(read_file(sandbox_path("test.idx")).substr(56, 4), std::string("\x01\0\0\0", 4)); // little-endian
}

TEST_F(NamedObjects, AFileGoesInAndOutEqualAndAnotherReaderAgrees) {
    const std::string content = random_bytes(3'000'000, 1);
    write_file(sandbox_path("big.bin"), content);
    create_and_open();
    std::vector<std::int64_t> progress;
    ASSERT_OK(FIImportFile(store, "Archivio Grande", spec_in_sandbox("big.bin"), 3, "DATA"_cc, CopyFlags::CreateFirst,
                           0, [&](std::int64_t done, std::int64_t) {
                               progress.push_back(done);
                               return true;
                           }));
    // The callback gets -1 before any data, then the running total after each 1 MiB, and last the
    // exact size: 3000000 is 902848 bytes past the second step.
    EXPECT_EQ(progress, (std::vector<std::int64_t>{-1, 1048576, 2097152, 3000000}));
    ASSERT_OK(FICreateStreamObject(store, "b", 1, "TEXT"_cc));
    ASSERT_OK(FICreateObject(store, "c", FourCharCode::None));
    // Names are compared without regard to case, so this spelling collides with the imported
    // object; the lookup of "archivio grande" below relies on the same rule.
    EXPECT_EQ(FICreateStreamObject(store, "ARCHIVIO grande", 1, "TEXT"_cc), fi::FI_NAME_EXISTS);
    const std::string long_name = "o" + std::string(60, 'n');
    ASSERT_OK(FICreateStreamObject(store, long_name, 1, "TEXT"_cc));
    ASSERT_OK(FICloseStore(store));

    ASSERT_OK(FIOpenStore(store, spec, StoreOpenFlags::None));
    std::vector<std::string> names;
    FIObjectListing listing;
    ASSERT_OK(FIRewindObjects(store));
    // The loop ends on any failing result, not just on the end of the list, so the comparison of
    // names below is what proves that the walk was complete.
    while (FINextObject(store, listing).succeeded())
        names.push_back(listing.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Archivio Grande", "b", "c", long_name}));
    FIObjectInfo info;
    std::uint32_t id = 0;
    ASSERT_OK(FIGetObjectInfo(store, "archivio grande", info, id));
    EXPECT_EQ(info.size, 3'000'000u);
    EXPECT_EQ(info.type, "DATA"_cc);
    EXPECT_EQ(info.version, 3);
    ASSERT_OK(FIExportFile(store, spec_in_sandbox("out.bin"), "Archivio Grande", CopyFlags::None, 0));
    // out.bin exists from the export above and the flags are None, so this second export must
    // fail. The content check after the close shows that the file was left as it was.
    EXPECT_EQ(FIExportFile(store, spec_in_sandbox("out.bin"), "b", CopyFlags::None, 0).failed(), true);
    ASSERT_OK(FICloseStore(store));
    EXPECT_EQ(read_file(sandbox_path("out.bin")), content);

    // The script reads the file on its own, so its agreement checks the layout on disk and not
    // just that the library can read what it wrote. An object without a stream is listed with size
    // 0.
    const ProgramResult listed = run_python(reader, {"list", sandbox_path("test.idx").string()});
    ASSERT_EQ(listed.exit_code, 0) << listed.errors;
    EXPECT_EQ(listed.output, "Archivio Grande\t3000000\nb\t0\nc\t0\n" + long_name + "\t0\n");
    const ProgramResult extracted = run_python(
        reader, {"extract", sandbox_path("test.idx").string(), "Archivio Grande", sandbox_path("py.bin").string()});
    ASSERT_EQ(extracted.exit_code, 0) << extracted.errors;
    EXPECT_EQ(read_file(sandbox_path("py.bin")), content);
}

TEST_F(NamedObjects, StreamsWriteReadSeekAndFillGaps) {
    create_and_open();
    ASSERT_OK(FICreateStreamObject(store, "s", 1, "TEXT"_cc));
    auto object = FIOpenObject(store, "s");
    ASSERT_TRUE(object);
    EXPECT_EQ(FIWriteObject(*object, bytes_of("tail"), SeekFrom::Start, 5000), 4);
    EXPECT_EQ(FIGetObjectSize(*object), 5004);
    std::array<std::uint8_t, 100> buffer{};
    // The stream is 5004 bytes long, so a read of 100 from 4998 gets 6: two zero bytes from the
    // gap and the four of "tail". A short read still returns its count; the end of file is
    // reported through FIObjectError.
    EXPECT_EQ(FIReadObject(*object, buffer, SeekFrom::Start, 4998), 6);
    EXPECT_EQ(FIObjectError(object.get()), fi::FI_END_OF_FILE);
    EXPECT_EQ(text_of(ByteView(buffer).first(6)), std::string_view("\0\0tail", 6));
    EXPECT_EQ(FISetObjectPos(*object, -1, SeekFrom::Start), ER_PARAM);
    // Seeking past the end at 5004 is refused, although the write above could start beyond the end
    // and fill the gap.
    EXPECT_EQ(FISetObjectPos(*object, 6000, SeekFrom::Start), fi::FI_END_OF_FILE);
    // Deleting or emptying an open object would free pages that it still uses.
    EXPECT_EQ(FIDeleteObject(store, "s"), ER_BUSY);
    EXPECT_EQ(FITruncateObject(store, "s"), ER_BUSY);
    ASSERT_OK(FICloseObject(*object));
    ASSERT_OK(FITruncateObject(store, "s"));
    object = FIOpenObject(store, "s");
    ASSERT_TRUE(object);
    EXPECT_EQ(FIGetObjectSize(*object), 0);
    // The handle has to go before the object is deleted further down, or the delete would answer
    // ER_BUSY as it did above.
    object.reset();
    ASSERT_OK(FICreateObject(store, "no stream", FourCharCode::None));
    EXPECT_FALSE(FIOpenObject(store, "no stream"));
    EXPECT_EQ(FIObjectError(nullptr), ER_BAD_OBJECT);
    EXPECT_TRUE(FIOpenObjectIndexes(store, "no stream"));
    EXPECT_EQ(FIDeleteObject(store, "absent"), fi::FI_NO_SUCH_OBJECT);
    ASSERT_OK(FIDeleteObject(store, "s"));
    ASSERT_OK(FICloseStore(store));
}

TEST_F(NamedObjects, AnImportThatCannotReadItsFileKeepsTheObject) {
    create_and_open();
    write_file(sandbox_path("small.bin"), "keep me");
    ASSERT_OK(FIImportFile(store, "x", spec_in_sandbox("small.bin"), 1, "TEXT"_cc, CopyFlags::CreateFirst, 0));
    // Even with DeleteFirst, a source that cannot be read must not cost the old object; the export
    // below still finds "keep me" in it.
    EXPECT_LT(FIImportFile(store, "x", spec_in_sandbox("missing.bin"), 1, "TEXT"_cc,
                           CopyFlags::DeleteFirst | CopyFlags::CreateFirst, 0),
              ok);
    // DeleteFirst alone does not create: "y" is absent and CreateFirst is not given, so the import
    // fails.
    EXPECT_EQ(FIImportFile(store, "y", spec_in_sandbox("small.bin"), 1, "TEXT"_cc, CopyFlags::DeleteFirst, 0),
              fi::FI_NO_SUCH_OBJECT);
    ASSERT_OK(FIExportFile(store, spec_in_sandbox("again.bin"), "x", CopyFlags::None, 0));
    EXPECT_EQ(read_file(sandbox_path("again.bin")), "keep me");
    ASSERT_OK(FICloseStore(store));
}

TEST_F(NamedObjects, AResourceFileLivesInAStore) {
    ASSERT_OK(FIObjMakeLocation(spec, LocationKind::Store));
    ObjLocation location;
    ASSERT_EQ(FIObjOpenLocation(location, spec), 1);
    const FileSpec resources = spec_in_sandbox("prefs.tprf");
    ASSERT_OK(RFCreateInStore(location, resources, "PREF"_cc, ResCreate::None));
    ResFile file;
    ASSERT_OK(RFOpenInStore(file, location, resources, ResOpen::ReadWrite));
    ASSERT_OK(RFAddResource(file, "TEXT"_cc, 7, bytes_of("Ditta Rossi")));
    ASSERT_OK(RFCloseFile(file));
    ASSERT_OK(FIObjCloseLocation(location));

    // Opening the location afresh means that the resource has to come from the store and not from
    // state left in the first ResFile.
    ASSERT_EQ(FIObjOpenLocation(location, spec), 1);
    ASSERT_OK(RFOpenInStore(file, location, resources, ResOpen::ReadWrite));
    ByteVector data;
    ASSERT_OK(RFLoadIntoBuffer(file, "TEXT"_cc, 7, data));
    EXPECT_EQ(text_of(data), "Ditta Rossi");
    ASSERT_OK(RFCloseFile(file));
    ASSERT_OK(FIObjCloseLocation(location));
}

} // namespace

namespace {

TEST_F(NamedObjects, AStoreIsLookedIntoAndAStreamSalvagedWithoutItsDirectory) {
    create_and_open();
    const std::string content = random_bytes(5000, 4);
    ASSERT_OK(FICreateStreamObject(store, "conti", 1, "DATA"_cc));
    auto object = FIOpenObject(store, "conti");
    ASSERT_TRUE(object);
    ASSERT_EQ(FIWriteObject(*object, bytes_of(content)), 5000);
    ASSERT_OK(FICreateObjectTree(*object, 0, 0, KeyType::Bytes, 4, KeyShape::no_data));
    ASSERT_OK(FICreateObjectTree(*object, 1, FITreeDesc::Counted, KeyType::Bytes, 4, KeyShape::no_data));
    FITree tree;
    ASSERT_OK(FIOpenObjectTree(*object, tree, 1, 0));
    for (std::int32_t n = 0; n < 200; ++n) {
        FIKeyEntry entry;
        // Keys are compared as bytes, so the number is swapped to put its high byte first on a
        // little-endian machine. Then 1 is 00 00 00 01 and sorts before 256, 00 00 01 00;
        // unswapped, 256 would come first.
        ASSERT_OK(FIKeyBuild(
            tree, entry, bytes_of(static_cast<std::uint32_t>(__builtin_bswap32(static_cast<std::uint32_t>(n)))), n));
        ASSERT_OK(FITreeInsert(tree, entry));
    }
    ASSERT_OK(FICloseTree(tree));
    FileHandle copy = FACreateAndOpen(spec_in_sandbox("copy.bin"), FileMode::Open);
    std::int64_t written = 0;
    ASSERT_OK(FICopyObjectToFile(*object, copy, written));
    ASSERT_OK(FACloseFile(copy));
    EXPECT_EQ(written, 5000);
    EXPECT_EQ(read_file(sandbox_path("copy.bin")), content);
    // Kept because the handle is released next, while the tree list, the dump and the salvage go
    // by id and not by name.
    const std::uint32_t id = object->id;
    object.reset();

    FIObjectInspection inspection;
    ASSERT_OK(FIInspectObject(store, "conti", inspection));
    EXPECT_EQ(inspection.id, id);
    EXPECT_EQ(inspection.trees, 2);
    FITreeList list;
    // Opening the list gives the number of trees. Each step then returns a position counted from
    // 1, so 2 is the tree made with index 1, which holds the 200 keys, and 32000 marks the end.
    ASSERT_EQ(FIOpenTreeList(store, list, id), 2);
    EXPECT_EQ(FINextTreeInfo(store, list), 1);
    EXPECT_EQ(FINextTreeInfo(store, list), 2);
    EXPECT_EQ(list.last.entries, 200u);
    EXPECT_EQ(FINextTreeInfo(store, list), 32000);
    int nodes = 0;
    ASSERT_OK(FIDumpTree(store, id, 1, [&](ErrorCode result, std::uint32_t, const std::uint8_t*, int) {
        EXPECT_OK(result);
        ++nodes;
        return ok;
    }));
    EXPECT_GT(nodes, 2);
    ASSERT_OK(FICloseStore(store));

    // With the directory and the data list gone, the data pages still give the stream back.
    std::string bytes = read_file(sandbox_path("test.idx"));
    // Wipes bytes 1024 to 2047, the second page, and leaves the first page and the data pages
    // alone.
    std::fill_n(bytes.begin() + 1024, 1024, '\0');
    write_file(sandbox_path("test.idx"), bytes);
    ASSERT_OK(FISalvageObject(spec, id, spec_in_sandbox("salvaged.bin")));
    EXPECT_EQ(read_file(sandbox_path("salvaged.bin")), content);
}

} // namespace
