// Printers on ports: the print-device definitions of the dictionary (resources `prde`), and the lists of devices and
// ports that the configuration forms offer.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"

#include <array>
#include <span>
#include <string>
#include <vector>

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

    std::string device_name() const;
};

static_assert(sizeof(PrintDevice) == 268);

/// Loaded at connection from the dictionary, with the list `lprd` of their names; freed at quit.
void load_print_devices();
void free_print_devices();
std::span<const PrintDevice> print_devices();
/// From 1; -1 when none has that id.
int find_print_device(std::uint32_t id);
/// 1 when the position is beyond the list.
std::uint32_t get_print_device_id(int position);

/// The names of the ports, 64 characters each, and the item list `lprp` (all four) or `lpos` (the serial two).
void build_port_list(std::vector<std::string>& names, FourCharCode list, bool serial_only);
