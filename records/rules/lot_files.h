// The two text files of the lots of a lot movement. The plain file has a line of fixed-width columns for each lot; the
// file for a customer's distributor has a line of tab-separated fields for each lot, which its writer reads by
// position from one record of 286 characters. Both are made here from plain values, with no window and no database.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// The head of the lot movement as the window shows it.
struct LotFileHead {
    std::int32_t number = 0;
    Text<10> delivery_note;
    DayNumber delivery_note_date;
    Text<10> invoice;
    DayNumber invoice_date;
};

/// A row of the movement that names a lot.
struct LotFileLot {
    Text<30> identifier;
    Text<24> description; ///< of the lot's article
};

/// What the customer's order gives the distributor's lines; blank for lots that no order moved.
struct LotFileOrder {
    Text<40> destination_address;
    Text<40> destination_town;
    Text<40> reference;
    Text<4> causal; ///< the warehouse causal of the order
};

/// The maker that the distributor's lines name.
inline constexpr std::string_view customer_lot_maker = "Samsung";

/// "125_lotti.txt" for lot movement 125.
std::string plain_lot_file_name(std::int32_t number);
/// "PZR125_DDT12_lotti.txt", or "PZR125_lotti.txt" for a movement without a transport document. The document's
/// number loses its trailing blanks, and a character that would make the name a path, or that no name may hold ("/",
/// "\" and control characters), becomes "_".
std::string customer_lot_file_name(std::int32_t number, const Text<10>& delivery_note);

/// The line of the plain file for one lot: the transport document's date and number, the invoice's date and number
/// (each blank while its date is not set), the lot's identifier and its article's description, in columns of 10, 10,
/// 10, 10, 30 and 24 characters separated by tabs, ending with CR LF. A date is day, month and two-digit year joined by
/// the date separator.
std::string plain_lot_line(const LotFileHead& head, const LotFileLot& lot);
std::string plain_lot_file(const LotFileHead& head, std::span<const LotFileLot> lots);

/// The record that the distributor's line is read from.
inline constexpr std::size_t customer_lot_record_length = 286;
namespace customer_lot_record {
inline constexpr std::size_t delivery_note_date = 6; ///< a stored day number
inline constexpr std::size_t destination_address = 48;
inline constexpr std::size_t destination_town = 94;
inline constexpr std::size_t description = 142;
inline constexpr std::size_t identifier = 182;
inline constexpr std::size_t order_reference = 232;
inline constexpr std::size_t causal = 272;
inline constexpr std::size_t delivery_note = 276;
} // namespace customer_lot_record

/// The blank-filled record of one lot, with its fields where the line's writer reads them.
std::string customer_lot_record_of(const LotFileHead& head, const LotFileLot& lot, const LotFileOrder& order);

/// The distributor's line of a record: the distributor's name, the transport document's number (10 characters) and
/// date (dd/mm/yyyy, "00/00/0000" for none), the order reference (40), ten characters of it from its 25th when it
/// begins with "V", else from its 19th, with "/" at their third and sixth place, the maker, the description (40), the
/// identifier (30), the destination town without trailing blanks, a blank and as much of the destination address as
/// fits in 50 characters, and "Presa visione" when the causal is "9030", else "Acquisto". Tabs separate the fields,
/// and CR LF ends the line. A record shorter than 286 characters is read as if blank-filled.
std::string customer_lot_line(std::string_view record, std::string_view maker);
