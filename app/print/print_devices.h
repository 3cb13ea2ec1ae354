// Printers on ports: the print-device definitions of the dictionary (resources `prde`), and the lists of devices and
// ports that the configuration forms offer.
#pragma once

#include "framework/runtime/resources/print_device.h"

#include <span>
#include <string>
#include <vector>

/// Loaded at connection from the dictionary, with the list `lprd` of their names; freed at quit.
void load_print_devices();
void free_print_devices();
std::span<const PrintDevice> print_devices();
/// From 1; -1 when none has that id.
int find_print_device(std::uint32_t id);
/// 1 when the position is beyond the list.
std::uint32_t get_print_device_id(int position);

/// The choice lists of the ports: all four, and the serial two.
inline constexpr FourCharCode printer_ports_list = "lprp"_cc;
inline constexpr FourCharCode serial_ports_list = "lpos"_cc;

/// The names of the ports, 64 characters each, and the item list `printer_ports_list` or `serial_ports_list`.
void build_port_list(std::vector<std::string>& names, FourCharCode list, bool serial_only);
