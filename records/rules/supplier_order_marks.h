// The marks that the imports give an order to a supplier built for the customer's own purchasing flows: its payment
// code, its category in the second carrier text, and the note that names the destination's contact.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <optional>
#include <string_view>

/// Options of a built supplier order.
enum class SupplierOrderOptions : std::uint16_t {
    None = 0,
    Destination = 0x0001, ///< the destination's contact and note; numbered and confirmed under the type's lock
    Consumables = 0x0002,
    Printers = 0x0004,
    Sogei = 0x0008,
    OwnContact = 0x0010, ///< with Destination: the contact text given replaces the destination's
    Xerox = 0x0020,
    StpTelva = 0x0040,
    Lim2009 = 0x0080,
    Consip = 0x0100,
    ScanTelva = 0x0200,
    Unnumbered = 0x0400, ///< no progressive number, unless Destination numbers it
    Payment432 = 0x0800,
    Payment342 = 0x1000,
    Payment332 = 0x2000,
};
FLAG_ENUM(SupplierOrderOptions);

/// The payment code that the options ask for, the last one set winning; none leaves the supplier's.
std::optional<Text<8>> marked_payment_code(SupplierOrderOptions options);

/// Writes the category words of the options over the start of the text, each with its own length, so that a shorter
/// word written after a longer one leaves the longer one's tail.
void write_order_category(SupplierOrderOptions options, Text<50>& category);

/// The note of an order going to a destination: its internal reference, "#", its second name line and its telephone,
/// within 60 characters; a second line that does not fit is cut there and the telephone left out.
Text<60> destination_note(std::string_view reference, std::string_view second_line, std::string_view telephone);
