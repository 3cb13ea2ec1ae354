// `put open item CODE DOCUMENT DATE TOTAL [TERM]`: an open item entered by hand, as the open items' window stores
// it: its total in the year's currency, no VAT, the payment term when one is named; a total written LIRE|EURO gives
// each half, as another program may have stored them. Due dates typed as DD/MM/YYYY=AMOUNT after the term are the
// item's preset instalments. `put open item row CODE DOCUMENT
// DATE AMOUNT SIGN` adds to that item a movement that increases (+) or decreases (-) it. Both go through the
// archive's rules, which work out the balance and move the party's exposure.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "tests/driver/scenario.h"

#include <optional>

namespace {

// Reads one typed amount into both halves of a pair. With a bar, "193627|100" gives 193627 and 100
// as they stand, each read with the decimals of its own currency and never converted, so the
// halves may disagree. Without a bar the figure is read with two decimals and the company's rules
// fill the pair. An empty or unreadable half, as in "|100", refuses the whole word. Both verbs
// call this inside the driver's call.
std::optional<AmountPair> amount_in(const std::string& word) {
    const CompanyRules rules = company_rules();
    const auto half = [](std::string_view text, int decimals) -> std::optional<Amount> {
        Amount amount{};
        if (text.empty() || DNFromText(decimals, Rounding::HalfUp, text, amount).failed())
            return std::nullopt;
        return amount;
    };
    if (const std::size_t bar = word.find('|'); bar != std::string::npos) {
        const std::optional<Amount> lire = half(std::string_view(word).substr(0, bar), rules.first.amounts);
        const std::optional<Amount> euro = half(std::string_view(word).substr(bar + 1), rules.second.amounts);
        if (!lire || !euro)
            return std::nullopt;
        return AmountPair{*lire, *euro};
    }
    const std::optional<Amount> amount = half(word, 2);
    return amount ? std::optional(fill_amount_pair_from_cur(rules, *amount)) : std::nullopt;
}

/// The item of that party and document number, with its rows.
ErrorCode load_item(db::Request<DBPARecord>& item, const Text<6>& party, const Text<10>& document) {
    // Zero stands for no match. The scan is narrowed to the party only, so the document number is
    // compared here, and if several items share it the last one scanned is taken.
    RecordId found = 0;
    db::Scan<DBPARecord> items(OpenItemKey::by_document, party);
    for (const DBPARecord& each : items)
        if (each.document_number == document)
            found = items.id();
    // A scan that failed also ends the loop, so its status has to be looked at before a zero is
    // taken to mean that the item does not exist.
    TRY(items.status());
    return found == 0 ? ER_NO_KEY : item.load(found);
}

const Verb put_item("put open item", "CODE DOCUMENT DATE TOTAL [TERM] [DUE...]",
                    [](Workstation& station, const Words& words) {
                        Driver& driver = station.driver();
                        const std::optional<DayNumber> day = day_in(words[2]);
                        if (!day)
                            return driver.fail("not a date: " + words[2]);
                        ErrorCode stored = ok;
                        // The work inside the call reports through these two variables, and the
                        // scenario fails only after the call has returned.
                        bool amount_read = true;
                        driver.call([&] {
                            const std::optional<AmountPair> total = amount_in(words[3]);
                            if (!total) {
                                amount_read = false;
                                return;
                            }
                            db::Request<DBPARecord> item;
                            item.record.party = Text<6>(words[0]);
                            item.record.year = db::short_year(*day);
                            item.record.document_number = Text<10>(words[1]);
                            item.record.document_date = *day;
                            // The whole total goes in as taxable amount, and no tax figure is set
                            // beside it.
                            item.record.taxable = *total;
                            item.record.due_date_source = DueDateSource::Computed;
                            item.record.payment_state = PaymentState::Normal;
                            if (words.size() > 4)
                                item.record.payment_term = Text<8>(words[4]);
                            // Word 4 is the term, so due dates can only follow a named term: word
                            // 5 fills instalment 0, word 6 instalment 1. Words beyond the record's
                            // last instalment are ignored.
                            for (std::size_t k = 5; k < words.size() && k - 5 < item.record.instalments.size(); ++k) {
                                const std::size_t sign = words[k].find('=');
                                // The word is cut at its first equals sign: "31/03/2025=50" gives
                                // the day and 50, and the amount may itself be written with a bar.
                                // Without the sign the amount stays empty and the word is refused.
                                const std::optional<DayNumber> due = day_in(words[k].substr(0, sign));
                                const std::optional<AmountPair> amount =
                                    sign == std::string::npos ? std::nullopt : amount_in(words[k].substr(sign + 1));
                                if (!due || !amount) {
                                    amount_read = false;
                                    return;
                                }
                                item.record.instalments[k - 5] = {*due, *amount};
                                // One instalment read is enough to turn the source from computed
                                // to preset.
                                item.record.due_date_source = DueDateSource::Preset;
                            }
                            stored = item.insert();
                        });
                        // This comes before the look at `stored`, which still says ok when an
                        // unreadable word ended the work ahead of the insert.
                        if (!amount_read)
                            return driver.fail("not an amount, or a due date and its amount: " +
                                               joined(Words(words.begin() + 3, words.end())));
                        if (stored.failed())
                            driver.fail("the open item cannot be stored: " + std::to_string(stored.value()));
                    });

const Verb put_row("put open item row", "CODE DOCUMENT DATE AMOUNT SIGN", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::optional<DayNumber> day = day_in(words[2]);
    if (!day)
        return driver.fail("not a date: " + words[2]);
    // The sign is checked before the call, so a wrong one leaves the archive untouched.
    if (words[4] != "+" && words[4] != "-")
        return driver.fail("the sign is + or -");
    // Empty means success; each early return inside the call leaves its message here, and it is
    // raised once the call is over.
    std::string failure;
    driver.call([&] {
        const std::optional<AmountPair> amount = amount_in(words[3]);
        if (!amount) {
            failure = "not an amount: " + words[3];
            return;
        }
        db::Request<DBPARecord> item;
        // The item is loaded with the rows it already has, so the new one is added after them and
        // the update works on the full set.
        if (load_item(item, Text<6>(words[0]), Text<10>(words[1])).failed()) {
            failure = "there is no open item " + words[1] + " of " + words[0];
            return;
        }
        DBRPRow row{};
        row.date = *day;
        row.document_number = Text<10>(words[1]);
        row.amount = *amount;
        // The direction is kept in the flag alone: the amount is stored as typed, so 50 with "-"
        // stays 50 and is marked as a decrease.
        row.flags = words[4] == "-" ? OpenItemRowFlags::Decreases : OpenItemRowFlags{};
        item.rows.push_back(row);
        if (const ErrorCode stored = item.update(); stored.failed())
            failure = "the row cannot be stored: " + std::to_string(stored.value());
    });
    if (!failure.empty())
        driver.fail(failure);
});

} // namespace
