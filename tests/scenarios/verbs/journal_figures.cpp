// `expect open item NUMBER FIGURE AMOUNT` reads an open item by its internal number: `total`, `balance`, `taxable`
// or `vat` in euro, or `absent` with the amount 0 when there must be no such item. `expect deferred vat NUMBER FIGURE
// AMOUNT` does the same for a deferred-VAT record: `taxable`, `vat` and `balance`.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpa.h"
#include "tests/driver/scenario.h"

namespace {

template <typename Record, typename Key>
void expect_figure(Workstation& station, const Words& words, Key key, const char* name,
                   const AmountPair* (*figure)(const Record&, const std::string&)) {
    Driver& driver = station.driver();
    Record record{};
    RecordId id = 0;
    driver.call([&] { id = db::required(db::find(record, key, Stored<std::int32_t>(number_in(words[0])))).value(); });
    const std::string what = words[1] + " of " + name + " " + words[0];
    if (words[1] == "absent")
        return expect_equal(driver, what, id > 0 ? "1" : "0", words[2]);
    if (id <= 0)
        return driver.fail(std::string("there is no ") + name + " " + words[0]);
    if (const AmountPair* pair = figure(record, words[1]))
        expect_amount(driver, what, pair->second, words[2]);
    else
        driver.fail("no such figure: " + words[1]);
}

const AmountPair* open_item_figure(const DBPARecord& item, const std::string& figure) {
    if (figure == "total")
        return &item.total;
    if (figure == "balance")
        return &item.balance;
    if (figure == "taxable")
        return &item.taxable;
    if (figure == "vat")
        return &item.vat;
    return nullptr;
}

const AmountPair* deferred_vat_figure(const DBFDRecord& record, const std::string& figure) {
    if (figure == "taxable")
        return &record.taxable;
    if (figure == "vat")
        return &record.vat;
    if (figure == "balance")
        return &record.balance;
    return nullptr;
}

const Verb expect_open_item("expect open item", "NUMBER FIGURE AMOUNT", [](Workstation& station, const Words& words) {
    expect_figure<DBPARecord>(station, words, OpenItemKey::by_number, "open item", open_item_figure);
});

const Verb expect_deferred_vat("expect deferred vat", "NUMBER FIGURE AMOUNT",
                               [](Workstation& station, const Words& words) {
                                   expect_figure<DBFDRecord>(station, words, DeferredVatKey::by_number,
                                                             "deferred VAT record", deferred_vat_figure);
                               });

} // namespace
