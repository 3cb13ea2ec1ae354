/*
 * Turns the inventory list into fixed-width lines for the handheld terminal and reads returned
 * lines back into the list's edited quantities. The columns are shared by both directions:
 * terminal_line fills them and read_line takes them apart. Sending builds the whole text before it
 * opens the file, so a failure at one article leaves nothing half written. Receiving takes the
 * good lines one by one and gathers the refused ones, with their reasons, for a single message.
 */
#include "app/warehouse/inventory/terminal_exchange.h"

#include "app/exchange/terminal_files.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/text_format.h"
#include "resources/exchange/terminal_files.h"
#include "resources/warehouse/inventory.h"

#include <algorithm>

namespace {

constexpr std::size_t quantity_columns = 15;
// Offsets count from 0: the book stock takes 72 to 86, the counted quantity 87 to 101, and the
// state the last character, 102.
constexpr std::size_t book_column = 72;
constexpr std::size_t counted_column = 87;
constexpr std::size_t state_column = 102;
// Lines go out with 'N', so one that comes back without this mark is not taken for a count of
// zero.
constexpr char counted_mark = 'A';

/// A quantity as the terminal reads it: a minus, digits and a decimal point.
std::string quantity_text(const Quantity& quantity) {
    std::string text = DNToText(quantity);
    std::ranges::replace(text, ',', '.');
    return text;
}

// Overwrites as many characters as the text has, so the columns after it keep their places. The
// text is not cut to its field, which is why terminal_line measures the quantities first.
void put(std::string& line, std::size_t column, std::string_view text) { line.replace(column, text.size(), text); }

// Drops trailing spaces only, and the view returned points into the argument's characters.
std::string_view trimmed(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

/// Why the line gives no count, or nothing when it gives one (`counted` set) or asks for none.
std::optional<std::string> read_line(const SourceLine& line, Text<16>& code, std::optional<Quantity>& counted,
                                     int decimals) {
    if (line.too_long || line.text.size() > terminal_line_length)
        return "riga troppo lunga";
    if (line.bad_character)
        return "caratteri non validi";
    // From here on the line has exactly the full length, so the fixed offsets below lie within it.
    if (line.text.size() < terminal_line_length)
        return "riga incompleta";
    if (line.text[state_column] != counted_mark)
        return std::nullopt;
    code = Text<16>(std::string_view(line.text).substr(0, 16));
    std::string quantity(trimmed(std::string_view(line.text).substr(counted_column, quantity_columns)));
    const std::size_t first = quantity.find_first_not_of(' ');
    // Leading spaces go too, so a quantity aligned to the right is read as well: "   12.50"
    // becomes "12.50", then "12,50".
    quantity = first == std::string::npos ? std::string() : quantity.substr(first);
    std::ranges::replace(quantity, '.', ',');
    Quantity value;
    // A blank quantity is refused and not read as zero. Decimals beyond the company's are rounded:
    // with two, 1.005 becomes 1.01.
    if (quantity.empty() || !DNIsPlainText(quantity) ||
        DNFromText(decimals, Rounding::HalfUp, quantity, value).failed())
        return "quantità non leggibile";
    counted = value;
    return std::nullopt;
}

// Gives, for example, "3 (riga incompleta); 7 (riga troppo lunga)".
std::string numbered_lines(const TerminalReceipt& receipt) {
    std::string text;
    for (const auto& [number, why] : receipt.refused) {
        if (!text.empty())
            text += "; ";
        text += TXFormat("%d (%s)", number, why);
    }
    return text;
}

} // namespace

std::optional<std::string> terminal_line(const DBMGRecord& article, const Quantity& book, int quantity_decimals) {
    std::string line(terminal_line_length, ' ');
    put(line, 0, article.code.view());
    put(line, 16, article.barcode.view());
    put(line, 32, article.description.view());
    const std::string stock = quantity_text(book);
    // The zero carries the company's number of decimals, held between 0 and 9.
    Quantity zero;
    (void)DNFromLong(std::clamp(quantity_decimals, 0, 9), 0, zero);
    const std::string counted = quantity_text(zero);
    // A sixteenth character of the book stock would run into the counted quantity, and one of the
    // counted quantity into the state.
    if (stock.size() > quantity_columns || counted.size() > quantity_columns)
        return std::nullopt;
    put(line, book_column, stock);
    put(line, counted_column, counted);
    line[state_column] = 'N';
    return line;
}

TerminalReceipt read_terminal_counts(LineSource& source, InventoryList& list, int quantity_decimals) {
    TerminalReceipt receipt;
    SourceLine line;
    // Kept outside the loop because its last value tells the end of the file from a failed read.
    ErrorCode next = ok;
    while ((next = source.next(line)).succeeded()) {
        // Empty lines are passed over in silence, but an empty text flagged as too long still has
        // to be refused.
        if (line.text.empty() && !line.too_long)
            continue;
        Text<16> code;
        std::optional<Quantity> counted;
        if (const std::optional<std::string> why = read_line(line, code, counted, quantity_decimals)) {
            receipt.refused.emplace_back(line.number, *why);
            continue;
        }
        if (!counted)
            continue;
        InventoryEntry* entry = list.find(code);
        if (!entry) {
            receipt.refused.emplace_back(line.number, "articolo " + std::string(code.trimmed()) + " non in elenco");
            continue;
        }
        // When a code comes twice the later line replaces the earlier count, and both add to the
        // number taken.
        entry->edited = *counted;
        ++receipt.taken;
    }
    // Counts taken before the failed read stay in the list.
    if (next != ER_END_OF_FILE)
        receipt.refused.emplace_back(line.number + 1, "file non leggibile oltre");
    return receipt;
}

void send_inventory_to_terminal(const InventoryList& list) {
    TerminalFolders folders;
    if (check_terminal_folders(folders).failed() || list.entries.empty())
        return;
    const int decimals = company_rules().quantity_decimals;
    std::string lines;
    for (const InventoryEntry& entry : list.entries) {
        DBMGRecord article;
        // Three results: an error stops the sending, 0 means no such article, and another value is
        // the record found.
        const ErrorOr<RecordId> found = db::find(article, ArticleKey::by_code, entry.code);
        if (found.failed()) {
            report_error(found.error(), "BHT1"_cc);
            return;
        }
        // An article deleted since the list was made is not sent: the lines returned name their articles.
        if (found.value() == 0)
            continue;
        const std::optional<std::string> line = terminal_line(article, entry.book, decimals);
        if (!line) {
            (void)show_message_box(TXFormat(program_text("BHTL"_cc), std::string(entry.code.trimmed())), 1,
                                   ButtonSet::Error);
            return;
        }
        lines += *line;
        lines += "\r\n";
    }
    AtomicFile file;
    ErrorCode written = file.open(folders.data_out.with_name(terminal_exchange_file));
    if (written.succeeded())
        written = FAWriteExact(file.file(), lines);
    if (written.succeeded())
        written = file.commit();
    if (written.failed()) {
        file.discard();
        (void)show_message_by_code(msg::terminal_file_not_written);
        return;
    }
    // Started only after the commit, so the program does not meet a file still being written.
    if (const ErrorCode started =
            start_terminal_program(folders, terminal_send_program, msg::terminal_send_program_missing);
        started.failed())
        (void)show_message_by_code(started);
}

bool receive_inventory_from_terminal(InventoryList& list) {
    TerminalFolders folders;
    if (check_terminal_folders(folders).failed())
        return false;
    // Without the batch file the user may still have copied the file by hand.
    if (const ErrorCode started =
            start_terminal_program(folders, terminal_receive_program, msg::terminal_receive_program_missing);
        started.failed())
        (void)show_message_by_code(started);
    (void)show_message_box(program_text("BHTA"_cc), 0, ButtonSet::Continue);
    LineSource source;
    if (source.open(folders.data_in.with_name(terminal_exchange_file)).failed()) {
        (void)show_message_box(program_text("BHTN"_cc), 1, ButtonSet::Error);
        return false;
    }
    // Refused lines do not undo the others: with 40 counts taken and 2 lines refused, the 2 are
    // shown and the result is true.
    const TerminalReceipt receipt = read_terminal_counts(source, list, company_rules().quantity_decimals);
    if (!receipt.refused.empty())
        (void)show_message_box(TXFormat(program_text("BHTR"_cc), numbered_lines(receipt)), 1, ButtonSet::Error);
    else if (receipt.taken == 0)
        (void)show_message_box(program_text("BHTN"_cc), 1, ButtonSet::Error);
    return receipt.taken > 0;
}
