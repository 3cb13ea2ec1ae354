// The cash register page of this workstation's configuration: the register's type, its model as the driver reads it,
// and the kinds of PLU that the type can work with. Shared by the window's files only.
#pragma once

#include <cstddef>
#include <cstdint>

class DialogObject;

/// The kinds of PLU of the page's pop-up, as masks.
namespace plu {
inline constexpr std::uint32_t internal = 1, external = 2, slave = 4;
} // namespace plu

/// The longest model name that the driver gives.
inline constexpr std::size_t model_name_size = 100;

/// `mask` when `on`, else nothing.
constexpr std::uint32_t bit_if(bool on, std::uint32_t mask) { return on ? mask : 0; }

/// Whether the driver has named a register: only then are its options offered.
bool knows_register(DialogObject& dialog);
void show_register_model(DialogObject& dialog);
/// The model as the driver reads it now, shown.
void read_register_model(DialogObject& dialog);
void enable_plu_options(DialogObject& dialog);
void show_register_options(DialogObject& dialog);
/// The driver of the register follows its type at once.
void use_register_type(std::int16_t type);
/// The type chosen in the page: its driver, its model and the kinds of PLU it allows.
void change_register_type(DialogObject& dialog);
