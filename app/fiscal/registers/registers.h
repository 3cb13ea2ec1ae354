// What the fiscal registers share: the heading of a register's pages, the rule that lets a definitive print update
// what it printed, the checks of the journal before its register is printed, and the totals of a VAT register's rows.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/text.h"
#include "records/rules/vat_rate_totals.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

/// The options of the fiscal prints in the program's configuration.
enum class FiscalPrintOption : std::uint16_t {
    None = 0,
    NoJournalTotals = 0x1,      ///< the journal's footer leaves its totals out
    Portrait = 0x2,             ///< the registers are printed on portrait sheets
    WholeJournalAmounts = 0x4,  ///< entries are posted without decimals
    VatRegisterTotals = 0x8,    ///< the VAT registers print their totals
    HeadingAndNumbering = 0x10, ///< the program prints the heading and the number of each page
};
FLAG_ENUM(FiscalPrintOption);

FiscalPrintOption fiscal_print_options();

/// Fills the register heading of a page-header band whose firm fields are filled: the firm's name with its province
/// (`RGDI`), the register's title (`RGTI`) and the calendar year of the selected fiscal year (`RGAN`).
void fill_register_heading(RecordDescriptor band, std::string_view title);

/// The marks of a fiscal print's entry in the activity journal, in its last number: the print ran as a report, and it
/// was cancelled or did not end whole.
inline constexpr std::int32_t journal_report = 1 << 30;
inline constexpr std::int32_t journal_cancelled = static_cast<std::int32_t>(1u << 31);

/// Whether a definitive print may store what it printed: nothing stopped it (no check overridden, the printer among
/// its destinations), or the print dialog runs in its diagnostic mode.
bool register_update_allowed(bool problem);

/// Whether the destinations include the printer: a definitive register is printed on the numbered sheets.
bool is_printer_destination(PrintDestination destinations);

/// Whether the account is one of the codes of the list; blank codes of the list match nothing.
bool find_account_in_list(std::span<const Text<10>> list, const Text<10>& code);

/// Adds up debit and credit of the journal rows dated in the range. When they differ it sets `problem` and warns:
/// ER_CANCELLED when the user chose to correct, ok to go on, or the failure of the read.
ErrorCode check_journal_balance(DayNumber from, DayNumber to, bool& problem);

/// Looks for a VAT register with an entry in the range dated after the day up to which it was printed definitively.
/// On the first it sets `problem` and warns with the register's name: ER_CANCELLED when the user chose to correct, ok
/// to go on, or the failure of a read.
ErrorCode check_vat_registers_for_journal(DayNumber from, DayNumber to, bool& problem);

/// The open items and their rows made by the journal entries of the range are no longer tied to them, so that taking
/// the balances over and deleting those entries leaves the items; the day up to which that was done is stored, for
/// the take-over to check. One transaction (nested in the caller's, when it has one), under a progress box of
/// `total` steps.
ErrorCode update_open_items_to_date(DayNumber from, DayNumber to, int total);

/// The end of a definitive print that reached the printer whole: asks the question of the text `question` and, on
/// yes, runs `store` (one transaction). A refusal because another workstation printed meanwhile is told as it is, any
/// other failure as a register that could not be updated. Whether it stored.
bool store_definitive_print(FourCharCode question, ErrorCode printed_meanwhile,
                            const std::function<ErrorCode()>& store);
