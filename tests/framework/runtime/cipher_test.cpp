/*
 * Checks the CRC-32 against its well-known check value, and a block cipher with known bytes and by
 * round trips.
 */
#include "framework/runtime/checksum.h"
#include "framework/runtime/cipher.h"
#include "tests/support/testing.h"

namespace {

TEST(Checksum, IsTheStandardCrc32AndCanBeContinued) {
    EXPECT_EQ(CYCrc32Update(0, bytes_of("123456789")), 0xCBF43926);
    // The former result is the start for the next part, and an empty part leaves it unchanged.
    const std::uint32_t start = CYCrc32Update(CYCrc32Update(0, bytes_of("1234")), {});
    EXPECT_EQ(CYCrc32Update(start, bytes_of("56789")), 0xCBF43926);
    EXPECT_EQ(CYCrc32Table()[128], 0xEDB88320);
}

TEST(Cipher, GivesThePublishedBlockAndMasksTheTailWithIt) {
    ByteVector bytes(10);
    EXPECT_EQ(CYEncipherBuffer(bytes, bytes, {}, {.cycles = 32}), 10);
    // The two bytes after the 8-byte block are masked with the start of that enciphered block and
    // 0x5A.
    EXPECT_EQ(bytes, ByteVector({0x41, 0xEA, 0x3A, 0x0A, 0x94, 0xBA, 0xA9, 0x40, 0x41 ^ 0x5A, 0xEA ^ 0x5A}));
    // Four characters fill a word from its high byte down; the rest is zero.
    EXPECT_EQ(CYKeyFromText("abcde"), CipherKey({0x61626364, 0x65000000, 0, 0}));
}

TEST(Cipher, DeciphersEveryLengthInPlace) {
    const CipherKey key = CYKeyFromText("a key longer than sixteen");
    for (const bool pad : {false, true}) {
        for (std::size_t length = 0; length <= 21; ++length) {
            const std::string plain = std::string("una parola d'ordine lunga").substr(0, length);
            // Padding rounds up to whole blocks: 13 becomes 16, and 16 stays 16. This is why the
            // 13-byte buffer below is too small.
            ByteVector bytes(pad ? (length + 7) / 8 * 8 : length);
            ASSERT_EQ(CYEncipherBuffer(bytes, bytes_of(plain), key, {8, pad}).value(), std::ssize(bytes));
            ASSERT_OK(CYDecipherBuffer(ByteSpan(bytes).first(length), bytes, key, {8, pad}));
            EXPECT_EQ(text_of(bytes).substr(0, length), plain);
        }
    }
    ByteVector unpadded(13);
    EXPECT_EQ(CYEncipherBuffer(unpadded, unpadded, key, {8, true}), ER_TOO_SMALL);
}

} // namespace
