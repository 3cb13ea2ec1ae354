// `put journal rows COUNT DEBIT CREDIT AMOUNT DAY`: as many entries of one row each, the amount from the debit account
// to the credit account on the day (ddmmyyyy), stored straight in the database as another program leaves them: a
// ledger long enough to break its pages, without typing each entry.
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "tests/driver/scenario.h"

#include <charconv>

namespace {

std::string put_journal_rows(const Words& words) {
    int count = 0;
    if (std::from_chars(words[0].data(), words[0].data() + words[0].size(), count).ec != std::errc{} || count < 1)
        return "\"" + words[0] + "\" is no count of entries";
    Amount amount;
    if (DNFromText(2, Rounding::HalfUp, words[3], amount).failed())
        return "\"" + words[3] + "\" is no amount";
    DayNumber day;
    if (DTParseDate(words[4], YearWindow::Off, day).failed() || !day.is_set())
        return "\"" + words[4] + "\" is no day in the form ddmmyyyy";
    for (int n = 0; n < count; ++n) {
        DBPNRecord head{};
        head.type = EntryType::General;
        head.date = day;
        head.causal = "GIR";
        const ErrorCode id = db::append(head);
        if (id.failed())
            return "the entry cannot be stored";
        DBRNRow row{};
        row.head.master = id.value();
        row.head.number = 1;
        row.date = day;
        row.debit = Text<10>(words[1]);
        row.credit = Text<10>(words[2]);
        row.debit_amount = amount;
        row.credit_amount = amount;
        if (db::append(row).failed())
            return "the entry's row cannot be stored";
    }
    return {};
}

const Verb put_rows("put journal rows", "COUNT DEBIT CREDIT AMOUNT DAY", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    std::string failure;
    driver.call([&] { failure = put_journal_rows(words); });
    if (!failure.empty())
        driver.fail(failure);
});

} // namespace
