// The stored definition of a printer on a port (resource `prde` of the dictionary): its line settings, its control
// sequences and the characters it is sent in place of others. The resource compiler writes it, the print engine reads
// it.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"

#include <algorithm>
#include <array>
#include <string>

inline constexpr FourCharCode print_device_type = "prde"_cc;

enum class DeviceFlag : std::uint32_t { None = 0, FormFeed = 0x1, NoLineFeed = 0x2, BlankHighCharacters = 0x4 };
FLAG_ENUM(DeviceFlag);

enum class DeviceHandshake : std::uint16_t { None = 0, Software = 1, Hardware = 2 };

/// A `prde` resource, as stored.
struct PrintDevice {
    UInt32 id;
    UInt32 reserve1;
    std::array<char, 32> name{}; ///< zero-terminated
    UInt32 baud;
    Int16 data_bits;
    Int16 parity; ///< 'N', 'O' or 'E'
    Int16 stop_bits;
    Stored<DeviceHandshake> handshake;
    Stored<DeviceFlag> flags;
    std::array<std::uint8_t, 4> reserve2{};
    /// For styles 0 to 15: where the style's sequence lies in `sequences`, 0 for none.
    std::array<std::uint8_t, 16> style_at{};
    /// Each a length byte and that many bytes.
    std::array<std::uint8_t, 96> sequences{};
    /// Entries {length L, character, L - 1 bytes sent in its place}, ended by a length 0.
    std::array<std::uint8_t, 96> translations{};

    std::string device_name() const { return {name.begin(), std::ranges::find(name, '\0')}; }
};

static_assert(sizeof(PrintDevice) == 268);
