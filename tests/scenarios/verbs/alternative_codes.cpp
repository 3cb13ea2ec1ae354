// `offer alternative codes`: the workstation's preference under which a code typed on a row that stands for several
// articles opens "Codici Alternativi".
#include "app/shell/program_prefs.h"
#include "tests/driver/scenario.h"

namespace {

const Verb offer_alternative_codes("offer alternative codes", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        ProgramPrefs& prefs = program_prefs();
        prefs.alternative_codes_list =
            static_cast<std::int16_t>(prefs.alternative_codes_list.get() | document_option::offers_alternative_codes);
    });
});

} // namespace
