// `keep cost centres since DAY [by-card]`: the company keeps cost centres from that day (dd/mm/yyyy), dividing by the
// kind of each account's group or, with "by-card", by the account cards.
// `put allocation rule CODE CENTRE SHARE...`: an allocation rule with one row for each centre and share, and each
// centre that does not exist yet, stored through the database.
// `put default allocation rules COSTS REVENUES`: the fixed codes' rules for the costs and for the revenues, which a
// company that keeps cost centres must name.
// `expect cost movement of entry NUMBER [CENTRE] [AMOUNT]...`: the journal entry's cost-centre movement has those rows,
// in that order; with none given, the entry has no movement.
// `expect cost movement accounts of entry NUMBER ACCOUNT...`: the accounts of the entry's movement rows, in their
// order.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/decimal.h"
#include "records/core/tbxf.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/tables/tbcr.h"
#include "tests/driver/scenario.h"

#include <functional>
#include <optional>

namespace {

std::optional<Amount> amount_in(const std::string& word) {
    Amount amount{};
    if (DNFromText(2, Rounding::HalfUp, word, amount).failed())
        return std::nullopt;
    return amount;
}

const Verb keep_cost_centres("keep cost centres since", "DAY [by-card]", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::optional<DayNumber> since = words.empty() ? std::nullopt : day_in(words[0]);
    if (!since)
        return driver.fail("the cost centres need the day they start from");
    const bool by_card = words.size() == 2 && words[1] == "by-card";
    ErrorCode written = ok;
    driver.call([&] {
        SystemStatus& status = session().status;
        written = QRMUpdate_Local_Systatus(status);
        if (written.failed())
            return;
        status.uses_cost_centres = 1;
        status.cost_centres_since = *since;
        status.cost_centre_mode = by_card ? CostCentreMode::Custom : CostCentreMode::CostsAndRevenues;
        written = QRMWrite_Systatus(status);
    });
    if (written.failed())
        driver.fail("the status block cannot be written: " + std::to_string(written.value()));
});

const Verb put_rule("put allocation rule", "CODE CENTRE SHARE...", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    if (words.size() < 3 || words.size() % 2 == 0)
        return driver.fail("each centre needs its share");
    db::Request<DBDRRecord> rule;
    rule.record.code = Text<10>(words[0]);
    rule.record.description = Text<40>("Ripartizione " + words[0]);
    std::vector<Text<16>> centres;
    for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
        const std::optional<Amount> share = amount_in(words[i + 1]);
        if (!share)
            return driver.fail("not a share: " + words[i + 1]);
        DBRHRow row{};
        row.cost_centre = Text<16>(words[i]);
        (void)DNResize(*share, row.share);
        rule.rows.push_back(row);
        centres.push_back(row.cost_centre);
    }
    ErrorCode stored = ok;
    driver.call([&] {
        for (const Text<16>& code : centres) {
            TBCRRecord centre;
            if (db::value_or_reported(db::find(centre, CostCentreKey::by_code, code)) != 0)
                continue;
            db::Request<TBCRRecord> made;
            made.record.code = code;
            made.record.description = Text<40>("Centro " + std::string(code.trimmed()));
            if (stored = made.insert(); stored.failed())
                return;
        }
        stored = rule.insert();
    });
    if (stored.failed())
        driver.fail("the rule cannot be stored: " + std::to_string(stored.value()));
});

const Verb put_defaults("put default allocation rules", "COSTS REVENUES", [](Workstation& station, const Words& words) {
    ErrorCode written = ok;
    station.driver().call([&] {
        CompanyFixedData fixed;
        if (written = db::read(fixed, db::current_company()); written.failed())
            return;
        fixed.costs_split = Text<10>(words[0]);
        fixed.revenues_split = Text<10>(words[1]);
        if (written = db::put(fixed, db::current_company()); written.succeeded())
            session().fixed_data = fixed;
    });
    if (written.failed())
        station.driver().fail("the fixed codes cannot be written: " + std::to_string(written.value()));
});

/// The rows of the entry's movements, as each one's words; how many movements the entry has.
std::vector<std::string> movement_rows(Driver& driver, const std::string& entry, int& movements,
                                       const std::function<std::string(const DBRBRow&)>& words_of) {
    std::vector<std::string> found;
    movements = 0;
    driver.call([&] {
        db::Scan<DBMCRecord> heads(CostMovementKey::by_journal_entry, Int32(number_in(entry)));
        while (heads.next()) {
            ++movements;
            std::vector<DBRBRow> rows;
            (void)db::read_rows(rows, heads.id());
            for (const DBRBRow& row : rows)
                found.push_back(words_of(row));
        }
        (void)heads.status();
    });
    return found;
}

void expect_rows(Driver& driver, int movements, const std::vector<std::string>& found,
                 const std::vector<std::string>& expected) {
    if (movements > 1)
        return driver.fail("the entry has " + std::to_string(movements) + " movements");
    if (found != expected) {
        std::string shown;
        for (const std::string& row : found)
            shown += " [" + row + "]";
        driver.fail("the entry's movement has" + (shown.empty() ? " no row" : shown));
    }
}

const Verb expect_movement("expect cost movement of entry", "NUMBER [CENTRE] [AMOUNT]...",
                           [](Workstation& station, const Words& words) {
                               Driver& driver = station.driver();
                               if (words.empty() || words.size() % 2 == 0)
                                   return driver.fail("the entry's number, then each row's centre and amount");
                               std::vector<std::string> expected;
                               for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
                                   const std::optional<Amount> amount = amount_in(words[i + 1]);
                                   if (!amount)
                                       return driver.fail("not an amount: " + words[i + 1]);
                                   expected.push_back(words[i] + " " + DNToText(*amount));
                               }
                               int movements = 0;
                               const std::vector<std::string> found =
                                   movement_rows(driver, words[0], movements, [](const DBRBRow& row) {
                                       return std::string(row.cost_centre.trimmed()) + " " + DNToText(row.amount);
                                   });
                               expect_rows(driver, movements, found, expected);
                           });

const Verb expect_movement_accounts("expect cost movement accounts of entry", "NUMBER ACCOUNT...",
                                    [](Workstation& station, const Words& words) {
                                        Driver& driver = station.driver();
                                        int movements = 0;
                                        const std::vector<std::string> found =
                                            movement_rows(driver, words[0], movements, [](const DBRBRow& row) {
                                                return std::string(row.account.trimmed());
                                            });
                                        expect_rows(driver, movements, found, {words.begin() + 1, words.end()});
                                    });

} // namespace
