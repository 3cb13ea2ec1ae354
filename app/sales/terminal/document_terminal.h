// A fiscal document counted or picked on a handheld terminal. Its rows go out as RIGHE.DAT and TESTATA.DAT in BHT\DATI,
// and fattura.bat loads them into the terminal; ricevi.bat brings back PERPC3.DAT, a counted quantity for each row, and
// SERIAL.DAT, the serial numbers read for them. The files are fixed-width records of Windows-1252 text; what comes back
// is read and checked whole, and only then changes the document's rows, all of it or nothing.
#pragma once

#include "app/exchange/line_source.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct DocumentWindowState;

inline constexpr std::string_view terminal_rows_file = "RIGHE.DAT";
inline constexpr std::string_view terminal_head_file = "TESTATA.DAT";
inline constexpr std::string_view terminal_counts_file = "PERPC3.DAT";
inline constexpr std::string_view terminal_serials_file = "SERIAL.DAT";

inline constexpr std::size_t terminal_row_length = 63;
inline constexpr std::size_t terminal_head_length = 37;

/// The document as TESTATA.DAT names it.
struct TerminalDocument {
    std::int32_t number = 0; ///< internal, which every record repeats
    Text<6> customer;
    Text<40> name;
    bool delivery_note = false;
};

/// An article row as RIGHE.DAT gives it to the terminal.
struct TerminalRow {
    int position = 0;       ///< in the document, from 1, counting every row
    Text<16> supplier_code; ///< the article's alternative code
    Text<40> description;
    bool uses_lots = false; ///< the article is managed by lots or serial numbers
    Quantity quantity;
};

/// The two files to send, each record followed by CR LF.
struct TerminalSendFiles {
    std::string rows;
    std::string head;
};

/// Why a row cannot be sent: a number wider than its field, which is refused rather than cut.
struct TerminalSendRefusal {
    int position = 0; ///< of the row; 0 for TESTATA.DAT
    std::string why;
};

/// RIGHE.DAT and TESTATA.DAT for the rows, in their order. Texts are cut to their fields, numbers never.
std::optional<TerminalSendRefusal> build_terminal_files(const TerminalDocument& document,
                                                        std::span<const TerminalRow> rows, TerminalSendFiles& files);

/// A counted row of PERPC3.DAT, with the serial numbers that SERIAL.DAT gives for its position.
struct TerminalCount {
    int line = 0;     ///< of PERPC3.DAT, from 1
    int position = 0; ///< in the document, from 1
    Quantity counted; ///< at the company's quantity decimals
    bool announces_serials = false;
    std::vector<Text<30>> serials; ///< in the order of the file
};

/// Why the terminal's reply is refused: a message of its own (the files of another document, a file missing), or a
/// line of a file that cannot be read, with its number and the reason.
struct TerminalRefusal {
    ErrorCode message = ok;
    std::string_view file;
    int line = 0;
    std::string why;
};

struct TerminalReply {
    std::vector<TerminalCount> counts;
    std::optional<TerminalRefusal> refusal;
};

/// Reads PERPC3.DAT whole and, when any of its rows announces serial numbers, SERIAL.DAT whole, once; `serials` is
/// null when that file is not there. Lines of another document, lines too short, quantities that are negative or no
/// number refuse the whole reply.
TerminalReply read_terminal_reply(LineSource& counts, LineSource* serials, std::int32_t document,
                                  int quantity_decimals);

/// The reply checked against the rows of the open document: each position must name an article row, of any page, and
/// each row's amounts must follow its new quantity. With `apply` the quantities and the serial numbers (those that the
/// row has not already got, after its lots) go into the rows, with their lot marks and amounts; without it nothing
/// changes. A refusal changes nothing either way.
std::optional<TerminalRefusal> take_terminal_reply(DocumentWindowState& state, const TerminalReply& reply, bool apply);

/// What the window's buttons BHT1 and BHT2 do: the open document's rows to the terminal, and the terminal's reply
/// into them, with a trial first.
void send_document_to_handheld(DocumentWindowState& state);
void receive_document_from_handheld(DocumentWindowState& state);

/// Installs both in the fiscal document window.
void register_document_terminal();
