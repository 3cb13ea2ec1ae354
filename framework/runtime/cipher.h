// The TEA block cipher over buffers. It serves stored formats; it is too weak to protect anything new.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"

#include <array>

using CipherKey = std::array<std::uint32_t, 4>;

struct CipherMode {
    std::uint8_t cycles = 32;
    /// A partial last block grows to eight bytes. Otherwise it is only masked, and the length stays.
    bool pad_last_block = false;
};

/// From the first 16 characters.
CipherKey CYKeyFromText(std::string_view text);

/// Both return the length of the output, or ER_TOO_SMALL. Destination and source may start at the same address.
ErrorCode CYEncipherBuffer(ByteSpan destination, ByteView source, const CipherKey& key, CipherMode mode);
/// The destination is as long as the plain text.
ErrorCode CYDecipherBuffer(ByteSpan destination, ByteView source, const CipherKey& key, CipherMode mode);
