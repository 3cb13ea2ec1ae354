// `let reference costs be typed`: the workstation's option under which Ctrl+/ opens the reference cost of a customer
// order's row to typing.
#include "app/shell/program_prefs.h"
#include "tests/driver/scenario.h"

namespace {

const Verb typed_reference_costs("let reference costs be typed", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ProgramPrefs& prefs = program_prefs();
        prefs.client_flags =
            static_cast<std::int16_t>(prefs.client_flags.get() | document_option::typed_reference_cost);
    });
});

} // namespace
