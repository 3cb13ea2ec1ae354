/*
 * Checks buffered and in-memory files, line reading, locking, copying, atomic replacement and
 * object folders against the real content on disk. Many calls return either a count or a negative
 * error, so one check covers both. Writes are buffered, which is why the tests close or flush a
 * file before reading it through another route, and why write errors are looked for at the close.
 * FileSizeLimit imitates a full disk for as long as its object lives.
 */
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/object_file.h"
#include "tests/framework/runtime/files/file_testing.h"

#include <random>

namespace fs = std::filesystem;

namespace {

FileHandle open_with(std::string_view content, FileMode mode = FileMode::Read) {
    write_file("data", content);
    return FAOpenFile(local("data"), mode);
}

std::ptrdiff_t count_entries(const fs::path& folder) { return std::distance(fs::directory_iterator(folder), {}); }

// Runs random operations on the file and on a plain string, and compares position and size after
// each step. The final read checks that everything reached the disk.
TEST(File, TheBufferNeverShows) {
    for (const FileMode mode : {FileMode::ReadWrite, FileMode::InMemory}) {
        FileHandle file = open_with("", mode);
        std::string model;
        int position = 0;
        std::mt19937 random(1);
        for (int step = 0; step < 3000; ++step) {
            // Most pieces stay below 40 bytes and so remain inside the buffer; every seventh step
            // may reach 29,999 bytes and cross it.
            std::string piece(random() % (step % 7 ? 40 : 30'000), static_cast<char>(step));
            switch (random() % 6) {
                case 0:
                case 1:
                    ASSERT_OK(FAWriteExact(file, piece));
                    // The string cuts the replaced range at its end, so writing over the end
                    // overwrites what is there and appends the rest, just as the file does.
                    model.replace(position, piece.size(), piece);
                    position += piece.size();
                    break;
                case 2:
                case 3: {
                    ByteVector read(piece.size());
                    // Fewer bytes come back near the end, and substr is cut in the same way.
                    read.resize(FARead(file, read));
                    ASSERT_EQ(text_of(read), model.substr(position, piece.size()));
                    position += read.size();
                    break;
                }
                case 4:
                    position = random() % (model.size() + 1);
                    // The offset from the end is zero or negative: position 4 of 10 bytes gives
                    // -6. The cast keeps the subtraction signed.
                    ASSERT_OK(FASeek(file, SeekFrom::End, position - static_cast<int>(model.size())));
                    break;
                default:
                    position = random() % (model.size() + 100);
                    // Changing the size also moves the position to the new end, and added bytes
                    // are zero, like those resize adds.
                    ASSERT_OK(FASetFileSize(file, position));
                    model.resize(position);
            }
            ASSERT_EQ(FATell(file), position);
            ASSERT_EQ(FAGetFileSize(file), static_cast<int>(model.size()));
        }
        ASSERT_OK(FACloseFile(file));
        EXPECT_EQ(read_file("data"), model);
    }
}

TEST(File, AMemoryImageKeepsItsBoundsAndCutsTheFile) {
    FileHandle file = open_with("abcdef", FileMode::InMemory);
    EXPECT_EQ(FASeek(file, SeekFrom::End, 1), ER_PAST_END);
    EXPECT_EQ(FASeek(file, SeekFrom::Current, -1), ER_BEFORE_START);
    ASSERT_OK(FASetFileSize(file, 2));
    // The character comes back as an unsigned value; as a negative one it would look like an
    // error.
    EXPECT_EQ(FAWriteChar(file, '\xE8'), 0xE8);
    // Reopening writes the first image back, which cuts the file from six bytes to three. From
    // then on nothing is written back, so "lost" disappears.
    ASSERT_OK(FAReopenFile(file, FileMode::InMemory | FileMode::NoWriteBack));
    FAWrite(file, "lost");
    ASSERT_OK(FACloseFile(file));
    EXPECT_EQ(read_file("data"), "ab\xE8");
}

TEST(File, ReadsLinesWithEveryEnd) {
    using Lines = std::vector<std::pair<std::string, ErrorCode>>;
    const std::string buffer_less_one(16 * 1024 - 1, 'x');
    const struct {
        std::string content;
        LineMode mode;
        Lines lines;
    } cases[] = {
        {"a\r\n\nb\rc", LineMode::TextLine, {{"a", 257}, {"", 258}, {"b", 256}, {"c", 0}, {"", ER_END_OF_FILE}}},
        {"a\r\nb\n\r", LineMode::AnyEnd, {{"a\r\n", 257}, {"b\n", 258}, {"\r", 256}}},
        {"\r", LineMode::TextLine, {{"", ER_END_OF_FILE}}},
        {"a\nb\r\nc\rd", LineMode::CrOrCrLf | LineMode::Strip, {{"a\nb", '\n'}, {"c", 'd'}, {"d", ER_END_OF_FILE}}},
        {"a\r;b", delimited_by(';'), {{"a\r;", ';'}, {"b", ER_END_OF_FILE}}},
        {buffer_less_one + "\r\nb", LineMode::TextLine, {{buffer_less_one, 257}, {"b", 0}}}};
    for (const auto& [content, mode, expected] : cases) {
        FileHandle file = open_with(content);
        Lines lines(expected.size());
        for (auto& [text, result] : lines)
            result = FAReadLine(file, text, mode);
        EXPECT_EQ(lines, expected);
    }

    FileHandle file = open_with("too long\r\nok\r\n");
    char buffer[4];
    int length = 0;
    // A line too long for the buffer is cut to three characters and a terminator, but its whole
    // length of 8 is reported. The rest is skipped, so the next call starts at "ok".
    for (const auto& [text, whole_length] : {std::pair("too", 8), std::pair("ok", 2)}) {
        ASSERT_OK(FAReadLine(file, buffer, length, LineMode::TextLine | LineMode::Terminate));
        EXPECT_STREQ(buffer, text);
        EXPECT_EQ(length, whole_length);
    }
}

TEST(File, OneWriterAndAnyReaders) {
    const FileSpec spec = local("data");
    FileHandle writer = open_with("old", FileMode::Write);
    // The lock also holds within one process, but it keeps out only writers. The refused
    // DeleteFirst must not empty the file either: "old" is still there at the end.
    EXPECT_FALSE(FAOpenFile(spec, FileMode::ReadWrite));
    EXPECT_EQ(FAGetLastError(), ER_FILE_IN_USE);
    EXPECT_FALSE(FACreateAndOpen(spec, FileMode::DeleteFirst | FileMode::Open));
    EXPECT_EQ(FACanOpenForWriting(spec), 0);
    EXPECT_TRUE(FAOpenFile(spec, FileMode::Read));
    ASSERT_OK(FACloseFile(writer));
    // Closing invalidates the handle, so a second close is an error instead of touching another
    // file.
    EXPECT_EQ(FAWriteChar(writer, 'x'), ER_PARAM);
    EXPECT_EQ(FACloseFile(writer), ER_PARAM);

    writer = FACreateAndOpen(spec, FileMode::Append);
    const std::string long_text(600, 'x');
    EXPECT_EQ(FAPrintf(writer, "%s%d", long_text, 7), 601);
    EXPECT_EQ(FAWriteLineEnd(writer), 2);
    ASSERT_OK(FACloseFile(writer));
    EXPECT_EQ(read_file("data"), "old" + long_text + "7\r\n");
}

TEST(File, AFailedWriteIsToldAtTheClose) {
    FileHandle file = open_with("", FileMode::ReadWrite);
    {
        const FileSizeLimit full(100);
        // The results are ignored on purpose: single bytes go into the buffer and fail only when
        // it is emptied, which 20,000 of them force while the limit is in place.
        for (int count = 0; count < 20'000; ++count)
            FAWrite(file, "x");
    }
    ASSERT_OK(FATell(file));
    // The limit is gone by now, yet the first error stays with the file through flush and close.
    // The close still releases the lock.
    EXPECT_EQ(FAGetLastError(file), ER_DISK_FULL);
    EXPECT_EQ(FAFlush(file), ER_DISK_FULL);
    EXPECT_EQ(FACloseFile(file), ER_DISK_FULL);
    EXPECT_EQ(FACanOpenForWriting(local("data")), 1);
}

TEST(File, RenamesDeletesAndDescribes) {
    write_file("a.txt", "12345");
    write_file("b", "");
    // "B" collides with the existing "b" because names are compared without case.
    EXPECT_EQ(FARenameInFolder(local("a.txt"), "B"), ER_FILE_EXISTS);
    ASSERT_OK(FARenameInFolder(local("a.txt"), "c.dat"));
    // Deleting a file that is already gone counts as success.
    EXPECT_EQ(FADeleteFile(local("a.txt")), ok);

    FileInfo info;
    ASSERT_OK(FAGetFileInfo(local("c.dat"), info));
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.type, "DAT "_cc);
    // The constant is the number of seconds from 1904 to 1970: 24,107 days of 86,400 seconds. The
    // tolerance of a day leaves room for any time zone offset.
    const auto seconds_since_1904 = static_cast<std::uint32_t>(std::time(nullptr) + 2'082'844'800);
    EXPECT_NEAR(info.modified, seconds_since_1904, 24 * 3600);

    // 2^31 bytes is one more than an int can hold, and sizes and positions are ints.
    fs::resize_file("b", 1LL << 31);
    EXPECT_FALSE(FAOpenFile(local("b"), FileMode::Read));
    EXPECT_EQ(FAGetLastError(), ER_RANGE);
}

TEST(File, ACopyIsWholeOrLeavesTheTargetAlone) {
    const std::string content(250'000, 's');
    write_file("d/source", content);
    write_file("d/target", "old");
    const FileSpec source = local("d/source");
    const FileSpec target = local("d/target");
    // The first progress call passes -1 and is allowed to go on; the next one cancels, when
    // copying has already begun.
    const auto cancel = [](int done, int) { return done < 0; };

    EXPECT_EQ(FACopyFile(target, source, FileMode::None), ER_FILE_EXISTS);
    EXPECT_EQ(FACopyFile(target, local("d/absent"), FileMode::DeleteFirst), ER_FILE_NOT_FOUND);
    // Without case this is the source itself, which deleting first would destroy.
    EXPECT_EQ(FACopyFile(local("d/SOURCE"), source, FileMode::DeleteFirst), ER_PARAM);
    EXPECT_EQ(FACopyFile(target, source, FileMode::DeleteFirst, 100, cancel), ER_CANCELLED);
    {
        const FileSizeLimit full(100'000);
        EXPECT_EQ(FACopyFile(target, source, FileMode::Append), ER_DISK_FULL);
    }
    // After every failure the target is intact and no temporary file is left beside it.
    EXPECT_EQ(read_file("d/target"), "old");
    EXPECT_EQ(count_entries("d"), 2);

    std::vector<int> steps;
    ASSERT_OK(FACopyFile(target, source, FileMode::Append | FileMode::CheckCopy, 102'400, [&](int done, int) {
        steps.push_back(done);
        return true;
    }));
    // Progress counts source bytes only, without the three already in the target; the last step is
    // the remainder of 45,200.
    EXPECT_EQ(steps, (std::vector{-1, 102'400, 204'800, 250'000}));
    ByteVector copied;
    ASSERT_OK(FAReadWholeFile(copied, target));
    EXPECT_EQ(text_of(copied), "old" + content);
}

TEST(AtomicFile, ReplacesOnlyAtTheCommitAndKeepsPermissions) {
    write_file("d/export.txt", "old");
    fs::permissions("d/export.txt", fs::perms::owner_read | fs::perms::owner_write);
    AtomicFile output;
    // The name differs in case from the file on disk, and the commit must replace that file
    // instead of adding a second one.
    ASSERT_OK(output.open(local("d/EXPORT.TXT")));
    FAWrite(output.file(), "new");
    ASSERT_OK(FAFlush(output.file()));
    // Even flushed data stays out of the target until the commit.
    EXPECT_EQ(read_file("d/export.txt"), "old");
    ASSERT_OK(output.commit());
    EXPECT_EQ(read_file("d/export.txt"), "new");
    EXPECT_EQ(fs::status("d/export.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const FileSizeLimit full(2);
    EXPECT_EQ(write_whole_file(local("d/export.txt"), bytes_of("longer")), ER_DISK_FULL);
    EXPECT_EQ(read_file("d/export.txt"), "new");
    EXPECT_EQ(count_entries("d"), 1);
}

TEST(ObjectFile, AFolderHoldsObjectsByTheirLastName) {
    ASSERT_OK(FICreateLocation(local("firm"), false));
    EXPECT_EQ(FICreateLocation(local("firm"), false), ER_EXISTS);
    ObjLocation location;
    ASSERT_EQ(FIObjOpenLocation(location, local("firm")), ok);
    EXPECT_EQ(FIObjCommitLocation(location, 1), ER_WRONG_MODE);
    EXPECT_EQ(FIObjCreate(&location, FileSpec().with_name("../x")), ER_BAD_NAME);

    // Neither the folder nor the part before the colon counts: the object becomes firm/cards.
    const FileSpec cards = local("elsewhere/").with_name("disk:cards");
    ASSERT_OK(FIObjCreate(&location, cards));
    ObjHandle object = FIObjOpen(&location, cards, FileMode::ReadWrite);
    ASSERT_OK(FIObjWriteAll(object, bytes_of("text")));
    EXPECT_EQ(read_file("firm/cards"), "text");
    ByteVector more(16);
    // Asking for 16 bytes when the object holds 4 is an error and not a short read.
    EXPECT_EQ(FIObjReadAll(object, more), ER_END_OF_FILE);
    ASSERT_OK(FIObjClose(object));

    ASSERT_OK(FIObjExportFile(&location, local("home/copy"), cards));
    EXPECT_EQ(FIObjOpenLocation(location, local("home/copy")), ER_WRONG_KIND);
    EXPECT_EQ(FIObjOpenLocation(location, local("absent")), ER_FILE_NOT_FOUND);
    // The strict call refuses a plain file; the lenient one takes the folder that contains it.
    ASSERT_OK(FIObjOpenLocationLenient(location, local("home/copy")));
    EXPECT_EQ(location.folder, local("home/"));
    write_file("store", "*BJM....");
    EXPECT_EQ(FIIsStoreFile(local("store")), 1);
}

} // namespace
