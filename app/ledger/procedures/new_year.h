// Moving between one open fiscal year and two: starting a new year, and closing the previous one once its journal,
// stock movements and fiscal documents are gone.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <functional>
#include <string_view>
#include <vector>

class ProcedureTable;

struct FiscalYearDays {
    DayNumber start;
    DayNumber end;
};

/// The year after one that ends on that day: from the next day to the same day one calendar year later. A year that
/// ends on the 28th or the 29th of February ends on the last day of the next February.
FiscalYearDays following_fiscal_year(DayNumber end);

/// Told of each record read, with its code or number; a failure, such as the user's cancel, ends the run and
/// undoes it.
using YearRecordVisit = std::function<ErrorCode(std::string_view shown)>;
/// Told as the run begins each archive, before its first record.
using YearArchiveStart = std::function<void(FourCharCode archive)>;

struct YearChangeOutcome {
    /// The archives that failed, in the order of the run; empty on success.
    std::vector<FourCharCode> failed_archives;
};

/// Rolls every per-year progressive of customers and suppliers, account cards, agents, articles and document types
/// into the previous year, marks the journal, the stock movements and the fiscal documents as of the previous year,
/// moves the company's year dates on and opens the second year: all in one transaction, so that a failure of any
/// archive (listed in the outcome) or a cancel leaves every record as it was. Refused with
/// other_workstations_connected while another workstation is connected, also when it connects meanwhile.
ErrorCode start_new_year(YearChangeOutcome& outcome, const YearRecordVisit& visit = {},
                         const YearArchiveStart& started = {});

/// Returns the company to one open year when no journal entry, stock movement or fiscal document of the previous
/// year is left; otherwise previous_year_records_left, with their archives in the outcome, and nothing changes.
ErrorCode close_previous_year(YearChangeOutcome& outcome, const YearRecordVisit& visit = {},
                              const YearArchiveStart& started = {});

/// The count of records that a run reads, for its progress bar.
int year_change_record_count(bool closing);

/// The suppliers' data exchange, which its package installs; until it does, the command of its window is not offered.
struct ExchangeUpdateRequest {
    int kind = 1;     ///< 1 to 4
    int protocol = 4; ///< 1, 2 (HTTP) or 4
    bool confirms = true;
};
struct ExchangeUpdate {
    /// The protocol digit of the exchange settings.
    std::function<char()> protocol_digit;
    /// Runs the update that the window asks for, and returns when it has ended; the window stays open.
    std::function<ErrorCode(const ExchangeUpdateRequest&)> run;
    /// Fills the window's day when it is shown: the day after the last update.
    std::function<void(DayNumber& from)> preset;
};

/// Also registers the command OPLK, unless it is registered already.
void set_exchange_update(ExchangeUpdate update);

/// The command XXES, with its windows.
void register_new_year();
void add_new_year_procedures(ProcedureTable& procedures);
