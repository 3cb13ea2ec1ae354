/*
 * Exchanges the document shown in its window with a handheld terminal through fixed-width text
 * files. Sending turns the article rows with a quantity into row records and one head record, puts
 * both files in place and then starts the program for the terminal. Receiving parses the counts
 * file, and the serial numbers file if a count announces any, into a reply; the reply is run
 * against the rows twice, as a trial and then to change them. Positions in the files count rows
 * from 1 while the store counts from 0. The window reaches both directions through the hooks
 * registered at the end.
 */
#include "app/sales/terminal/document_terminal.h"

#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/exchange/terminal_files.h"
#include "app/sales/documents/document_hooks.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/text_format.h"
#include "resources/exchange/terminal_files.h"
#include "resources/sales/document_terminal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace {

/// The values that the columns of the two files sent take.
enum class TerminalField : std::uint8_t {
    Document,
    Position,
    SupplierCode,
    Description,
    LotMark,
    Quantity,
    Customer,
    Name,
    Kind,
    Count,
    // Must stay last: its value is the length of the array of values that the other fields index.
    Size_
};

// One field of a fixed-width record. The name is used only in the refusal of a number that is too
// long, so the text columns leave it empty.
struct TerminalColumn {
    std::size_t position; ///< from 0
    std::size_t width;
    TerminalField field;
    bool number; ///< a number is left-aligned and never cut; a text is cut to the width
    std::string_view name = {};
};

// Columns follow each other without a gap and end at 63, which the record length passed along with
// them has to cover.
constexpr std::array<TerminalColumn, 6> row_columns = {{
    {0, 10, TerminalField::Document, true, "il numero interno del documento"},
    {10, 5, TerminalField::Position, true, "la posizione della riga"},
    {15, 16, TerminalField::SupplierCode, false},
    {31, 16, TerminalField::Description, false},
    {47, 1, TerminalField::LotMark, false},
    {48, 15, TerminalField::Quantity, true, "la quantità"},
}};

// These end at 37. The count is four wide, so a document sending 10000 rows is refused rather than
// sent with a shortened count.
constexpr std::array<TerminalColumn, 5> head_columns = {{
    {0, 10, TerminalField::Document, true, "il numero interno del documento"},
    {10, 6, TerminalField::Customer, false},
    {16, 16, TerminalField::Name, false},
    {32, 1, TerminalField::Kind, false},
    {33, 4, TerminalField::Count, true, "il numero delle righe"},
}};

using TerminalValues = std::array<std::string, static_cast<std::size_t>(TerminalField::Size_)>;

std::string& value(TerminalValues& values, TerminalField field) { return values[static_cast<std::size_t>(field)]; }

/// One record of the columns, blank-filled to its length, with CR LF; nullopt and the reason when a number does not
/// fit.
template <std::size_t N>
std::optional<std::string> append_record(const std::array<TerminalColumn, N>& columns, const TerminalValues& values,
                                         std::size_t length, std::string& file) {
    // Starting from blanks means a short value needs no padding: "42" in a column of 10 is
    // followed by eight blanks.
    std::string record(length, ' ');
    for (const TerminalColumn& column : columns) {
        std::string text = values[static_cast<std::size_t>(column.field)];
        // A cut number would still read as a valid but different one, so it is refused; a text may
        // lose its end.
        if (column.number && text.size() > column.width)
            return TXFormat("%s %s non sta in %d colonne", std::string(column.name), text,
                            static_cast<int>(column.width));
        // For a number this changes nothing, as its length was checked above. The cast in the
        // replacement below matters where char is signed: without it, bytes from 0x80 up, such as
        // accented letters, would be negative and turn into blanks.
        text.resize(std::min(text.size(), column.width));
        // A control character in a description would end the record early on the terminal.
        std::ranges::replace_if(
            text, [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
        record.replace(column.position, text.size(), text);
    }
    // Reached only when every column fitted, so a refused record leaves nothing of itself in the
    // file text.
    file += record;
    file += "\r\n";
    return std::nullopt;
}

// A field beyond the end of the line is empty, where substr alone would throw for a position past
// the end; a field the line ends in comes back shortened.
std::string_view field_of(std::string_view line, std::size_t position, std::size_t width) {
    return position >= line.size() ? std::string_view() : line.substr(position, width);
}

// Strips blanks only, not tabs. A text of nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// A whole number of digits alone, blanks around it allowed.
std::optional<std::int64_t> whole_number(std::string_view text) {
    // The digit test also rules out a minus sign, which from_chars would accept: " 12 " gives 12,
    // while "-3", "1 2" and an all-blank field give nullopt. A number too large for 64 bits gives
    // nullopt as well.
    const std::string_view digits = trimmed(text);
    std::int64_t number = 0;
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (failed != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

// Where the fields of the two files received lie.
constexpr std::size_t document_width = 10;
// Document and position lie at the head of the lines of both files, which is why one reader can
// serve the two.
constexpr std::size_t position_at = 10;
constexpr std::size_t position_width = 5;
// The counts file has a layout of its own: the quantity starts at 31, where the rows file sent has
// the description.
constexpr std::size_t counted_at = 31;
constexpr std::size_t counted_width = 15;
constexpr std::size_t serial_count_at = 46;
constexpr std::size_t serial_count_width = 15;
// The width equals the capacity of the Text<30> that holds a serial number, so a full field fits.
constexpr std::size_t serial_at = 20;
constexpr std::size_t serial_width = 30;
/// A line must reach the first character of its last field: the terminal may leave trailing blanks out.
constexpr std::size_t shortest_count_line = serial_count_at + 1;
// Both minimums count characters while positions start at 0: a serial number starting at 20 needs
// a line of at least 21.
constexpr std::size_t shortest_serial_line = serial_at + 1;

// The message code is left at ok, which is how tell_refusal knows to show the file, line and
// reason instead of a message of its own.
TerminalRefusal line_refusal(std::string_view file, int line, std::string why) {
    return TerminalRefusal{ok, file, line, std::move(why)};
}

TerminalRefusal message_refusal(ErrorCode message) { return TerminalRefusal{message, {}, 0, {}}; }

/// Why the line cannot be read, before its fields are: its length and its characters.
std::optional<std::string> unreadable(const SourceLine& line, std::size_t shortest) {
    // Length comes first, so a line that is both too long and badly encoded is reported as too
    // long.
    if (line.too_long)
        return "riga troppo lunga";
    if (line.bad_character)
        return "caratteri non validi";
    if (line.text.size() < shortest)
        return TXFormat("riga troppo corta (%d caratteri, ne servono almeno %d)", static_cast<int>(line.text.size()),
                        static_cast<int>(shortest));
    return std::nullopt;
}

/// The document number and the position at the head of a line of either file.
struct LineHead {
    std::int64_t document = 0;
    int position = 0;
};
// Gives the two numbers, or the reason one of them cannot be read.
std::variant<LineHead, std::string> read_line_head(std::string_view text) {
    const std::optional<std::int64_t> document = whole_number(field_of(text, 0, document_width));
    if (!document)
        return std::string("numero del documento non leggibile");
    const std::optional<std::int64_t> position = whole_number(field_of(text, position_at, position_width));
    if (!position)
        return std::string("posizione della riga non leggibile");
    // The narrowing is harmless: five digits give at most 99999.
    return LineHead{*document, static_cast<int>(*position)};
}

/// Reads a file of the terminal whose lines each begin with the document and the position, passing over blank lines:
/// `take` reads the rest of each. A line too short or unreadable, one of another document or a refusal of `take`
/// stops at once.
std::optional<TerminalRefusal> read_document_lines(
    LineSource& source, std::string_view file, std::int32_t document, std::size_t shortest_line,
    ErrorCode other_document,
    const std::function<std::optional<TerminalRefusal>(const SourceLine& line, const LineHead& at)>& take) {
    SourceLine line;
    // Kept outside the loop because the code that ended it tells a file read to its end from one
    // that failed midway.
    ErrorCode next = ok;
    while ((next = source.next(line)).succeeded()) {
        // A line that is too long is never passed over as blank, whatever its text holds; it goes
        // on to be refused.
        if (!line.too_long && trimmed(line.text).empty())
            continue;
        if (const std::optional<std::string> why = unreadable(line, shortest_line))
            return line_refusal(file, line.number, *why);
        const auto head = read_line_head(line.text);
        if (const std::string* why = std::get_if<std::string>(&head))
            return line_refusal(file, line.number, *why);
        const LineHead& at = std::get<LineHead>(head);
        // Compared in 64 bits: a ten-digit number such as 9999999999 would not fit in 32 and might
        // otherwise match by wrapping around.
        if (at.document != document)
            return message_refusal(other_document);
        if (std::optional<TerminalRefusal> refused = take(line, at))
            return refused;
    }
    // The failed read gave no line, so the refusal names the one after the last line read.
    if (next != ER_END_OF_FILE)
        return line_refusal(file, line.number + 1, "file non leggibile da questa riga");
    return std::nullopt;
}

/// PERPC3.DAT: one count for each line.
std::optional<TerminalRefusal> read_counts(LineSource& source, std::int32_t document, int decimals,
                                           std::vector<TerminalCount>& counts) {
    return read_document_lines(
        source, terminal_counts_file, document, shortest_count_line, msg::terminal_counts_of_other_document,
        [&](const SourceLine& line, const LineHead& at) -> std::optional<TerminalRefusal> {
            // A decimal point becomes a comma before the text is tested and converted, so "12.5"
            // is read as "12,5".
            std::string quantity(trimmed(field_of(line.text, counted_at, counted_width)));
            std::ranges::replace(quantity, '.', ',');
            TerminalCount count;
            count.line = line.number;
            count.position = at.position;
            // An empty field is refused here instead of counting as zero. Extra decimals are
            // rounded half up: with two decimals, "2.345" becomes 2,35.
            if (quantity.empty() || !DNIsPlainText(quantity) ||
                DNFromText(decimals, Rounding::HalfUp, quantity, count.counted).failed())
                return line_refusal(terminal_counts_file, line.number, "quantità non numerica");
            // Zero passes: a row counted as 0 takes that quantity.
            if (count.counted.is_negative())
                return line_refusal(terminal_counts_file, line.number, "quantità negativa");
            const std::optional<std::int64_t> serials =
                whole_number(field_of(line.text, serial_count_at, serial_count_width));
            if (!serials)
                return line_refusal(terminal_counts_file, line.number, "numero delle matricole non leggibile");
            // Only whether there are any is kept; the number itself is not compared with the
            // serial numbers read later.
            count.announces_serials = *serials > 0;
            counts.push_back(std::move(count));
            return std::nullopt;
        });
}

/// SERIAL.DAT, read once from its start: the serial numbers of each position, in the order of the file.
std::optional<TerminalRefusal> read_serials(LineSource& source, std::int32_t document,
                                            std::unordered_map<int, std::vector<Text<30>>>& serials) {
    return read_document_lines(source, terminal_serials_file, document, shortest_serial_line,
                               msg::terminal_serials_of_other_document,
                               [&](const SourceLine& line, const LineHead& at) -> std::optional<TerminalRefusal> {
                                   const Text<30> serial(field_of(line.text, serial_at, serial_width));
                                   if (serial.is_blank())
                                       return line_refusal(terminal_serials_file, line.number, "matricola mancante");
                                   // Repeated serial numbers are kept at this stage;
                                   // take_terminal_reply drops them when it adds the lots.
                                   serials[at.position].push_back(serial);
                                   return std::nullopt;
                               });
}

/// A row as the reply will leave it, worked out apart from the store so that a refusal leaves the store as it was.
struct RowAfterReply {
    // Starts as a copy of the stored row, then takes the counted quantity and the totals worked
    // out from it.
    DocumentRowEntry entry;
    LotList lots;
    std::unordered_set<std::string> identifiers; ///< of its lots, so that a serial number is added once
};

// A serial number stands for a single piece, so its lot has quantity 1 without decimals, and the
// same amount as its current quantity.
LotListEntry serial_lot(const Text<30>& serial) {
    LotListEntry lot;
    lot.identifier = serial;
    lot.quantity = Quantity::from_units(1, 0);
    lot.current = lot.quantity;
    return lot;
}

void tell_refusal(const TerminalRefusal& refusal) {
    if (refusal.message.failed()) {
        (void)show_message_by_code(refusal.message);
        return;
    }
    (void)show_message_box(TXFormat(program_text("BHTE"_cc), std::string(refusal.file), refusal.line, refusal.why), 1,
                           ButtonSet::Error);
}

/// The rows page into the store, so that what was typed last goes out or is counted over.
void take_rows_page(DocumentWindowState& state) {
    // With no dialog open there is no page to store, and the rows already in the store are used as
    // they are.
    if (DialogObject* dialog = open_record_window(*state.archive).dialog)
        store_rows_page(*state.archive, *dialog);
}

/// Both files, or neither: each is written under a name of its own and put in place once both are whole.
ErrorCode write_terminal_files(const DocumentTerminalFolders& folders, const TerminalSendFiles& files) {
    // Both files are opened and written before the first commit, so an error in either of those
    // steps returns with neither file replaced.
    AtomicFile rows;
    AtomicFile head;
    TRY(rows.open(folders.data.with_name(terminal_rows_file)));
    TRY(FAWriteExact(rows.file(), files.rows));
    TRY(head.open(folders.data.with_name(terminal_head_file)));
    TRY(FAWriteExact(head.file(), files.head));
    TRY(rows.commit());
    return head.commit();
}

} // namespace

// On a refusal the files may already hold the records of earlier rows, so the caller must not
// write them. With no rows the rows text stays empty and the head carries a count of 0.
std::optional<TerminalSendRefusal> build_terminal_files(const TerminalDocument& document,
                                                        std::span<const TerminalRow> rows, TerminalSendFiles& files) {
    files = {};
    TerminalValues values;
    // Set once and shared: the same values serve each row record and then the head record, while
    // the loop overwrites only the fields of a row.
    value(values, TerminalField::Document) = std::to_string(document.number);
    for (const TerminalRow& row : rows) {
        value(values, TerminalField::Position) = std::to_string(row.position);
        value(values, TerminalField::SupplierCode) = std::string(row.supplier_code.view());
        value(values, TerminalField::Description) = std::string(row.description.view());
        value(values, TerminalField::LotMark) = row.uses_lots ? "1" : " ";
        value(values, TerminalField::Quantity) = DNToText(row.quantity);
        if (std::optional<std::string> why = append_record(row_columns, values, terminal_row_length, files.rows))
            return TerminalSendRefusal{row.position, std::move(*why)};
    }
    value(values, TerminalField::Customer) = std::string(document.customer.view());
    value(values, TerminalField::Name) = std::string(document.name.view());
    value(values, TerminalField::Kind) = document.delivery_note ? "1" : "2";
    value(values, TerminalField::Count) = std::to_string(rows.size());
    // Position 0 marks a refusal of the head, since row positions start at 1; the sender picks its
    // message by it.
    if (std::optional<std::string> why = append_record(head_columns, values, terminal_head_length, files.head))
        return TerminalSendRefusal{0, std::move(*why)};
    return std::nullopt;
}

// Stops at the first refusal, which travels inside the reply; counts read before it may still be
// there, but take_terminal_reply looks at the refusal first. A null `serials` means the file could
// not be opened.
TerminalReply read_terminal_reply(LineSource& counts, LineSource* serials, std::int32_t document,
                                  int quantity_decimals) {
    TerminalReply reply;
    reply.refusal = read_counts(counts, document, quantity_decimals, reply.counts);
    if (reply.refusal)
        return reply;
    // Without an announced serial number the second file is not looked at, so neither its absence
    // nor its contents can cause a refusal.
    if (std::ranges::none_of(reply.counts, &TerminalCount::announces_serials))
        return reply;
    if (!serials) {
        reply.refusal = message_refusal(msg::terminal_serials_missing);
        return reply;
    }
    std::unordered_map<int, std::vector<Text<30>>> by_position;
    reply.refusal = read_serials(*serials, document, by_position);
    if (reply.refusal)
        return reply;
    // Serial numbers of a position whose count announces none are ignored, and a count that
    // announces some but finds none in the file keeps an empty list. Two lines for the same
    // position both receive the full list.
    for (TerminalCount& count : reply.counts)
        if (count.announces_serials)
            if (const auto found = by_position.find(count.position); found != by_position.end())
                count.serials = found->second;
    return reply;
}

// Works out the rows in `changed` and writes to the store only after every count has passed. With
// `apply` false it stops before writing, so both calls make the same checks and the second can
// still refuse without a half-made change.
std::optional<TerminalRefusal> take_terminal_reply(DocumentWindowState& state, const TerminalReply& reply, bool apply) {
    if (reply.refusal)
        return reply.refusal;
    ArchiveDesc& archive = *state.archive;
    const int rows = document_row_count(archive);
    std::map<int, RowAfterReply> changed;
    for (const TerminalCount& count : reply.counts) {
        // Position 1 is row 0; a position of 0 gives -1 and is refused by the range test, which
        // must come before the row is read.
        const int row = count.position - 1;
        if (row < 0 || row >= rows || !document_row(archive, row).is_article())
            return line_refusal(terminal_counts_file, count.line,
                                TXFormat("la posizione %d non è una riga di articolo del documento", count.position));
        // `first` is true only for the first line about a row. Later lines for the same position
        // go on from the copy already changed instead of starting again from the store.
        const auto [at, first] = changed.try_emplace(row);
        RowAfterReply& after = at->second;
        if (first) {
            after.entry = document_row(archive, row);
            // The lots may cover fewer rows than the document has; a row beyond them starts with
            // an empty list.
            if (static_cast<std::size_t>(row) < state.lots.size())
                after.lots = state.lots[static_cast<std::size_t>(row)];
            // The lots already on the row count as seen, so receiving the same file again adds
            // none twice: with A1 on the row and A1, B2, B2 in the file, only one B2 is added.
            for (const LotListEntry& lot : after.lots)
                after.identifiers.emplace(lot.identifier.view());
        }
        // The count replaces the quantity and is not added to it: two lines for position 3 with 4
        // and then 6 leave 6.
        after.entry.shown.riqt = count.counted;
        // Totals are worked out on the copy, so amounts that grow too large are found before the
        // store is touched.
        if (row_totals_with_global_discount(state, after.entry).failed())
            return line_refusal(terminal_counts_file, count.line,
                                TXFormat("gli importi della riga %d con la quantità %s sono troppo grandi",
                                         count.position, DNToText(count.counted)));
        for (const Text<30>& serial : count.serials)
            if (after.identifiers.emplace(serial.view()).second)
                after.lots.push_back(serial_lot(serial));
    }
    if (!apply)
        return std::nullopt;
    // Asked once for the document's date, as the answer is the same for all the rows.
    const bool lots_active = document_lots_active(state, document_date(state));
    for (auto& [row, after] : changed) {
        // Entry and lots go in before the mark is set, because that call gets only the row number
        // and has to find the new row in the state.
        document_row(archive, row) = after.entry;
        row_lots(state, row) = std::move(after.lots);
        if (after.entry.lot_flag.get() == document_article_uses_lots)
            set_row_lot_mark(state, row, lots_active);
    }
    return std::nullopt;
}

void send_document_to_handheld(DocumentWindowState& state) {
    if (!state.archive)
        return;
    take_rows_page(state);
    DocumentTerminalFolders folders;
    if (check_document_terminal_folders(folders).failed())
        return;
    const DBDFRecord head = shown_head(state);
    TerminalDocument document;
    document.number = head.head.number.get();
    document.customer = head.customer;
    document.name = head.name;
    // A document without a type is sent as not being a delivery note, kind "2".
    document.delivery_note = state.type && state.type->kind.get() == DocumentKind::DeliveryNote;
    std::vector<TerminalRow> rows;
    for (int row = 0; row < document_row_count(*state.archive); ++row) {
        const DocumentRowEntry& entry = document_row(*state.archive, row);
        // Rows that are not articles, and articles with a zero quantity, are not sent.
        if (!entry.is_article() || entry.shown.riqt.is_zero())
            continue;
        // The position is the row's place in the whole document, not among the rows sent: if row 2
        // of three is a plain text, positions 1 and 3 go out and the head counts 2. The reply
        // finds its rows by these numbers.
        rows.push_back(TerminalRow{row + 1, entry.alternative_code, entry.shown.ride,
                                   entry.lot_flag.get() == document_article_uses_lots, entry.shown.riqt});
    }
    TerminalSendFiles files;
    if (const std::optional<TerminalSendRefusal> refused = build_terminal_files(document, rows, files)) {
        const std::string text = refused->position == 0
                                     ? TXFormat(program_text("BHTH"_cc), refused->why)
                                     : TXFormat(program_text("BHTW"_cc), refused->position, refused->why);
        (void)show_message_box(text, 1, ButtonSet::Error);
        return;
    }
    // The program is started only after this succeeds, so it does not run on files left from an
    // earlier document.
    if (write_terminal_files(folders, files).failed()) {
        (void)show_message_by_code(msg::terminal_document_not_written);
        return;
    }
    if (const ErrorCode started =
            start_terminal_program(folders.bht, terminal_document_program, msg::terminal_document_program_missing);
        started.failed())
        (void)show_message_by_code(started);
}

void receive_document_from_handheld(DocumentWindowState& state) {
    if (!state.archive)
        return;
    take_rows_page(state);
    DocumentTerminalFolders folders;
    if (check_document_terminal_folders(folders).failed())
        return;
    // Without the batch file the user may still have copied the files by hand.
    if (const ErrorCode started =
            start_terminal_program(folders.bht, terminal_receive_program, msg::terminal_document_receive_missing);
        started.failed())
        (void)show_message_by_code(started);
    (void)show_message_box(program_text("BHTA"_cc), 0, ButtonSet::Continue);
    // Opened after the message above has been shown, when the files are expected to have arrived.
    LineSource counts;
    if (counts.open(folders.data.with_name(terminal_counts_file)).failed()) {
        (void)show_message_by_code(msg::terminal_counts_missing);
        return;
    }
    LineSource serials;
    // A failure here is not yet an error: it becomes a refusal only if some count announces serial
    // numbers.
    const bool serials_there = serials.open(folders.data.with_name(terminal_serials_file)).succeeded();
    const TerminalReply reply =
        read_terminal_reply(counts, serials_there ? &serials : nullptr, shown_head(state).head.number.get(),
                            company_rules().quantity_decimals);
    // The trial checks everything that was read against the rows; only then does the document change, from what the
    // trial read, so that a file changed in between cannot stop it half way.
    if (const std::optional<TerminalRefusal> refused = take_terminal_reply(state, reply, false)) {
        tell_refusal(*refused);
        return;
    }
    (void)take_terminal_reply(state, reply, true);
    // Set only once the reply has been applied; a refused one returns earlier and leaves the flags
    // alone.
    state.archive->flags = state.archive->flags | ArchiveFlags::ChangedBySubDialog;
    // The rows and totals are drawn before the message, which the user reads over them.
    redraw_doc_rows(state);
    // Follows the change of the rows, since the totals, the payment and the figures of the current
    // row depend on their new quantities.
    refresh_doc_totals_and_payment(state);
    refresh_row_figures(state, current_store_row(state));
    (void)show_message_box(program_text("BHOK"_cc), 0, ButtonSet::Information);
}

// Has to run before the document window can use the terminal. The two functions capture nothing
// and look up the state from the archive at each call, so they serve whichever document window
// calls them.
void register_document_terminal() {
    set_document_terminal([](ArchiveDesc& documents) { send_document_to_handheld(document_state(documents)); },
                          [](ArchiveDesc& documents) { receive_document_from_handheld(document_state(documents)); });
}
