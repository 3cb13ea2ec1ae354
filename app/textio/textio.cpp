#include "app/textio/textio.h"

#include "app/shell/session_steps.h"
#include "app/textio/cee_groupings.h"

void register_textio() {
    register_session_step(SessionStep::BalanceGroupings, import_cee_groupings_once);
    register_session_step(SessionStep::PresetGroupings, load_preset_cee_groupings);
}
