// The window that starts the recalculation in euro, for the active company or all of them.
#include "app/archives/layout_windows.h"
#include "app/shell/commands.h"
#include "app/shell/company_config.h"
#include "app/shell/config_forms.h"
#include "app/shell/config_saving.h"
#include "app/shell/euro_recalculation.h"
#include "app/shell/session_area.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "resources/shell/program_config.h"

namespace {

constexpr std::uint32_t all_companies = 2;

/// The recalculation belongs to the program's registry, installed before anyone logs in.
struct InstalledEuroRecalculation {
    EuroRecalculation recalculation;
};

const EuroRecalculation& recalculation() { return program_registry().part<InstalledEuroRecalculation>().recalculation; }

void fill_recalculation(DialogObject& dialog) {
    auto& choices = dialog.data<EuroRecalculationData>();
    choices.mazi = 1;
    choices.modu = 0;
}

/// A recalculation that failed has been reported, and its window stays open with the choices made.
bool start_recalculation(const DialogEvent& event) {
    const auto& choices = event.dialog.data<EuroRecalculationData>();
    const int company = choices.mazi == all_companies ? -1 : session().company_index;
    if (!recalculation())
        return true;
    const ErrorCode done = recalculation()(choices.modu, company);
    if (done.failed())
        report_error(done, "RIEU"_cc);
    return done.succeeded();
}

} // namespace

void register_euro_recalc_form() {
    register_config_form({
        .window_code = "RIEU"_cc,
        .closes_after_save = true,
        .layout = fill_recalculation,
        .save = start_recalculation,
    });
}

int open_euro_recalc() { return open_layout_window(members::proj, windows::euro_recalculation); }

void set_euro_recalculation(EuroRecalculation given) {
    program_registry().to_fill<InstalledEuroRecalculation>("the recalculation in euro").recalculation =
        std::move(given);
    // Also after the commands were cleared, as a test does between its cases.
    if (!is_command_registered("RIEU"_cc))
        register_command("RIEU"_cc, [](FourCharCode) { (void)open_euro_recalc(); });
}
