#include "framework/runtime/cipher.h"

#include <algorithm>

namespace {

constexpr std::size_t block_size = 8;
constexpr std::uint32_t delta = 0x9E3779B9;
constexpr std::uint8_t tail_mask = 0x5A;

using Block = std::array<std::uint8_t, block_size>;

/// Big-endian, with zeros past the end of the bytes.
std::uint32_t word_at(ByteView bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = offset; i < offset + 4; ++i)
        word = word << 8 | (i < bytes.size() ? bytes[i] : 0);
    return word;
}

Block block_of(std::uint32_t y, std::uint32_t z) {
    Block block;
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<std::uint8_t>(y >> (24 - 8 * i));
        block[i + 4] = static_cast<std::uint8_t>(z >> (24 - 8 * i));
    }
    return block;
}

std::uint32_t mix(std::uint32_t half, std::uint32_t sum, std::uint32_t first_key, std::uint32_t second_key) {
    return ((half << 4) + first_key) ^ (half + sum) ^ ((half >> 5) + second_key);
}

Block encipher(ByteView bytes, const CipherKey& key, unsigned cycles) {
    std::uint32_t y = word_at(bytes, 0);
    std::uint32_t z = word_at(bytes, 4);
    for (unsigned cycle = 1; cycle <= cycles; ++cycle) {
        y += mix(z, cycle * delta, key[0], key[1]);
        z += mix(y, cycle * delta, key[2], key[3]);
    }
    return block_of(y, z);
}

Block decipher(ByteView bytes, const CipherKey& key, unsigned cycles) {
    std::uint32_t y = word_at(bytes, 0);
    std::uint32_t z = word_at(bytes, 4);
    for (unsigned cycle = cycles; cycle > 0; --cycle) {
        z -= mix(y, cycle * delta, key[2], key[3]);
        y -= mix(z, cycle * delta, key[0], key[1]);
    }
    return block_of(y, z);
}

std::size_t enciphered_length(std::size_t length, CipherMode mode) {
    return mode.pad_last_block ? (length + block_size - 1) / block_size * block_size : length;
}

/// The bytes from `start` on are combined with the enciphered block before them. Doing it twice undoes it.
void mask_tail(ByteSpan destination, ByteView source, std::size_t start, ByteView enciphered) {
    for (std::size_t i = start; i < destination.size(); ++i)
        destination[i] = source[i] ^ tail_mask ^ (start > 0 ? enciphered[i - block_size] : 0);
}

} // namespace

CipherKey CYKeyFromText(std::string_view text) {
    const ByteView bytes = bytes_of(text);
    return {word_at(bytes, 0), word_at(bytes, 4), word_at(bytes, 8), word_at(bytes, 12)};
}

ErrorCode CYEncipherBuffer(ByteSpan destination, ByteView source, const CipherKey& key, CipherMode mode) {
    const std::size_t length = enciphered_length(source.size(), mode);
    if (destination.size() < length)
        return ER_TOO_SMALL;
    const std::size_t in_blocks = length - length % block_size;
    for (std::size_t offset = 0; offset < in_blocks; offset += block_size)
        std::ranges::copy(encipher(source.subspan(offset), key, mode.cycles), destination.data() + offset);
    mask_tail(destination.first(length), source, in_blocks, destination);
    return static_cast<std::int32_t>(length);
}

ErrorCode CYDecipherBuffer(ByteSpan destination, ByteView source, const CipherKey& key, CipherMode mode) {
    const std::size_t length = enciphered_length(destination.size(), mode);
    if (source.size() < length)
        return ER_TOO_SMALL;
    const std::size_t in_blocks = length - length % block_size;
    // The tail first: working in place overwrites the block that it needs.
    mask_tail(destination, source, in_blocks, source);
    for (std::size_t offset = 0; offset < in_blocks; offset += block_size) {
        const Block plain = decipher(source.subspan(offset), key, mode.cycles);
        std::copy_n(plain.begin(), std::min(block_size, destination.size() - offset), destination.data() + offset);
    }
    return static_cast<std::int32_t>(destination.size());
}
