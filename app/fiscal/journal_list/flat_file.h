// The journal's flat file: while the journal list runs with the causal "$$$$$$", every row side that it prints is
// also a line of a tab-separated text file in the data folder, for the programs that read the journal elsewhere.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/files/atomic_file.h"
#include "records/ledger/dbpn.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::string_view flat_file_name = "QuartyneFlatFile.txt";
/// The causal that asks for the flat file; the list then prints every causal.
inline constexpr std::string_view flat_file_causal = "$$$$$$";

/// The widths of a line's twelve fields: number, document, account, debit, credit, balance, three dates, causal,
/// cost centre and customer or supplier.
inline constexpr std::array<std::size_t, 12> flat_file_widths = {10, 10, 10, 15, 15, 15, 8, 8, 8, 4, 16, 6};
inline constexpr std::size_t flat_file_record_size = 125;

/// One row side, its fields side by side, blank-padded.
using FlatFileRecord = std::array<char, flat_file_record_size>;

/// Write a number's text at the start of the field, cut at its width: an optional minus and the digits, and for an
/// amount the user's decimal separator before its decimals, without thousands separators. The characters written.
std::size_t format_amount_field(DecimalView amount, std::span<char> field);
std::size_t format_number_field(std::int64_t number, std::span<char> field);

/// Whether an account card's group is of costs or revenues: its balance counts the other way round.
using IncomeStatementAccount = std::function<bool(const Text<10>& account)>;

/// The lines of one journal row: its debit side when that was printed, then its credit side. The two share the
/// customer or supplier of the row, which a side whose own account is a customer or supplier replaces.
std::vector<FlatFileRecord> flat_file_records(const DBPNRecord& entry, const DBRNRow& row, bool debit_side,
                                              bool credit_side, const IncomeStatementAccount& income_statement);

/// The line of field names, and one record as a line: fields separated by a tab, ended by CR LF.
ErrorCode write_flat_file_header(FileHandle& file);
ErrorCode write_flat_file_line(FileHandle& file, const FlatFileRecord& record);

/// The file of one list. Nothing of it is seen until it is whole: an older one stays until finish() succeeds.
class JournalFlatFile {
public:
    /// Creates the file and writes its line of names; a failure is kept for finish().
    void open(const FileSpec& target);
    void write(std::span<const FlatFileRecord> records);
    /// Puts the file in place; the failure of the creation or of any write, when there was one.
    ErrorCode finish();
    /// The list did not end: nothing is kept.
    void discard() { file_.discard(); }

private:
    AtomicFile file_;
    ErrorCode failure_ = ok;
};
