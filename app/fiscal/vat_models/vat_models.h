// The prints of the VAT returns of the table of the VAT models, by the return's number: the periodic VAT settlements
// communication and the yearly VAT communication. They write nothing.
#pragma once

#include "app/print/print_state.h"

#include <cstdint>
#include <string>

/// The return with that number as a periodic VAT settlements communication. `tab_separated_file` sends it there,
/// without the dialog.
PrintOutcome print_vat_settlements_communication(std::int32_t number, const std::string& tab_separated_file = {});

/// The return with that number as a yearly VAT communication.
PrintOutcome print_vat_communication(std::int32_t number, const std::string& tab_separated_file = {});
