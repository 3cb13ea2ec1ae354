/*
 * Checks the compressed stream against an independent Python script in both directions, and checks
 * where damage and write errors are reported. The expand helper puts content into the file
 * "backup", seeks the underlying file past a header, reads until nothing more comes and keeps both
 * the last read result and the close result. Both are needed, because a truncated stream ends like
 * a complete one and only the close tells them apart.
 */
#include "framework/runtime/files/compressed_stream.h"
#include "tests/framework/runtime/files/file_testing.h"

namespace {

constexpr std::string_view script = "tests/framework/runtime/files/deflate.py";

std::string sample() {
    std::string text;
    for (int row = 0; text.size() < 100'000; ++row)
        text += std::to_string(row * 7919) + ';';
    return text.substr(0, 100'000);
}

struct Expansion {
    std::string text;
    ErrorCode last_read;
    ErrorCode closed;
};

Expansion expand(std::string_view content, int start = 0, ZStreamMode mode = ZStreamMode::Read) {
    write_file("backup", content);
    ZStream stream = ZSOpen(local("backup"), mode);
    EXPECT_OK(FASeek(ZSGetFile(stream), SeekFrom::Start, start));
    Expansion expansion;
    // ZSRead gives a byte count, 0 at the end or a negative error, so both of the latter stop the
    // loop. The chunk keeps bytes of earlier rounds, hence the cut to the count.
    for (ByteVector chunk(51'200); (expansion.last_read = ZSRead(stream, chunk)) > 0;)
        expansion.text += text_of(chunk).substr(0, expansion.last_read.value());
    expansion.closed = ZSClose(stream);
    return expansion;
}

TEST(CompressedStream, ExpandsAForeignStreamBehindAHeader) {
    // The reader must start behind the 124 header bytes and stop at the end of the compressed
    // data, ignoring "rest".
    const Expansion expansion = expand(std::string(124, 'h') + run_python(script, {}, sample()).output + "rest", 124);
    EXPECT_EQ(expansion.text, sample());
    EXPECT_EQ(expansion.last_read, 0);
    EXPECT_EQ(expansion.closed, ok);
    EXPECT_EQ(expand("plain", 1, ZStreamMode::ReadUnexpanded).text, "lain");
}

TEST(CompressedStream, WritesWhatOthersExpandAndNoticesDamage) {
    const std::string text = sample();
    ZStream stream = ZSOpen(local("backup"), ZStreamMode::Write);
    EXPECT_EQ(ZSWrite(stream, bytes_of(text).first(70'000)), 70'000);
    ASSERT_OK(ZSFlush(stream, ZFlush::Sync));
    // A second flush with nothing new to write must succeed as well.
    ASSERT_OK(ZSFlush(stream, ZFlush::Sync));
    EXPECT_EQ(ZSWrite(stream, bytes_of(text).subspan(70'000)), 30'000);
    EXPECT_EQ(ZSRead(stream, {}), ER_WRONG_STREAM);
    ASSERT_OK(ZSClose(stream));
    const std::string packed = read_file("backup");
    EXPECT_EQ(run_python(script, {"inflate"}, packed).output, text);

    // Whatever expanded before the cut is delivered and must be a prefix of the sample.
    const Expansion half = expand(packed.substr(0, packed.size() / 2));
    EXPECT_TRUE(!half.text.empty() && text.starts_with(half.text));
    EXPECT_EQ(half.last_read, 0);
    EXPECT_LT(half.closed, ok);
    EXPECT_LT(expand("").closed, ok);
    EXPECT_EQ(expand("\xFF\xFF\xFF").last_read, ER_STREAM_FAILED);
    // Opening always hands back a stream object; the failure shows in the last error and in the
    // refusals of the later calls.
    ZStream absent = ZSOpen(local("absent"), ZStreamMode::Read);
    EXPECT_EQ(FAGetLastError(), ER_FILE_NOT_FOUND);
    EXPECT_EQ(FASeek(ZSGetFile(absent), SeekFrom::Start, 124), ER_PARAM);
    EXPECT_EQ(ZSClose(absent), ER_WRONG_STREAM);

    const FileSizeLimit full(1000);
    stream = ZSOpen(local("backup"), ZStreamMode::Write);
    // The write itself succeeds although the packed data exceeds 1000 bytes, so a caller who
    // ignores the close result would miss the loss.
    ASSERT_OK(ZSWrite(stream, bytes_of(text)));
    EXPECT_EQ(ZSClose(stream), ER_STREAM_FAILED);
}

} // namespace
