// `set bill amount NUMBER AMOUNT`: gives a bill of the portfolio its amount in euro and, converted, in lire, straight
// in the database, as the bills window stores it; `put raw record` sets only one half of an amount pair.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbef.h"
#include "records/rules/company_rules.h"
#include "tests/driver/scenario.h"

#include <string>

namespace {

const Verb set_bill_amount("set bill amount", "NUMBER AMOUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    AmountPair amount{};
    if (DNFromText(2, Rounding::HalfUp, words[1], amount.second).failed())
        return driver.fail("not an amount: " + words[1]);
    amount.first = amount.second;
    if (DNMultiply(ScaleRule::Larger, Rounding::HalfUp, lire_per_euro, amount.first).failed() ||
        DNRound(0, Rounding::HalfUp, amount.first).failed())
        return driver.fail("no amount in lire for " + words[1]);
    ErrorCode stored = ok;
    driver.call([&] {
        DBEFRecord bill;
        const ErrorCode found = db::find(bill, BillKey::by_number, Stored<std::int32_t>(std::stoi(words[0])));
        if (found.failed()) {
            stored = found;
            return;
        }
        bill.amount = amount;
        stored = db::put(bill, found.value());
    });
    if (stored.failed())
        driver.fail("the bill " + words[0] + " cannot be given its amount");
});

} // namespace
