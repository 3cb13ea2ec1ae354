// `add to party CODE FIGURE AMOUNT`: raises one of a customer's or supplier's stored figures straight in the
// database, as a posting at another workstation does, without the record's lock; `expect party CODE FIGURE AMOUNT`
// reads it back. The figures: `debit` and `credit` (the current year's totals at the last registration),
// `exposure` (the accounting exposure, in euro), `bills` (the customer's bills not yet paid, in euro, as the bills'
// rules keep them) and `messages` (the counter of messages sent, which no form shows);
// `expect party` also reads `summary`, the number of the control account as stored. `add to card CODE FIGURE
// AMOUNT` and `expect card CODE FIGURE AMOUNT` do the same for the `debit` and `credit` of a sub-account.
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "tests/driver/scenario.h"

#include <optional>
#include <utility>

namespace {

struct Party {
    RecordId id = 0;
    DBCFRecord record{};
};

std::optional<Party> find_party(Driver& driver, const std::string& code) {
    Party party;
    driver.call([&] { party.id = db::required(db::find(party.record, PartyKey::by_code, Text<6>(code))).value(); });
    if (party.id <= 0) {
        driver.fail("there is no customer or supplier " + code);
        return std::nullopt;
    }
    return party;
}

Amount amount_in(Driver& driver, const std::string& word) {
    Amount amount{};
    if (DNFromText(2, Rounding::HalfUp, word, amount).failed())
        driver.fail("not an amount: " + word);
    return amount;
}

/// The party's figure that is an amount; null for the others.
Amount* party_amount(DBCFRecord& record, const std::string& figure) {
    if (figure == "debit")
        return &record.totals[0].latest.debit;
    if (figure == "credit")
        return &record.totals[0].latest.credit;
    if (figure == "exposure")
        return &record.open_items_balance.second;
    if (figure == "bills")
        return &record.bills_falling_due.second;
    return nullptr;
}

const Verb add_to_party("add to party", "CODE FIGURE AMOUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    std::optional<Party> party = find_party(driver, words[0]);
    if (!party)
        return;
    DBCFRecord& record = party->record;
    const Amount amount = amount_in(driver, words[2]);
    if (Amount* figure = party_amount(record, words[1]))
        (void)DNAdd(ScaleRule::Larger, Rounding::HalfUp, amount, *figure);
    else if (words[1] == "messages")
        record.message_count = record.message_count.get() + number_in(words[2]);
    else
        return driver.fail("no such figure: " + words[1]);
    ErrorCode put = ok;
    driver.call([&] { put = db::put(record, party->id); });
    if (put.failed())
        driver.fail("the figures of " + words[0] + " cannot be stored");
});

const Verb expect_party("expect party", "CODE FIGURE AMOUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    std::optional<Party> party = find_party(driver, words[0]);
    if (!party)
        return;
    DBCFRecord& record = party->record;
    const std::string what = words[1] + " of " + words[0];
    if (const Amount* figure = party_amount(record, words[1]))
        return expect_amount(driver, what, *figure, words[2]);
    std::string actual;
    if (words[1] == "messages")
        actual = std::to_string(record.message_count.get());
    else if (words[1] == "summary")
        actual = std::to_string(record.summary_account.get());
    else
        return driver.fail("no such figure: " + words[1]);
    expect_equal(driver, what, actual, words[2]);
});

Amount* card_figure(Driver& driver, DBSKRecord& card, const std::string& figure) {
    if (figure == "debit")
        return &card.totals[0].latest.debit;
    if (figure == "credit")
        return &card.totals[0].latest.credit;
    driver.fail("no such figure: " + figure);
    return nullptr;
}

std::optional<std::pair<RecordId, DBSKRecord>> find_card(Driver& driver, const std::string& code) {
    std::pair<RecordId, DBSKRecord> card{0, DBSKRecord{}};
    driver.call([&] { card.first = db::required(db::find(card.second, AccountKey::by_code, Text<10>(code))).value(); });
    if (card.first <= 0) {
        driver.fail("there is no account card " + code);
        return std::nullopt;
    }
    return card;
}

const Verb add_to_card("add to card", "CODE FIGURE AMOUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    auto card = find_card(driver, words[0]);
    if (!card)
        return;
    Amount* figure = card_figure(driver, card->second, words[1]);
    if (!figure)
        return;
    (void)DNAdd(ScaleRule::Larger, Rounding::HalfUp, amount_in(driver, words[2]), *figure);
    ErrorCode put = ok;
    driver.call([&] { put = db::put(card->second, card->first); });
    if (put.failed())
        driver.fail("the figures of " + words[0] + " cannot be stored");
});

const Verb expect_card("expect card", "CODE FIGURE AMOUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    auto card = find_card(driver, words[0]);
    if (!card)
        return;
    const Amount* figure = card_figure(driver, card->second, words[1]);
    if (!figure)
        return;
    expect_amount(driver, words[1] + " of " + words[0], *figure, words[2]);
});

} // namespace
