/*
 * Connects the upgrades with the shell: the login step, the two settings commands and the
 * recalculation, which is registered as a function so that its callers get the closing box with
 * the counts too.
 */
#include "app/shell/upgrades/upgrades.h"

#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/euro_recalculation.h"
#include "app/shell/messages.h"
#include "app/shell/session_steps.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_format.h"

namespace {

ErrorCode recalculate_and_tell(std::uint32_t archives, int company) {
    const EuroRecalculationOutcome outcome = recalc_euro(archives, company);
    (void)show_message_box(TXFormat(program_text("EUFN"_cc), outcome.rewritten, outcome.locked, outcome.failed), 1,
                           ButtonSet::Information);
    // Locked and failed records do not make this a failure, since the box has just told their
    // numbers.
    return ok;
}

} // namespace

void register_upgrades(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_session_step(SessionStep::DataUpgrades, run_data_upgrades);
    set_euro_recalculation(recalculate_and_tell);
    register_command("DUMP"_cc, [](FourCharCode) { (void)dump_company_settings(); });
    register_command("RDUM"_cc, [](FourCharCode) { (void)restore_company_settings(); });
}
