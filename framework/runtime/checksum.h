// The CRC-32 that detects damage in stored files.
#pragma once

#include "framework/runtime/bytes.h"

std::span<const std::uint32_t, 256> CYCrc32Table();
/// Start with 0; pass the result back to continue over further bytes.
std::uint32_t CYCrc32Update(std::uint32_t crc, ByteView bytes);
