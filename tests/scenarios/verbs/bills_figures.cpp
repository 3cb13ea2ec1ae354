// `expect bills falling due CODE AMOUNT`: the customer's bills not yet paid (CFEE), in euro, as the bills' rules keep
// them. `adapt to one customer`: the workstation's option that adapts the program to one customer's way of working,
// under which the bills' window names the open items it moves and offers to move those of a promissory note.
#include "app/shell/program_prefs.h"
#include "app/shell/shell_state.h"
#include "database/database.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbcf.h"
#include "tests/driver/scenario.h"

namespace {

const Verb expect_falling_due("expect bills falling due", "CODE AMOUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    DBCFRecord party{};
    RecordId id = 0;
    driver.call([&] { id = db::find(party, PartyKey::by_code, Text<6>(words[0])).value(); });
    if (id <= 0)
        return driver.fail("there is no customer " + words[0]);
    expect_amount(driver, "bills falling due of " + words[0], party.bills_falling_due.second, words[1]);
});

const Verb adapt_to_one_customer("adapt to one customer", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ProgramPrefs& prefs = program_prefs();
        prefs.client_flags = static_cast<std::int16_t>(prefs.client_flags.get() | customer_edition_flag);
        shell_state().customer_edition = true;
    });
});

} // namespace
