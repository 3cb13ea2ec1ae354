/*
 * Builds the names and contents of two lot files from the values passed in, keeping no state
 * between calls. The plain line goes straight from head and lot to padded columns. The
 * distributor's line takes two steps: customer_lot_record_of lays the values over a blank record,
 * and customer_lot_line reads them back. Both go by the same offsets and the same byte order for
 * the date, so a change on one side has to be matched on the other.
 */
#include "records/rules/lot_files.h"

#include "framework/runtime/dates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view distributor = "Tramelco SpA";
constexpr std::string_view inspected_causal = "9030";

/// The text cut or blank-padded to the width.
std::string column(std::string_view text, std::size_t width) {
    std::string padded(text.substr(0, std::min(text.size(), width)));
    padded.resize(width, ' ');
    return padded;
}

/// Day, month and two-digit year as the program writes them, in 10 characters; blank for no date.
std::string date_column(DayNumber day) { return column(day.is_set() ? DTDateToText(day) : std::string(), 10); }

/// A document's number goes with its date: without a date neither is written.
std::string document_column(DayNumber day, const Text<10>& number) {
    return column(day.is_set() ? number.view() : std::string_view(), 10);
}

// A position at or past the record's end gives an empty view; substr alone would throw beyond the
// end.
std::string_view field_of(std::string_view record, std::size_t position, std::size_t width) {
    if (position >= record.size())
        return {};
    return record.substr(position, std::min(width, record.size() - position));
}

/// The field as the record holds it, blank-filled past the record's end.
std::string padded_field(std::string_view record, std::size_t position, std::size_t width) {
    return column(field_of(record, position, width), width);
}

std::string_view without_trailing_blanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Low byte first: 0x2C 0x01 gives 300. The casts keep a byte of 0x80 or more from turning
// negative. A record that ends before the second byte gives a default day, not the 8224 that two
// blanks would spell.
DayNumber day_of(std::string_view record, std::size_t position) {
    const std::string_view bytes = field_of(record, position, 2);
    if (bytes.size() < 2)
        return {};
    return DayNumber(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
}

std::string full_date(DayNumber day) {
    if (!day.is_set())
        return "00/00/0000";
    const CalendarDate date = calendar_date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
    return text;
}

// Cuts at the record's end, not at the field's, so the offsets must leave room for each text: the
// order reference fills 232 to 271 and the causal follows at 272 with no gap. The position must
// lie within the record, or the subtraction wraps.
void put(std::string& record, std::size_t position, std::string_view text) {
    std::copy_n(text.begin(), std::min(text.size(), record.size() - position), record.begin() + position);
}

} // namespace

std::string plain_lot_file_name(std::int32_t number) { return std::to_string(number) + "_lotti.txt"; }

std::string customer_lot_file_name(std::int32_t number, const Text<10>& delivery_note) {
    // Trimming comes first, so a number of blanks only counts as no document. The cast to unsigned
    // below keeps characters above 0x7F from passing for control characters where char is signed.
    std::string document(without_trailing_blanks(delivery_note.view()));
    // "12/A" would name a folder.
    for (char& c : document)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    const std::string prefix = "PZR" + std::to_string(number);
    return document.empty() ? prefix + "_lotti.txt" : prefix + "_" + document + "_lotti.txt";
}

std::string plain_lot_line(const LotFileHead& head, const LotFileLot& lot) {
    std::string line;
    line += date_column(head.delivery_note_date) + '\t';
    line += document_column(head.delivery_note_date, head.delivery_note) + '\t';
    line += date_column(head.invoice_date) + '\t';
    line += document_column(head.invoice_date, head.invoice) + '\t';
    line += column(lot.identifier.view(), 30) + '\t';
    line += column(lot.description.view(), 24);
    line += line_end;
    return line;
}

std::string plain_lot_file(const LotFileHead& head, std::span<const LotFileLot> lots) {
    std::string text;
    for (const LotFileLot& lot : lots)
        text += plain_lot_line(head, lot);
    return text;
}

std::string customer_lot_record_of(const LotFileHead& head, const LotFileLot& lot, const LotFileOrder& order) {
    namespace at = customer_lot_record;
    std::string record(customer_lot_record_length, ' ');
    const int day = head.delivery_note_date.value();
    record[at::delivery_note_date] = static_cast<char>(day & 0xFF);
    record[at::delivery_note_date + 1] = static_cast<char>((day >> 8) & 0xFF);
    put(record, at::destination_address, order.destination_address.view());
    put(record, at::destination_town, order.destination_town.view());
    put(record, at::description, lot.description.view());
    put(record, at::identifier, lot.identifier.view());
    put(record, at::order_reference, order.reference.view());
    put(record, at::causal, order.causal.view());
    put(record, at::delivery_note, head.delivery_note.view());
    return record;
}

std::string customer_lot_line(std::string_view record, std::string_view maker) {
    namespace at = customer_lot_record;
    const std::string reference = padded_field(record, at::order_reference, 40);
    // The reference is padded to 40, so ten characters exist from either start and places 2 and 5
    // can be overwritten whatever they hold: "12-03-2024" becomes "12/03/2024", and a blank
    // reference still gets its two slashes.
    std::string short_reference = reference.substr(reference.starts_with('V') ? 24 : 18, 10);
    short_reference[2] = '/';
    short_reference[5] = '/';
    std::string destination(without_trailing_blanks(padded_field(record, at::destination_town, 40)));
    destination += ' ';
    destination += padded_field(record, at::destination_address, 40);
    // Only shortens. The address keeps its padding, so a town of 4 letters gives 4 + 1 + 40 = 45
    // characters, left as they are, while one of 12 gives 53, cut to 50.
    destination.resize(std::min<std::size_t>(destination.size(), 50));

    std::string line(distributor);
    for (const std::string& field :
         {padded_field(record, at::delivery_note, 10), full_date(day_of(record, at::delivery_note_date)), reference,
          short_reference, std::string(maker), padded_field(record, at::description, 40),
          padded_field(record, at::identifier, 30), destination})
        line += '\t' + field;
    line += '\t';
    line += field_of(record, at::causal, 4) == inspected_causal ? "Presa visione" : "Acquisto";
    line += line_end;
    return line;
}
