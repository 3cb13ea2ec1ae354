// `type quantities as base by height`: the workstation's option under which an article sold in packages asks for
// its quantity as base times height.
#include "app/shell/program_prefs.h"
#include "tests/driver/scenario.h"

namespace {

const Verb base_by_height("type quantities as base by height", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ProgramPrefs& prefs = program_prefs();
        prefs.client_flags = static_cast<std::int16_t>(prefs.client_flags.get() | document_option::dimensions_dialog);
    });
});

} // namespace
