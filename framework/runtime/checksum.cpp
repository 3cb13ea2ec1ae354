#include "framework/runtime/checksum.h"

#include <zlib.h>

std::span<const std::uint32_t, 256> CYCrc32Table() { return std::span<const std::uint32_t, 256>(get_crc_table(), 256); }

std::uint32_t CYCrc32Update(std::uint32_t crc, ByteView bytes) {
    // zlib takes a null address as a request to start again.
    return bytes.empty() ? crc : static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
}
