// `put journal entry DAY CAUSAL DEBIT CREDIT AMOUNT`: a general entry of one row (DAY as dd/mm/yyyy), written straight
// into the database in the common layout, as it lies in the journal once posted; the cards' totals stay as they are,
// for `add to card` to set. `expect journal entries COUNT` counts the entries in the journal.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbpn.h"
#include "tests/driver/scenario.h"

#include <optional>

namespace {

const Verb put_entry("put journal entry", "DAY CAUSAL DEBIT CREDIT AMOUNT",
                     [](Workstation& station, const Words& words) {
                         Driver& driver = station.driver();
                         const std::optional<DayNumber> date = day_in(words[0]);
                         if (!date)
                             return driver.fail("not a day: " + words[0]);
                         Amount amount{};
                         if (DNFromText(2, Rounding::HalfUp, words[4], amount).failed())
                             return driver.fail("not an amount: " + words[4]);
                         ErrorCode written = ok;
                         driver.call([&] {
                             db::Transaction transaction;
                             DBPNRecord head{};
                             head.type = EntryType::General;
                             head.date = *date;
                             head.causal = Text<4>(words[1]);
                             head.flags = EntryFlags::General;
                             written = db::append(head);
                             if (written.failed())
                                 return;
                             DBRNRow row{};
                             row.head.master = written.value();
                             row.head.number = 1;
                             row.date = *date;
                             row.debit = Text<10>(words[2]);
                             row.credit = Text<10>(words[3]);
                             row.debit_amount = amount;
                             row.credit_amount = amount;
                             row.flags = EntryRowFlags::General;
                             if (const ErrorCode appended = db::append(row); appended.failed())
                                 written = appended;
                             else
                                 written = transaction.commit();
                         });
                         if (written.failed())
                             driver.fail("the entry cannot be stored: " + std::to_string(written.value()));
                     });

const Verb expect_entries("expect journal entries", "COUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    ErrorCode count = ok;
    driver.call([&] { count = db::count(DBPNRecord::archive_code); });
    if (count.failed())
        return driver.fail("the journal cannot be counted");
    expect_equal(driver, "the journal's entries", std::to_string(count.value()), words[0]);
});

} // namespace
