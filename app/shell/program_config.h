// The configuration window of this workstation: general options and modules, printer classes, print options, the
// database client's tuning and the link to the cash register, all kept in the preferences file.
#pragma once

#include "app/shell/program_prefs.h"

#include <array>
#include <cstdint>

class ProgramRegistry;

class DialogObject;

/// The command XPRO and the window's part of the configuration windows' procedure.
void register_program_config(ProgramRegistry& registry);

/// Opens the window, or brings it forward.
void open_program_config();

/// The system printer takes its paper from its own set-up: the form's length and width, the printer definition and the
/// port are offered only for a printer on a port.
void apply_printer_type_controls(DialogObject& dialog);

/// The point-of-sale flags of the preferences, as the window shows them.
namespace pos_flag {
inline constexpr std::uint32_t external_plu = 0x1;
inline constexpr std::uint32_t local_plu_table = 0x2;
inline constexpr std::uint32_t remote_plu_tables = 0x4;
inline constexpr std::uint32_t buffer_100 = 0x8;
inline constexpr std::uint32_t buffer_400 = 0x10;
inline constexpr std::uint32_t buffer_1000 = 0x20;
inline constexpr std::uint32_t automatic_reading = 0x100;
inline constexpr std::uint32_t modem = 0x200;
inline constexpr std::uint32_t slave_plu = 0x400;
} // namespace pos_flag

/// The choices of the window's point-of-sale page, from the flags and back.
struct PosChoices {
    std::uint32_t plu = 1;    ///< 1 internal, 2 external, 4 slave
    std::uint32_t tables = 0; ///< 1 local, 2 remote too
    std::uint32_t buffer = 4; ///< 1 for 100 receipts, 2 for 400, 4 for 1000
    bool automatic_reading = false;
    bool modem = false;
};
PosChoices pos_choices_from(std::uint32_t flags);
/// Built from nothing: bits of the flags that the window does not show are not kept.
std::uint32_t pos_flags_from(const PosChoices& choices);

/// Word 2 of a printer class and the rows of a form of another height; the entry "Altro..." (`other_form_length`)
/// stores minus its rows.
std::int16_t form_length_word(int entry, int rows);

/// The fixed server address as the four numbers of the window, the first at the top.
std::array<std::uint8_t, 4> address_bytes(std::uint32_t address);
std::uint32_t address_from_bytes(const std::array<std::uint8_t, 4>& bytes);
