// `put journal entry DAY CAUSAL DEBIT CREDIT AMOUNT`: a general entry of one row (DAY as dd/mm/yyyy), written straight
// into the database in the common layout, as it lies in the journal once posted; the cards' totals stay as they are,
// for `add to card` to set. `put journal entries COUNT ...` stores as many of them: a ledger long enough to break its
// pages, without typing each entry. `expect journal entries COUNT` counts the entries in the journal.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbpn.h"
#include "tests/driver/scenario.h"

#include <optional>

namespace {

/// A general entry of one row, as the verbs' words give it.
struct OneRowEntry {
    DayNumber date;
    std::string_view causal, debit, credit;
    Amount amount;
};

/// Stored as it lies in the journal once posted.
ErrorCode store_one_row_entry(const OneRowEntry& entry) {
    db::Transaction transaction;
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = entry.date;
    head.causal = Text<4>(entry.causal);
    head.flags = EntryFlags::General;
    const ErrorCode written = db::append(head);
    if (written.failed())
        return written;
    DBRNRow row{};
    row.head.master = written.value();
    row.head.number = 1;
    row.date = entry.date;
    row.debit = Text<10>(entry.debit);
    row.credit = Text<10>(entry.credit);
    row.debit_amount = entry.amount;
    row.credit_amount = entry.amount;
    row.flags = EntryRowFlags::General;
    TRY(db::append(row));
    return transaction.commit();
}

/// `count` entries of the words DAY CAUSAL DEBIT CREDIT AMOUNT.
void put_entries(Workstation& station, int count, const Words& words) {
    Driver& driver = station.driver();
    const std::optional<DayNumber> date = day_in(words[0]);
    if (!date)
        return driver.fail("not a day: " + words[0]);
    OneRowEntry entry{.date = *date, .causal = words[1], .debit = words[2], .credit = words[3]};
    if (DNFromText(2, Rounding::HalfUp, words[4], entry.amount).failed())
        return driver.fail("not an amount: " + words[4]);
    ErrorCode written = ok;
    driver.call([&] {
        for (int n = 0; n < count && written.succeeded(); ++n)
            written = store_one_row_entry(entry);
    });
    if (written.failed())
        driver.fail("the entry cannot be stored: " + std::to_string(written.value()));
}

const Verb put_entry("put journal entry", "DAY CAUSAL DEBIT CREDIT AMOUNT",
                     [](Workstation& station, const Words& words) { put_entries(station, 1, words); });

const Verb put_many("put journal entries", "COUNT DAY CAUSAL DEBIT CREDIT AMOUNT",
                    [](Workstation& station, const Words& words) {
                        const int count = number_in(words[0]);
                        if (count < 1)
                            return station.driver().fail("no count of entries: " + words[0]);
                        put_entries(station, count, Words(words.begin() + 1, words.end()));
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
