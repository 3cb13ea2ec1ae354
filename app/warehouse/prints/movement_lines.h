// What the movement list and the prints of the movement window share: the lines of one movement, with the rows'
// quantities loaded and unloaded and their values, and the summary of its values by counter-entry account and VAT
// code.
#pragma once

#include "framework/runtime/error.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ReportPrint;

namespace movement_prints {

/// The articles of the rows, each read once a print; a missing one is remembered as missing.
class ArticleReader {
public:
    /// Null when the article is not in the archive, or cannot be read.
    const DBMGRecord* operator()(const Text<16>& code);

private:
    std::map<std::string, std::optional<DBMGRecord>> known_;
};

/// One row's part of the summary: what it adds to its account and VAT code.
struct CounterpartEntry {
    Text<10> account;
    Text<4> vat_code;
    AmountPair amount;
    Percent vat_rate;
};

/// The entries of the loads' or unloads' rows whose article can be read, by account and then VAT code; none for the
/// other types.
std::vector<CounterpartEntry> counterpart_entries(MovementType type, std::span<const DBRMRow> rows,
                                                  ArticleReader& articles);
/// The entries of one account and VAT code added up, in the same order.
std::vector<CounterpartEntry> counterpart_groups(const std::vector<CounterpartEntry>& sorted);

/// The head's line, the line of each row with its article's fields, and the total line when the movement has rows.
/// With `progress_by_row` the bar moves at each row, for a print of this movement alone, whose total is its rows.
/// ER_PRINT_CANCELLED once the user has cancelled.
ErrorCode print_movement_lines(ReportPrint& print, const DBMVRecord& head, std::span<const DBRMRow> rows,
                               ArticleReader& articles, bool progress_by_row = false);
/// The summary's heading, a line for each account and VAT code and the total, into a running job, the bar moving at
/// each entry; nothing for a movement that gives no entries. ER_PRINT_CANCELLED once the user has cancelled.
ErrorCode print_counterpart_bands(ReportPrint& print, const DBMVRecord& head, std::span<const DBRMRow> rows,
                                  ArticleReader& articles);

} // namespace movement_prints
