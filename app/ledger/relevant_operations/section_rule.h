// Which fields of a VAT-relevant operation may be typed in: each section of the communication asks for its own
// data, and a vehicle type belongs only to a rental or leasing.
#pragma once

#include "framework/runtime/four_char_code.h"

#include <array>
#include <map>

/// Whether each field named may be typed in; a rule changes only the fields it names, the others keep their state.
using FieldStates = std::map<FourCharCode, bool>;

/// The fields of a counterpart not resident in Italy: a person, then a company and its seat.
inline constexpr std::array<FourCharCode, 11> non_resident_fields = {"ILCO"_cc, "ILNM"_cc, "ILDN"_cc, "ILLN"_cc,
                                                                     "ILPR"_cc, "ILSN"_cc, "ILST"_cc, "ILDE"_cc,
                                                                     "ILIN"_cc, "ILLO"_cc, "ILSS"_cc};

/// The section is the stored `ILTQ` (1 FE to 9 TU); any other value gets the rule of the issued invoices.
void apply_section_rule(int section, FieldStates& states);
/// The vehicle type opens only for a rental or leasing (`ILNL` 2).
void apply_vehicle_rule(int rental, FieldStates& states);
