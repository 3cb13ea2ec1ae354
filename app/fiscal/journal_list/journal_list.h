// The journal list: the entries chosen by number or date, causal, type and fiscal year, each as a line of its head
// and a line for each side of its rows, with the running totals of debit and credit; and the print of one entry from
// the journal window, with the cost-centre movement made from it.
#pragma once

#include "app/fiscal/journal_list/flat_file.h"
#include "app/print/print_state.h"
#include "database/types.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "records/ledger/dbpn.h"

#include <cstdint>
#include <string>

class ReportPrint;

enum class JournalListOrder { ByNumber = 1, ByDate = 2 };

/// The causal types 1 to 6, each a box of the window.
inline constexpr std::uint32_t all_causal_types = 0x3F;

/// What the window asks for. Empty numbers, dates and causal do not limit.
struct JournalListSelection {
    JournalListOrder order = JournalListOrder::ByNumber;
    /// Bit t - 1 admits the entries whose causal is of type t; bit 31 those whose causal is missing.
    std::uint32_t causal_types = all_causal_types;
    std::int32_t from_number = 0;
    std::int32_t to_number = 0;
    DayNumber from_date;
    DayNumber to_date;
    /// An entry's causal begins with it; "$$$$$$" prints every causal and writes the flat file.
    Text<6> causal;
};

/// The report of the window "Stampa della Prima Nota". `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_journal_list(const JournalListSelection& selection, ByteView conditions,
                                const std::string& tab_separated_file = {});

/// The entry with that id to the preview, as the journal window shows it; then, where the company keeps cost
/// centres, the cost-centre movement made from it. `tab_separated_file` sends it there instead.
PrintOutcome print_journal_registration(RecordId entry, const std::string& tab_separated_file = {});

/// The head's line and the lines of the rows' sides of one entry, and those sides on the flat file when there is one.
/// ER_PRINT_CANCELLED once the user has cancelled, or the failure of reading the rows.
ErrorCode print_registration_rows(ReportPrint& print, const DBPNRecord& entry, JournalFlatFile* flat_file,
                                  const IncomeStatementAccount& income_statement);

/// The window, its command and the journal window's button "Stampa".
void register_journal_list();
