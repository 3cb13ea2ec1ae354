// The counted quantities exchanged with a handheld terminal: the list of articles sent as RIGHECAR.DAT in
// BHT\DATI_OUT, lines of 103 characters with CR LF, and the file that the terminal returns in BHT\DATI_IN, whose lines
// are matched to the list's articles by their code.
#pragma once

#include "app/exchange/line_source.h"
#include "app/warehouse/inventory/inventory_list.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr std::string_view terminal_exchange_file = "RIGHECAR.DAT";
inline constexpr std::size_t terminal_line_length = 103;

/// Code, bar code, description, book stock (with a decimal point, from column 73) and a zero counted quantity (from
/// column 88), then "N"; none when a quantity is longer than its 15 columns.
std::optional<std::string> terminal_line(const DBMGRecord& article, const Quantity& book, int quantity_decimals);

/// What a returned file gave: how many counts were taken, and the lines (from 1) that were not, with why.
struct TerminalReceipt {
    int taken = 0;
    std::vector<std::pair<int, std::string>> refused;
};

/// Each line marked "A" in column 103 sets the edited quantity of the entry whose code is in columns 1 to 16. A line
/// that is cut short, too long or not text, an unknown code and an unreadable quantity change nothing and are listed.
TerminalReceipt read_terminal_counts(LineSource& source, InventoryList& list, int quantity_decimals);

/// The button "Invia al terminale": writes the file and starts aggiorna11.bat. What stops it is shown.
void send_inventory_to_terminal(const InventoryList& list);
/// The button "Ricevi dal terminale": starts ricevi.bat, waits for the user to say that the file is there, and reads
/// it. False when nothing could be read.
bool receive_inventory_from_terminal(InventoryList& list);
