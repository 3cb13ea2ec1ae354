/*
 * Checks that a resource file keeps its contents through replacement, lost closes, full disks and
 * damage. Each case starts with an empty file in the sandbox and works through put, get and
 * reopen. Closing with RFCloseFile brings the map of resources up to date, while assigning an
 * empty ResFile drops the file without that step and so plays a program that stopped. The cases
 * then compare sizes and raw bytes, and a reader written in Python confirms that the layout means
 * the same to another program.
 */
#include "framework/runtime/resources/resource_file.h"
#include "tests/framework/runtime/files/file_testing.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view script = "tests/framework/runtime/resources/resource_format.py";

class ResourceFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(RFCreate(spec));
        reopen();
    }

    void reopen(ResOpen flags = ResOpen::ReadWrite) {
        // A case may have dropped or closed the file already. The old file is closed before spec
        // is opened, so a case can change spec first and then call this to move on to another
        // file.
        if (file.is_open()) {
            ASSERT_OK(RFCloseFile(file));
        }
        ASSERT_OK(RFOpenFile(file, spec, flags));
    }

    /// Goes on with the file as a stop without a close would leave it, less its last bytes.
    void stop_and_reopen(std::size_t lost_bytes = 0) {
        // The bytes are read before the file is dropped and written back after, so nothing that
        // dropping it might do to the file counts.
        const std::string content = read_file("res");
        file = {};
        write_file("res", content.substr(0, content.size() - lost_bytes));
        reopen();
    }

    void put(int id, std::string_view text) { ASSERT_OK(RFPutResource(file, "TEXT"_cc, id, bytes_of(text))); }

    std::string get(int id) {
        ByteVector data;
        const ErrorCode loaded = RFLoadIntoBuffer(file, "TEXT"_cc, id, data);
        // Absent and failed are kept apart because they mean different things: no such resource is
        // known, or it is known but its data cannot be read.
        return loaded == ER_NOT_FOUND ? "absent" : loaded.failed() ? "failed" : std::string(text_of(data));
    }

    /// Closes the file, and has it read by the other reader too.
    void expect_readers_agree() {
        // Reopening closes the file first, so the other reader finds an up-to-date map on disk.
        reopen();
        std::string listing;
        ASSERT_OK(RFForEachResource(file, "TEXT"_cc, any_id, [&](ResFile& visited, const ResourceHeader& header, int) {
            ByteVector data(header.size);
            TRY(RFReadBytes(visited, data));
            listing += TXFormat("%R %d %s\n", header.type, header.id.value(), text_of(data));
            return ok;
        }));
        const ProgramResult other = run_python(script, {"list", "res"});
        EXPECT_EQ(other.errors, "");
        EXPECT_EQ(other.output, listing);
    }

    FileSpec spec = local("res");
    ResFile file;
};

TEST_F(ResourceFile, OutgrowsItsMapAndReusesOnlySlotsOfTheSameSize) {
    EXPECT_EQ(fs::file_size("res"), 1056u);
    for (int id = 1; id <= 65; ++id)
        put(id, std::string(id, 'a'));
    put(10, "another size");
    ASSERT_OK(RFRemoveResource(file, "TEXT"_cc, 20));
    EXPECT_EQ(RFRemoveResource(file, "TEXT"_cc, 20), ER_NOT_FOUND);
    EXPECT_EQ(RFRemoveResource(file, resource_map_type, any_id), ER_PARAM);
    expect_readers_agree();
    // 65 resources no longer fit the first map of 1024 bytes, so a map of 2048 bytes has taken its
    // place.
    EXPECT_EQ(RFResourceSize(file, resource_map_type, any_id), 2048);
    EXPECT_EQ(get(10), "another size");

    const auto size = fs::file_size("res");
    // These 20 bytes go where resource 20 was removed, and new has the 3 bytes of the text it
    // replaces, so the file does not grow.
    put(100, std::string(20, 'b'));
    put(3, "new");
    EXPECT_EQ(fs::file_size("res"), size);
    // The slot of 10 bytes given up by resource 10 is free but not of the same size. The 9 bytes
    // are therefore appended behind a header of 16, without padding.
    put(101, std::string(9, 'c'));
    EXPECT_EQ(fs::file_size("res"), size + 16 + 9);
    expect_readers_agree();

    ASSERT_OK(RFCreate(local("copy")));
    const auto skip_3 = [](CopyStep, const ResourceHeader& header) { return header.id != 3; };
    ASSERT_OK(RFCopyResources(local("copy"), spec, skip_3));
    spec = local("copy");
    reopen();
    EXPECT_EQ(get(3) + get(101), "absentccccccccc");
}

TEST_F(ResourceFile, ReadsAndExtendsABigEndianFileOnlyWhenTold) {
    ASSERT_EQ(run_python(script, {"big-endian", "big"}).exit_code, 0);
    spec = local("big");
    EXPECT_EQ(RFOpenFile(file, spec, ResOpen::Read), ER_PARAM);
    reopen(ResOpen::ReadWrite | ResOpen::BigEndian);
    put(8, "mondo");
    reopen(ResOpen::Read | ResOpen::BigEndian);
    EXPECT_EQ(get(7) + get(8), "ciaomondo");
    EXPECT_EQ(RFRemoveResource(file, "TEXT"_cc, 7), ER_ACCESS_DENIED);
}

TEST_F(ResourceFile, AFileWithoutAMapIsScanned) {
    file = {};
    ASSERT_OK(RFCreate(spec, ResCreate::Replace | ResCreate::WithoutMap));
    reopen();
    put(1, "one");
    reopen();
    EXPECT_EQ(get(1) + get(2), "oneabsent");
    // The file header, one resource header and the three bytes of the text: closing added no map.
    EXPECT_EQ(fs::file_size("res"), 16u + 16 + 3);

    // An append that a stop cut short: what is written next must still be reached by the scan.
    file = {};
    // The header promises 10 bytes and only 3 follow. Were the next resource simply put behind
    // them, the scan would take 7 bytes of its header for data and miss it.
    const ResourceHeader torn{"TEXT"_cc, 2, 0, 10};
    write_file("res", read_file("res") + std::string(text_of(bytes_of(torn))) + "abc");
    reopen();
    put(3, "three");
    reopen();
    EXPECT_EQ(get(1) + get(2) + get(3), "oneabsentthree");
    EXPECT_EQ(read_file("res").substr(0, 16), std::string(text_of(bytes_of(ResourceHeader{file_header_type, any_id}))));

    // No stop leaves a negative size, and the scan steps over it: that is damage, not a torn end.
    file = {};
    const ResourceHeader negative{"TEXT"_cc, 4, 0, -1};
    const ResourceHeader after{"TEXT"_cc, 5, 0, 4};
    const std::string damaged =
        read_file("res") + std::string(text_of(bytes_of(negative))) + std::string(text_of(bytes_of(after))) + "five";
    write_file("res", damaged);
    reopen();
    // Resource 4 reads as an empty text, neither absent nor failed, and the one behind it is still
    // found.
    EXPECT_EQ(get(4) + get(5), "five");
    EXPECT_EQ(RFPutResource(file, "TEXT"_cc, 6, {}), ER_RANGE);
    file = {};
    EXPECT_EQ(read_file("res"), damaged);
}

TEST_F(ResourceFile, AMapPositionThatLeadsToNoMapLeavesAFileThatIsScanned) {
    put(1, "one");
    ASSERT_OK(RFCloseFile(file));
    const std::string content = read_file("res");
    // The first position lies inside the file, where the header of resource 1 stands instead of a
    // map; the second lies far beyond the end.
    for (const std::int32_t nowhere : {1056, 1 << 20}) {
        std::string changed = content;
        changed.replace(8, 4, text_of(bytes_of(nowhere)));
        write_file("res", changed);
        reopen();
        put(2, "two");
        EXPECT_EQ(get(1) + get(2), "onetwo");
        reopen();
        EXPECT_EQ(read_file("res").substr(0, 16), changed.substr(0, 16)) << nowhere;
        EXPECT_EQ(fs::file_size("res"), changed.size() + 16 + 3);
        EXPECT_EQ(get(2), "two");
        // Dropped without a close, so that the next round can write the file afresh and reopen has
        // nothing to close.
        file = {};
    }
}

TEST_F(ResourceFile, KeepsWithinTheResourceAndTheBuffer) {
    put(1, "abcd");
    put(2, "next");
    EXPECT_EQ(RFRewriteData(file, "TEXT"_cc, 1, bytes_of("12345")), ER_PARAM);
    // A shorter text overwrites the start alone: abcd becomes 12cd, and the size stays 4.
    ASSERT_OK(RFRewriteData(file, "TEXT"_cc, 1, bytes_of("12")));
    ByteVector start(3);
    ASSERT_OK(RFGetResource(file, any_type, 1, start));
    EXPECT_EQ(text_of(start), "12c");
    EXPECT_EQ(get(2), "next");
}

TEST_F(ResourceFile, AKilledProcessLosesNoReplacement) {
    put(1, std::string(100, 'o'));
    // The replacing runs in a child process, which opens the file for itself. The parent must not
    // hold it open meanwhile.
    ASSERT_OK(RFCloseFile(file));
    const auto replace_and_die = [&] {
        reopen();
        put(1, std::string(200, 'n'));
        put(2, std::string(100, 'r')); // takes the old slot
        // This signal cannot be caught, so no destructor runs and no close brings the map up to
        // date.
        std::raise(SIGKILL);
    };
    EXPECT_EXIT(replace_and_die(), testing::KilledBySignal(SIGKILL), "");

    const std::string left = read_file("res");
    reopen();
    EXPECT_EQ(get(1), std::string(200, 'n'));
    EXPECT_EQ(get(2), std::string(100, 'r'));
    reopen();
    // Opening and closing after the kill changes no byte, so there was nothing left to repair.
    EXPECT_EQ(read_file("res"), left);
}

TEST_F(ResourceFile, WhatAStopLeavesNeitherHidesNorOutlivesLaterWrites) {
    put(1, "unmapped");
    put(2, "never finished");
    // Cuts the 14 bytes of the second text to 9. No close has put it into the map, so it counts as
    // never written.
    stop_and_reopen(5);
    EXPECT_EQ(get(2), "absent");
    put(1, "second");
    put(3, "after the torn end");
    stop_and_reopen();
    EXPECT_EQ(get(1) + get(3), "secondafter the torn end");

    // A stop between writing a new copy and deleting the old one.
    ASSERT_OK(RFCloseFile(file));
    const ResourceHeader copy{"TEXT"_cc, 1, 0, 5};
    write_file("res", read_file("res") + std::string(text_of(bytes_of(copy))) + "third");
    reopen();
    // Two copies of resource 1 are in the file now. If removing it took only the newer one, second
    // would come back at the next opening.
    ASSERT_OK(RFRemoveResource(file, "TEXT"_cc, 1));
    expect_readers_agree();
    EXPECT_EQ(get(1), "absent");
}

TEST_F(ResourceFile, AMapThatCannotBeWrittenFailsTheCloseAndLosesNothing) {
    for (int id = 1; id <= 65; ++id)
        put(id, "text");
    {
        // 65 resources need a larger map, and 100 more bytes cannot hold it. The limit ends with
        // this block, before the file is opened again.
        const FileSizeLimit full(fs::file_size("res") + 100);
        EXPECT_EQ(RFCloseFile(file), ER_DISK_FULL);
    }
    reopen();
    EXPECT_EQ(get(65), "text");
}

TEST_F(ResourceFile, ADamagedFileIsReadAsFarAsItGoesAndNotWritten) {
    put(1, "one");
    put(2, "two");
    // The close enters both resources in the map. The byte lost next is then damage to a known
    // resource, and get says failed where an unfinished append would be absent.
    reopen();
    stop_and_reopen(1);
    EXPECT_EQ(get(1) + get(2), "onefailed");
    EXPECT_EQ(RFPutResource(file, "TEXT"_cc, 3, {}), ER_RANGE);
}

TEST(Preferences, AreCreatedOnceAndOverriddenByTheProgramFolder) {
    const fs::path usual = "home/.config/moxal/Prefs/Moxal_Cli.tprf";
    int calls = 0;
    const auto initialise = [&](ResFile& created) {
        TRY(RFPutResource(created, "CPGM"_cc, 1, bytes_of("defaults")));
        // The first call fails after it has already stored a resource, so the half-made file must
        // be gone again. The second succeeds and leaves the file in place, and the next start
        // finds it and makes no third call.
        return ++calls == 1 ? ER_NO_RESOURCE : ok;
    };
    ResFile file;
    EXPECT_EQ(RFOpenPrefsFile(file, "Moxal_Cli.tprf", program_folder(), initialise), ER_NO_RESOURCE);
    EXPECT_FALSE(fs::exists(usual));
    for (int start = 0; start < 2; ++start) {
        ASSERT_OK(RFOpenPrefsFile(file, "Moxal_Cli.tprf", program_folder(), initialise));
        EXPECT_EQ(RFResourceSize(file, "CPGM"_cc, 1), 8);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(fs::exists(usual));

    ASSERT_OK(RFCreate(program_folder().with_name("Moxal_Cli.tprf")));
    ASSERT_OK(RFOpenPrefsFile(file, "Moxal_Cli.tprf", program_folder(), initialise));
    // The file in the program folder is empty and takes the place of the usual one entirely: what
    // is missing from it is not looked up there.
    EXPECT_EQ(RFResourceSize(file, "CPGM"_cc, 1), ER_NOT_FOUND);
}

} // namespace
