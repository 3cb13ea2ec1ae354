// The check that every journal row on an account kept by cost centres has its cost-centre row, side by side.
#include "app/print/print_front.h"
#include "app/shell/repairs/repairs.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "resources/print/lists.h"

#include <algorithm>
#include <map>

namespace {

// The values are compared with the stored journal_side in has_cost_centre_row, so they belong to
// the data and cannot be renumbered.
enum class Side : std::int16_t { Debit = 1, Credit = 2 };

/// Whether the account's movements want cost-centre rows; a sub-account only, and read once each.
class CostCentreAccounts {
public:
    // Asks the account code first, then the answers kept, and only then the database. A failed
    // lookup returns before anything is kept, so a later row on the same account reads it again.
    ErrorOr<bool> wants_rows(const Text<10>& code) {
        if (!has(classify_account_code(code.view()), AccountCodeKind::SubAccount))
            return false;
        const std::string key(code.view());
        if (const auto known = wanted_.find(key); known != wanted_.end())
            return known->second;
        DBSKRecord account{};
        const RecordId id = TRY_VALUE(db::find(account, AccountKey::by_code, code));
        // An id of 0 means that no such account is stored. That is kept as false, so its journal
        // rows give no line.
        const bool wanted = id != 0 && account.concerns_cost_centres.get() == YesNo::Yes;
        wanted_.emplace(key, wanted);
        return wanted;
    }

private:
    std::map<std::string, bool, std::less<>> wanted_;
};

// The key fixes the journal row but not the side, so the scan may pass rows of the other side.
// With only a credit row stored, asking for Debit reads past it and answers false.
ErrorOr<bool> has_cost_centre_row(std::int32_t entry, std::int16_t row, Side side) {
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_journal_row, entry, row);
    for (const DBRBRow& found : rows) {
        if (found.journal_side.get() == static_cast<std::int16_t>(side)) {
            TRY(rows.status());
            return true;
        }
    }
    // A failed scan also ends the loop. Without this check a read error would be taken for a
    // missing row.
    TRY(rows.status());
    return false;
}

// The %ld and %d must match the long and int casts made where the text is formatted.
constexpr const char* missing_row_text(Side side) {
    return side == Side::Debit ? "Movimento Centro di costo non trovato PN num. %ld riga %d (dare)"
                               : "Movimento Centro di costo non trovato PN num. %ld riga %d (avere)";
}

bool print_line(ReportPrint& print, std::string_view text, std::int32_t sequence) {
    const DateTime now = DTNow();
    bands::lilg::Rolg row{};
    row.sequence = sequence;
    row.day = now.day;
    row.time = now.time;
    row.line = Text<132>(text);
    return print.band("ROLG"_cc, row);
}

} // namespace

// A stop asked for by either callback returns the scan's status, so it does not count as a failure
// by itself.
ErrorCode find_missing_cost_centre_rows(const std::function<bool(std::string_view)>& line,
                                        const std::function<bool()>& go_on) {
    CostCentreAccounts accounts;
    db::Scan<DBRNRow> rows(JournalRowKey::by_master);
    for (const DBRNRow& row : rows) {
        if (!go_on())
            return rows.status();
        const std::int32_t entry = row.head.master.get();
        const std::int16_t number = row.head.number.get();
        // Each side is tested on its own, so one journal row can give two lines.
        for (const auto& [side, account] : {std::pair(Side::Debit, row.debit), std::pair(Side::Credit, row.credit)}) {
            // The scan for cost-centre rows runs only when the account wants them. A failed lookup
            // in either call ends the whole check.
            if (!TRY_VALUE(accounts.wants_rows(account)) || TRY_VALUE(has_cost_centre_row(entry, number, side)))
                continue;
            if (!line(TXFormat(missing_row_text(side), static_cast<long>(entry), static_cast<int>(number))))
                return rows.status();
        }
    }
    return rows.status();
}

void verify_cost_centre_movements() {
    const std::int32_t total = std::max(0, db::count(DBRNRow::archive_code).value());
    ReportPrint print({.report = "JOUR"_cc, .layout = "VECC"_cc, .total = total});
    if (!print.started())
        return;
    bands::lilg::Hdlg header{};
    header.first_day = DTToday();
    header.last_day = header.first_day;
    print.header(header);
    // `sequence` numbers the lines found and `examined` the journal rows visited, which drives the
    // progress.
    std::int32_t sequence = 0, examined = 0;
    const ErrorCode result =
        find_missing_cost_centre_rows([&](std::string_view text) { return print_line(print, text, ++sequence); },
                                      [&] {
                                          print.progress(++examined);
                                          return !print.cancelled();
                                      });
    // The all-clear line needs a complete run with no line found. After a cancellation, 0 lines
    // would prove nothing about the rows not visited.
    if (result.failed())
        report_error(result, "VMCF"_cc);
    else if (sequence == 0 && !print.cancelled())
        (void)print_line(print, "Nessun movimento Centro di costo mancante - tutto OK", 1);
    (void)print.finish();
}
