// `adapt to one customer`: the workstation's option that adapts the program to one customer's way of working, under
// which the bills' window names the open items it moves and offers to move those of a promissory note.
#include "app/shell/program_prefs.h"
#include "app/shell/shell_state.h"
#include "tests/driver/scenario.h"

namespace {

const Verb adapt_to_one_customer("adapt to one customer", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ProgramPrefs& prefs = program_prefs();
        prefs.client_flags = static_cast<std::int16_t>(prefs.client_flags.get() | customer_edition_flag);
        shell_state().customer_edition = true;
    });
});

} // namespace
